#include "trace/trace_chunk_store.h"

namespace velmar {

namespace {

// What one entry of a chunk list costs besides the record's own block.
constexpr qint64 ENTRY_BYTES = qint64(sizeof(StoredRecord));

} // namespace

qint64 TraceChunkStore::chunkBytes(const TraceChunk& chunk) {
    qint64 bytes = 0;
    for (const StoredRecord& record : chunk)
        bytes += record.heapBytes() + ENTRY_BYTES;
    return bytes;
}

bool TraceChunkStore::append(const StoredRecord& record) {
    appendToFillingChunk(record);
    if (_bottomSheetData100.size() < CHUNK_SIZE)
        return false;
    storeFillingChunk(true);
    return true;
}

void TraceChunkStore::appendToFillingChunk(const StoredRecord& record) {
    if (_bottomSheetData100.isEmpty())
        _bottomSheetData100.reserve(CHUNK_SIZE);
    _bottomSheetData100.append(record);
    _memoryUsed += record.heapBytes() + ENTRY_BYTES;
}

void TraceChunkStore::storeFillingChunk(bool applyLimitNow) {
    if (_bottomSheetData100.isEmpty())
        return;
    _chunkStore.append(std::move(_bottomSheetData100));
    _bottomSheetData100 = TraceChunk();
    if (applyLimitNow)
        applyLimit();
    updateFill();
}

void TraceChunkStore::applyLimit() {
    qsizetype dropped = 0;
    while (_memoryUsed > _memoryLimit && dropped < _chunkStore.size())
        _memoryUsed -= chunkBytes(_chunkStore[dropped++]);
    if (dropped == 0)
        return;
    dropOldest(dropped);
}

void TraceChunkStore::updateFill() {
    _memoryFill = _memoryLimit > 0 ? double(_memoryUsed) / double(_memoryLimit) : 0;
}

void TraceChunkStore::dropOldest(qsizetype count) {
    _chunkStore.remove(0, count);
    _firstChunkId += quint64(count);
    _chunkIndex = std::max<qsizetype>(0, _chunkIndex - count);
}

void TraceChunkStore::removeBefore(quint64 id) {
    const qsizetype count =
        id > _firstChunkId ? std::min(qsizetype(id - _firstChunkId), _chunkStore.size()) : 0;
    for (qsizetype i = 0; i < count; ++i)
        _memoryUsed -= chunkBytes(_chunkStore[i]);
    dropOldest(count);
    updateFill();
}

void TraceChunkStore::clear() {
    _firstChunkId = nextChunkId();
    _chunkStore.clear();
    _bottomSheetData100.clear();
    _memoryUsed = 0;
    _chunkIndex = 0;
    updateFill();
}

} // namespace velmar
