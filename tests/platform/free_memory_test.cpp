/*
 * Checks the figure for available memory, first parsed from fixed meminfo text and then taken from
 * the running system.
 */
#include "platform/free_memory.h"

#include <QByteArray>

#include <gtest/gtest.h>

using namespace velmar;

TEST(FreeMemory, ReadsMemAvailableInBytes) {
    const QByteArray meminfo = "MemTotal:       16303856 kB\n"
                               "MemFree:         1023000 kB\n"
                               "MemAvailable:    8000000 kB\n"
                               "Buffers:          100000 kB\n";
    // The factor is 1024, giving 8,192,000,000 bytes; that exceeds 32 bits, hence the cast before
    // the product.
    EXPECT_EQ(memAvailableFromMeminfo(meminfo), qint64(8000000) * 1024);
}

// Unknown must stay distinct from 0, which would claim that no memory is left.
TEST(FreeMemory, MissingOrBrokenLineReadsAsUnknown) {
    EXPECT_EQ(memAvailableFromMeminfo("MemTotal: 100 kB\nMemFree: 50 kB\n"), std::nullopt);
    EXPECT_EQ(memAvailableFromMeminfo("MemAvailable: lots kB\n"), std::nullopt);
    EXPECT_EQ(memAvailableFromMeminfo(""), std::nullopt);
}

TEST(FreeMemory, ThisMachineReportsSomeFreeMemory) {
    const auto free = freePhysicalMemory();
    ASSERT_TRUE(free.has_value());
    EXPECT_GT(*free, 0);
}
