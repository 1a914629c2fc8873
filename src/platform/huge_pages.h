#pragma once

#include <cstddef>

namespace velmar {

// Asks the kernel to back the whole 2 MiB pages inside [data, data + size) with huge pages, so
// that filling a large buffer costs one page fault per 2 MiB instead of one per 4 KiB. Only a
// hint: the memory works the same when it is refused.
void adviseHugePages(void* data, std::size_t size);

inline constexpr std::size_t HUGE_PAGE_SIZE = std::size_t(2) << 20;

} // namespace velmar
