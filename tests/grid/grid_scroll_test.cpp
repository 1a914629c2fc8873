/*
 * Checks the scrolling arithmetic without a widget: when a pointer is beyond an edge, which offset
 * brings a column into view, how an edge scroll moves and how a fling slows down. Time is a plain
 * number of milliseconds handed to each call, so nothing waits and any moment can be asked for
 * directly. KorvoEdgeScroller is the one object here that keeps state between calls: update
 * starts, keeps or stops a movement on each axis, and offsetAt and isRunning then read it for a
 * given time.
 */
#include "grid/korvo_grid_scroll.h"

#include <gtest/gtest.h>

using namespace velmar;

namespace {

using Dir = KorvoMoveDirection;

// A grid at (0, 0) 800 wide, rows from 100 to 500: edges up 110, down 490, left 13, right 790.
const KorvoScrollEdges edges = KorvoScrollEdges::around(QRectF(0, 0, 800, 560), 100, 500);

// Each axis begins with its lowest offset, its highest and the current one. The defaults leave the
// horizontal axis at 0 with 1000 to go.
KorvoEdgeScroller::Axes axes(double vertical, double maxVertical, double horizontal = 0,
                             double maxHorizontal = 1000) {
    return {{0, maxVertical, vertical, 400}, {0, maxHorizontal, horizontal, 600}};
}

} // namespace

TEST(GridScroll, DirectionNamesAndAxes) {
    EXPECT_EQ(toString(KorvoGridScrollUpdateDirection::all), "KorvoGridScrollUpdateDirection.all");
    EXPECT_TRUE(isHorizontal(KorvoGridScrollUpdateDirection::all));
    EXPECT_TRUE(isVertical(KorvoGridScrollUpdateDirection::all));
    EXPECT_FALSE(isVertical(KorvoGridScrollUpdateDirection::horizontal));
    EXPECT_FALSE(isHorizontal(KorvoGridScrollUpdateDirection::vertical));
}

