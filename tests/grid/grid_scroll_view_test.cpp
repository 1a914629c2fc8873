/*
 * Drives a real KorvoGrid widget and checks how keyboard-style column moves, edge scrolling and
 * the scrollbar thumb change its offsets. Three clocks are kept apart: the timer source steps
 * scrolling and the press hold, the animation driver steps fades and thickness, and the timestamps
 * on mouse events give the speed of a drag. Advancing one does not move the others, so each test
 * advances exactly those it needs. The sources are declared before the grid, so they outlive it.
 */
#include "grid/korvo_grid_event.h"
#include "grid/ui/korvo_grid.h"
#include "grid/ui/korvo_grid_scrollbar.h"
#include "support/manual_animation_driver.h"
#include "support/manual_timer_source.h"

#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace velmar;
using std::chrono::milliseconds;

namespace {

// Columns "c0".."c{n-1}", 120 wide, the first frozen at the start; rows 30 and 90 high.
KorvoGridStateManager::Columns frozenFirstColumns(int count) {
    // Needs a count of at least 1, since front() on an empty list is undefined.
    KorvoGridStateManager::Columns result;
    for (int c = 0; c < count; ++c) {
        result.push_back(std::make_unique<KorvoColumn>(
            QString("Column %1").arg(c), QString("c%1").arg(c), KorvoColumnType::text()));
        result.back()->width = 120;
    }
    result.front()->frozen = KorvoColumnFrozen::start;
    return result;
}

KorvoGridStateManager::Rows rows(int count) {
    KorvoGridStateManager::Rows result;
    for (int r = 0; r < count; ++r) {
        std::vector<std::pair<QString, QVariant>> values;
        // Ten values are made whatever the number of columns, so the same helper serves the grids
        // with ten columns and those with three.
        for (int c = 0; c < 10; ++c)
            values.push_back({QString("c%1").arg(c), QString("r%1 c%2").arg(r).arg(c)});
        result.push_back(std::make_unique<KorvoRow>(values, false, r % 2 ? 90 : 30));
    }
    return result;
}

void showGridAt(KorvoGrid& grid, int width, int height) {
    grid.resize(width, height);
    grid.show();
    // A failed ASSERT leaves only this helper, not the test that called it, and it needs a
    // function returning void.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
}

// The layout is measured inside the frame, while mouse positions count from the widget's corner,
// so the frame is added.
QRectF bodyRows(const KorvoGrid& grid) {
    return grid.gridLayout().bodyRows.translated(KorvoGrid::FRAME, KorvoGrid::FRAME);
}

// Sends the event straight to the grid with a chosen timestamp, which QTest's mouse functions do
// not take here. As usual in Qt, a move names no button of its own, and a release no longer lists
// its button among those held. Moves carry the left button as held, also when they are used for
// hovering.
void mouse(KorvoGrid& grid, QEvent::Type type, QPointF at, qint64 timeMs) {
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons buttons =
        type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, grid.mapToGlobal(at), button, buttons, Qt::NoModifier);
    event.setTimestamp(quint64(timeMs));
    QApplication::sendEvent(&grid, &event);
}

// Shows the vertical thumb by hovering the right band and letting it fade in; returns the thumb
// in the widget.
QRectF showVerticalThumb(KorvoGrid& grid, test::ManualAnimationDriver& animations) {
    const QRectF rows = bodyRows(grid);
    // Starting from the middle makes the next move enter the band, even when an earlier drag left
    // the pointer there.
    mouse(grid, QEvent::MouseMove, rows.center(), 0);
    mouse(grid, QEvent::MouseMove, {rows.right() - 4, rows.center().y()}, 0);
    animations.advance(milliseconds(KorvoGridScrollbar::FADE_MS));
    return grid.scrollbar().thumbRect().translated(rows.topLeft());
}

} // namespace

