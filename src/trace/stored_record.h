#pragma once

#include "trace/live_frame.h"
#include "trace/shared_blocks.h"
#include "trace/trace_record.h"

#include <QByteArrayView>
#include <QString>

#include <iterator>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace velmar {

struct StoredFrame;
struct StoredRecordSource;
class StoredRecord;
class StoredRecordView;

// Added to the identifier that RecordReading::frameIdentifier() gives for a frame read from a
// trace file line that wrote it in lower-case hex: above any identifier of 32 bits, so that the
// number tells the key's text.
inline constexpr qint64 LOWER_CASE_IDENTIFIER = qint64(1) << 32;

// Room for the longest text a live frame writes (the binary text of 64 bytes).
struct RecordTextBuffer {
    char text[640];
};

// The reading of a held record, the same for a record that holds its memory (StoredRecord) and
// one read in place (StoredRecordView): the 16 texts of a TraceRecord plus the change list (the
// positions of the data bytes that changed since the previous frame of the same record key,
// joined by "/"). `Record` says where the record lies: its block() and the word() beside it.
template <typename Record> class RecordReading {
public:
    static constexpr int FIELD_COUNT = trace_record::SIZE + 1;
    static constexpr int CHANGE_LIST = trace_record::SIZE;
    using TextBuffer = RecordTextBuffer;

    bool isNull() const { return block() == nullptr; }
    QString field(int position) const;
    // The UTF-8 text of one of the 16 record fields (not the change list). It points into the
    // record, or into `buffer` where the record writes it; valid while both live and `buffer` is
    // not reused.
    QByteArrayView fieldUtf8(int position, TextBuffer& buffer) const;
    // The texts of several record fields, as fieldUtf8() gives them, finding where the record
    // lies once: texts[i] is field positions[i], written into buffers[i] where it is written.
    void fieldsUtf8(std::span<const int> positions, std::span<QByteArrayView> texts,
                    std::span<TextBuffer> buffers) const;
    QByteArray changeListUtf8() const;
    // A frame's identifier (live or read from a file), read without writing its key's text, plus
    // LOWER_CASE_IDENTIFIER for one read in lower case; nullopt for a record of texts. Its key's
    // text is this number's (plus the direction and channel of a live frame).
    std::optional<qint64> frameIdentifier() const;
    QString changeList() const { return QString::fromLatin1(changeListUtf8()); }
    bool hasChanges() const;
    // All 17 texts.
    TraceRecord fields() const;

    // The same record with another change list, in a block of its own.
    StoredRecord withChangeList(QStringView changeList) const;

    // Bytes of memory this record takes: its offsets and its text.
    qint64 heapBytes() const;

protected:
    friend class PackedChunk;
    friend class StoredRecordBuilder;
    friend class OwnCopies;

    bool inPackedChunk() const;
    // Where the fields are read from.
    StoredRecordSource source() const;
    // The change list kept as text (empty for a list held as bits).
    QByteArrayView changeListText() const;

private:
    const char* block() const { return static_cast<const Record&>(*this).blockData(); }
    quint64 word() const { return static_cast<const Record&>(*this)._changeMaskOrPosition; }
};

// A record as the trace holds it. A record made of texts keeps them packed into one UTF-8 block;
// a frame, live or read from a trace file, keeps its numbers and bytes (about 60 bytes for a CAN
// frame) and writes its texts only when they are read, for a row that is shown or a file that is
// saved. Either way a million held records stay small, and both read back the same texts.
//
// Records are immutable and shared: copies are cheap, may cross threads, and every list of the
// trace (pending rows, fixed rows, the rows shown) can hold the same record at once. Records made
// by one StoredRecordBuilder share its memory blocks of 2 MB (backed by huge pages where the
// system has them), which saves an allocation and most page faults per record; a block is freed
// once none of its records is held, so whoever keeps single records for long (fixed mode's rows)
// keeps copies of their own. The records the trace keeps for long lie in packed chunks
// (PackedChunk), which hand them out only to be read in place (StoredRecordView).
class StoredRecord : public RecordReading<StoredRecord> {
public:
    StoredRecord() = default;
    // The first 16 texts of `record` (missing ones empty) and `changeList` as field 16, in a
    // block of its own.
    StoredRecord(const TraceRecord& record, QStringView changeList);

    // The record to be read where a view is asked for; valid while this record is held.
    operator StoredRecordView() const;

private:
    friend class RecordReading<StoredRecord>;
    friend class StoredRecordBuilder;
    friend class PackedChunk;
    StoredRecord(std::shared_ptr<const char> block, quint64 changeMaskOrPosition)
        : _block(std::move(block)), _changeMaskOrPosition(changeMaskOrPosition) {}
    const char* blockData() const { return _block.get(); }
    // The change list as a set of byte positions below 64; nullopt when it does not fit.
    static std::optional<quint64> changeMaskOf(QByteArrayView changeList);

    // A record in a block of its own, of texts: FIELD_COUNT end offsets (quint32, into the text),
    // then the fields' UTF-8 text; of a live frame: a FrameHead (see stored_record.cpp), its data
    // bytes, then its texts (the LIN texts, a change list that does not fit the bits). Or the
    // block of a packed chunk. The pointer shares ownership of the memory block it lies in.
    std::shared_ptr<const char> _block;
    // In a block of its own: the change list as bits (bit n: byte n changed), so that marking a
    // record read from a file needs no copy; a list that does not fit (positions from 64 on) is
    // kept as text in the block. In a packed chunk: the record's position there.
    quint64 _changeMaskOrPosition = 0;
};

