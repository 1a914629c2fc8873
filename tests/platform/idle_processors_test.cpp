#include "platform/idle_processors.h"

#include <gtest/gtest.h>

#include <sched.h>

namespace velmar {
namespace {

// The processors a process may use, less their share of the load spread over all online ones.
TEST(IdleProcessorsTest, AllowedProcessorsLessTheirShareOfTheLoad) {
    struct Case {
        int allowed;
        int online;
        double load;
        int idle;
    };
    const Case cases[] = {
        {4, 4, 0.0, 4},  // an idle laptop
        {4, 4, 0.5, 3},  // a little work elsewhere takes a processor's turn now and then
        {4, 4, 2.0, 2},  // two busy
        {4, 4, 6.0, 0},  // more work than processors
        {8, 8, 8.0, 0},  // a build on every processor
        {2, 8, 5.0, 0},  // two of eight pinned, 5 of 8 busy: 2 - 1.25
        {2, 8, 13.0, 0}, // two pinned on an overloaded machine
        {2, 8, 1.0, 1},  // two pinned, one eighth of them busy
        {1, 8, 0.0, 1},  // one pinned, nothing else running
        {0, 8, 0.0, 0},  // no figures
        {4, 0, 0.0, 0},  {4, 4, -1.0, 4}, // a negative load reads as none
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.allowed << " of " << c.online << " at load " << c.load);
        EXPECT_EQ(idleProcessors(c.allowed, c.online, c.load), c.idle);
    }
}

TEST(IdleProcessorsTest, TheProcessIsNeverGivenMoreThanItMayUse) {
    const int idle = idleProcessors();
    EXPECT_GE(idle, 0);
    cpu_set_t mask;
    CPU_ZERO(&mask);
    ASSERT_EQ(sched_getaffinity(0, sizeof mask, &mask), 0);
    EXPECT_LE(idle, CPU_COUNT(&mask));
}

} // namespace
} // namespace velmar
