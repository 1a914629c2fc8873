/*
 * Pins down how FlatTable stores and finds values, with text views and integers as keys.
 * operator[] adds an absent key with a default value, while find() and contains() look without
 * adding and give nullptr or false for an unknown key. The text behind a view lies outside the
 * table, so the strings are kept alive and in place until the last lookup.
 */
#include "busdb/flat_table.h"

#include <QLatin1StringView>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmar {
namespace {

TEST(FlatTableTest, FindsWhatWasAddedAndNothingElse) {
    FlatTable<QLatin1StringView, int> table;
    table.reserve(2);
    table[QLatin1StringView("speed")] = 7;
    table[QLatin1StringView("gear")] = 3;
    ASSERT_NE(table.find(QLatin1StringView("speed")), nullptr);
    EXPECT_EQ(*table.find(QLatin1StringView("speed")), 7);
    EXPECT_EQ(*table.find(QLatin1StringView("gear")), 3);
    EXPECT_EQ(table.find(QLatin1StringView("spee")), nullptr);
    EXPECT_EQ(table.find(QLatin1StringView("")), nullptr);
    EXPECT_FALSE(table.contains(QLatin1StringView("Speed")));
}

TEST(FlatTableTest, AnAbsentKeyGetsADefaultValueOnceAndKeepsIt) {
    FlatTable<qint64, int> table;
    EXPECT_EQ(table.find(5), nullptr); // no slots yet
    EXPECT_EQ(table[5], 0);
    table[5] += 2;
    table[5] += 3;
    EXPECT_EQ(*table.find(5), 5);
}

// Past its reserve the table grows; every key added before and after stays found.
TEST(FlatTableTest, KeepsEveryKeyWhenItGrowsBeyondItsReserve) {
    // All names are built before the first view is taken: a push_back that moves the strings could
    // leave earlier views pointing at freed memory.
    std::vector<std::string> names;
    for (int i = 0; i < 1000; ++i)
        names.push_back("Signal_" + std::to_string(i));
    FlatTable<QLatin1StringView, int> table;
    table.reserve(10);
    for (int i = 0; i < 1000; ++i)
        table[QLatin1StringView(names[size_t(i)].data(), qsizetype(names[size_t(i)].size()))] = i;
    for (int i = 0; i < 1000; ++i) {
        const int* value = table.find(
            QLatin1StringView(names[size_t(i)].data(), qsizetype(names[size_t(i)].size())));
        ASSERT_NE(value, nullptr) << i;
        EXPECT_EQ(*value, i);
    }
    EXPECT_EQ(table.find(QLatin1StringView("Signal_1000")), nullptr);
}

// Keys that are equal as text are one key, wherever their bytes lie.
TEST(FlatTableTest, ComparesViewsByTheirText) {
    const std::string first = "Engine Engine";
    FlatTable<QLatin1StringView, int> table;
    table[QLatin1StringView(first.data(), 6)] = 1;
    // Offset 7 skips "Engine ", so this view has equal text at another address; one key gives 1 +
    // 1 = 2, two keys would hold 1 each.
    table[QLatin1StringView(first.data() + 7, 6)] += 1;
    EXPECT_EQ(*table.find(QLatin1StringView("Engine")), 2);
}

} // namespace
} // namespace velmar
