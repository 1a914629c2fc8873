#pragma once

#include "platform/huge_pages.h"

#include <cstddef>
#include <memory>
#include <new>
#include <type_traits>
#include <vector>

namespace velmar {

// An allocator for the large arrays of a file's reading: a block of a megabyte or more is a
// mapping of its own that starts on a huge page, and the kernel is asked to back its whole huge
// pages as such, so that filling it costs a page fault per 2 MiB instead of one per 4 KiB (each
// fault is costly, the more so in a virtual machine). Smaller blocks, for which a whole huge page
// would cost more to clear than their own page faults, come from the heap as usual.
template <typename T> struct HugePageAllocator {
    using value_type = T;

    HugePageAllocator() = default;
    template <typename Other> HugePageAllocator(const HugePageAllocator<Other>&) {}

    T* allocate(std::size_t count) {
        const std::size_t bytes = count * sizeof(T);
        if (!isLarge(bytes))
            return std::allocator<T>().allocate(count);
        void* block = mapHugePageAligned(bytes);
        if (!block)
            throw std::bad_alloc();
        return static_cast<T*>(block);
    }

    void deallocate(T* block, std::size_t count) {
        if (isLarge(count * sizeof(T)))
            unmapHugePageAligned(block, count * sizeof(T));
        else
            std::allocator<T>().deallocate(block, count);
    }

    template <typename Other> bool operator==(const HugePageAllocator<Other>&) const {
        return true;
    }

    static bool isLarge(std::size_t bytes) { return bytes >= HUGE_PAGE_SIZE / 2; }
};

template <typename T> using HugePageVector = std::vector<T, HugePageAllocator<T>>;

// Gives back the memory of a large array while a last pass over it goes on: the pages wholly
// behind the pass return to the system, so that the array and what the pass builds from it are
// not held at once. The elements passed read as zeros afterwards, so the array must be dropped
// once the pass ends; an array on the heap is left as it is.
template <typename T> class PassedElementsRelease {
    static_assert(std::is_trivially_copyable_v<T>, "released elements read as zero bytes");

public:
    explicit PassedElementsRelease(HugePageVector<T>& array)
        : _block(reinterpret_cast<std::byte*>(array.data())),
          _blockSize(array.capacity() * sizeof(T)),
          _large(HugePageAllocator<T>::isLarge(_blockSize)) {}

    // The elements before `count` are no longer read.
    void passed(std::size_t count) {
        if (!_large)
            return;
        const std::size_t releasable = releasablePrefix(_blockSize, count * sizeof(T));
        if (releasable >= _released + RELEASE_STEP) {
            releasePages(_block + _released, releasable - _released);
            _released = releasable;
        }
    }

private:
    // Pages go back a few dozen at a time: each release flushes the processor's address cache,
    // which costs far more than the pages' memory is worth.
    static constexpr std::size_t RELEASE_STEP = std::size_t(256) << 10;

    std::byte* _block;
    std::size_t _blockSize;
    bool _large;
    std::size_t _released = 0;
};

} // namespace velmar