// A record read where it lies, in a chunk or a list that its owner holds: it holds no memory, and
// is valid while the record's owner keeps it unchanged. It can be neither copied nor moved, so
// that it is never kept in a list or past the owner's time: whoever keeps a record keeps its own
// copy (ownCopy(), or OwnCopies for many), which holds none of the memory the record lies in (a
// chunk read from the trace's store shares a block of up to 2 MB).
class StoredRecordView : public RecordReading<StoredRecordView> {
public:
    StoredRecordView(const StoredRecordView&) = delete;
    StoredRecordView& operator=(const StoredRecordView&) = delete;

    // The record in a block of its own.
    StoredRecord ownCopy() const;

    // The same texts; records held alike compare without writing them.
    friend bool operator==(const StoredRecordView& a, const StoredRecordView& b);

private:
    friend class RecordReading<StoredRecordView>;
    friend class StoredRecord;
    friend class PackedChunk;
    StoredRecordView(const char* block, quint64 changeMaskOrPosition)
        : _block(block), _changeMaskOrPosition(changeMaskOrPosition) {}
    const char* blockData() const { return _block; }

    const char* _block;
    quint64 _changeMaskOrPosition;
};

inline StoredRecord::operator StoredRecordView() const {
    return StoredRecordView(_block.get(), _changeMaskOrPosition);
}

// Found for records (StoredRecord) as well as views.
bool operator==(const StoredRecordView& a, const StoredRecordView& b);

extern template class RecordReading<StoredRecord>;
extern template class RecordReading<StoredRecordView>;

// Walks a list of records by position, reading each in place as a StoredRecordView; `Records`
// gives at(position).
template <typename Records> class RecordViewIterator {
public:
    using iterator_concept = std::forward_iterator_tag;
    using iterator_category = std::input_iterator_tag;
    using value_type = StoredRecordView;
    using difference_type = qsizetype;
    using reference = StoredRecordView;

    RecordViewIterator() = default;
    RecordViewIterator(const Records* records, qsizetype position)
        : _records(records), _position(position) {}
    StoredRecordView operator*() const { return _records->at(_position); }
    RecordViewIterator& operator++() {
        ++_position;
        return *this;
    }
    RecordViewIterator operator++(int) {
        const RecordViewIterator before = *this;
        ++_position;
        return before;
    }
    bool operator==(const RecordViewIterator& other) const { return _position == other._position; }

private:
    const Records* _records = nullptr;
    qsizetype _position = 0;
};

// The records of a list read in place (the trace store's chunk being filled): each as a
// StoredRecordView, so that none is kept from the list but as a copy of its own.
class StoredRecordsView {
public:
    explicit StoredRecordsView(std::span<const StoredRecord> records) : _records(records) {}

    qsizetype size() const { return qsizetype(_records.size()); }
    bool isEmpty() const { return _records.empty(); }
    StoredRecordView at(qsizetype position) const { return _records[size_t(position)]; }
    StoredRecordView operator[](qsizetype position) const { return at(position); }

    using const_iterator = RecordViewIterator<StoredRecordsView>;
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }

private:
    std::span<const StoredRecord> _records;
};

// Builds StoredRecords field by field, in order, without going through 17 QStrings, into shared
// memory blocks. The live intake and the trace-file reader each keep one builder.
class StoredRecordBuilder {
public:
    // `blockSize` 0: every record gets a block of its own size.
    explicit StoredRecordBuilder(qsizetype blockSize = 2 * 1024 * 1024);

    void add(QByteArrayView utf8);
    void add(QStringView text);
    // Adds a field that `write` puts in place: it gets room for `room` bytes and returns the end
    // of what it wrote.
    template <typename Write> void addWritten(size_t room, Write write) {
        if (_fields >= StoredRecord::FIELD_COUNT)
            return;
        const size_t start = _scratch.size();
        _scratch.resize(start + room);
        const char* end = write(_scratch.data() + start);
        _scratch.resize(size_t(end - _scratch.data()));
        closeField();
    }
    // A field of the record being built, already added; valid until the next add or finish.
    QByteArrayView pending(int position) const;
    // Missing fields up to FIELD_COUNT are left empty. The builder then starts the next record.
    StoredRecord finish();

    // A live frame kept as numbers and bytes, with `changeList` as field 16.
    StoredRecord frame(const LiveFrame& frame, QByteArrayView changeList);
    // The same with the change list as bits (bit n: byte n changed).
    StoredRecord frame(const LiveFrame& frame, quint64 changeBits);

    // `record`'s 16 texts and `changeList`.
    StoredRecord build(const TraceRecord& record, QStringView changeList);
    // Shares the block of `record` when the new list fits its bits.
    StoredRecord withChangeList(const StoredRecord& record, QByteArrayView changeList);
    // The record read in place, in this builder's memory.
    StoredRecord withChangeList(const StoredRecordView& record, QByteArrayView changeList);
    // A copy of `record` in this builder's memory.
    StoredRecord copy(const StoredRecordView& record);

private:
    friend class PackedChunk;

    void closeField();
    // A copy of the record that `source` reads, with its change list.
    StoredRecord copy(const StoredRecordSource& source);
    // `changeText` (in frameWith(), `frame.changeText`): a change list the bits cannot hold, else
    // empty.
    StoredRecord frameOf(const LiveFrame& frame, quint64 changeBits, QByteArrayView changeText);
    StoredRecord frameWith(const StoredFrame& frame, quint64 changeBits);
    // The record, whatever its form, in this builder's memory with another change list.
    StoredRecord rebuilt(StoredRecordSource source, quint64 changeBits, QByteArrayView changeText);

    std::string _scratch; // the record being built
    int _fields = 0;
    SharedBlocks _memory;
};

} // namespace velmar
