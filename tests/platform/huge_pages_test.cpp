#include "platform/huge_pages.h"

#include <gtest/gtest.h>

#include <sys/mman.h>

#include <QByteArray>
#include <QFile>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace velmar {
namespace {

constexpr std::size_t MiB = std::size_t(1) << 20;
constexpr std::size_t KiB = std::size_t(1) << 10;

// Also one after another, as the system places each mapping on a huge page boundary or not.
TEST(HugePagesTest, AMappingStartsOnAHugePageAndHoldsItsWholeSize) {
    for (const std::size_t size : {3 * MiB + 100, 2 * MiB, 2 * MiB, 4 * MiB, 2 * MiB + 4 * KiB}) {
        auto* block = static_cast<unsigned char*>(mapHugePageAligned(size));
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % HUGE_PAGE_SIZE, 0u);
        std::memset(block, 0x5a, size);
        EXPECT_EQ(block[0], 0x5a);
        EXPECT_EQ(block[size - 1], 0x5a);
        unmapHugePageAligned(block, size);
    }
}

// Whole huge pages while the offset lies among them, whole small pages after them, and the whole
// block, its last partial small page included, once the offset reaches its end.
TEST(HugePagesTest, TheReleasablePrefixFollowsThePagesOfTheBlock) {
    const struct {
        std::size_t blockSize;
        std::size_t offset;
        std::size_t prefix;
    } cases[] = {
        {5 * MiB, 0, 0},
        {5 * MiB, 2 * MiB - 1, 0},
        {5 * MiB, 2 * MiB, 2 * MiB},
        {5 * MiB, 4 * MiB - 1, 2 * MiB},
        {5 * MiB, 4 * MiB, 4 * MiB},
        {5 * MiB, 4 * MiB + 4 * KiB - 1, 4 * MiB},
        {5 * MiB, 4 * MiB + 9 * KiB, 4 * MiB + 8 * KiB},
        {5 * MiB, 5 * MiB, 5 * MiB},
        {5 * MiB + 100, 5 * MiB, 5 * MiB},
        {5 * MiB + 100, 5 * MiB + 100, 5 * MiB + 4 * KiB},
        {5 * MiB + 100, 6 * MiB, 5 * MiB + 4 * KiB},
        {1 * MiB, 601 * KiB, 600 * KiB},
    };
    for (const auto& c : cases)
        EXPECT_EQ(releasablePrefix(c.blockSize, c.offset), c.prefix)
            << c.blockSize << " bytes, offset " << c.offset;
}

TEST(HugePagesTest, ReleasedPagesReadAsZerosAndTheRestIsKept) {
    const std::size_t size = 2 * MiB + 64 * KiB;
    auto* block = static_cast<unsigned char*>(mapHugePageAligned(size));
    ASSERT_NE(block, nullptr);
    std::memset(block, 0x7e, size);
    const std::size_t released = releasablePrefix(size, 2 * MiB + 10 * KiB);
    ASSERT_EQ(released, 2 * MiB + 8 * KiB);
    releasePages(block, released);
    EXPECT_EQ(block[0], 0);
    EXPECT_EQ(block[released - 1], 0);
    EXPECT_EQ(block[released], 0x7e);
    EXPECT_EQ(block[size - 1], 0x7e);
    unmapHugePageAligned(block, size);
}

// The allocator asks for whole huge pages, its bookkeeping included, once a buffer reaches one.
TEST(HugePagesTest, ABufferCapacityFillsWholeHugePagesLessASmallPage) {
    const struct {
        std::size_t size;
        std::size_t capacity;
    } cases[] = {
        {64 * KiB, 64 * KiB},
        {2 * MiB - 1, 2 * MiB - 1},
        {2 * MiB, 4 * MiB - 4 * KiB},
        {4 * MiB - 4 * KiB, 4 * MiB - 4 * KiB},
        {4 * MiB - 4 * KiB + 1, 6 * MiB - 4 * KiB},
        // Eight times a 4,397,646-byte file.
        {35'181'168, 34 * MiB - 4 * KiB},
    };
    for (const auto& c : cases)
        EXPECT_EQ(hugePageBufferCapacity(c.size), c.capacity) << c.size << " bytes";
}

