#include "trace/trace_chunk_store.h"

#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <bit>
#include <iterator>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

namespace velmar {

namespace {

// What one entry of the chunk being filled costs besides the record's own block.
constexpr qint64 ENTRY_BYTES = qint64(sizeof(StoredRecord));
// What a stored chunk's entry in the list costs, counted twice over for the list's own room: it
// grows a block of entries at a time, and keeps a map of its blocks.
constexpr qint64 CHUNK_ENTRY_BYTES = 2 * qint64(sizeof(PackedChunk));

// A large block takes at most this share of the limit: what the store holds of its blocks, but
// cannot give back before their last chunk goes, stays a small part of it.
constexpr qint64 BLOCKS_PER_LIMIT = 16;
// Below this, each chunk has a block of its own.
constexpr size_t MIN_BLOCK_SIZE = size_t(16) << 10;

size_t blockSizeFor(qint64 limit) {
    const auto share = size_t(std::max<qint64>(limit, 0) / BLOCKS_PER_LIMIT);
    if (share < MIN_BLOCK_SIZE)
        return 0;
    return std::min(std::bit_floor(share), SharedBlocks::DEFAULT_SIZE);
}

bool isLive(const StoredRecordView& record) {
    StoredRecord::TextBuffer buffer;
    return record.fieldUtf8(trace_record::Kind, buffer) == QByteArrayView(trace_record::KIND_TRACE);
}

// The live records of a stored chunk: all or none, a chunk holding the records of one intake.
qint64 liveRecordsOf(const PackedChunk& chunk) {
    return !chunk.isEmpty() && isLive(chunk.first()) ? chunk.size() : 0;
}

// From this many chunks dropped at once (several large blocks) their memory is given back on a
// worker thread, in one batch: giving back gigabytes of blocks takes tens of milliseconds, which
// the window's thread does not pay (the held-rows benchmark's other_threads_cpu_ms).
constexpr qsizetype RELEASED_APART_CHUNKS = 4096;

std::vector<QFuture<void>>& chunksBeingReleased() {
    static std::vector<QFuture<void>> releases;
    return releases;
}

// Gives dropped chunks back: here when they are few, else on a worker thread.
void giveBack(std::deque<PackedChunk> chunks) {
    if (qsizetype(chunks.size()) < RELEASED_APART_CHUNKS)
        return;
    std::erase_if(chunksBeingReleased(),
                  [](const QFuture<void>& release) { return release.isFinished(); });
    auto released = std::make_shared<std::deque<PackedChunk>>(std::move(chunks));
    chunksBeingReleased().push_back(QtConcurrent::run([released] {
        const SharedBlocks::ReleaseBatch batch;
        released->clear();
    }));
}

// Takes the `count` first chunks out of `chunks`, at the cost of the fewer of those taken and
// those left: dropping all but the newest chunks of a gigabyte moves only the newest. (Moving
// the others would write a new list as large as theirs, page by page.)
std::deque<PackedChunk> takeFirst(std::deque<PackedChunk>& chunks, qsizetype count) {
    const auto left = qsizetype(chunks.size()) - count;
    std::deque<PackedChunk> taken;
    if (left <= count) {
        taken.swap(chunks);
        const auto firstLeft = taken.end() - left;
        chunks.assign(std::make_move_iterator(firstLeft), std::make_move_iterator(taken.end()));
        taken.erase(firstLeft, taken.end());
    } else {
        const auto end = chunks.begin() + count;
        taken.assign(std::make_move_iterator(chunks.begin()), std::make_move_iterator(end));
        chunks.erase(chunks.begin(), end);
    }
    return taken;
}

} // namespace

void TraceChunkStore::setMemoryLimit(qint64 bytes) {
    _memoryLimit = bytes;
    _lastRepackBytes = 0;
    const size_t blockSize = blockSizeFor(bytes);
    if (blockSize != _chunkMemory.blockSize()) {
        _chunkMemory = SharedBlocks(blockSize);
        // Blocks sized for a higher limit are counted whole and may take more than a lower one
        // allows, however little of them the records use: the chunks that stay move into blocks
        // of the new size. Those the new limit drops go first, so that a limit lowered over a
        // large store moves no more than the new limit's worth, and are given back once the
        // others have moved: giving back a gigabyte slows whatever runs meanwhile.
        std::deque<PackedChunk> dropped =
            takeOldest(chunkCount() - chunksKeptInBlocksOf(blockSize));
        repackHeldChunks();
        giveBack(std::move(dropped));
    }
    applyLimit();
    updateFill();
}

qsizetype TraceChunkStore::chunksKeptInBlocksOf(size_t blockSize) const {
    // The newest chunks, as they would lie in blocks of `blockSize`, counted the way
    // memoryUsed() counts them, until they pass the limit by a block: the chunks are moved oldest
    // first, so where the blocks of those kept begin is known only once they are moved, and the
    // limit applied afterwards drops what does not fit after all.
    const auto block = qint64(blockSize + SharedBlocks::BLOCK_OVERHEAD);
    // A limit near the largest number (no limit at all) keeps every chunk.
    const qint64 enough = _memoryLimit > std::numeric_limits<qint64>::max() - block
                              ? std::numeric_limits<qint64>::max()
                              : _memoryLimit + block;
    qint64 used = _fillingBytes;
    size_t roomInBlock = 0;
    qsizetype kept = 0;
    for (auto chunk = _chunkStore.crbegin(); chunk != _chunkStore.crend(); ++chunk) {
        const size_t bytes = SharedBlocks::takenBy(chunk->blockBytes());
        if (roomInBlock < bytes) {
            roomInBlock = std::max(blockSize, bytes);
            used += qint64(roomInBlock + SharedBlocks::BLOCK_OVERHEAD) + HELD_BLOCK_ENTRY_BYTES;
        }
        roomInBlock -= bytes;
        used += CHUNK_ENTRY_BYTES;
        if (kept > 0 && used > enough)
            break;
        ++kept;
    }
    return kept;
}

void TraceChunkStore::repackHeldChunks() {
    const std::deque<PackedChunk> held = std::exchange(_chunkStore, {});
    _heldBlocks.clear();
    _heldBlockBytes = 0;
    _storedRecords = 0;
    _liveRecordsStored = 0;
    for (const PackedChunk& chunk : held) {
        const quint64 blocksBefore = _chunkMemory.blocksStarted();
        const PackedChunk& moved = _chunkStore.emplace_back(chunk.copy(&_chunkMemory));
        _lastRepackBytes += qint64(moved.blockBytes());
        countNewestChunk(blocksBefore);
    }
}

qint64 TraceChunkStore::memoryUsed() const {
    return _heldBlockBytes + HELD_BLOCK_ENTRY_BYTES * qint64(_heldBlocks.size()) +
           CHUNK_ENTRY_BYTES * chunkCount() + _fillingBytes;
}

ChunkLease TraceChunkStore::lendChunks(qsizetype first, qsizetype count) const {
    const qsizetype end = count < 0 ? chunkCount() : std::min(first + count, chunkCount());
    ChunkLease lease;
    lease.reserve(std::max<qsizetype>(end - first, 0) + 1); // and a chunk the caller adds
    for (qsizetype i = first; i < end; ++i)
        lease.append(_chunkStore[size_t(i)].shared());
    if (!lease.isEmpty())
        lease._loan = _lent.lend(blocksOf(first, end));
    return lease;
}

std::vector<LentBlocks::Block> TraceChunkStore::blocksOf(qsizetype first, qsizetype end) const {
    std::vector<LentBlocks::Block> blocks;
    qsizetype blockStart = 0;
    for (const HeldBlock& block : _heldBlocks) {
        const qsizetype blockEnd = blockStart + block.chunks;
        if (blockEnd > first)
            blocks.push_back({_chunkStore[size_t(std::max(blockStart, first))]._block,
                              block.bytes + HELD_BLOCK_ENTRY_BYTES});
        if (blockEnd >= end)
            break;
        blockStart = blockEnd;
    }
    return blocks;
}

LentBlocks::Kept TraceChunkStore::keptByJobs() const {
    if (_lent.loanCount() == 0)
        return {};
    return _lent.kept(blocksOf(0, chunkCount()));
}

qint64 TraceChunkStore::liveRecordCount() const {
    return _liveRecordsStored + std::ranges::count_if(_bottomSheetData100, isLive);
}

bool TraceChunkStore::append(const StoredRecord& record) {
    appendToFillingChunk(record);
    if (_bottomSheetData100.size() < CHUNK_SIZE)
        return false;
    storeFillingChunk();
    return true;
}

void TraceChunkStore::appendToFillingChunk(const StoredRecord& record) {
    if (_bottomSheetData100.isEmpty())
        _bottomSheetData100.reserve(CHUNK_SIZE);
    _bottomSheetData100.append(record);
    _fillingBytes += record.heapBytes() + ENTRY_BYTES;
}

void TraceChunkStore::storeFillingChunk() {
    if (_bottomSheetData100.isEmpty())
        return;
    store(std::span(_bottomSheetData100.constData(), size_t(_bottomSheetData100.size())));
    _fillingBytes = 0;
    _bottomSheetData100 = TraceChunk();
    applyLimit();
    updateFill();
}

qsizetype TraceChunkStore::storeRecords(std::span<const StoredRecord> records) {
    Q_ASSERT(_bottomSheetData100.isEmpty());
    if (records.empty())
        return 0;
    for (size_t at = 0; at < records.size(); at += CHUNK_SIZE)
        store(records.subspan(at, std::min(records.size() - at, size_t(CHUNK_SIZE))));
    const qsizetype dropped = applyLimit();
    updateFill();
    return dropped;
}

qsizetype TraceChunkStore::adoptChunks(TraceChunkStore&& loaded) {
    Q_ASSERT(_chunkStore.empty() && _bottomSheetData100.isEmpty());
    _chunkStore = std::move(loaded._chunkStore);
    _heldBlocks = std::move(loaded._heldBlocks);
    _heldBlockBytes = loaded._heldBlockBytes;
    _storedRecords = loaded._storedRecords;
    _liveRecordsStored = loaded._liveRecordsStored;
    _chunkMemory = std::move(loaded._chunkMemory);
    const qsizetype recordsBefore = _storedRecords;
    setMemoryLimit(_memoryLimit);
    return recordsBefore - _storedRecords;
}

void TraceChunkStore::store(std::span<const StoredRecord> records) {
    const quint64 blocksBefore = _chunkMemory.blocksStarted();
    _chunkStore.emplace_back(records, &_chunkMemory);
    countNewestChunk(blocksBefore);
}

void TraceChunkStore::countNewestChunk(quint64 blocksBefore) {
    const PackedChunk& chunk = _chunkStore.back();
    if (_chunkMemory.blocksStarted() != blocksBefore) {
        const auto bytes = qint64(_chunkMemory.newestBlockBytes());
        _heldBlocks.push_back({.bytes = bytes});
        _heldBlockBytes += bytes;
    }
    HeldBlock& block = _heldBlocks.back();
    const qsizetype records = chunk.size();
    const qint64 live = liveRecordsOf(chunk);
    ++block.chunks;
    block.records += records;
    block.liveRecords += live;
    _storedRecords += records;
    _liveRecordsStored += live;
}

qsizetype TraceChunkStore::applyLimit() {
    // Dropping a chunk gives memory back once the last chunk of its block has gone. The newest
    // chunk stays, over the limit or not.
    qsizetype dropped = 0;
    qint64 used = memoryUsed();
    auto block = _heldBlocks.cbegin();
    qsizetype leftInBlock = block == _heldBlocks.cend() ? 0 : block->chunks;
    while (used > _memoryLimit && dropped + 1 < chunkCount()) {
        ++dropped;
        used -= CHUNK_ENTRY_BYTES;
        if (--leftInBlock == 0) {
            used -= block->bytes + HELD_BLOCK_ENTRY_BYTES;
            leftInBlock = (++block)->chunks;
        }
    }
    if (dropped == 0)
        return 0;
    const qsizetype recordsBefore = _storedRecords;
    dropOldest(dropped);
    return recordsBefore - _storedRecords;
}

void TraceChunkStore::updateFill() {
    if (_memoryLimit > 0)
        _memoryFill = double(memoryUsed()) / double(_memoryLimit);
    else // no room at all: whatever is held fills it
        _memoryFill = recordCount() > 0 ? 1 : 0;
}

void TraceChunkStore::dropOldest(qsizetype count) {
    giveBack(takeOldest(count));
}

std::deque<PackedChunk> TraceChunkStore::takeOldest(qsizetype count) {
    if (count <= 0)
        return {};
    // Whole blocks are counted off as they were counted in: only the chunks of a block that keeps
    // some are read, so that dropping a gigabyte reads no chunk of it.
    for (qsizetype left = count; left > 0;) {
        HeldBlock& block = _heldBlocks.front();
        if (block.chunks <= left) {
            left -= block.chunks;
            _storedRecords -= block.records;
            _liveRecordsStored -= block.liveRecords;
            _liveRecordsDropped += block.liveRecords;
            _heldBlockBytes -= block.bytes;
            _heldBlocks.pop_front();
            continue;
        }
        for (; left > 0; --left) {
            const PackedChunk& chunk = _chunkStore[size_t(count - left)];
            const qsizetype records = chunk.size();
            const qint64 live = liveRecordsOf(chunk);
            --block.chunks;
            block.records -= records;
            block.liveRecords -= live;
            _storedRecords -= records;
            _liveRecordsStored -= live;
            _liveRecordsDropped += live;
        }
    }
    std::deque<PackedChunk> taken = takeFirst(_chunkStore, count);
    // With every chunk gone, so goes the block the next one would have been cut from.
    if (_chunkStore.empty())
        _chunkMemory = SharedBlocks(_chunkMemory.blockSize());
    _firstChunkId += quint64(count);
    _chunkIndex = std::max<qsizetype>(0, _chunkIndex - count);
    return taken;
}

void TraceChunkStore::awaitReleasedChunks() {
    for (QFuture<void>& release : chunksBeingReleased())
        release.waitForFinished();
    chunksBeingReleased().clear();
}

void TraceChunkStore::removeBefore(quint64 id) {
    const qsizetype count =
        id > _firstChunkId ? std::min(qsizetype(id - _firstChunkId), chunkCount()) : 0;
    dropOldest(count);
    updateFill();
}

void TraceChunkStore::clear() {
    dropOldest(chunkCount());
    _bottomSheetData100.clear();
    _fillingBytes = 0;
    _chunkIndex = 0;
    updateFill();
}

} // namespace velmar