// A 1000 wide grid: the frozen c0 takes 120 and its divider 1, the body shows 875 of c1..c9
// (1080 wide, so at most 205 scrolled).
TEST(GridScrollView, ColumnScrollIntoViewBesideAFrozenColumn) {
    struct Case {
        const char* name;
        KorvoMoveDirection direction;
        qint64 from; // display position; c0 is at 0
        double offset;
        double expected;
    };
    using D = KorvoMoveDirection;
    // Body positions count from c1, so column n starts at (n - 1) × 120. Moving right from 7
    // targets c8, which spans 840 to 960, and 960 - 875 = 85 shows its end. Moving onto the frozen
    // column keeps the offset, since c0 is in view anyway.
    const Case cases[] = {
        {"right onto c8, cut at the body's end", D::right, 7, 0, 960 - 875},
        {"right onto c4, fully visible", D::right, 3, 0, 0},
        {"right from the frozen column onto c1, scrolled away", D::right, 0, 100, 0},
        {"left onto c2, scrolled away", D::left, 3, 205, 120},
        {"left onto c9 from past the end", D::left, 10, 0, 1080 - 875},
        {"left onto the frozen column", D::left, 1, 100, 100},
        {"down is not sideways", D::down, 7, 0, 0},
    };
    KorvoGrid grid(frozenFirstColumns(10), rows(5), {});
    showGridAt(grid, 1000, 400);
    ASSERT_TRUE(grid.stateManager().showFrozenColumn());
    // 1000 less 4 of frame is 996; the frozen column takes 120 and the divider 1, which leaves
    // 875.
    ASSERT_EQ(grid.gridLayout().bodyRows.width(), 875);
    for (const Case& c : cases) {
        // All cases share one grid, so the offset is put back before each move.
        grid.setHorizontalOffset(c.offset);
        grid.moveScrollByColumn(c.direction, c.from);
        EXPECT_EQ(grid.horizontalOffset(), c.expected) << c.name;
    }
    EXPECT_FALSE(grid.canHorizontalCellScrollByDirection(grid.stateManager().columns()[0]));
    EXPECT_TRUE(grid.canHorizontalCellScrollByDirection(grid.stateManager().columns()[1]));
}

TEST(GridScrollView, EdgeScrollRunsWhileBeyondTheBottomAndStopsWhereItIs) {
    test::ManualTimerSource timers;
    KorvoGrid::Options options;
    options.timers = &timers;
    KorvoGrid grid(frozenFirstColumns(10), rows(200), options);
    showGridAt(grid, 1000, 400);
    const QRectF rows = bodyRows(grid);
    // Runs the event's handler directly on the state manager; the grid shows the effect.
    const auto update = [&](QPointF pointer) {
        KorvoGridScrollUpdateEvent(pointer, KorvoGridScrollUpdateDirection::all)
            .handler(grid.stateManager());
    };
    update({rows.center().x(), rows.bottom() - 5});
    EXPECT_TRUE(grid.isEdgeScrolling());
    // Half the grid's width (1000 less the frame on both sides) a second, stepped once a frame.
    timers.advance(12 * FrameTicker::FRAME);
    // Twelve frames make 0.192 s, and 498 a second gives about 95.6.
    EXPECT_NEAR(grid.verticalOffset(), 996 / 2 * 0.192, 0.5);
    EXPECT_EQ(grid.horizontalOffset(), 0);
    grid.stopScroll(KorvoGridScrollUpdateDirection::all);
    EXPECT_FALSE(grid.isEdgeScrolling());
    const double stoppedAt = grid.verticalOffset();
    timers.advance(milliseconds(500));
    // The time that passed after the stop must not move the rows, so no frame step may be left
    // running.
    EXPECT_EQ(grid.verticalOffset(), stoppedAt);

    // Back inside the edges it stops too; with nothing selectable it never starts.
    update({rows.center().x(), rows.top() + 5});
    EXPECT_TRUE(grid.isEdgeScrolling());
    update(rows.center());
    EXPECT_FALSE(grid.isEdgeScrolling());
    grid.stateManager().setSelectingMode(KorvoGridSelectingMode::none);
    update({rows.center().x(), rows.bottom() - 5});
    EXPECT_FALSE(grid.isEdgeScrolling());
}

TEST(GridScrollView, APressOnTheVisibleTrackDoesNotReachTheRows) {
    test::ManualAnimationDriver animations;
    KorvoGrid grid(frozenFirstColumns(10), rows(200), {});
    showGridAt(grid, 600, 400);
    const QRectF thumb = showVerticalThumb(grid, animations);
    // Makes sure that the thumb has faded in, because the press is swallowed only on a visible
    // track.
    ASSERT_EQ(grid.scrollbar().shownAxis(), KorvoScrollAxis::vertical);
    // Below the thumb, on the track: swallowed.
    const QPoint onTrack(int(thumb.center().x()), int(thumb.bottom()) + 40);
    QTest::mouseClick(&grid, Qt::LeftButton, {}, onTrack);
    EXPECT_EQ(grid.stateManager().currentCell(), nullptr);
    // The same row beside the track is selected.
    QTest::mouseClick(&grid, Qt::LeftButton, {}, onTrack - QPoint(100, 0));
    // 100 pixels to the left at the same height, the press reaches the rows, which shows that the
    // scrollbar was what held back the first click.
    EXPECT_NE(grid.stateManager().currentCell(), nullptr);
}

