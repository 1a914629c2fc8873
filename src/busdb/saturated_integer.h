#pragma once

#include <cstdint>
#include <limits>

namespace velmar {

// A double as a 64-bit integer, cut towards zero as a cast does; beyond the integer's range,
// where a cast is undefined, the nearer end of the range, and 0 for NaN.
inline std::int64_t saturatedInt64(double value) {
    constexpr double limit = 9223372036854775808.0; // 2^63
    if (value != value)
        return 0;
    if (value >= limit)
        return std::numeric_limits<std::int64_t>::max();
    if (value < -limit)
        return std::numeric_limits<std::int64_t>::min();
    return std::int64_t(value);
}

} // namespace velmar
