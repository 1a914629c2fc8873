#include "trace/newest_records.h"

#include <QHash>

#include <algorithm>
#include <vector>

namespace velmar::newest_records {

TraceChunk newest(const QList<PackedChunk>& chunks, const TraceChunk& filling, qsizetype count) {
    TraceChunk newestFirst;
    newestFirst.reserve(std::max<qsizetype>(count, 0));
    for (auto record = filling.crbegin(); record != filling.crend() && newestFirst.size() < count;
         ++record)
        newestFirst.append(*record);
    for (qsizetype chunk = chunks.size() - 1; chunk >= 0 && newestFirst.size() < count; --chunk)
        for (qsizetype position = chunks[chunk].size() - 1;
             position >= 0 && newestFirst.size() < count; --position)
            newestFirst.append(chunks[chunk].at(position));
    std::ranges::reverse(newestFirst);
    return newestFirst;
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

TraceChunk newestPerRecordKey(const QList<PackedChunk>& chunks) {
    // Per record key: its row, and the chunk and position of the record the row holds.
    struct Row {
        qsizetype row;
        qsizetype chunk;
        qsizetype position;
    };
    QHash<QByteArray, Row> rowByKey;
    TraceChunk rows;
    StoredRecord::TextBuffer buffer;
    for (qsizetype chunk = 0; chunk < chunks.size(); ++chunk) {
        const PackedChunk& records = chunks[chunk];
        for (const Sighting& sighting : sightingsOf(records)) {
            const StoredRecord record = records.at(sighting.newest);
            const QByteArrayView key = record.fieldUtf8(trace_record::IdentifierKey, buffer);
            const auto known = rowByKey.find(QByteArray::fromRawData(key.data(), key.size()));
            if (known == rowByKey.end()) {
                rowByKey.insert(key.toByteArray(), {rows.size(), chunk, sighting.newest});
                rows.append(record);
            } else if (std::pair(chunk, sighting.newest) >
                       std::pair(known->chunk, known->position)) {
                // Keys of the same text apart in the index (another message index, say).
                *known = {known->row, chunk, sighting.newest};
                rows[known->row] = record;
            }
        }
    }
    return rows;
}

} // namespace velmar::newest_records
