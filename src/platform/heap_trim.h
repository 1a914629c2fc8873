#pragma once

namespace velmar {

// Gives the pages of freed heap blocks back to the system. Many small blocks freed at once (the
// hash tables of a large index) otherwise stay resident until the heap reuses them, which keeps
// the peak memory of a job that goes on to fill a large buffer high. Only a hint: without a
// C library that offers it, nothing happens.
void releaseFreedHeapPages();

} // namespace velmar