TEST(GridScrollView, AThumbReleasedAtSpeedFlingsOnAndAReleaseAtRestDoesNot) {
    test::ManualTimerSource timers;
    test::ManualAnimationDriver animations;
    KorvoGrid::Options options;
    options.timers = &timers;
    KorvoGrid grid(frozenFirstColumns(3), rows(2000), options);
    showGridAt(grid, 600, 400);
    QSignalSpy flings(&grid.scrollbar(), &KorvoGridScrollbar::flingRequested);
    // Presses the thumb, holds it until dragging begins, moves it 20 pixels in 50 ms and releases
    // it restMs after the last move. Returns the offset just before the release, the point from
    // which a fling would go on.
    const auto drag = [&](qint64 restMs) {
        const QPointF start = showVerticalThumb(grid, animations).center();
        mouse(grid, QEvent::MouseButtonPress, start, 1000);
        timers.advance(milliseconds(KorvoGridScrollbar::PRESS_MS));
        // EXPECT rather than ASSERT, because the lambda returns a value and ASSERT would need a
        // plain return.
        EXPECT_TRUE(grid.scrollbar().isDragging());
        for (int step = 1; step <= 5; ++step)
            mouse(grid, QEvent::MouseMove, start + QPointF(0, 4 * step), 1000 + 10 * step);
        const double draggedTo = grid.verticalOffset();
        mouse(grid, QEvent::MouseButtonRelease, start + QPointF(0, 20), 1050 + restMs);
        return draggedTo;
    };

    const double atRelease = drag(0);
    // The lines below index the first signal, so the test has to end here if there is none.
    ASSERT_EQ(flings.size(), 1);
    EXPECT_EQ(flings[0][0].value<KorvoScrollAxis>(), KorvoScrollAxis::vertical);
    EXPECT_GT(flings[0][1].toDouble(), 0);
    const milliseconds flungFor = 10 * FrameTicker::FRAME;
    const KorvoFling fling{0, flings[0][1].toDouble()};
    // The fling must last longer than both waits of ten frames together. Otherwise it could end by
    // itself during the second one, and the press would prove nothing.
    ASSERT_GT(fling.durationMs(), 2 * flungFor.count());
    timers.advance(flungFor);
    EXPECT_GT(grid.verticalOffset(), atRelease + 50);

    QTest::mousePress(&grid, Qt::LeftButton, {}, bodyRows(grid).center().toPoint()); // catches it
    const double caughtAt = grid.verticalOffset();
    timers.advance(flungFor);
    EXPECT_EQ(grid.verticalOffset(), caughtAt);
    // Ends the catching press before the next drag begins with a press of its own.
    QTest::mouseRelease(&grid, Qt::LeftButton, {}, bodyRows(grid).center().toPoint());
    // The pointer rests for one time constant before the release, so the drag's speed no longer
    // counts and the number of signals stays at 1.
    drag(KorvoFling::TIME_CONSTANT_MS);
    EXPECT_EQ(flings.size(), 1);
}

TEST(GridScrollView, TheHeldThumbTakesTheDraggingThicknessAndGivesItBackOnRelease) {
    test::ManualTimerSource timers;
    test::ManualAnimationDriver animations;
    KorvoGrid::Options options;
    options.timers = &timers;
    options.configuration.scrollbar.scrollbarThicknessWhileDragging = 12;
    KorvoGrid grid(frozenFirstColumns(3), rows(200), options);
    showGridAt(grid, 600, 400);
    KorvoGridScrollbar& bar = grid.scrollbar();
    const QPointF thumb = showVerticalThumb(grid, animations).center();
    EXPECT_EQ(bar.thickness(), 8);
    mouse(grid, QEvent::MouseButtonPress, thumb, 0);
    timers.advance(milliseconds(KorvoGridScrollbar::PRESS_MS - 1));
    // The animation clock runs a full span while the hold is still 1 ms short, so a thickness that
    // began to grow at the press would show up here.
    animations.advance(milliseconds(KorvoGridScrollbar::PRESS_MS));
    EXPECT_EQ(bar.thickness(), 8); // not before the hold
    timers.advance(milliseconds(1));
    animations.advance(milliseconds(KorvoGridScrollbar::PRESS_MS / 2));
    // Half of the way from 8 to 12 is 10.
    EXPECT_NEAR(bar.thickness(), 10, 0.5); // half way, linearly
    animations.advance(milliseconds(KorvoGridScrollbar::PRESS_MS / 2));
    EXPECT_EQ(bar.thickness(), 12);
    // The thumb's rectangle follows the thickness, so what is drawn and what can be hit grow
    // together.
    EXPECT_EQ(bar.thumbRect().width(), 12);
    mouse(grid, QEvent::MouseButtonRelease, thumb, 500);
    animations.advance(milliseconds(KorvoGridScrollbar::PRESS_MS));
    EXPECT_EQ(bar.thickness(), 8);
}
