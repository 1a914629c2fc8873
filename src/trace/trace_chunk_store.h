#pragma once

#include "trace/held_record_counts.h"
#include "trace/packed_chunk.h"

#include <deque>

namespace velmar {

// The trace's in-memory store: the chunk being filled and the full chunks, oldest first, under a
// limit on the bytes really held. A chunk is packed when it is stored, so that a held record
// costs little more than its data bytes. Whenever a chunk is stored, full or cut short by a
// silence, and it takes the store over the limit, the oldest chunks are dropped until it is under
// again, so a long trace cannot exhaust the machine, however its frames come. The newest stored
// chunk always stays, however small the limit: there is always a chunk to pause on and to show of
// a loaded file, and each chunk then replaces the one before.
//
// The chunks lie in large blocks, an allocation for many chunks, of a sixteenth of the limit at
// most; under a small limit each chunk has a block of its own. A large block is held until the
// last chunk in it is dropped: the store counts its blocks whole, and its list of chunks, so that
// what it counts is what it holds. A new limit that sizes the blocks otherwise moves the chunks it
// keeps into blocks of the new size, so that a lower one keeps the records that fit under it.
// Chunks are counted in and off by block, and many dropped at once are given back on a worker
// thread, so that a limit lowered over a gigabyte does not stop the window. The 2 MB blocks of a
// limit of 32 MB and more leave the process's memory once their last chunk has gone (smaller ones
// go back to the heap): what the process holds follows what the store counts, within moments of a
// lowered limit, a clear, a Save All's removal or a file loaded in place of the held records.
//
// It also keeps the browsing position (`chunkIndex`): dropping old chunks moves it along with the
// chunk it stood on, so browsing a paused trace never reads past the store.
//
// What the store holds it hands out to be read in place: its chunks, whose records are read as
// StoredRecordView, and the records of the chunk being filled, read the same way. Whoever keeps
// records keeps copies of their own (ownCopies), which hold none of the store's memory. A job on
// another thread (a save, a search) borrows chunks for as long as it runs (lendChunks): their
// blocks stay until it ends, also those the store drops or moves meanwhile, which memoryUsed() does
// not count; keptByJobs() tells them.
//
// Single-threaded: owned by the trace sheet's state.
class TraceChunkStore {
public:
    static constexpr qsizetype CHUNK_SIZE = 100;

    // Appends to the chunk being filled; at CHUNK_SIZE records that chunk moves into the store
    // and the limit is applied. True when a chunk was stored.
    bool append(const StoredRecord& record);
    // Moves the chunk being filled, however short, into the store and applies the limit. Nothing
    // when the chunk being filled is empty.
    void storeFillingChunk();
    // Stores `records` after the stored chunks in chunks of CHUNK_SIZE (the last may be shorter),
    // each packed straight from the list, then applies the limit. The chunk being filled must be
    // empty (as after clear()), so that the records stay in order. Returns how many records the
    // limit dropped.
    qsizetype storeRecords(std::span<const StoredRecord> records);

    // Takes the chunks another store holds (a file packed where it was read) as the stored
    // chunks, with the blocks they lie in, counting them on from this store's ids; then applies
    // this store's limit, moving them into blocks of its size where `loaded` sized them for
    // another. This store must hold nothing (as after clear()). Returns how many records the limit
    // dropped.
    qsizetype adoptChunks(TraceChunkStore&& loaded);

    // Every stored chunk has an id, counting up in storing order and never reused, so the chunks
    // handed out can be told apart from those stored or dropped since. This is the id the next
    // stored chunk gets.
    quint64 nextChunkId() const { return _firstChunkId + quint64(_chunkStore.size()); }
    // Drops the chunks whose ids lie below `id` (the chunks stored before it), e.g. once they are
    // saved; chunks stored later stay.
    void removeBefore(quint64 id);
    void clear();

    // The stored chunks, oldest first, to be read in place.
    const std::deque<PackedChunk>& chunks() const { return _chunkStore; }
    qsizetype chunkCount() const { return qsizetype(_chunkStore.size()); }
    // `count` stored chunks from position `first` (all from there when negative), lent to a job:
    // they stay readable when the store drops them meanwhile.
    ChunkLease lendChunks(qsizetype first = 0, qsizetype count = -1) const;
    // The jobs holding chunks lent to them, and the bytes of the blocks they keep that the store
    // no longer holds.
    LentBlocks::Kept keptByJobs() const;
    // The ledger of the blocks lent, which tells when a job gives its chunks back.
    const LentBlocks& lentBlocks() const { return _lent; }
    StoredRecordsView fillingChunk() const {
        return StoredRecordsView(
            std::span(_bottomSheetData100.constData(), size_t(_bottomSheetData100.size())));
    }
    // The records of the stored chunks and of the chunk being filled.
    qsizetype recordCount() const { return _storedRecords + _bottomSheetData100.size(); }

