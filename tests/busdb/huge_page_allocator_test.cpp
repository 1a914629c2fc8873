#include "busdb/huge_page_allocator.h"
#include "busdb/room_population.h"

#include <gtest/gtest.h>

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <vector>

namespace velmar {
namespace {

TEST(HugePageAllocatorTest, LargeArraysStartOnAHugePageAndSmallOnesWork) {
    std::vector<int, HugePageAllocator<int>> large(HUGE_PAGE_SIZE / sizeof(int) + 1);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(large.data()) % HUGE_PAGE_SIZE, 0u);
    std::iota(large.begin(), large.end(), 0);
    EXPECT_EQ(large.back(), int(HUGE_PAGE_SIZE / sizeof(int)));

    std::vector<int, HugePageAllocator<int>> small{1, 2, 3};
    small.push_back(4);
    EXPECT_EQ(small, (std::vector<int, HugePageAllocator<int>>{1, 2, 3, 4}));
}

// A vector that grows from small to large and back hands each block to the matching release.
TEST(HugePageAllocatorTest, GrowingAndShrinkingKeepsTheElements) {
    std::vector<std::int64_t, HugePageAllocator<std::int64_t>> values;
    for (std::int64_t i = 0; i < std::int64_t(HUGE_PAGE_SIZE); ++i)
        values.push_back(i * 3);
    EXPECT_EQ(values[12345], 12345 * 3);
    values.resize(10);
    values.shrink_to_fit();
    EXPECT_EQ(values.back(), 27);
}

// A pass over a large array gives back the pages behind it: what it passed reads as zeros, what
// lies ahead keeps its values. An array on the heap is never touched.
TEST(HugePageAllocatorTest, APassGivesBackThePagesBehindIt) {
    constexpr std::size_t count = 3 * HUGE_PAGE_SIZE / sizeof(std::int64_t);
    HugePageVector<std::int64_t> values(count);
    std::iota(values.begin(), values.end(), 1);
    PassedElementsRelease release(values);
    const std::size_t perHugePage = HUGE_PAGE_SIZE / sizeof(std::int64_t);

    release.passed(perHugePage - 1);
    EXPECT_EQ(values[0], 1);
    release.passed(perHugePage + 5);
    EXPECT_EQ(values[0], 0);
    EXPECT_EQ(values[perHugePage - 1], 0);
    EXPECT_EQ(values[perHugePage], std::int64_t(perHugePage) + 1);
    release.passed(count);
    EXPECT_EQ(values[count - 1], 0);

    HugePageVector<std::int64_t> small{1, 2, 3};
    PassedElementsRelease smallRelease(small);
    smallRelease.passed(3);
    EXPECT_EQ(small, (HugePageVector<std::int64_t>{1, 2, 3}));
}

// Once the population has ended, every small page wholly inside each reserved room is mapped,
// and the arrays fill their room in place.
TEST(RoomPopulationTest, ReservesTheRoomsAndMapsTheirPages) {
    std::vector<std::int64_t> first;
    HugePageVector<std::int32_t> second;
    {
        RoomPopulation rooms;
        rooms.reserve(first, 100'000);
        rooms.reserve(second, 700'000);
        rooms.start();
    }
    const auto mappedPages = [](const void* data, std::size_t size) {
        const auto start = reinterpret_cast<std::uintptr_t>(data);
        const std::uintptr_t begin = (start + SMALL_PAGE_SIZE - 1) & ~(SMALL_PAGE_SIZE - 1);
        const std::uintptr_t end = (start + size) & ~(SMALL_PAGE_SIZE - 1);
        std::vector<unsigned char> states((end - begin) / SMALL_PAGE_SIZE);
        if (mincore(reinterpret_cast<void*>(begin), end - begin, states.data()) != 0)
            return std::size_t(0);
        return std::size_t(std::count_if(states.begin(), states.end(),
                                         [](unsigned char state) { return state & 1; })) *
               SMALL_PAGE_SIZE;
    };
    EXPECT_GE(first.capacity(), 100'000u);
    EXPECT_GE(second.capacity(), 700'000u);
    EXPECT_GE(mappedPages(first.data(), 800'000), 800'000 - 2 * SMALL_PAGE_SIZE);
    EXPECT_GE(mappedPages(second.data(), 2'800'000), 2'800'000 - 2 * SMALL_PAGE_SIZE);
    const std::int64_t* const room = first.data();
    first.resize(100'000, 7);
    EXPECT_EQ(first.data(), room);
}

} // namespace
} // namespace velmar
