#pragma once

#include "trace/trace_record.h"

#include <QByteArray>
#include <QString>

namespace velmar {

// A record as the trace holds it: the 16 texts of a TraceRecord plus the change list (the
// positions of the data bytes that changed since the previous frame of the same record key,
// joined by "/"), packed into one UTF-8 block so that a million held records stay small.
//
// Records are immutable and implicitly shared: copies are cheap, may cross threads, and every
// list of the trace (chunks, pending rows, fixed rows) can hold the same record at once.
class StoredRecord {
public:
    static constexpr int FIELD_COUNT = trace_record::SIZE + 1;
    static constexpr int CHANGE_LIST = trace_record::SIZE;

    StoredRecord() = default;
    // The first 16 texts of `record` (missing ones empty) and `changeList` as field 16.
    StoredRecord(const TraceRecord& record, QStringView changeList);

    bool isNull() const { return _block.isEmpty(); }
    QString field(int position) const;
    QByteArrayView fieldUtf8(int position) const;
    QString changeList() const { return field(CHANGE_LIST); }
    bool hasChanges() const { return !fieldUtf8(CHANGE_LIST).isEmpty(); }
    // All 17 texts.
    TraceRecord fields() const;

    // The same record with another change list.
    StoredRecord withChangeList(QStringView changeList) const;

    // Bytes of memory this record keeps alive: its block with the allocator's header.
    qint64 heapBytes() const;

    friend bool operator==(const StoredRecord& a, const StoredRecord& b) {
        return a._block == b._block;
    }

private:
    friend class StoredRecordBuilder;
    explicit StoredRecord(QByteArray block) : _block(std::move(block)) {}
    quint32 endOf(int position) const;
    quint32 startOf(int position) const { return position == 0 ? 0 : endOf(position - 1); }

    // FIELD_COUNT end offsets (quint32, into the text), then the fields' UTF-8 text.
    QByteArray _block;
};

// Builds a StoredRecord field by field, in order, without going through 17 QStrings; the trace
// file reader uses it to turn a million lines into records quickly.
class StoredRecordBuilder {
public:
    StoredRecordBuilder();
    void add(QByteArrayView utf8);
    void add(QStringView text);
    // Lets the next field's bytes be written in place; `size` bytes are reserved.
    char* addRaw(qsizetype size);
    // Missing fields up to FIELD_COUNT are left empty.
    StoredRecord finish();

private:
    void closeField();
    QByteArray _block;
    int _fields = 0;
};

} // namespace velmar
