#include "cards/box_record_assembler.h"

#include "cards/box_record.h"

namespace velmar {

namespace {

constexpr quint16 START_MARKER = 0x090A;
constexpr quint16 END_MARKER = 0x090D;

quint16 word(const char* bytes) {
    const auto* b = reinterpret_cast<const uchar*>(bytes);
    return quint16(b[0] | b[1] << 8);
}

int indexOf(const QList<qint64>& ids, quint32 id) {
    const qsizetype index = ids.indexOf(qint64(id));
    return int(index);
}

} // namespace

void BoxRecordAssembler::append(const QByteArray& chunk, const QList<qint64>& ids,
                                const Handler& handler) {
    _pending.append(chunk);
    const qsizetype size = _pending.size();
    if (size < box_record::SIZE)
        return;
    // Hand the records out from a copy, so that a handler may feed this assembler again.
    const QByteArray buffer = std::exchange(_pending, QByteArray());
    const char* bytes = buffer.constData();
    qsizetype position = 0;
    qsizetype consumed = 0;
    QList<FoundRecord> records;
    while (position + box_record::SIZE <= size) {
        if (word(bytes + position) == START_MARKER &&
            word(bytes + position + box_record::SIZE - 2) == END_MARKER) {
            const quint32 id = box_record::readU32(bytes + position + box_record::ID_OFFSET);
            records.append({position, indexOf(ids, id), id});
            position += box_record::SIZE;
            consumed = position;
        } else {
            ++position;
        }
    }
    // Bytes from which no whole record fits can still begin one; those before cannot.
    const qsizetype keepFrom = std::max(consumed, size - (box_record::SIZE - 1));
    _pending = buffer.mid(keepFrom);
    for (const FoundRecord& record : records)
        handler(buffer, record);
}

} // namespace velmar
