#pragma once

#include <QtGlobal>

#include <optional>

// The trace's memory limit (the setting MEMORY_PREF_TAG, in bytes): the trace reads it when it
// starts and the settings page edits it. The limit never exceeds half of the machine's free
// physical memory, so that a long trace leaves the system and the other programs room; without a
// stored limit it is that half.
namespace velmar::trace_memory_limit {

// Share of the free memory that the trace may take at most.
inline constexpr double FREE_MEMORY_SHARE = 0.5;
// Limit when the free memory cannot be read and no limit is stored.
inline constexpr qint64 FALLBACK_BYTES = 256LL * 1024 * 1024;
// A larger stored limit is taken as this: beyond any machine's memory and still within a qint64.
inline constexpr double LARGEST_BYTES = 0x1p62;

struct Limit {
    qint64 bytes = 0;
    // The stored limit was above the cap: the cap is to be stored in its place.
    bool writeBack = false;
};

// The limit in force for a stored limit (none when absent) and the free memory (none when it
// cannot be read; a stored limit is then taken as it is).
Limit limitFor(std::optional<double> stored, std::optional<qint64> freeBytes);

} // namespace velmar::trace_memory_limit
