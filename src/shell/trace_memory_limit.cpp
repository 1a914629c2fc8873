#include "shell/trace_memory_limit.h"

#include <algorithm>
#include <cmath>

namespace velmar::trace_memory_limit {

Limit limitFor(std::optional<double> stored, std::optional<qint64> freeBytes) {
    std::optional<qint64> cap;
    if (freeBytes)
        cap = qint64(double(std::max<qint64>(*freeBytes, 0)) * FREE_MEMORY_SHARE);
    if (!stored || std::isnan(*stored))
        return {cap.value_or(FALLBACK_BYTES), stored.has_value()};
    // Clamped as a double: a hand-edited value may lie beyond what a qint64 holds.
    const qint64 wanted = qint64(std::clamp(*stored, 0.0, LARGEST_BYTES));
    if (cap && wanted > *cap)
        return {*cap, true};
    return {wanted, false};
}

} // namespace velmar::trace_memory_limit
