#include "trace/stored_record.h"

#include "platform/huge_pages.h"

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <new>

namespace velmar {

namespace {

constexpr size_t HEADER_SIZE = StoredRecord::FIELD_COUNT * sizeof(quint32);

// A block of whole huge pages is asked to be backed by them: filling it then costs one page fault
// instead of 512.
std::shared_ptr<char[]> newBlock(size_t size) {
    if (size % HUGE_PAGE_SIZE != 0)
        return std::shared_ptr<char[]>(new char[size]);
    char* block = static_cast<char*>(std::aligned_alloc(HUGE_PAGE_SIZE, size));
    if (!block)
        throw std::bad_alloc();
    adviseHugePages(block, size);
    return std::shared_ptr<char[]>(block, [](char* b) { std::free(b); });
}

} // namespace

StoredRecordBuilder::StoredRecordBuilder(qsizetype blockSize) : _blockSize(size_t(blockSize)) {
    _scratch.reserve(HEADER_SIZE + 512);
    _scratch.resize(HEADER_SIZE);
}

void StoredRecordBuilder::closeField() {
    const quint32 end = quint32(_scratch.size() - HEADER_SIZE);
    std::memcpy(_scratch.data() + _fields * sizeof(quint32), &end, sizeof end);
    ++_fields;
}

void StoredRecordBuilder::add(QByteArrayView utf8) {
    if (_fields >= StoredRecord::FIELD_COUNT)
        return;
    _scratch.append(utf8.data(), size_t(utf8.size()));
    closeField();
}

void StoredRecordBuilder::add(QStringView text) {
    if (_fields >= StoredRecord::FIELD_COUNT)
        return;
    // The trace's texts are Latin-1 (hex, digits, the bytes as characters): encode those in
    // place, and leave anything wider to Qt's encoder.
    const size_t start = _scratch.size();
    _scratch.resize(start + size_t(text.size()) * 2);
    char* out = _scratch.data() + start;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x80) {
            *out++ = char(u);
        } else if (u < 0x100) {
            *out++ = char(0xC0 | (u >> 6));
            *out++ = char(0x80 | (u & 0x3F));
        } else {
            const QByteArray utf8 = text.toUtf8();
            _scratch.resize(start);
            _scratch.append(utf8.constData(), size_t(utf8.size()));
            closeField();
            return;
        }
    }
    _scratch.resize(size_t(out - _scratch.data()));
    closeField();
}

char* StoredRecordBuilder::allocate(size_t size) {
    // Blocks start on 4-byte boundaries so the offsets can be read in place.
    size = (size + 3) & ~size_t(3);
    if (_capacity - _used < size) {
        _capacity = std::max(_blockSize, size);
        _memory = newBlock(_capacity);
        _used = 0;
    }
    char* at = _memory.get() + _used;
    _used += size;
    return at;
}

StoredRecord StoredRecordBuilder::finish() {
    while (_fields < StoredRecord::FIELD_COUNT)
        closeField();
    // A change list that fits the mask leaves the block.
    const auto mask = StoredRecord::changeMaskOf(pending(StoredRecord::CHANGE_LIST));
    if (mask) {
        const QByteArrayView list = pending(StoredRecord::CHANGE_LIST);
        _scratch.resize(_scratch.size() - size_t(list.size()));
        const quint32 end = quint32(_scratch.size() - HEADER_SIZE);
        std::memcpy(_scratch.data() + StoredRecord::CHANGE_LIST * sizeof(quint32), &end,
                    sizeof end);
    }
    char* at = allocate(_scratch.size());
    std::memcpy(at, _scratch.data(), _scratch.size());
    _scratch.resize(HEADER_SIZE);
    _fields = 0;
    return StoredRecord(std::shared_ptr<const char>(_memory, at), mask.value_or(0));
}

StoredRecord StoredRecordBuilder::build(const TraceRecord& record, QStringView changeList) {
    const qsizetype given = std::min<qsizetype>(record.size(), trace_record::SIZE);
    for (qsizetype i = 0; i < given; ++i)
        add(QStringView(record[i]));
    for (qsizetype i = given; i < trace_record::SIZE; ++i)
        add(QByteArrayView());
    add(changeList);
    return finish();
}

