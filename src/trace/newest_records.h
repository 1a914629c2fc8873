#pragma once

#include "trace/packed_chunk.h"

namespace velmar::newest_records {

// What a trace sheet shows of the records it finds held when it is made: a rebuilt page goes on
// with the recording of the page before it.
//
// Both read shared copies of the chunks and may run on any thread.

// The newest `count` records of the stored chunks (oldest first) and then the chunk being filled,
// in arrival order. Reads only the chunks it takes records from.
TraceChunk newest(const QList<PackedChunk>& chunks, const TraceChunk& filling, qsizetype count);

// The newest record of each record key (field 2), the keys in the order of their first record:
// the rows of fixed mode. Reads each chunk's index, one look per key and chunk, so that millions of
// records cost little more than their chunks; records kept as texts are read one by one. Reads
// every chunk: meant for a worker thread.
TraceChunk newestPerRecordKey(const QList<PackedChunk>& chunks);

} // namespace velmar::newest_records
