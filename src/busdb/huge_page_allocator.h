#pragma once

#include "platform/huge_pages.h"

#include <cstdlib>
#include <memory>
#include <new>

namespace velmar {

// An allocator for the large arrays of a file's reading: a block of a megabyte or more is aligned
// to a huge page and the kernel is asked to back it with huge pages, so that filling it costs a
// page fault per 2 MiB instead of one per 4 KiB (each fault is costly, the more so in a virtual
// machine). Smaller blocks, for which a whole huge page would cost more to clear than their own
// page faults, come from the heap as usual.
template <typename T> struct HugePageAllocator {
    using value_type = T;

    HugePageAllocator() = default;
    template <typename Other> HugePageAllocator(const HugePageAllocator<Other>&) {}

    T* allocate(std::size_t count) {
        const std::size_t bytes = count * sizeof(T);
        if (!isLarge(bytes))
            return std::allocator<T>().allocate(count);
        const std::size_t rounded = (bytes + HUGE_PAGE_SIZE - 1) & ~(HUGE_PAGE_SIZE - 1);
        void* block = std::aligned_alloc(HUGE_PAGE_SIZE, rounded);
        if (!block)
            throw std::bad_alloc();
        adviseHugePages(block, rounded);
        return static_cast<T*>(block);
    }

    void deallocate(T* block, std::size_t count) {
        if (isLarge(count * sizeof(T)))
            std::free(block);
        else
            std::allocator<T>().deallocate(block, count);
    }

    template <typename Other> bool operator==(const HugePageAllocator<Other>&) const {
        return true;
    }

private:
    static bool isLarge(std::size_t bytes) { return bytes >= HUGE_PAGE_SIZE / 2; }
};

} // namespace velmar
