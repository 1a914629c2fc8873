#pragma once

#include <QByteArray>

#include <cstddef>

namespace velmar {

inline constexpr std::size_t HUGE_PAGE_SIZE = std::size_t(2) << 20;
inline constexpr std::size_t SMALL_PAGE_SIZE = std::size_t(4) << 10;

// Asks the kernel to back the whole 2 MiB pages inside [data, data + size) with huge pages, so
// that filling a large buffer costs one page fault per 2 MiB instead of one per 4 KiB. The huge
// page that starts in the small page holding data counts as inside: a heap block mapped on a huge
// page boundary has the allocator's few bytes of bookkeeping there, before its first byte. The
// advice covers every small page of the range, so that a buffer's mapping stays one mapping that
// the allocator can move when the buffer grows (an advice on part of it would split it, and the
// buffer would be copied into fresh pages without the advice). Only a hint: the memory works the
// same when it is refused.
void adviseHugePages(void* data, std::size_t size);

// Maps the pages of [data, data + size) at once, as writing them would, for a buffer that is about
// to be filled: one call instead of a page fault per page, which costs several times as much (the
// more so in a virtual machine). Only the pages wholly inside the range are mapped; a hint like
// adviseHugePages, ignored where the kernel lacks it.
void populatePages(void* data, std::size_t size);

// Maps all the pages of a buffer about to be written at once when huge pages do not back it (it
// is smaller than one): that costs less than the page faults of even a fifth of its pages. A
// larger buffer is left to fault in a huge page at a time.
void populateSmallBuffer(void* data, std::size_t size);

// The capacity to ask for a large heap buffer of `size` bytes: rounded up so that the block the
// allocator maps for it, its bookkeeping included, is whole huge pages. The kernel places such a
// mapping on a huge page boundary, so that the buffer's first pages can be huge pages too instead
// of up to 2 MiB of small ones. The capacity past `size` is never touched, so it holds no memory.
std::size_t hugePageBufferCapacity(std::size_t size);

// Gives an empty array room for `size` bytes, its capacity chosen by hugePageBufferCapacity and
// advised as huge pages.
void reserveHugePages(QByteArray& bytes, qint64 size);

// A private mapping of `size` bytes that starts on a huge page, its whole huge pages advised as
// such. The part after the last whole huge page keeps small pages, so that the mapping never holds
// more than its size rounded up to a small page. Null when the system refuses.
void* mapHugePageAligned(std::size_t size);
void unmapHugePageAligned(void* block, std::size_t size);

// How much of a block from mapHugePageAligned, from its start, can be given back when everything
// before `offset` is no longer needed: whole huge pages where the block has them, whole small pages
// after that. Giving back a part of a huge page would split it without freeing its memory.
std::size_t releasablePrefix(std::size_t blockSize, std::size_t offset);
// Gives the pages of [begin, begin + size) back to the system; they read as zeros from then on.
// The range must lie in one mapping of this process and start and end on page boundaries.
void releasePages(void* begin, std::size_t size);

} // namespace velmar
