#include "busdb/part_workers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

namespace velmar {
namespace {

// A part taken in order is whole: its job has run once and ended, whichever worker ran it and
// whatever the workers do with the later parts meanwhile.
TEST(PartWorkersTest, APartsWaitEndsWhenItsJobHasRunOnce) {
    constexpr size_t partCount = 200;
    std::vector<std::atomic<int>> runs(partCount);
    std::vector<std::atomic<bool>> ended(partCount);
    const PartWorkers workers(partCount, 3, [&](size_t part) {
        ++runs[part];
        ended[part] = true;
    });
    for (size_t part = 0; part < partCount; ++part) {
        workers.waitFor(part);
        EXPECT_TRUE(ended[part]) << part;
        EXPECT_EQ(runs[part], 1) << part;
    }
}

} // namespace
} // namespace velmar
