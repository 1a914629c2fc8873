/*
 * Collects records into a chunk buffer and hands it to the store whenever it is full, while
 * listing each new identifier key once. A small table of recent identifiers spares most records
 * the key text, and a set of listed keys decides the rest.
 */
#include "trace/loaded_trace_file.h"

#include "trace/recent_key_map.h"

namespace velmar {

namespace {

size_t slotOf(qint64 identifier) {
    // The shift leaves 0 to 1023, matching the 1024 entries of _metIdentifiers; the two must
    // change together.
    return size_t(quint64(identifier) * 0x9E3779B97F4A7C15ull >> 54); // the top 10 bits
}

} // namespace

LoadedTraceFilePacker::LoadedTraceFilePacker(qint64 memoryLimit) {
    _file.chunks.setMemoryLimit(memoryLimit);
    _metIdentifiers.fill(-1);
    _chunk.reserve(TraceChunkStore::CHUNK_SIZE);
}

void LoadedTraceFilePacker::add(const StoredRecord& record) {
    noteIdentifierKey(record);
    _chunk.append(record);
    if (_chunk.size() == TraceChunkStore::CHUNK_SIZE)
        storeChunk();
}

void LoadedTraceFilePacker::storeChunk() {
    _file.leftOut +=
        _file.chunks.storeRecords(std::span(_chunk.constData(), size_t(_chunk.size())));
    _chunk.resize(0); // keeps its room for the next chunk
}

void LoadedTraceFilePacker::noteIdentifierKey(const StoredRecord& record) {
    const std::optional<qint64> identifier = record.frameIdentifier();
    if (identifier) {
        qint64& met = _metIdentifiers[slotOf(*identifier)];
        if (met == *identifier)
            return;
        met = *identifier;
    }
    if (_file.identifierKeys.size() > IDENTIFIERS_KEPT)
        return;
    StoredRecord::TextBuffer buffer;
    const QByteArrayView key = trace_record::identifierKeyOf(
        record.fieldUtf8(trace_record::IdentifierKey, buffer), _keyScratch);
    const QByteArray text = key.toByteArray();
    // An identifier pushed out of its slot by another comes back here as if new, so the set keeps
    // its key from being listed twice.
    if (!_listedKeys.contains(text)) {
        _listedKeys.insert(text);
        _file.identifierKeys.append(QString::fromUtf8(text));
    }
}

// Call it once, after the last add, since the result is moved out.
LoadedTraceFile LoadedTraceFilePacker::finish() {
    if (!_chunk.isEmpty())
        storeChunk();
    _listedKeys.clear();
    return std::move(_file);
}

} // namespace velmar
