#include "trace/newest_records.h"

#include <QHash>

#include <algorithm>
#include <vector>

namespace velmar::newest_records {

TraceChunk newest(const TraceChunkStore& store, qsizetype count) {
    // Where the newest records lie, newest first: the chunk being filled, then stored chunks.
    const StoredRecordsView filling = store.fillingChunk();
    const std::deque<PackedChunk>& chunks = store.chunks();
    const qsizetype fromFilling = std::clamp<qsizetype>(count, 0, filling.size());
    qsizetype fromChunks = count - fromFilling;
    qsizetype firstChunk = qsizetype(chunks.size());
    while (fromChunks > 0 && firstChunk > 0)
        fromChunks -= chunks[size_t(--firstChunk)].size();
    // The oldest of them first: the tail of the first chunk read, then the newer ones.
    OwnCopies copies;
    for (qsizetype chunk = firstChunk; chunk < qsizetype(chunks.size()); ++chunk) {
        const PackedChunk& records = chunks[size_t(chunk)];
        for (qsizetype position = chunk == firstChunk ? std::max<qsizetype>(-fromChunks, 0) : 0;
             position < records.size(); ++position)
            copies.append(records.at(position));
    }
    for (qsizetype position = filling.size() - fromFilling; position < filling.size(); ++position)
        copies.append(filling.at(position));
    return copies.take();
}

namespace {

// Records of one record key within a chunk: the first and the newest.
struct Sighting {
    qsizetype first;
    qsizetype newest;
};

// The records of each key in the chunk, by the chunk's index; the records kept as texts one by one.
std::vector<Sighting> sightingsOf(const PackedChunk& chunk) {
    std::vector<Sighting> sightings;
    const PackedChunk::Index index = chunk.index();
    for (qsizetype group = 0; group < index.groupCount(); ++group) {
        const std::span<const quint8> positions = index.groupPositions(group);
        if (positions.empty())
            continue;
        if (index.groupIdentifier(group)) {
            sightings.push_back({positions.front(), positions.back()});
            continue;
        }
        for (const quint8 position : positions)
            sightings.push_back({position, position});
    }
    // New keys join the rows in the order of their first record.
    std::ranges::sort(sightings, {}, &Sighting::first);
    return sightings;
}

} // namespace

TraceChunk newestPerRecordKey(const ChunkLease& chunks) {
    // The record of each row, where it lies.
    QHash<QByteArray, qsizetype> rowByKey;
    std::vector<ChunkLease::Place> rows;
    StoredRecord::TextBuffer buffer;
    for (qsizetype chunk = 0; chunk < chunks.size(); ++chunk) {
        const PackedChunk& records = chunks[chunk];
        for (const Sighting& sighting : sightingsOf(records)) {
            const ChunkLease::Place place{chunk, sighting.newest};
            const QByteArrayView key =
                records.at(place.position).fieldUtf8(trace_record::IdentifierKey, buffer);
            const auto known = rowByKey.constFind(QByteArray::fromRawData(key.data(), key.size()));
            if (known == rowByKey.cend()) {
                rowByKey.insert(key.toByteArray(), qsizetype(rows.size()));
                rows.push_back(place);
            } else if (place > rows[size_t(*known)]) {
                // Keys of the same text apart in the index (another message index, say).
                rows[size_t(*known)] = place;
            }
        }
    }
    return chunks.ownCopies(rows);
}

} // namespace velmar::newest_records
