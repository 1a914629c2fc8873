#pragma once

#include "trace/lent_blocks.h"
#include "trace/shared_blocks.h"
#include "trace/stored_record.h"

#include <QList>

#include <iterator>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace velmar {

// A list of stored records in arrival order: the rows shown, waiting or found, a loaded file.
using TraceChunk = QList<StoredRecord>;

// A chunk as the trace's store keeps it: up to MAX_RECORDS records packed into one block, a CAN
// frame in 13 bytes beside its data bytes, its change bits and its share of the key table. Times
// count from the chunk's earliest time stamp, the record key (identifier, direction, channel,
// message index) is one byte into a table of the chunk's keys, the change list as many bits as the
// frame has bytes; the texts are written only when a record's fields are read. Records that this
// form cannot hold (records of texts, times far apart) keep their own form inside the block.
//
// The block also holds the chunk's index by record key: the positions of each key's records, so
// that an identifier filter reads the keys of a chunk rather than every record.
//
// Immutable. Its records are handed out to be read in place (StoredRecordView): the chunk's
// block may be shared with many other chunks (the trace's store cuts its chunks from large
// blocks), so nothing read from it is kept but as a copy of its own. For the same reason a chunk
// is not copied: it is moved, or copied into a block of its own or into given blocks (copy()); the
// trace's store lends its chunks to a job only as a ChunkLease.
class PackedChunk {
public:
    static constexpr qsizetype MAX_RECORDS = 255;

    PackedChunk() = default;
    // Packs at most MAX_RECORDS records, into `memory` when given, else into a block of its own.
    explicit PackedChunk(std::span<const StoredRecord> records, SharedBlocks* memory = nullptr)
        : PackedChunk(StoredRecordsView(records), memory) {}
    explicit PackedChunk(const TraceChunk& records, SharedBlocks* memory = nullptr)
        : PackedChunk(std::span(records.constData(), size_t(records.size())), memory) {}
    explicit PackedChunk(const StoredRecordsView& records, SharedBlocks* memory = nullptr);
    PackedChunk(const PackedChunk&) = delete;
    PackedChunk& operator=(const PackedChunk&) = delete;
    PackedChunk(PackedChunk&&) noexcept = default;
    PackedChunk& operator=(PackedChunk&&) noexcept = default;

    qsizetype size() const;
    bool isEmpty() const { return size() == 0; }
    StoredRecordView at(qsizetype position) const {
        return StoredRecordView(_block.get(), quint64(position));
    }
    StoredRecordView operator[](qsizetype position) const { return at(position); }
    StoredRecordView first() const { return at(0); }
    StoredRecordView last() const { return at(size() - 1); }

    // Bytes of memory the chunk takes: its block and the count that shares it.
    qint64 heapBytes() const;
    // The same records, into `memory` when given, else into a block of their own; either way the
    // copy keeps none of the memory this chunk's block lies in.
    PackedChunk copy(SharedBlocks* memory = nullptr) const;

    // The records grouped by record key, read in place (valid while the chunk is held). A group
    // of one key has its identifier, as frameIdentifier() gives it; the last group holds the
    // records kept in their own form (records of texts), whose keys are read from their texts, and
    // has none.
    class Index {
    public:
        qsizetype groupCount() const { return _count == 0 ? 0 : _keyCount + 1; }
        std::optional<qint64> groupIdentifier(qsizetype group) const;
        // The positions of the group's records, ascending.
        std::span<const quint8> groupPositions(qsizetype group) const;

    private:
        friend class PackedChunk;
        const char* _identifiers = nullptr;
        const char* _directions = nullptr;
        const quint8* _starts = nullptr;
        const quint8* _positions = nullptr;
        qsizetype _keyCount = 0;
        qsizetype _count = 0;
    };
    Index index() const;

    using const_iterator = RecordViewIterator<PackedChunk>;
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }

