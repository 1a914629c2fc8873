#include "trace/packed_chunk.h"

#include "trace/stored_frame.h"

#include <QtGlobal>

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

namespace velmar {

// The block: a Head, then tables with one entry per record (in position order) or per key, then
// the records' payloads one after the other.
//
//   per record: time stamp - timeStampBase (quint32), delta time (quint32), end of its payload
//               (quint16, quint32 when the payloads pass 64 kB), key slot (quint8, EMBEDDED for a
//               record in its own form), byte count with bit 7 set when the data are not shown
//               (quint8), and the index: positions grouped by key, ascending in each (quint8);
//   per key:    identifier (quint32), message index (qint16), channel (quint8), direction
//               (quint8: bit 0 received, bit 1 read from a file, bit 2 identifier in lower case),
//               and where its positions start in the index (quint8; one more entry for the records
//               in their own form);
//   payload:    a frame's data bytes, its change bits (a byte per 8 data bytes), then, for a LIN
//               frame, the lengths of its five texts (quint8 each) and the texts; a record in its
//               own form: its change bits (quint64) and its block.
//
// A frame's time of day is its time stamp plus the chunk's dayOffset.

namespace {

constexpr quint32 PACKED_TAG = 0xFFFFFFFE; // a frame's head starts with 0xFFFFFFFF
constexpr quint8 EMBEDDED = 0xFF;
constexpr quint8 DATA_HIDDEN = 0x80;
constexpr qsizetype MAX_KEYS = EMBEDDED;
constexpr size_t MAX_PACKED_BYTES = 64;
constexpr qint64 U32_END = qint64(1) << 32;
// Times beyond this are kept in their own form, so that no difference of two overflows.
constexpr qint64 TIME_LIMIT = qint64(1) << 62;
// The shared count and the allocator's header beside the block.
constexpr qint64 BLOCK_OVERHEAD = 32;

struct Head {
    quint32 tag;
    quint16 count;
    quint16 keyCount;
    quint32 payloadBytes;
    quint8 wideEnds;
    quint8 unused[3];
    qint64 timeStampBase;
    qint64 dayOffset;
};
static_assert(sizeof(Head) == 32);

template <typename T> T read(const char* at, qsizetype index = 0) {
    T value;
    std::memcpy(&value, at + index * qsizetype(sizeof(T)), sizeof value);
    return value;
}

template <typename T> void write(char* at, qsizetype index, T value) {
    std::memcpy(at + index * qsizetype(sizeof(T)), &value, sizeof value);
}

// Where the tables lie in a block of `count` records and `keys` keys.
struct Layout {
    qsizetype count, keys;
    size_t endSize;
    size_t timeStamps, deltas, ends, keySlots, lengths, index, identifiers, messageIndexes,
        channels, received, groupStarts, payload;

    Layout(qsizetype recordCount, qsizetype keyCount, bool wideEnds)
        : count(recordCount), keys(keyCount), endSize(wideEnds ? 4 : 2) {
        const auto n = size_t(count), k = size_t(keys);
        timeStamps = sizeof(Head);
        deltas = timeStamps + 4 * n;
        ends = deltas + 4 * n;
        keySlots = ends + endSize * n;
        lengths = keySlots + n;
        index = lengths + n;
        identifiers = index + n;
        messageIndexes = identifiers + 4 * k;
        channels = messageIndexes + 2 * k;
        received = channels + k;
        groupStarts = received + k;
        payload = groupStarts + k + 1;
    }
    explicit Layout(const Head& head) : Layout(head.count, head.keyCount, head.wideEnds != 0) {}