QByteArrayView StoredRecordBuilder::pending(int position) const {
    if (position < 0 || position >= _fields)
        return {};
    quint32 start = 0, end = 0;
    if (position > 0)
        std::memcpy(&start, _scratch.data() + (position - 1) * sizeof(quint32), sizeof start);
    std::memcpy(&end, _scratch.data() + position * sizeof(quint32), sizeof end);
    return QByteArrayView(_scratch.data() + HEADER_SIZE + start, end - start);
}

StoredRecord StoredRecordBuilder::withChangeList(const StoredRecord& record,
                                                 QByteArrayView changeList) {
    const auto mask = StoredRecord::changeMaskOf(changeList);
    if (mask && record.rawField(StoredRecord::CHANGE_LIST).isEmpty())
        return StoredRecord(record._block, *mask);
    for (int i = 0; i < StoredRecord::CHANGE_LIST; ++i)
        add(record.rawField(i));
    add(changeList);
    return finish();
}

StoredRecord StoredRecordBuilder::copy(const StoredRecord& record) {
    for (int i = 0; i < StoredRecord::CHANGE_LIST; ++i)
        add(record.rawField(i));
    add(QByteArrayView(record.changeListUtf8()));
    return finish();
}

StoredRecord::StoredRecord(const TraceRecord& record, QStringView changeList) {
    StoredRecordBuilder builder(0);
    *this = builder.build(record, changeList);
}

quint32 StoredRecord::endOf(int position) const {
    quint32 end;
    std::memcpy(&end, _block.get() + position * sizeof(quint32), sizeof end);
    return end;
}

std::optional<quint64> StoredRecord::changeMaskOf(QByteArrayView changeList) {
    quint64 mask = 0;
    int previous = -1;
    for (qsizetype at = 0; at < changeList.size();) {
        qsizetype end = changeList.indexOf('/', at);
        if (end < 0)
            end = changeList.size();
        const QByteArrayView text = changeList.sliced(at, end - at);
        unsigned position = 0;
        const auto [rest, error] = std::from_chars(text.begin(), text.end(), position);
        // Only an ascending list of small positions, written without leading zeros, reads back
        // the same from bits.
        const bool plain =
            error == std::errc() && rest == text.end() && (text.size() == 1 || text.front() != '0');
        if (!plain || int(position) <= previous || position >= 64)
            return std::nullopt;
        mask |= quint64(1) << position;
        previous = int(position);
        at = end + 1;
        if (end + 1 == changeList.size())
            return std::nullopt; // a trailing "/"
    }
    return mask;
}

QByteArray StoredRecord::changeListUtf8() const {
    if (_changeMask == 0)
        return rawField(CHANGE_LIST).toByteArray();
    QByteArray list;
    for (int position = 0; position < 64; ++position) {
        if (!(_changeMask >> position & 1))
            continue;
        if (!list.isEmpty())
            list += '/';
        list += QByteArray::number(position);
    }
    return list;
}

QByteArrayView StoredRecord::fieldUtf8(int position) const {
    return position == CHANGE_LIST ? QByteArrayView() : rawField(position);
}

QByteArrayView StoredRecord::rawField(int position) const {
    if (isNull() || position < 0 || position >= FIELD_COUNT)
        return {};
    const quint32 start = startOf(position);
    return QByteArrayView(_block.get() + HEADER_SIZE + start, endOf(position) - start);
}

QString StoredRecord::field(int position) const {
    return position == CHANGE_LIST ? changeList() : QString::fromUtf8(rawField(position));
}

TraceRecord StoredRecord::fields() const {
    TraceRecord texts;
    texts.reserve(FIELD_COUNT);
    for (int i = 0; i < FIELD_COUNT; ++i)
        texts.append(field(i));
    return texts;
}

StoredRecord StoredRecord::withChangeList(QStringView changeList) const {
    StoredRecordBuilder builder(0);
    return builder.withChangeList(*this, changeList.toUtf8());
}

qint64 StoredRecord::heapBytes() const {
    return isNull() ? 0 : qint64(HEADER_SIZE + endOf(CHANGE_LIST));
}

bool operator==(const StoredRecord& a, const StoredRecord& b) {
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull();
    return a._changeMask == b._changeMask && a.heapBytes() == b.heapBytes() &&
           std::memcmp(a._block.get(), b._block.get(), size_t(a.heapBytes())) == 0;
}

} // namespace velmar
