#include "grid/korvo_row_heights.h"

#include <gtest/gtest.h>

#include <memory>

using namespace velmar;

namespace {

// Rows of 30, 50, 70, 90 and one without its own height (45): pitches 31, 51, 71, 91, 46.
class RowHeights : public ::testing::Test {
protected:
    void SetUp() override {
        for (std::optional<double> h :
             {std::optional<double>(30), std::optional<double>(50), std::optional<double>(70),
              std::optional<double>(90), std::optional<double>()})
            owned.push_back(std::make_unique<KorvoRow>(false, h));
        for (auto& row : owned)
            rows.push_back(row.get());
        heights.rebuild(rows, 45);
    }
    std::vector<std::unique_ptr<KorvoRow>> owned;
    std::vector<KorvoRow*> rows;
    KorvoRowHeights heights;
};

} // namespace

TEST_F(RowHeights, RowsFollowEachOtherAtTheirOwnHeightsWithTheLineUnderEach) {
    EXPECT_EQ(heights.count(), 5);
    EXPECT_EQ(heights.rowTop(1), 31);
    EXPECT_EQ(heights.rowTop(3), 31 + 51 + 71);
    EXPECT_EQ(heights.rowHeight(0), 30);
    EXPECT_EQ(heights.rowHeight(3), 90);
    EXPECT_EQ(heights.rowHeight(4), 45);
    EXPECT_EQ(heights.totalHeight(), 31 + 51 + 71 + 91 + 46);
}

TEST_F(RowHeights, HitTestAndVisibleRangeUseRealHeights) {
    EXPECT_EQ(heights.rowAt(-1), -1);
    EXPECT_EQ(heights.rowAt(0), 0);
    EXPECT_EQ(heights.rowAt(30), 0); // the line belongs to its row
    EXPECT_EQ(heights.rowAt(31), 1);
    EXPECT_EQ(heights.rowAt(153), 3);
    EXPECT_EQ(heights.rowAt(heights.totalHeight()), -1);
    EXPECT_EQ(heights.visibleRange(0, 31), (std::pair<qsizetype, qsizetype>{0, 1}));
    EXPECT_EQ(heights.visibleRange(0, 32), (std::pair<qsizetype, qsizetype>{0, 2}));
    EXPECT_EQ(heights.visibleRange(40, 100), (std::pair<qsizetype, qsizetype>{1, 3}));
    EXPECT_EQ(heights.visibleRange(1000, 100), (std::pair<qsizetype, qsizetype>{5, 5}));
}

TEST_F(RowHeights, ScrollIntoViewMovesByJustWhatTheRowNeeds) {
    struct Case {
        qsizetype row;
        double offset;
        double viewport;
        double expected;
    };
    for (const Case& c : {
             Case{1, 0, 100, 0},         // fully in view
             Case{2, 0, 100, 153 - 100}, // bottom comes to the bottom edge
             Case{3, 0, 80, 153},        // taller than the view: its top
             Case{0, 60, 100, 0},        // above: its top comes to the top edge
             Case{4, 153, 120, 290 - 120}, Case{9, 20, 100, 20}, // no such row
         }) {
        EXPECT_EQ(heights.offsetToShow(c.row, c.offset, c.viewport), c.expected) << c.row;
    }
}

TEST_F(RowHeights, ExtendTakesOnlyRowsAddedAtTheEnd) {
    owned.push_back(std::make_unique<KorvoRow>(false, 20));
    rows.push_back(owned.back().get());
    ASSERT_TRUE(heights.extend(rows, 45));
    EXPECT_EQ(heights.count(), 6);
    EXPECT_EQ(heights.rowTop(5), 290);
    EXPECT_EQ(heights.totalHeight(), 290 + 21);

    // A list that no longer starts with the rows held (here: reversed) is refused.
    std::reverse(rows.begin(), rows.end());
    EXPECT_FALSE(heights.extend(rows, 45));
    EXPECT_EQ(heights.totalHeight(), 290 + 21);
}
