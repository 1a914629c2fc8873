#pragma once

#include <QByteArrayView>

#include <optional>

namespace velmar {

// The physical memory the system can hand out now without swapping, in bytes; nullopt where it
// cannot be read. On Linux this is "MemAvailable" of /proc/meminfo (free memory plus reclaimable
// caches), which is what a long trace may take before the machine starts to suffer.
std::optional<qint64> freePhysicalMemory();

// The "MemAvailable:" line of a /proc/meminfo text, in bytes; nullopt when absent or unreadable.
std::optional<qint64> memAvailableFromMeminfo(QByteArrayView meminfo);

} // namespace velmar
