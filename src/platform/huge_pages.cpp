#include "platform/huge_pages.h"

#include <sys/mman.h>
// MADV_COLLAPSE, which glibc's header may not have yet.
#include <linux/mman.h>

#include <algorithm>
#include <cstdint>

namespace velmar {
namespace {

std::size_t roundDown(std::size_t value, std::size_t step) {
    return value & ~(step - 1);
}

std::size_t roundUp(std::size_t value, std::size_t step) {
    return roundDown(value + step - 1, step);
}

} // namespace

void adviseHugePages(void* data, std::size_t size) {
#ifdef MADV_HUGEPAGE
    const auto start = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t begin = roundDown(start, SMALL_PAGE_SIZE);
    const std::uintptr_t end = roundUp(start + size, SMALL_PAGE_SIZE);
    const std::uintptr_t firstHugePage = roundUp(begin, HUGE_PAGE_SIZE);
    if (firstHugePage + HUGE_PAGE_SIZE > end)
        return;
    madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#ifdef MADV_COLLAPSE
    // The allocator wrote its bookkeeping before the advice, and the kernel fills a huge page's
    // range that already holds a small page with small pages: make it one huge page now.
    if (firstHugePage < start)
        madvise(reinterpret_cast<void*>(firstHugePage), HUGE_PAGE_SIZE, MADV_COLLAPSE);
#endif
#else
    (void)data;
    (void)size;
#endif
}

void populatePages(void* data, std::size_t size) {
#ifdef MADV_POPULATE_WRITE
    const auto start = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t begin = roundUp(start, SMALL_PAGE_SIZE);
    const std::uintptr_t end = roundDown(start + size, SMALL_PAGE_SIZE);
    if (end > begin)
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
#else
    (void)data;
    (void)size;
#endif
}

void populateSmallBuffer(void* data, std::size_t size) {
    if (size < HUGE_PAGE_SIZE)
        populatePages(data, size);
}

std::size_t hugePageBufferCapacity(std::size_t size) {
    if (size < HUGE_PAGE_SIZE)
        return size;
    return roundUp(size + SMALL_PAGE_SIZE, HUGE_PAGE_SIZE) - SMALL_PAGE_SIZE;
}

void reserveHugePages(QByteArray& bytes, qint64 size) {
    bytes.reserve(qsizetype(hugePageBufferCapacity(std::size_t(std::max<qint64>(size, 0)))));
    adviseHugePages(bytes.data(), std::size_t(bytes.capacity()));
}

void* mapHugePageAligned(std::size_t size) {
    const std::size_t length = roundUp(size, SMALL_PAGE_SIZE);
    // The system places a new mapping right below the last one when there is room: after a block
    // that starts on a huge page, the next one of whole huge pages does too, and the two are
    // adjacent.
    void* exact = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (exact == MAP_FAILED)
        return nullptr;
    if (reinterpret_cast<std::uintptr_t>(exact) % HUGE_PAGE_SIZE == 0) {
        adviseHugePages(exact, size);
        return exact;
    }
    munmap(exact, length);
    // Else map a huge page more than needed, then cut off what lies before the first huge page
    // boundary and after the block.
    const std::size_t spare = length + HUGE_PAGE_SIZE;
    void* mapped = mmap(nullptr, spare, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        return nullptr;
    const auto start = reinterpret_cast<std::uintptr_t>(mapped);
    const std::uintptr_t aligned = roundUp(start, HUGE_PAGE_SIZE);
    if (aligned > start)
        munmap(mapped, aligned - start);
    if (const std::uintptr_t end = start + spare; end > aligned + length)
        munmap(reinterpret_cast<void*>(aligned + length), end - aligned - length);
    void* block = reinterpret_cast<void*>(aligned);
    adviseHugePages(block, size);
    return block;
}

void unmapHugePageAligned(void* block, std::size_t size) {
    munmap(block, roundUp(size, SMALL_PAGE_SIZE));
}

std::size_t releasablePrefix(std::size_t blockSize, std::size_t offset) {
    if (offset >= blockSize)
        return roundUp(blockSize, SMALL_PAGE_SIZE);
    if (offset < roundDown(blockSize, HUGE_PAGE_SIZE))
        return roundDown(offset, HUGE_PAGE_SIZE);
    return roundDown(offset, SMALL_PAGE_SIZE);
}

void releasePages(void* begin, std::size_t size) {
    if (size > 0)
        madvise(begin, size, MADV_DONTNEED);
}

} // namespace velmar
