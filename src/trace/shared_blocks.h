#pragma once

#include <QtGlobal>

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

namespace velmar {

// Memory for many small immutable blocks, cut from large shared ones (2 MB by default, each a
// mapping of its own backed by huge pages where the system has them): an allocation and a page
// fault per large block instead of per small one. A large block is freed once none of the small
// blocks in it is held, which suits blocks given up about in the order they were made (a trace's
// records and chunks); a mapped one then leaves the process's memory at once.
//
// Not copyable: two copies would hand out the same bytes.
class SharedBlocks {
public:
    static constexpr size_t DEFAULT_SIZE = size_t(2) << 20;
    // What a large block takes besides its bytes: its count's allocation, and the allocator's
    // headers and alignment on both.
    static constexpr size_t BLOCK_OVERHEAD = 64;

    // `blockSize` 0: every small block gets a large block of its own size.
    explicit SharedBlocks(size_t blockSize = DEFAULT_SIZE) : _blockSize(blockSize) {}
    SharedBlocks(const SharedBlocks&) = delete;
    SharedBlocks& operator=(const SharedBlocks&) = delete;
    SharedBlocks(SharedBlocks&&) = default;
    SharedBlocks& operator=(SharedBlocks&&) = default;

    // Room for `size` bytes, starting on a 4-byte boundary, in the current large block.
    char* allocate(size_t size);
    // What allocate(size) takes of a large block.
    static constexpr size_t takenBy(size_t size) { return (size + 3) & ~size_t(3); }
    // Shared ownership of `at`, given by the last allocate(): it keeps its large block.
    std::shared_ptr<const char> share(const char* at) const { return {_memory, at}; }

    size_t blockSize() const { return _blockSize; }
    // How many large blocks allocate() has started, and the bytes the newest takes, its overhead
    // included: whoever gives the small blocks back in the order they were made can tell which
    // large blocks they still hold.
    quint64 blocksStarted() const { return _blocksStarted; }
    size_t newestBlockBytes() const { return _capacity + BLOCK_OVERHEAD; }

    // The bytes of the large blocks that are mappings of their own (those of whole huge pages),
    // held now by the whole process: the heap's figures do not count them.
    static qint64 mappedBytes();

    // While one is alive on a thread, the mapped blocks freed on that thread are given back when
    // it ends, adjacent ones together: each mapping removed makes every processor that runs the
    // process forget its address cache, which for a gigabyte of blocks one by one costs more than
    // the rest of their freeing, and slows the other threads meanwhile.
    class ReleaseBatch {
    public:
        ReleaseBatch();
        ~ReleaseBatch();
        ReleaseBatch(const ReleaseBatch&) = delete;
        ReleaseBatch& operator=(const ReleaseBatch&) = delete;

        // Gives `block` back with the batch; false when no batch is alive on this thread.
        static bool defer(char* block, size_t size);

    private:
        std::vector<std::pair<char*, size_t>> _blocks;
        ReleaseBatch* _outer;
    };

private:
    size_t _blockSize;
    std::shared_ptr<char[]> _memory;
    size_t _used = 0;
    size_t _capacity = 0;
    quint64 _blocksStarted = 0;
};

} // namespace velmar