TEST(GridScroll, NeedMovingScrollOnlyBeyondTheEdges) {
    struct Case {
        QPointF pointer;
        Dir direction;
        bool expected;
    };
    // A pointer exactly on an edge does not scroll; it has to be past it. The last two cases show
    // that only the edge of the given direction counts: (5, 5) is beyond the top and left edges,
    // yet down stays false.
    const Case cases[] = {
        {{400, 109}, Dir::up, true},    {{400, 110}, Dir::up, false},
        {{400, 491}, Dir::down, true},  {{400, 490}, Dir::down, false},
        {{12, 300}, Dir::left, true},   {{13, 300}, Dir::left, false},
        {{791, 300}, Dir::right, true}, {{790, 300}, Dir::right, false},
        {{400, 300}, Dir::up, false},   {{5, 5}, Dir::down, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(edges.needMovingScroll(KorvoGridSelectingMode::cell, c.pointer, c.direction),
                  c.expected)
            << c.pointer.x() << "," << c.pointer.y() << " " << int(c.direction);
        // With nothing selectable, even the pointers beyond an edge give false.
        EXPECT_FALSE(edges.needMovingScroll(KorvoGridSelectingMode::none, c.pointer, c.direction));
    }
}

// Columns 120 wide in a body 500 wide.
TEST(GridScroll, ColumnScrollIntoViewOffsets) {
    struct Case {
        const char* name;
        Dir direction;
        double start, offset;
        std::optional<double> expected;
    };
    // No value means that the offset should stay as it is. A column cut at the end is aligned to
    // the body's end, 480 + 120 - 500 = 100, and one hidden before the start is aligned to its own
    // start, 120. Ending exactly at the edge, 380 + 120 = 500, counts as visible.
    const Case cases[] = {
        {"right, fully visible", Dir::right, 240, 0, std::nullopt},
        {"right, ending at the edge", Dir::right, 380, 0, std::nullopt},
        {"right, cut at the end", Dir::right, 480, 0, 100},
        {"right, behind the start", Dir::right, 120, 200, 120},
        {"left, fully visible", Dir::left, 240, 200, std::nullopt},
        {"left, before the offset", Dir::left, 120, 200, 120},
        {"left, past the end", Dir::left, 720, 200, 340},
        {"up is not sideways", Dir::up, 720, 0, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(horizontalOffsetToShowColumn(c.direction, c.start, 120, c.offset, 500),
                  c.expected)
            << c.name;
}

TEST(GridScroll, EdgeScrollRunsToTheEndAtHalfTheGridWidthPerSecond) {
    KorvoEdgeScroller scroller;
    // 400 from the bottom end of an 800 wide grid: 1000 ms.
    EXPECT_TRUE(scroller.update(KorvoGridSelectingMode::cell, edges, {400, 495},
                                KorvoGridScrollUpdateDirection::all, axes(600, 1000), 800, 0));
    // The speed is 800 / 2 = 400 a second, so half a second adds 200 to the starting 600.
    EXPECT_EQ(scroller.offsetAt(KorvoScrollAxis::vertical, 500), 800);
    EXPECT_TRUE(scroller.isRunning(KorvoScrollAxis::vertical, 999));
    EXPECT_FALSE(scroller.isRunning(KorvoScrollAxis::vertical, 1000));
    // Long after the end the offset rests at the maximum instead of running past it or losing its
    // value.
    EXPECT_EQ(scroller.offsetAt(KorvoScrollAxis::vertical, 5000), 1000);
    // An axis that never started has no offset at all, which is different from an offset of 0.
    EXPECT_FALSE(scroller.offsetAt(KorvoScrollAxis::horizontal, 500));
}

TEST(GridScroll, EdgeScrollDirectionsAndStops) {
    struct Case {
        const char* name;
        QPointF pointer;
        KorvoGridScrollUpdateDirection direction;
        std::optional<double> verticalAt100; // offsets 100 ms after the update
        std::optional<double> horizontalAt100;
    };
    using U = KorvoGridScrollUpdateDirection;
    // Vertical at 600 of 1000, horizontal at 300 of 1000; 400 units a second.
    const Case cases[] = {
        {"up", {400, 105}, U::all, 560, std::nullopt},
        {"down", {400, 495}, U::all, 640, std::nullopt},
        {"left", {5, 300}, U::all, std::nullopt, 260},
        {"right", {795, 300}, U::all, std::nullopt, 340},
        {"corner", {795, 495}, U::all, 640, 340},
        {"vertical only ignores the side", {795, 495}, U::vertical, 640, std::nullopt},
        {"horizontal only ignores the bottom", {795, 495}, U::horizontal, std::nullopt, 340},
        {"inside", {400, 300}, U::all, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        // A new scroller for each case, because a movement left running by the previous one would
        // affect the next update.
        KorvoEdgeScroller scroller;
        scroller.update(KorvoGridSelectingMode::row, edges, c.pointer, c.direction,
                        axes(600, 1000, 300), 800, 0);
        // 100 ms at 400 a second is 40 units: up gives 600 - 40 = 560 and left gives 300 - 40 =
        // 260. The grid's width sets the speed on the vertical axis too.
        EXPECT_EQ(scroller.offsetAt(KorvoScrollAxis::vertical, 100), c.verticalAt100) << c.name;
        EXPECT_EQ(scroller.offsetAt(KorvoScrollAxis::horizontal, 100), c.horizontalAt100) << c.name;
    }
}

TEST(GridScroll, EdgeScrollKeepsItsMovementThenStopsWhenThePointerComesBack) {
    KorvoEdgeScroller scroller;
    const auto update = [&](QPointF pointer, double vertical, qint64 now) {
        return scroller.update(KorvoGridSelectingMode::cell, edges, pointer,
                               KorvoGridScrollUpdateDirection::all, axes(vertical, 1000, 300), 800,
                               now);
    };
    // The result tells whether an axis is scrolling after the update, so it is true here and false
    // once the pointer is back inside.
    ASSERT_TRUE(update({400, 495}, 600, 0));
    // Further moves beyond the edge leave the running movement as it is.
    EXPECT_TRUE(update({400, 550}, 640, 100));
    // The movement began at 600 at time 0, so 500 ms bring it to 600 + 200 = 800. The 640 passed
    // in at 100 ms is a point on that same line.
    EXPECT_EQ(scroller.offsetAt(KorvoScrollAxis::vertical, 500), 800);
    // Along the left edge: sideways starts, downwards stops.
    EXPECT_TRUE(update({5, 300}, 640, 100));
    EXPECT_FALSE(scroller.offsetAt(KorvoScrollAxis::vertical, 500));
    EXPECT_TRUE(scroller.isRunning(KorvoScrollAxis::horizontal, 100));
    EXPECT_FALSE(update({400, 300}, 640, 150));
    // Coming back inside drops the movement and its offset, unlike a movement that has run to its
    // end and still reports where it stopped.
    EXPECT_FALSE(scroller.offsetAt(KorvoScrollAxis::horizontal, 150));
}

TEST(GridScroll, EdgeScrollStopAndSelectingModeNone) {
    KorvoEdgeScroller scroller;
    EXPECT_FALSE(scroller.update(KorvoGridSelectingMode::none, edges, {400, 495},
                                 KorvoGridScrollUpdateDirection::all, axes(600, 1000), 800, 0));
    // The corner starts both axes, so that stopping one can be seen to leave the other running.
    ASSERT_TRUE(scroller.update(KorvoGridSelectingMode::cell, edges, {795, 495},
                                KorvoGridScrollUpdateDirection::all, axes(600, 1000), 800, 0));
    scroller.stop(KorvoGridScrollUpdateDirection::vertical);
    EXPECT_FALSE(scroller.isRunning(KorvoScrollAxis::vertical, 10));
    EXPECT_TRUE(scroller.isRunning(KorvoScrollAxis::horizontal, 10));
    scroller.stop(KorvoGridScrollUpdateDirection::all);
    // Without an axis, isRunning answers for both together.
    EXPECT_FALSE(scroller.isRunning(10));
}

TEST(GridScroll, FlingSlowsDownAndStops) {
    // Starts at offset 100 with a speed of 2000 a second. The speed decays with a time constant of
    // 325 ms, so the whole way would be 2000 × 0.325 = 650.
    const KorvoFling fling{100, 2000};
    ASSERT_TRUE(fling.flings());
    // It stops where its speed falls to 20 per second: 325 ms × ln(100).
    EXPECT_EQ(fling.durationMs(), 1497);
    EXPECT_EQ(fling.offsetAt(0), 100);
    EXPECT_NEAR(fling.offsetAt(325), 100 + 650 * (1 - std::exp(-1.0)), 1e-9);
    EXPECT_NEAR(fling.offsetAt(5000), fling.offsetAt(1497), 1e-9);
    // At the stop a speed of 20 is left, which is 325 × 20 / 1000 = 6.5 short of the full way: 750
    // - 6.5 = 743.5. The tolerance covers rounding the duration to whole milliseconds.
    EXPECT_NEAR(fling.offsetAt(1497), 100 + 650 - 325 * 20 / 1000.0, 0.01);
    // A negative speed moves towards smaller offsets.
    EXPECT_LT(KorvoFling({100, -2000}).offsetAt(325), 100);
    EXPECT_FALSE(KorvoFling({100, 49}).flings());
    EXPECT_EQ(KorvoFling({100, 49}).durationMs(), 0);
}
