#include "trace/shared_blocks.h"

#include "allocated_bytes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

using namespace velmar;

namespace {

constexpr qint64 BLOCK = qint64(SharedBlocks::DEFAULT_SIZE);

// Small blocks written through, one in each of `count` large blocks, held by their shares.
std::vector<std::shared_ptr<const char>> largeBlocksHeld(int count) {
    SharedBlocks memory;
    std::vector<std::shared_ptr<const char>> held;
    for (int i = 0; i < count; ++i) {
        char* at = memory.allocate(size_t(BLOCK));
        std::memset(at, i, size_t(BLOCK));
        held.push_back(memory.share(at));
    }
    return held;
}

} // namespace

// Large blocks are mappings of their own, which leave the process as their last share goes; while
// a release batch lives on the thread that frees them, all together once it ends.
TEST(SharedBlocksTest, LargeBlocksLeaveTheProcessWhenFreedOrWhenTheirBatchEnds) {
    const qint64 mappedBefore = SharedBlocks::mappedBytes();
    const qint64 residentBefore = test::residentBytes();
    std::vector<std::shared_ptr<const char>> held = largeBlocksHeld(64);
    EXPECT_EQ(SharedBlocks::mappedBytes() - mappedBefore, 64 * BLOCK);
    EXPECT_GT(test::residentBytes() - residentBefore, 60 * BLOCK);

    held.resize(48);
    EXPECT_EQ(SharedBlocks::mappedBytes() - mappedBefore, 48 * BLOCK);
    {
        const SharedBlocks::ReleaseBatch batch;
        held.resize(16);
        held.clear();
        EXPECT_EQ(SharedBlocks::mappedBytes() - mappedBefore, 48 * BLOCK);
    }
    EXPECT_EQ(SharedBlocks::mappedBytes(), mappedBefore);
    if (test::RESIDENT_MEMORY_TELLS) {
        EXPECT_LT(test::residentBytes() - residentBefore, 4 * BLOCK);
    }
}