private:
    template <typename> friend class RecordReading;
    friend class TraceChunkStore;
    friend class OwnCopies;
    friend TraceChunk ownCopies(const PackedChunk& chunk);

    // Packs the records `sources` read, of which those this form cannot hold are copied.
    PackedChunk(std::span<StoredRecordSource> sources, SharedBlocks* memory);
    // The same chunk, sharing its block: for the store, which lends its chunks.
    PackedChunk shared() const;
    // The bytes of the chunk's block that hold its records: what copy() moves.
    size_t blockBytes() const;
    // The records as records that hold the chunk's block: of a chunk that shares it with none.
    TraceChunk recordsHoldingTheBlock() const;

    static bool isPackedBlock(const char* block);
    static StoredRecordSource sourceOf(const char* block, qsizetype position);
    static std::optional<qint64> identifierOf(const char* block, qsizetype position);
    // The bytes of one record: its entries in the block's tables and its payload.
    static qint64 recordBytes(const char* block, qsizetype position);

    std::shared_ptr<const char> _block;
};

// Copies of records read in place, gathered one by one (the records of a chunk that pass a filter,
// matches found over many chunks) and packed anew, MAX_RECORDS to a block of their own, so that
// the copies keep none of the memory the records lie in: a record read from a chunk of the
// trace's store lies in a block the store shares among its chunks. The records appended must stay
// where they are (their chunks held, their lists unchanged) until take().
class OwnCopies {
public:
    OwnCopies();
    ~OwnCopies();
    OwnCopies(const OwnCopies&) = delete;
    OwnCopies& operator=(const OwnCopies&) = delete;

    // A null record is copied as a null record.
    void append(const StoredRecordView& record);
    bool isEmpty() const;
    // The copies in the order their records were appended; the gatherer is empty again.
    TraceChunk take();

private:
    void pack();

    std::vector<StoredRecordSource> _pending;
    TraceChunk _copies;
};

// Copies of all the records, as OwnCopies makes them.
TraceChunk ownCopies(std::span<const StoredRecord> records);
TraceChunk ownCopies(const TraceChunk& records);
TraceChunk ownCopies(const StoredRecordsView& records);
TraceChunk ownCopies(const PackedChunk& chunk);

// Chunks lent to one job for as long as it runs: a save, a search, a re-filter, the rows a rebuilt
// sheet lists. Chunks lent by the trace's store (TraceChunkStore::lendChunks) share its blocks and
// keep them while the store moves on and drops them, so that the job reads what it was given; the
// lease is moved to the job, never copied, and gives the blocks back when the job ends with it
// (the store's ledger of them, LentBlocks, learns it then). A job may also be given chunks of its
// own.
class ChunkLease {
public:
    ChunkLease() = default;
    ChunkLease(const ChunkLease&) = delete;
    ChunkLease& operator=(const ChunkLease&) = delete;
    ChunkLease(ChunkLease&&) noexcept = default;
    ChunkLease& operator=(ChunkLease&& other) noexcept {
        // The chunks given up go before their loan, as in the destructor.
        _chunks = std::move(other._chunks);
        _loan = std::move(other._loan);
        return *this;
    }

    void reserve(qsizetype count) { _chunks.reserve(size_t(count)); }
    void append(PackedChunk chunk) { _chunks.push_back(std::move(chunk)); }

    qsizetype size() const { return qsizetype(_chunks.size()); }
    bool isEmpty() const { return _chunks.empty(); }
    const PackedChunk& operator[](qsizetype index) const { return _chunks[size_t(index)]; }
    const PackedChunk& front() const { return _chunks.front(); }
    const PackedChunk& back() const { return _chunks.back(); }
    std::span<const PackedChunk> chunks() const { return _chunks; }
    auto begin() const { return _chunks.cbegin(); }
    auto end() const { return _chunks.cend(); }
    // The records of all the chunks.
    qsizetype recordCount() const;

    // Where a record lies among the chunks: a job notes the places of the records it finds and
    // copies them once it knows which it keeps.
    struct Place {
        qsizetype chunk;
        qsizetype position;
        auto operator<=>(const Place&) const = default;
    };
    StoredRecordView at(Place place) const {
        return _chunks[size_t(place.chunk)].at(place.position);
    }
    // Copies of their own of the records at `places`, in that order.
    TraceChunk ownCopies(std::span<const Place> places) const;

private:
    friend class TraceChunkStore;

    // Given back after the chunks, so that the blocks have gone when the store learns it.
    std::unique_ptr<LentBlocks::Loan> _loan;
    std::vector<PackedChunk> _chunks;
};

} // namespace velmar