// A heap block mapped on a huge page boundary: the allocator's bookkeeping before the buffer, in
// its first huge page, was written before the advice, which must keep it and the buffer's bytes.
TEST(HugePagesTest, AdvisingABufferJustPastAHugePageBoundaryKeepsWhatIsWritten) {
    const std::size_t size = 4 * MiB;
    auto* block = static_cast<unsigned char*>(mapHugePageAligned(size));
    ASSERT_NE(block, nullptr);
    // Written on small pages, as a heap block's are before any advice.
    madvise(block, size, MADV_NOHUGEPAGE);
    for (std::size_t i = 0; i < size; i += 512)
        block[i] = static_cast<unsigned char>(i / 512 % 251 + 1);
    constexpr std::size_t bookkeeping = 32;
    adviseHugePages(block + bookkeeping, size - bookkeeping);
    std::size_t changed = 0;
    for (std::size_t i = 0; i < size; i += 512)
        changed += block[i] != static_cast<unsigned char>(i / 512 % 251 + 1);
    EXPECT_EQ(changed, 0u);
    unmapHugePageAligned(block, size);
}

// The mappings of this process that [begin, end) overlaps, from /proc/self/maps.
int mappingsOverlapping(std::uintptr_t begin, std::uintptr_t end) {
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly | QIODevice::Text))
        return -1;
    int count = 0;
    for (QByteArray line = maps.readLine(); !line.isEmpty(); line = maps.readLine()) {
        const QByteArray range = line.left(line.indexOf(' '));
        const qsizetype dash = range.indexOf('-');
        const std::uintptr_t first = range.left(dash).toULongLong(nullptr, 16);
        const std::uintptr_t last = range.mid(dash + 1).toULongLong(nullptr, 16);
        count += first < end && begin < last;
    }
    return count;
}

// The advice covers a large buffer's whole mapping, which therefore stays one mapping: the
// allocator can move it when the buffer grows (mremap), instead of copying it into fresh pages
// without the advice.
TEST(HugePagesTest, AdvisingALargeBufferKeepsItsMappingWhole) {
    QByteArray buffer;
    buffer.reserve(qsizetype(hugePageBufferCapacity(9 * MiB)));
    adviseHugePages(buffer.data(), std::size_t(buffer.capacity()));
    const auto start = reinterpret_cast<std::uintptr_t>(buffer.constData());
    EXPECT_EQ(mappingsOverlapping(start, start + std::size_t(buffer.capacity())), 1);
}

// Which of the small pages of [block, block + pages small pages) are mapped.
std::vector<bool> residentPages(void* block, std::size_t pages) {
    std::vector<unsigned char> states(pages);
    if (mincore(block, pages * SMALL_PAGE_SIZE, states.data()) != 0)
        return {};
    std::vector<bool> resident;
    for (const unsigned char state : states)
        resident.push_back(state & 1);
    return resident;
}

// The small pages wholly inside the range are mapped ahead of their first write, and read as zeros;
// nothing outside the range is mapped.
TEST(HugePagesTest, PopulatingMapsTheWholeSmallPagesOfTheRange) {
    constexpr std::size_t pages = 8;
    void* probe =
        mmap(nullptr, SMALL_PAGE_SIZE, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(probe, MAP_FAILED);
    const bool kernelPopulates = madvise(probe, SMALL_PAGE_SIZE, MADV_POPULATE_WRITE) == 0;
    munmap(probe, SMALL_PAGE_SIZE);
    if (!kernelPopulates)
        GTEST_SKIP() << "this kernel cannot map pages ahead of their first write";

    auto* block =
        static_cast<unsigned char*>(mmap(nullptr, pages * SMALL_PAGE_SIZE, PROT_READ | PROT_WRITE,
                                         MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(block, MAP_FAILED);
    populatePages(block + 100, 5 * SMALL_PAGE_SIZE);
    EXPECT_EQ(residentPages(block, pages),
              (std::vector<bool>{false, true, true, true, true, false, false, false}));
    EXPECT_EQ(block[SMALL_PAGE_SIZE], 0);
    munmap(block, pages * SMALL_PAGE_SIZE);
}

// A buffer smaller than a huge page is mapped whole; a larger one is left to its huge pages.
TEST(HugePagesTest, OnlyABufferSmallerThanAHugePageIsMappedAtOnce) {
    for (const std::size_t pages : {std::size_t(16), HUGE_PAGE_SIZE / SMALL_PAGE_SIZE}) {
        auto* block = static_cast<unsigned char*>(mmap(nullptr, pages * SMALL_PAGE_SIZE,
                                                       PROT_READ | PROT_WRITE,
                                                       MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
        ASSERT_NE(block, MAP_FAILED);
        populateSmallBuffer(block, pages * SMALL_PAGE_SIZE);
        const std::vector<bool> resident = residentPages(block, pages);
        const bool small = pages * SMALL_PAGE_SIZE < HUGE_PAGE_SIZE;
        EXPECT_EQ(std::count(resident.begin(), resident.end(), true), small ? qsizetype(pages) : 0)
            << pages << " pages";
        munmap(block, pages * SMALL_PAGE_SIZE);
    }
}

} // namespace
} // namespace velmar
