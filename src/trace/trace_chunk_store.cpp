#include "trace/trace_chunk_store.h"

#include <algorithm>

namespace velmar {

namespace {

// What one entry of the chunk being filled costs besides the record's own block.
constexpr qint64 ENTRY_BYTES = qint64(sizeof(StoredRecord));

bool isLive(const StoredRecord& record) {
    StoredRecord::TextBuffer buffer;
    return record.fieldUtf8(trace_record::Kind, buffer) == QByteArrayView(trace_record::KIND_TRACE);
}

// The live records of a stored chunk: all or none, a chunk holding the records of one intake.
qint64 liveRecordsOf(const PackedChunk& chunk) {
    return !chunk.isEmpty() && isLive(chunk.first()) ? chunk.size() : 0;
}

} // namespace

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
    const qint64 bytes = record.heapBytes() + ENTRY_BYTES;
    _fillingBytes += bytes;
    _memoryUsed += bytes;
}

void TraceChunkStore::storeFillingChunk() {
    if (_bottomSheetData100.isEmpty())
        return;
    store(PackedChunk(_bottomSheetData100, &_chunkMemory), _fillingBytes);
    _fillingBytes = 0;
    _bottomSheetData100 = TraceChunk();
    applyLimit();
    updateFill();
}

qsizetype TraceChunkStore::storeRecords(std::span<const StoredRecord> records) {
    Q_ASSERT(_bottomSheetData100.isEmpty());
    if (records.empty())
        return 0;
    _chunkStore.reserve(_chunkStore.size() + qsizetype(records.size() / CHUNK_SIZE) + 1);
    for (size_t at = 0; at < records.size(); at += CHUNK_SIZE)
        store(PackedChunk(records.subspan(at, std::min(records.size() - at, size_t(CHUNK_SIZE))),
                          &_chunkMemory),
              0);
    const qsizetype dropped = applyLimit();
    updateFill();
    return dropped;
}

// `bytesCounted`: what the chunk's records count in _memoryUsed already.
void TraceChunkStore::store(PackedChunk chunk, qint64 bytesCounted) {
    const PackedChunk& packed = _chunkStore.emplace_back(std::move(chunk));
    _storedRecords += packed.size();
    _liveRecordsStored += liveRecordsOf(packed);
    _memoryUsed += packed.heapBytes() - bytesCounted;
}

qsizetype TraceChunkStore::applyLimit() {
    qsizetype dropped = 0;
    // The newest chunk stays, over the limit or not.
    while (_memoryUsed > _memoryLimit && dropped + 1 < _chunkStore.size())
        _memoryUsed -= _chunkStore[dropped++].heapBytes();
    if (dropped == 0)
        return 0;
    const qsizetype recordsBefore = _storedRecords;
    dropOldest(dropped);
    return recordsBefore - _storedRecords;
}

void TraceChunkStore::updateFill() {
    _memoryFill = _memoryLimit > 0 ? double(_memoryUsed) / double(_memoryLimit) : 0;
}

void TraceChunkStore::dropOldest(qsizetype count) {
    for (qsizetype i = 0; i < count; ++i) {
        _storedRecords -= _chunkStore[i].size();
        _liveRecordsStored -= liveRecordsOf(_chunkStore[i]);
    }
    _chunkStore.remove(0, count);
    _firstChunkId += quint64(count);
    _chunkIndex = std::max<qsizetype>(0, _chunkIndex - count);
}

void TraceChunkStore::removeBefore(quint64 id) {
    const qsizetype count =
        id > _firstChunkId ? std::min(qsizetype(id - _firstChunkId), _chunkStore.size()) : 0;
    for (qsizetype i = 0; i < count; ++i)
        _memoryUsed -= _chunkStore[i].heapBytes();
    dropOldest(count);
    updateFill();
}

void TraceChunkStore::clear() {
    _firstChunkId = nextChunkId();
    _chunkStore.clear();
    _storedRecords = 0;
    _liveRecordsStored = 0;
    _bottomSheetData100.clear();
    _fillingBytes = 0;
    _memoryUsed = 0;
    _chunkIndex = 0;
    updateFill();
}

} // namespace velmar
