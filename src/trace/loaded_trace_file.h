#pragma once

#include "trace/trace_chunk_store.h"

#include <QSet>
#include <QStringList>

#include <array>
#include <string>

namespace velmar {

// Where a trace-file reader puts the records it reads, one at a time in the order of the file.
class TraceRecordSink {
public:
    virtual ~TraceRecordSink() = default;
    virtual void add(const StoredRecord& record) = 0;
};

// The records in a list, as they come.
class TraceRecordList : public TraceRecordSink {
public:
    void add(const StoredRecord& record) override { records.append(record); }
    TraceChunk records;
};

// A trace file's records as the trace's store takes them: packed in chunks in the store's blocks
// under its memory limit (the newest that fit; `leftOut` of the oldest did not), with the
// identifier keys of all its records in order of first appearance.
struct LoadedTraceFile {
    TraceChunkStore chunks;
    qint64 leftOut = 0;
    // At most IDENTIFIERS_KEPT + 1: beyond them the trace's identifier list is full anyway.
    QStringList identifierKeys;
};

// Packs a trace file's records into a LoadedTraceFile as they are read, a chunk at a time under
// the memory limit, so that a file takes no more memory than the limit and a chunk, however long
// it is, and whoever shows it only takes the finished chunks. Single-threaded: the reader's.
class LoadedTraceFilePacker : public TraceRecordSink {
public:
    explicit LoadedTraceFilePacker(qint64 memoryLimit);

    void add(const StoredRecord& record) override;
    // The records added, the last chunk stored however short.
    LoadedTraceFile finish();

private:
    void storeChunk();
    void noteIdentifierKey(const StoredRecord& record);

    LoadedTraceFile _file;
    TraceChunk _chunk;
    // Frame identifiers met lately, in a table of fixed size where a newer identifier takes the
    // place of an older one: most trace files repeat a few identifiers over and over, and then
    // their keys' texts are not written for every record.
    std::array<qint64, 1024> _metIdentifiers;
    QSet<QByteArray> _listedKeys;
    std::string _keyScratch;
};

} // namespace velmar
