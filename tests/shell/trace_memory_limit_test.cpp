/*
 * Feeds pairs of a stored limit and a free-memory reading, either of which may be missing, through
 * limitFor and checks the byte limit and the write-back flag that come out.
 */
#include "shell/trace_memory_limit.h"

#include <gtest/gtest.h>

namespace velmar {
namespace {

namespace tml = trace_memory_limit;

TEST(TraceMemoryLimit, NeverMoreThanHalfOfTheFreeMemory) {
    struct Case {
        const char* what;
        std::optional<double> stored;
        std::optional<qint64> freeBytes;
        qint64 bytes;
        // Expected true only where a stored value had to come down to half of the free memory: 800
        // with 1000 free gives 500 and true, while exactly 500 stays and gives false. A negative
        // value becomes 0 without being flagged.
        bool writeBack;
    };
    const Case cases[] = {
        {"none stored: half of the free memory", std::nullopt, 1000, 500, false},
        {"none stored, free memory unknown", std::nullopt, std::nullopt, tml::FALLBACK_BYTES,
         false},
        {"above the free memory", 5000.0, 1000, 500, true},
        {"below the free memory, above its half", 800.0, 1000, 500, true},
        {"exactly half", 500.0, 1000, 500, false},
        {"below half", 300.0, 1000, 300, false},
        {"free memory unknown: as stored", 5000.0, std::nullopt, 5000, false},
        {"negative", -1.0, 1000, 0, false},
        {"beyond any machine", 1e30, 1000, 500, true},
        {"odd free memory rounds down", 999.0, 1001, 500, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const tml::Limit limit = tml::limitFor(c.stored, c.freeBytes);
        EXPECT_EQ(limit.bytes, c.bytes);
        EXPECT_EQ(limit.writeBack, c.writeBack);
    }
}

} // namespace
} // namespace velmar
