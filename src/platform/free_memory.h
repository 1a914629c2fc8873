#pragma once

namespace velmar {

// The machine's free physical memory in bytes (memory available to a new program without
// swapping); 0 when the system does not tell.
double freePhysicalMemoryBytes();

} // namespace velmar