    size_t recordTableBytes() const { return 4 + 4 + endSize + 3; }
    qint64 payloadEnd(const char* block, qsizetype position) const {
        if (position < 0)
            return 0;
        return endSize == 4 ? qint64(read<quint32>(block + ends, position))
                            : qint64(read<quint16>(block + ends, position));
    }
};

Head headOf(const char* block) {
    return read<Head>(block);
}

size_t maskBytes(size_t byteCount) {
    return (byteCount + 7) / 8;
}

// The direction byte of a key.
namespace direction {
constexpr quint8 RECEIVED = 1;
constexpr quint8 FROM_FILE = 2;
constexpr quint8 LOWER_CASE = 4;
} // namespace direction

// A key's identifier as frameIdentifier() gives it.
qint64 identifierOfKey(quint32 identifier, quint8 keyDirection) {
    return qint64(identifier) + (keyDirection & direction::LOWER_CASE ? LOWER_CASE_IDENTIFIER : 0);
}

// A frame's record key as one number: identifier, message index, channel, direction.
quint64 keyOf(const StoredFrame& frame) {
    return quint64(frame.identifier) << 32 | quint64(quint16(qint16(frame.messageIndex))) << 16 |
           quint64(frame.channel) << 8 | (frame.received ? direction::RECEIVED : 0) |
           (frame.fromFile ? direction::FROM_FILE : 0) |
           (frame.lowerCaseIdentifier ? direction::LOWER_CASE : 0);
}

bool inRange(qint64 value, qint64 low, qint64 end) {
    return value >= low && value < end;
}

// Whether `frame` with `changeMask` fits the packed form, times apart.
bool packable(const StoredFrame& frame, quint64 changeMask) {
    const size_t masked = 8 * maskBytes(frame.data.size());
    const bool maskFits = masked >= 64 || (changeMask >> masked) == 0;
    return frame.data.size() <= MAX_PACKED_BYTES && maskFits && frame.changeText.isEmpty() &&
           inRange(frame.identifier, 0, U32_END) && inRange(frame.channel, 0, 256) &&
           inRange(frame.messageIndex, std::numeric_limits<qint16>::min(),
                   qint64(std::numeric_limits<qint16>::max()) + 1) &&
           inRange(frame.deltaMicros, 0, U32_END) &&
           inRange(frame.timeStamp, -TIME_LIMIT, TIME_LIMIT) &&
           inRange(frame.timeOfDayMicros, -TIME_LIMIT, TIME_LIMIT) &&
           std::ranges::all_of(frame.linTexts, [](QByteArrayView text) {
               return text.size() <= std::numeric_limits<quint8>::max();
           });
}

// The chunk's record keys and their slots, in order of first arrival: a small open-addressed
// table, since a chunk is packed for every hundred frames and looks up every frame's key.
class KeySlots {
public:
    // The key's slot, given the next free one when it is new; nullopt when MAX_KEYS are held.
    std::optional<quint8> slotOf(quint64 key) {
        for (size_t at = bucketOf(key);; at = (at + 1) % BUCKETS) {
            if (!_used[at]) {
                if (qsizetype(_keys.size()) >= MAX_KEYS)
                    return std::nullopt;
                _used[at] = true;
                _bucketKeys[at] = key;
                _slots[at] = quint8(_keys.size());
                _keys.push_back(key);
                return _slots[at];
            }
            if (_bucketKeys[at] == key)
                return _slots[at];
        }
    }
    // The keys by slot.
    const std::vector<quint64>& keys() const { return _keys; }

private:
    static constexpr size_t BUCKETS = 512; // twice MAX_KEYS: probes stay short
    static size_t bucketOf(quint64 key) {
        return size_t((key * 0x9E3779B97F4A7C15ull) >> 55); // the top 9 bits
    }

