#pragma once

#include "trace/trace_chunk_store.h"
#include "trace/trace_file_format.h"
#include "trace/trace_record.h"

namespace velmar::test {

// A live CAN record as the frame dispatcher builds it, with the texts the trace reads.
inline TraceRecord liveRecord(const QString& key, const QString& dataHex,
                              const QString& delta = QStringLiteral("00:00:00.100"),
                              qint64 timeStamp = 1000) {
    TraceRecord record = trace_record::emptyTraceRecord();
    record[trace_record::TimeOfDay] = trace_record::timeOfDayText(timeStamp);
    record[trace_record::IdentifierKey] = key;
    record[trace_record::DataHex] = dataHex;
    record[trace_record::ByteCount] = QString::number(dataHex.count(u'-') + 1);
    record[trace_record::DeltaTime] = delta;
    record[trace_record::RawTimeStamp] = QString::number(timeStamp);
    return record;
}

// The records of a CAN trace file of `lines`, as the trace-file reader gives them.
inline TraceChunk canFileOf(const QByteArray& lines) {
    return trace_file::read("Message ID(HEX)/TimeStamp(us)/Message Data(HEX)\n" + lines, {})
        .value_or(TraceChunk{});
}

// `records` packed in chunks of the store's size, each in a block of its own.
inline ChunkLease packedChunks(const TraceChunk& records) {
    ChunkLease chunks;
    for (qsizetype at = 0; at < records.size(); at += TraceChunkStore::CHUNK_SIZE)
        chunks.append(PackedChunk(records.mid(at, TraceChunkStore::CHUNK_SIZE)));
    return chunks;
}

} // namespace velmar::test
