#pragma once

#include "trace/shared_blocks.h"
#include "trace/stored_record.h"

#include <QList>

#include <iterator>
#include <memory>
#include <optional>
#include <span>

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
// Immutable and shared: copies are cheap and may cross threads; a record read from the chunk
// shares its block.
class PackedChunk {
public:
    static constexpr qsizetype MAX_RECORDS = 255;

    PackedChunk() = default;
    // Packs at most MAX_RECORDS records, into `memory` when given, else into a block of its own.
    explicit PackedChunk(std::span<const StoredRecord> records, SharedBlocks* memory = nullptr);
    explicit PackedChunk(const TraceChunk& records, SharedBlocks* memory = nullptr)
        : PackedChunk(std::span(records.constData(), size_t(records.size())), memory) {}

    qsizetype size() const;
    bool isEmpty() const { return size() == 0; }
    StoredRecord at(qsizetype position) const { return StoredRecord(_block, quint64(position)); }
    StoredRecord operator[](qsizetype position) const { return at(position); }
    StoredRecord first() const { return at(0); }
    StoredRecord last() const { return at(size() - 1); }
    // The records as a list; each shares this chunk's block.
    TraceChunk records() const;
    operator TraceChunk() const { return records(); }

    // Bytes of memory the chunk takes: its block and the count that shares it.
    qint64 heapBytes() const;
    // The same records in a block of their own, which keeps none of the memory this chunk's
    // block lies in.
    PackedChunk copy() const;

    // The records grouped by record key, read in place (valid while the chunk is held). A group
    // of one key has its identifier; the last group holds the records kept in their own form
    // (records of texts), whose keys are read from their texts, and has none.
    class Index {
    public:
        qsizetype groupCount() const { return _count == 0 ? 0 : _keyCount + 1; }
        std::optional<qint64> groupIdentifier(qsizetype group) const;
        // The positions of the group's records, ascending.
        std::span<const quint8> groupPositions(qsizetype group) const;

    private:
        friend class PackedChunk;
        const char* _identifiers = nullptr;
        const quint8* _starts = nullptr;
        const quint8* _positions = nullptr;
        qsizetype _keyCount = 0;
        qsizetype _count = 0;
    };
    Index index() const;

    class const_iterator {
    public:
        using iterator_concept = std::forward_iterator_tag;
        using iterator_category = std::input_iterator_tag;
        using value_type = StoredRecord;
        using difference_type = qsizetype;
        using reference = StoredRecord;

        const_iterator() = default;
        const_iterator(const PackedChunk* chunk, qsizetype position)
            : _chunk(chunk), _position(position) {}
        StoredRecord operator*() const { return _chunk->at(_position); }
        const_iterator& operator++() {
            ++_position;
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator before = *this;
            ++_position;
            return before;
        }
        bool operator==(const const_iterator& other) const { return _position == other._position; }

    private:
        const PackedChunk* _chunk = nullptr;
        qsizetype _position = 0;
    };
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }

private:
    friend class StoredRecord;
    static bool isPackedBlock(const char* block);
    static StoredRecordSource sourceOf(const char* block, qsizetype position);
    static std::optional<qint64> identifierOf(const char* block, qsizetype position);
    // The bytes of one record: its entries in the block's tables and its payload.
    static qint64 recordBytes(const char* block, qsizetype position);

    std::shared_ptr<const char> _block;
};

// Copies of records that are kept while the memory they lie in is to be given back: a record read
// from a chunk keeps the chunk's whole block, and the chunks of a store share blocks of 2 MB, so
// that a few records kept from dropped chunks would hold megabytes. The copies are packed anew,
// MAX_RECORDS to a block of their own; null records stay null.
TraceChunk ownCopies(std::span<const StoredRecord> records);
TraceChunk ownCopies(const TraceChunk& records);
TraceChunk ownCopies(const PackedChunk& chunk);

} // namespace velmar