    std::array<quint64, BUCKETS> _bucketKeys;
    std::array<quint8, BUCKETS> _slots;
    std::array<bool, BUCKETS> _used{};
    std::vector<quint64> _keys;
};

size_t packedPayload(const StoredFrame& frame) {
    size_t bytes = frame.data.size() + maskBytes(frame.data.size());
    if (frame.hasLinTexts()) {
        bytes += size_t(StoredFrame::LIN_TEXT_COUNT);
        for (const QByteArrayView text : frame.linTexts)
            bytes += size_t(text.size());
    }
    return bytes;
}

} // namespace

PackedChunk::PackedChunk(const StoredRecordsView& records, SharedBlocks* memory) {
    std::vector<StoredRecordSource> sources;
    sources.reserve(size_t(records.size()));
    for (const StoredRecordView& record : records)
        sources.push_back(record.source());
    *this = PackedChunk(std::span(sources), memory);
}

PackedChunk::PackedChunk(std::span<StoredRecordSource> sources, SharedBlocks* memory) {
    Q_ASSERT(qsizetype(sources.size()) <= MAX_RECORDS);
    const qsizetype count = std::min(qsizetype(sources.size()), MAX_RECORDS);
    if (count == 0)
        return;

    // Which records take the packed form, and their key keySlots.
    std::vector<quint8> keySlots(size_t(count), EMBEDDED);
    KeySlots keyTable;
    std::optional<qint64> dayOffset;
    qint64 timeStampBase = std::numeric_limits<qint64>::max();
    for (qsizetype i = 0; i < count; ++i) {
        const StoredRecordSource& source = sources[size_t(i)];
        const StoredFrame& frame = source.frame;
        if (source.textBlock || !packable(frame, source.changeMask))
            continue;
        const qint64 offset = frame.timeOfDayMicros - frame.timeStamp;
        if (!dayOffset)
            dayOffset = offset;
        if (offset != *dayOffset)
            continue;
        const std::optional<quint8> slot = keyTable.slotOf(keyOf(frame));
        if (!slot)
            continue;
        keySlots[size_t(i)] = *slot;
        timeStampBase = std::min(timeStampBase, frame.timeStamp);
    }
    // Time stamps beyond 32 bits from the chunk's earliest keep their own form, and so does a
    // packed record of another chunk that does not fit this one.
    std::optional<StoredRecordBuilder> builder;
    std::vector<StoredRecord> rebuilt;
    std::vector<size_t> payloads(static_cast<size_t>(count));
    size_t payloadBytes = 0;
    for (qsizetype i = 0; i < count; ++i) {
        StoredRecordSource& source = sources[size_t(i)];
        quint8& slot = keySlots[size_t(i)];
        if (slot != EMBEDDED && !inRange(source.frame.timeStamp - timeStampBase, 0, U32_END))
            slot = EMBEDDED;
        if (slot == EMBEDDED && !source.block) {
            if (!builder)
                builder.emplace(0);
            rebuilt.push_back(builder->copy(source));
            source = rebuilt.back().source();
        }
        payloads[size_t(i)] = slot == EMBEDDED
                                  ? sizeof(quint64) + size_t(stored_frame::blockBytes(source.block))
                                  : packedPayload(source.frame);
        payloadBytes += payloads[size_t(i)];
    }

    const std::vector<quint64>& keys = keyTable.keys();
    const qsizetype keyCount = qsizetype(keys.size());
    const bool wideEnds = payloadBytes > std::numeric_limits<quint16>::max();
    const Layout layout(count, keyCount, wideEnds);
    const size_t total = layout.payload + payloadBytes;
    SharedBlocks ownBlock(0);
    SharedBlocks& blocks = memory ? *memory : ownBlock;
    char* const block = blocks.allocate(total);
    std::memset(block, 0, layout.payload);

    Head head{};
    head.tag = PACKED_TAG;
    head.count = quint16(count);
    head.keyCount = quint16(keyCount);
    head.payloadBytes = quint32(payloadBytes);
    head.wideEnds = wideEnds ? 1 : 0;
    head.timeStampBase = keyCount > 0 ? timeStampBase : 0;
    head.dayOffset = dayOffset.value_or(0);
    write(block, 0, head);

    for (qsizetype k = 0; k < keyCount; ++k) {
        const quint64 key = keys[size_t(k)];
        write(block + layout.identifiers, k, quint32(key >> 32));
        write(block + layout.messageIndexes, k, qint16(quint16(key >> 16)));
        write(block + layout.channels, k, quint8(key >> 8));
        write(block + layout.received, k, quint8(key));
    }

    // The index: a counting sort of the positions by slot, the records in their own form last.
    std::vector<qsizetype> groupSizes(size_t(keyCount + 1));
    for (const quint8 slot : keySlots)
        ++groupSizes[slot == EMBEDDED ? size_t(keyCount) : slot];
    std::vector<qsizetype> next(size_t(keyCount + 1));
    for (qsizetype g = 0, start = 0; g <= keyCount; start += groupSizes[size_t(g)], ++g) {
        next[size_t(g)] = start;
        write(block + layout.groupStarts, g, quint8(start));
    }

    char* payload = block + layout.payload;
    size_t end = 0;
    for (qsizetype i = 0; i < count; ++i) {
        const StoredRecordSource& source = sources[size_t(i)];
        const quint8 slot = keySlots[size_t(i)];
        write(block + layout.keySlots, i, slot);
        const size_t group = slot == EMBEDDED ? size_t(keyCount) : slot;
        write(block + layout.index, next[group]++, quint8(i));
        char* out = payload + end;
        if (slot == EMBEDDED) {
            write(out, 0, source.changeMask);
            std::memcpy(out + sizeof(quint64), source.block,
                        size_t(stored_frame::blockBytes(source.block)));
        } else {
            const StoredFrame& frame = source.frame;
            write(block + layout.timeStamps, i, quint32(frame.timeStamp - timeStampBase));
            write(block + layout.deltas, i, quint32(frame.deltaMicros));
            write(block + layout.lengths, i,
                  quint8(frame.data.size() | (frame.dataShown ? 0 : DATA_HIDDEN)));
            out = stored_frame::copyBytes(out, frame.data.data(), frame.data.size());
            for (size_t b = 0; b < maskBytes(frame.data.size()); ++b)
                *out++ = char(quint8(source.changeMask >> (8 * b)));
            if (frame.hasLinTexts()) {
                for (const QByteArrayView text : frame.linTexts)
                    *out++ = char(quint8(text.size()));
                for (const QByteArrayView text : frame.linTexts)
                    out = stored_frame::copyBytes(out, text.data(), size_t(text.size()));
            }
        }
        end += payloads[size_t(i)];
        if (wideEnds)
            write(block + layout.ends, i, quint32(end));
        else
            write(block + layout.ends, i, quint16(end));
    }
    _block = blocks.share(block);
}

qsizetype PackedChunk::size() const {
    return _block ? headOf(_block.get()).count : 0;
}

TraceChunk PackedChunk::recordsHoldingTheBlock() const {
    TraceChunk list;
    list.reserve(size());
    for (qsizetype i = 0; i < size(); ++i)
        list.append(StoredRecord(_block, quint64(i)));
    return list;
}

PackedChunk PackedChunk::shared() const {
    PackedChunk chunk;
    chunk._block = _block;
    return chunk;
}

qint64 PackedChunk::heapBytes() const {
    return _block ? qint64(blockBytes()) + BLOCK_OVERHEAD : 0;
}

size_t PackedChunk::blockBytes() const {
    if (!_block)
        return 0;
    const Head head = headOf(_block.get());
    return Layout(head).payload + head.payloadBytes;
}

PackedChunk PackedChunk::copy(SharedBlocks* memory) const {
    PackedChunk copy;
    if (!_block)
        return copy;
    const size_t bytes = blockBytes();
    SharedBlocks ownBlock(0);
    SharedBlocks& blocks = memory ? *memory : ownBlock;
    char* const block = blocks.allocate(bytes);
    std::memcpy(block, _block.get(), bytes);
    copy._block = blocks.share(block);
    return copy;
}

PackedChunk::Index PackedChunk::index() const {
    Index index;
    if (!_block)
        return index;
    const Head head = headOf(_block.get());
    const Layout layout(head);
    index._identifiers = _block.get() + layout.identifiers;
    index._directions = _block.get() + layout.received;
    index._starts = reinterpret_cast<const quint8*>(_block.get() + layout.groupStarts);
    index._positions = reinterpret_cast<const quint8*>(_block.get() + layout.index);
    index._keyCount = head.keyCount;
    index._count = head.count;
    return index;
}

std::optional<qint64> PackedChunk::Index::groupIdentifier(qsizetype group) const {
    if (group >= _keyCount)
        return std::nullopt;
    return identifierOfKey(read<quint32>(_identifiers, group), read<quint8>(_directions, group));
}

std::span<const quint8> PackedChunk::Index::groupPositions(qsizetype group) const {
    const qsizetype start = _starts[group];
    const qsizetype end = group < _keyCount ? _starts[group + 1] : _count;
    return std::span(_positions + start, size_t(end - start));
}

bool PackedChunk::isPackedBlock(const char* block) {
    return block && read<quint32>(block) == PACKED_TAG;
}

StoredRecordSource PackedChunk::sourceOf(const char* block, qsizetype position) {
    const Head head = headOf(block);
    const Layout layout(head);
    const char* payload = block + layout.payload + layout.payloadEnd(block, position - 1);
    const quint8 slot = read<quint8>(block + layout.keySlots, position);
    if (slot == EMBEDDED)
        return stored_frame::sourceOfBlock(payload + sizeof(quint64), read<quint64>(payload));

    StoredRecordSource source;
    StoredFrame& frame = source.frame;
    frame.timeStamp = head.timeStampBase + read<quint32>(block + layout.timeStamps, position);
    frame.timeOfDayMicros = frame.timeStamp + head.dayOffset;
    frame.deltaMicros = read<quint32>(block + layout.deltas, position);
    frame.identifier = read<quint32>(block + layout.identifiers, slot);
    frame.messageIndex = read<qint16>(block + layout.messageIndexes, slot);
    frame.channel = read<quint8>(block + layout.channels, slot);
    const quint8 keyDirection = read<quint8>(block + layout.received, slot);
    frame.received = keyDirection & direction::RECEIVED;
    frame.fromFile = keyDirection & direction::FROM_FILE;
    frame.lowerCaseIdentifier = keyDirection & direction::LOWER_CASE;
    const quint8 length = read<quint8>(block + layout.lengths, position);
    frame.dataShown = !(length & DATA_HIDDEN);
    const size_t byteCount = length & ~DATA_HIDDEN;
    const auto* data = reinterpret_cast<const quint8*>(payload);
    frame.data = std::span(data, byteCount);
    const quint8* mask = data + byteCount;
    for (size_t b = 0; b < maskBytes(byteCount); ++b)
        source.changeMask |= quint64(mask[b]) << (8 * b);
    const char* lin = reinterpret_cast<const char*>(mask + maskBytes(byteCount));
    const char* end = block + layout.payload + layout.payloadEnd(block, position);
    if (lin < end) {
        const char* text = lin + StoredFrame::LIN_TEXT_COUNT;
        for (int t = 0; t < StoredFrame::LIN_TEXT_COUNT; ++t) {
            const quint8 size = read<quint8>(lin, t);
            frame.linTexts[size_t(t)] = QByteArrayView(text, size);
            text += size;
        }
    }
    return source;
}

std::optional<qint64> PackedChunk::identifierOf(const char* block, qsizetype position) {
    const Layout layout(headOf(block));
    const quint8 slot = read<quint8>(block + layout.keySlots, position);
    if (slot != EMBEDDED)
        return identifierOfKey(read<quint32>(block + layout.identifiers, slot),
                               read<quint8>(block + layout.received, slot));
    const char* payload = block + layout.payload + layout.payloadEnd(block, position - 1);
    return stored_frame::identifierOfBlock(payload + sizeof(quint64));
}

qint64 PackedChunk::recordBytes(const char* block, qsizetype position) {
    const Layout layout(headOf(block));
    return qint64(layout.recordTableBytes()) + layout.payloadEnd(block, position) -
           layout.payloadEnd(block, position - 1);
}

OwnCopies::OwnCopies() = default;
OwnCopies::~OwnCopies() = default;

void OwnCopies::append(const StoredRecordView& record) {
    if (record.isNull()) {
        pack();
        _copies.append(StoredRecord());
        return;
    }
    _pending.push_back(record.source());
    if (qsizetype(_pending.size()) == PackedChunk::MAX_RECORDS)
        pack();
}

bool OwnCopies::isEmpty() const {
    return _pending.empty() && _copies.isEmpty();
}

void OwnCopies::pack() {
    if (_pending.empty())
        return;
    // The chunk's block is its own and holds these copies alone.
    _copies.append(PackedChunk(std::span(_pending), nullptr).recordsHoldingTheBlock());
    _pending.clear();
}

TraceChunk OwnCopies::take() {
    pack();
    return std::exchange(_copies, TraceChunk());
}

TraceChunk ownCopies(std::span<const StoredRecord> records) {
    return ownCopies(StoredRecordsView(records));
}

TraceChunk ownCopies(const TraceChunk& records) {
    return ownCopies(std::span(records.constData(), size_t(records.size())));
}

TraceChunk ownCopies(const StoredRecordsView& records) {
    OwnCopies copies;
    for (const StoredRecordView& record : records)
        copies.append(record);
    return copies.take();
}

TraceChunk ownCopies(const PackedChunk& chunk) {
    return chunk.copy().recordsHoldingTheBlock();
}

TraceChunk ChunkLease::ownCopies(std::span<const Place> places) const {
    OwnCopies copies;
    for (const Place& place : places)
        copies.append(at(place));
    return copies.take();
}

qsizetype ChunkLease::recordCount() const {
    qsizetype count = 0;
    for (const PackedChunk& chunk : _chunks)
        count += chunk.size();
    return count;
}

} // namespace velmar
