/*
 * Checks the arithmetic behind a scroll bar and a page indicator without creating a widget: the
 * thumb's length, position and drag from two extents, and dot diameters from a fractional current
 * page.
 */
#include "shell/dots_indicator_metrics.h"
#include "shell/scrollbar_metrics.h"

#include <gtest/gtest.h>

namespace velmar {
namespace {

TEST(ScrollbarMetricsTest, ContentShorterThanTheViewFillsTheBarAndDoesNotMove) {
    const ScrollbarMetrics metrics{.maxExtent = 0, .viewExtent = 400};
    EXPECT_DOUBLE_EQ(metrics.thumbLength(), 400);
    EXPECT_DOUBLE_EQ(metrics.thumbStart(0), 0);
    EXPECT_DOUBLE_EQ(metrics.scrolledBy(0, 50), 0);
    EXPECT_DOUBLE_EQ(metrics.scrolledBy(0, -50), 0);
}

TEST(ScrollbarMetricsTest, ThumbIsProportionalButNeverShorterThanSixty) {
    // The content is 400 + 400 = 800 long and half of it shows, so the thumb takes half of the 400
    // bar.
    EXPECT_DOUBLE_EQ((ScrollbarMetrics{.maxExtent = 400, .viewExtent = 400}.thumbLength()), 200);
    // In proportion the thumb would be 400 * 400 / 100400, less than 2, so the minimum applies.
    EXPECT_DOUBLE_EQ((ScrollbarMetrics{.maxExtent = 100000, .viewExtent = 400}.thumbLength()), 60);
}

TEST(ScrollbarMetricsTest, ThumbRunsFromStartToEndOfTheBar) {
    const ScrollbarMetrics metrics{.maxExtent = 400, .viewExtent = 400};
    EXPECT_DOUBLE_EQ(metrics.thumbStart(0), 0);
    EXPECT_DOUBLE_EQ(metrics.thumbStart(200), 100);
    EXPECT_DOUBLE_EQ(metrics.thumbStart(400), 200);
}

TEST(ScrollbarMetricsTest, DragMovesTheContentByTheRatioClamped) {
    const ScrollbarMetrics metrics{.maxExtent = 400, .viewExtent = 400};
    // The thumb has 400 - 200 = 200 to travel for 400 of scrolling, so each unit dragged counts 2:
    // 100 + 30 * 2 = 160, while 100 - 160 and 100 + 1000 stop at 0 and 400.
    EXPECT_DOUBLE_EQ(metrics.ratio(), 2);
    EXPECT_DOUBLE_EQ(metrics.scrolledBy(100, 30), 160);
    EXPECT_DOUBLE_EQ(metrics.scrolledBy(100, -80), 0);
    EXPECT_DOUBLE_EQ(metrics.scrolledBy(100, 500), 400);
}

TEST(DotsIndicatorMetricsTest, CurrentPageIsSixteenFarPagesEight) {
    EXPECT_DOUBLE_EQ(DotsIndicatorMetrics::dotDiameter(2, 2), 16);
    EXPECT_DOUBLE_EQ(DotsIndicatorMetrics::dotDiameter(2, 0), 8);
    EXPECT_DOUBLE_EQ(DotsIndicatorMetrics::dotDiameter(2, 4), 8);
}

TEST(DotsIndicatorMetricsTest, BetweenTwoPagesBothDotsHaveIntermediateSizes) {
    const double one = DotsIndicatorMetrics::dotDiameter(1.5, 1);
    const double two = DotsIndicatorMetrics::dotDiameter(1.5, 2);
    EXPECT_GT(one, 8);
    EXPECT_LT(one, 16);
    EXPECT_DOUBLE_EQ(one, two);
    // Ease-out: half-way the dot has grown by more than half.
    EXPECT_NEAR(DotsIndicatorMetrics::easeOut(0.5), 0.68464, 1e-4);
    // A quarter of the way from page 1 to page 2, the dot being left is still the larger.
    EXPECT_GT(DotsIndicatorMetrics::dotDiameter(1.25, 1),
              DotsIndicatorMetrics::dotDiameter(1.25, 2));
}

} // namespace
} // namespace velmar