    // The live intake's records held ("TRACEDATA"), which no save has written: a loaded file's
    // records are on disk already, saved chunks have left the store. A chunk holds the records of
    // one intake (a load empties the store and stores the file in chunks of its own), so its first
    // record tells its kind: the stored chunks' live records are counted as they come and go, and
    // only the chunk being filled is read.
    qint64 liveRecordCount() const;
    // The records of loaded files held: the stored chunks that are not live (the chunk being
    // filled takes live records only).
    qint64 loadedRecordCount() const { return _storedRecords - _liveRecordsStored; }
    // The live records of stored chunks dropped so far, by the limit, a save or a clear: the
    // chunks go oldest first, so whoever lent chunks tells from it how many of those are gone.
    qint64 liveRecordsDropped() const { return _liveRecordsDropped; }
    // Both counts at once, as the sheet's line and the close question tell them.
    HeldRecordCounts heldCounts() const { return {liveRecordCount(), loadedRecordCount()}; }

    // Bytes held: the blocks of the stored chunks, the list of them, and the records of the chunk
    // being filled.
    qint64 memoryUsed() const;
    qint64 memoryLimit() const { return _memoryLimit; }
    // Applies the limit `bytes` at once, and at every chunk stored from now on. Chunks lie in
    // blocks sized for it from now on: when that size differs, the oldest chunks the new limit
    // drops go first, and only the chunks kept move into blocks of the new size, so that
    // lowering the limit over a large store costs about what is kept, not what was held.
    void setMemoryLimit(qint64 bytes);
    // The bytes of records the last setMemoryLimit() moved into blocks of a new size.
    qint64 lastRepackBytes() const { return _lastRepackBytes; }
    // Many chunks dropped at once are given back on a worker thread. This waits until they are,
    // for whoever measures the memory held.
    static void awaitReleasedChunks();
    // memoryUsed / memoryLimit as of the last stored chunk or limit set; under a limit of 0, 1
    // while any record is held (the newest chunk stays, however small the limit) and 0 when empty.
    double memoryFill() const { return _memoryFill; }

    // From 0 to chunkCount() (one past the last chunk after stepping up).
    qsizetype chunkIndex() const { return _chunkIndex; }
    void setChunkIndex(qsizetype index) { _chunkIndex = index; }

private:
    // A block the stored chunks lie in, a large one or a chunk's own, and what of them it holds.
    struct HeldBlock {
        qint64 bytes = 0;
        qsizetype chunks = 0;
        qsizetype records = 0;
        qint64 liveRecords = 0;
    };
    static constexpr qint64 HELD_BLOCK_ENTRY_BYTES = qint64(sizeof(HeldBlock));

    void appendToFillingChunk(const StoredRecord& record);
    // Counts the chunk stored last, and its block: a new one, or the newest one held.
    void countNewestChunk(quint64 blocksBefore);
    // How many of the newest chunks would fit under the limit in blocks of `blockSize`, give or
    // take a block; at least one when any is held.
    qsizetype chunksKeptInBlocksOf(size_t blockSize) const;
    // Moves the chunks held, oldest first, into blocks of the current size.
    void repackHeldChunks();
    // Packs `records` into the store's blocks and stores them as the newest chunk.
    void store(std::span<const StoredRecord> records);
    // The records dropped.
    qsizetype applyLimit();
    void dropOldest(qsizetype count);
    // Counts off the `count` oldest chunks and takes them out of the store.
    std::deque<PackedChunk> takeOldest(qsizetype count);
    void updateFill();
    // The blocks of the chunks from position `first` up to `end`, oldest first, each once.
    std::vector<LentBlocks::Block> blocksOf(qsizetype first, qsizetype end) const;

    std::deque<PackedChunk> _chunkStore;
    // The stored chunks' blocks, cut from large ones: chunks are dropped oldest first, so a large
    // block is given back soon after its last chunk.
    SharedBlocks _chunkMemory{0}; // sized by setMemoryLimit()
    // The blocks of _chunkStore's chunks, oldest first, and their bytes.
    std::deque<HeldBlock> _heldBlocks;
    qint64 _heldBlockBytes = 0;
    quint64 _firstChunkId = 0; // id of _chunkStore[0]
    // The records of _chunkStore.
    qsizetype _storedRecords = 0;
    TraceChunk _bottomSheetData100;
    // What the records of _bottomSheetData100 take.
    qint64 _fillingBytes = 0;
    qint64 _liveRecordsStored = 0; // the live records of _chunkStore
    qint64 _liveRecordsDropped = 0;
    qint64 _memoryLimit = 0;
    qint64 _lastRepackBytes = 0;
    double _memoryFill = 0;
    qsizetype _chunkIndex = 0;
    LentBlocks _lent;
};

} // namespace velmar
