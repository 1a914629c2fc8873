#include "trace/stored_record.h"

#include <cstring>

namespace velmar {

namespace {

constexpr qsizetype HEADER_SIZE = StoredRecord::FIELD_COUNT * qsizetype(sizeof(quint32));
// What a heap block costs beyond its payload: QArrayData's header and the allocator's own.
constexpr qint64 ALLOCATION_OVERHEAD = 16 + 16;

} // namespace

StoredRecordBuilder::StoredRecordBuilder() {
    _block.reserve(HEADER_SIZE + 256);
    _block.resize(HEADER_SIZE);
}

void StoredRecordBuilder::closeField() {
    const quint32 end = quint32(_block.size() - HEADER_SIZE);
    std::memcpy(_block.data() + _fields * sizeof(quint32), &end, sizeof end);
    ++_fields;
}

void StoredRecordBuilder::add(QByteArrayView utf8) {
    if (_fields >= StoredRecord::FIELD_COUNT)
        return;
    _block.append(utf8);
    closeField();
}

void StoredRecordBuilder::add(QStringView text) {
    if (_fields >= StoredRecord::FIELD_COUNT)
        return;
    // The trace's texts are Latin-1 (hex, digits, the bytes as characters): encode those in
    // place, and leave anything wider to Qt's encoder.
    const qsizetype start = _block.size();
    _block.resize(start + text.size() * 2);
    char* out = _block.data() + start;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x80) {
            *out++ = char(u);
        } else if (u < 0x100) {
            *out++ = char(0xC0 | (u >> 6));
            *out++ = char(0x80 | (u & 0x3F));
        } else {
            _block.truncate(start);
            _block.append(text.toUtf8());
            closeField();
            return;
        }
    }
    _block.truncate(out - _block.constData());
    closeField();
}

char* StoredRecordBuilder::addRaw(qsizetype size) {
    const qsizetype start = _block.size();
    _block.resize(start + size);
    closeField();
    return _block.data() + start;
}

StoredRecord StoredRecordBuilder::finish() {
    while (_fields < StoredRecord::FIELD_COUNT)
        closeField();
    _block.squeeze();
    StoredRecord record(std::move(_block));
    _block = QByteArray();
    _fields = 0;
    return record;
}

StoredRecord::StoredRecord(const TraceRecord& record, QStringView changeList) {
    StoredRecordBuilder builder;
    const qsizetype given = std::min<qsizetype>(record.size(), trace_record::SIZE);
    for (qsizetype i = 0; i < given; ++i)
        builder.add(QStringView(record[i]));
    for (qsizetype i = given; i < trace_record::SIZE; ++i)
        builder.add(QByteArrayView());
    builder.add(changeList);
    *this = builder.finish();
}

quint32 StoredRecord::endOf(int position) const {
    quint32 end;
    std::memcpy(&end, _block.constData() + position * sizeof(quint32), sizeof end);
    return end;
}

QByteArrayView StoredRecord::fieldUtf8(int position) const {
    if (isNull() || position < 0 || position >= FIELD_COUNT)
        return {};
    const quint32 start = startOf(position);
    return QByteArrayView(_block.constData() + HEADER_SIZE + start, endOf(position) - start);
}

QString StoredRecord::field(int position) const {
    return QString::fromUtf8(fieldUtf8(position));
}

TraceRecord StoredRecord::fields() const {
    TraceRecord texts;
    texts.reserve(FIELD_COUNT);
    for (int i = 0; i < FIELD_COUNT; ++i)
        texts.append(field(i));
    return texts;
}

StoredRecord StoredRecord::withChangeList(QStringView changeList) const {
    if (isNull())
        return StoredRecord(TraceRecord(), changeList);
    const QByteArray list = changeList.toUtf8();
    const qsizetype keep = HEADER_SIZE + startOf(CHANGE_LIST);
    QByteArray block;
    block.reserve(keep + list.size());
    block.append(_block.constData(), keep);
    block.append(list);
    const quint32 end = quint32(block.size() - HEADER_SIZE);
    std::memcpy(block.data() + CHANGE_LIST * sizeof(quint32), &end, sizeof end);
    return StoredRecord(std::move(block));
}

qint64 StoredRecord::heapBytes() const {
    return isNull() ? 0 : qint64(_block.capacity()) + ALLOCATION_OVERHEAD;
}

} // namespace velmar
