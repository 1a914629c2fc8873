#include "trace/shared_blocks.h"

#include "platform/huge_pages.h"

#include <algorithm>
#include <cstdlib>
#include <new>

namespace velmar {

namespace {

// A block of whole huge pages is asked to be backed by them: filling it then costs one page fault
// instead of 512.
std::shared_ptr<char[]> newBlock(size_t size) {
    if (size % HUGE_PAGE_SIZE != 0)
        return std::shared_ptr<char[]>(new char[size]);
    char* block = static_cast<char*>(std::aligned_alloc(HUGE_PAGE_SIZE, size));
    if (!block)
        throw std::bad_alloc();
    adviseHugePages(block, size);
    return std::shared_ptr<char[]>(block, [](char* b) { std::free(b); });
}

} // namespace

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
