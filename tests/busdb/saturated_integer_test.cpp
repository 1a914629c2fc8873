/*
 * Checks the conversion of a double to a signed 64-bit integer against one table: fractions are
 * cut towards zero, a value beyond either end of the range gives that end, and a NaN gives 0.
 */
#include "busdb/saturated_integer.h"

#include <gtest/gtest.h>

#include <limits>

namespace velmar {
namespace {

TEST(SaturatedIntegerTest, CutsTowardsZeroAndStopsAtTheEndsOfTheRange) {
    constexpr std::int64_t lowest = std::numeric_limits<std::int64_t>::min();
    // 2^63 - 1 is no double, so 2^63 is the first double that has to be cut to this end.
    constexpr std::int64_t highest = std::numeric_limits<std::int64_t>::max();
    const struct {
        double value;
        std::int64_t expected;
    } cases[] = {
        {2.9, 2},
        {-2.9, -2},
        {-0.0, 0},
        {9007199254740993.0, 9007199254740992}, // 2^53 + 1 is no double: 2^53
        {9223372036854774784.0, 9223372036854774784}, // the largest double below 2^63
        {9223372036854775808.0, highest},             // 2^63
        {1e300, highest},
        {std::numeric_limits<double>::infinity(), highest},
        {-9223372036854775808.0, lowest}, // -2^63 itself
        {-1e300, lowest},
        {-std::numeric_limits<double>::infinity(), lowest},
        {std::numeric_limits<double>::quiet_NaN(), 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(saturatedInt64(c.value), c.expected) << c.value;
}

} // namespace
} // namespace velmar
