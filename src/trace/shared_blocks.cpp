#include "trace/shared_blocks.h"

#include "platform/huge_pages.h"

#include <algorithm>
#include <atomic>
#include <new>

namespace velmar {

namespace {

std::atomic<qint64> bytesMapped{0};
thread_local SharedBlocks::ReleaseBatch* releaseBatch = nullptr;

void unmapBlock(char* block, size_t size) {
    unmapHugePageAligned(block, size);
    bytesMapped -= qint64(size);
}

// A block of whole huge pages is a mapping of its own, backed by huge pages: filling it costs one
// page fault instead of 512, and its memory leaves the process the moment it is freed, on whichever
// thread. From the heap, a freed block would stay resident in the middle of it.
std::shared_ptr<char[]> newBlock(size_t size) {
    if (size % HUGE_PAGE_SIZE != 0) {
        // From the heap, and mapped at once: it is about to be filled.
        std::shared_ptr<char[]> block(new char[size]);
        populateSmallBuffer(block.get(), size);
        return block;
    }
    char* block = static_cast<char*>(mapHugePageAligned(size));
    if (!block)
        throw std::bad_alloc();
    bytesMapped += qint64(size);
    return std::shared_ptr<char[]>(block, [size](char* b) {
        if (!SharedBlocks::ReleaseBatch::defer(b, size))
            unmapBlock(b, size);
    });
}

} // namespace

qint64 SharedBlocks::mappedBytes() {
    return bytesMapped;
}

SharedBlocks::ReleaseBatch::ReleaseBatch() : _outer(std::exchange(releaseBatch, this)) {}

SharedBlocks::ReleaseBatch::~ReleaseBatch() {
    releaseBatch = _outer;
    std::ranges::sort(_blocks);
    for (size_t first = 0, end = 0; first < _blocks.size(); first = end) {
        char* const start = _blocks[first].first;
        size_t size = 0;
        for (end = first; end < _blocks.size() && _blocks[end].first == start + size; ++end)
            size += _blocks[end].second;
        unmapBlock(start, size);
    }
}

bool SharedBlocks::ReleaseBatch::defer(char* block, size_t size) {
    if (!releaseBatch)
        return false;
    releaseBatch->_blocks.emplace_back(block, size);
    return true;
}

char* SharedBlocks::allocate(size_t size) {
    // Blocks start on 4-byte boundaries so that offsets can be read in place.
    size = takenBy(size);
    if (_capacity - _used < size) {
        _capacity = std::max(_blockSize, size);
        _memory = newBlock(_capacity);
        _used = 0;
        ++_blocksStarted;
    }
    char* at = _memory.get() + _used;
    _used += size;
    return at;
}

} // namespace velmar
