#pragma once

#include "trace/trace_chunk_store.h"

namespace velmar::newest_records {

// What a trace sheet shows of the records it finds held when it is made: a rebuilt page goes on
// with the recording of the page before it. Both give copies of their own, which keep none of the
// store's memory: they stay shown while the store moves on.

// The newest `count` records of the store's chunks and then of its chunk being filled, in arrival
// order. Reads only the chunks it takes records from.
TraceChunk newest(const TraceChunkStore& store, qsizetype count);

// The newest record of each record key (field 2), the keys in the order of their first record:
// the rows of fixed mode. Reads each chunk's index, one look per key and chunk, so that millions of
// records cost little more than their chunks; records kept as texts are read one by one. Reads
// every chunk: meant for a worker thread.
TraceChunk newestPerRecordKey(const ChunkLease& chunks);

} // namespace velmar::newest_records
