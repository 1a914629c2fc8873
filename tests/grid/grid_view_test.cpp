/*
 * Drives a real KorvoGrid widget and checks what it paints, what it finds under the pointer and
 * what its state manager holds afterwards. Each test builds a grid from columns() and rows() and
 * shows it at a fixed size, from which the expected positions are worked out. Input is sent to the
 * widget as Qt events; changes made in the state may reach it later through the event loop, which
 * is why several tests call processEvents before they look. Layout rectangles start inside the
 * frame, so FRAME is added to them for widget or image positions, while rowRect and titleRect
 * already include it.
 */
#include "grid/korvo_row_drop.h"
#include "grid/ui/korvo_grid.h"
#include "grid/ui/korvo_grid_scrollbar.h"
#include "support/manual_animation_driver.h"
#include "support/manual_timer_source.h"
#include "support/paint_counter.h"
#include "support/wait_until.h"

#include <QImage>
#include <QLabel>
#include <QMimeData>
#include <QSet>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

using namespace velmar;

namespace {

// Columns "c0".."c{n-1}", 120 wide; rows "r<i>" with the given heights (cycled).
KorvoGridStateManager::Columns columns(int count) {
    KorvoGridStateManager::Columns result;
    for (int c = 0; c < count; ++c) {
        const QString field = QString("c%1").arg(c);
        result.push_back(std::make_unique<KorvoColumn>(QString("Column %1").arg(c), field,
                                                       KorvoColumnType::text()));
        // Every column is 120 wide, so unfrozen column c starts at 120 * c; the pixel positions in
        // the tests below are worked out from that.
        result.back()->width = 120;
    }
    return result;
}

// heights must not be empty, since the row index is taken modulo its size. With {30, 90} the even
// rows are 30 high and the odd ones 90; the cell of row 2 in column 1 reads "r2 c1".
KorvoGridStateManager::Rows rows(int count, int columnCount, std::vector<double> heights) {
    KorvoGridStateManager::Rows result;
    for (int r = 0; r < count; ++r) {
        std::vector<std::pair<QString, QVariant>> values;
        for (int c = 0; c < columnCount; ++c)
            values.push_back({QString("c%1").arg(c), QString("r%1 c%2").arg(r).arg(c)});
        result.push_back(
            std::make_unique<KorvoRow>(values, false, heights[size_t(r) % heights.size()]));
    }
    return result;
}

void showAt(KorvoGrid& grid, int width, int height) {
    grid.resize(width, height);
    grid.show();
    // The ASSERT macros of gtest need a function returning void, and a failure here ends only this
    // helper, not the test that called it.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
}

QImage grab(KorvoGrid& grid) {
    // grab() paints the widget at the time of the call. Converting to one format lets two images
    // be compared pixel by pixel.
    return grid.grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

QImage region(const QImage& image, QRectF rect) {
    return image.copy(rect.translated(KorvoGrid::FRAME, KorvoGrid::FRAME).toRect());
}

// Pixels darker than mid grey in a rectangle of the image: drawn text.
int darkPixels(const QImage& image, QRect rect) {
    int count = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            count += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
    return count;
}

void wheel(KorvoGrid& grid, QPointF at, int dy) {
    // A negative dy scrolls down, so -120 raises the vertical offset by 120. sendEvent returns
    // after the grid has handled the event, so the offset can be read straight away.
    QWheelEvent event(at, grid.mapToGlobal(at), QPoint(0, dy), QPoint(0, dy), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&grid, &event);
}

} // namespace

TEST(GridView, CreatesHeaderAndFooterOnceThenCallsOnLoadedOnceAfterTheFirstFrame) {
    QStringList calls;
    KorvoGrid::Options options;
    options.createHeader = [&](KorvoGridStateManager& manager) {
        calls << "header";
        manager.setShowColumnFilter(true); // the first frame already shows it
        return new QLabel("header");
    };
    options.createFooter = [&](KorvoGridStateManager&) {
        calls << "footer";
        return new QLabel("footer");
    };
    options.onLoaded = [&](const KorvoGridOnLoadedEvent& event) {
        calls << (event.stateManager->showColumnFilter() ? "loaded with filter" : "loaded");
    };
    KorvoGrid grid(columns(3), rows(5, 3, {45}), options);
    grid.resize(500, 400);
    EXPECT_EQ(calls, (QStringList{"header", "footer"}));
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    ASSERT_TRUE(test::waitUntil([&] { return calls.size() > 2; })); // after the first frame
    // A later frame calls it no more.
    test::PaintCounter paints(grid);
    // The counter shows that a second paint took place, and the posted events are then flushed, so
    // a repeated onLoaded would have left a fourth entry.
    grid.update();
    ASSERT_TRUE(test::waitUntil([&] { return paints.painted.value(&grid) > 0; }));
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, (QStringList{"header", "footer", "loaded with filter"}));
    EXPECT_GT(grid.gridLayout().footer.height(), 0);
}

TEST(GridView, FrozenColumnIsPaintedInTheLeftPaneOnlyAndStaysWhileTheBodyScrollsSideways) {
    auto cols = columns(8);
    cols[0]->frozen = KorvoColumnFrozen::start;
    KorvoGrid grid(std::move(cols), rows(20, 8, {30, 90}), {});
    showAt(grid, 600, 400);
    ASSERT_EQ(grid.gridLayout().left.size(), 1u);
    EXPECT_EQ(grid.gridLayout().left[0].column->field, "c0");
    for (const KorvoPlacedColumn& placed : grid.gridLayout().body)
        EXPECT_NE(placed.column->field, "c0");

    const QImage before = grab(grid);
    // The seven scrolling columns take 840 and the body has less than 480 of the 600, so an offset
    // of 200 is in range. The ASSERT makes sure that the images compared below come from two
    // different scroll positions.
    grid.setHorizontalOffset(200);
    ASSERT_EQ(grid.horizontalOffset(), 200);
    const QImage after = grab(grid);
    const KorvoGridLayout& layout = grid.gridLayout();
    EXPECT_EQ(region(before, layout.leftRows), region(after, layout.leftRows));
    EXPECT_EQ(region(before, layout.leftColumns), region(after, layout.leftColumns));
    EXPECT_NE(region(before, layout.bodyRows), region(after, layout.bodyRows));
    EXPECT_EQ(grid.hitTest(layout.leftRows.center() + QPointF(KorvoGrid::FRAME, KorvoGrid::FRAME))
                  .column->field,
              "c0");
}

// What the pointer points at is what was painted: rows replaced or scrolled since the last paint
// are answered as they were drawn, across the frozen and the scrolling panes.
TEST(GridView, APaintedRowIsAnsweredAsDrawnUntilTheNextPaint) {
    auto cols = columns(4);
    cols[0]->frozen = KorvoColumnFrozen::start;
    KorvoGrid grid(std::move(cols), rows(3, 4, {30}), {});
    showAt(grid, 400, 300);
    // Fixes what counts as the last paint: three rows. No event loop runs between here and the
    // next repaint(), so the grid has no chance to draw the replaced rows.
    grid.repaint();
    const QRectF second = grid.rowRect(1);
    const QPointF inFrozen(grid.gridLayout().leftRows.center().x() + KorvoGrid::FRAME,
                           second.center().y());
    const QPointF inBody(second.right() - 5, second.center().y());

    KorvoGridStateManager& manager = grid.stateManager();
    manager.removeAllRows();
    KorvoGridStateManager::Rows replaced = rows(1, 4, {30});
    replaced.front()->cell("c0")->setValue(QStringLiteral("new"));
    manager.appendRows(std::move(replaced));
    for (const QPointF& at : {inFrozen, inBody}) {
        const std::optional<KorvoGrid::PaintedRow> painted = grid.paintedRowAt(at);
        ASSERT_TRUE(painted.has_value());
        // Row 1 has left the state by now, so its text can only come from what the paint kept.
        // Columns of both panes answer, whichever pane was pointed at.
        EXPECT_EQ(painted->value("c0"), QVariant(QStringLiteral("r1 c0")));
        EXPECT_EQ(painted->value("c3"), QVariant(QStringLiteral("r1 c3")));
        EXPECT_EQ(painted->value("none"), std::nullopt);
        EXPECT_EQ(painted->rect.top(), second.top());
    }

    grid.repaint();
    EXPECT_EQ(grid.paintedRowAt(inBody), std::nullopt); // one row left: nothing drawn there
    const std::optional<KorvoGrid::PaintedRow> first = grid.paintedRowAt(grid.rowRect(0).center());
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->value("c0"), QVariant(QStringLiteral("new")));
    // The column titles are no row.
    EXPECT_EQ(grid.paintedRowAt(grid.gridLayout().bodyColumns.center()), std::nullopt);
}

TEST(GridView, RowsTakeTheirOwnHeightsInPaintingAndHitTesting) {
    KorvoGrid grid(columns(3), rows(10, 3, {30, 90}), {});
    showAt(grid, 500, 400);
    EXPECT_EQ(grid.rowRect(0).height(), 30);
    EXPECT_EQ(grid.rowRect(1).height(), 90);
    EXPECT_EQ(grid.rowRect(1).top() - grid.rowRect(0).top(), 31);
    EXPECT_EQ(grid.rowRect(2).top() - grid.rowRect(1).top(), 91);
    EXPECT_EQ(grid.hitTest(grid.rowRect(1).center()).rowIdx, 1);
    EXPECT_EQ(grid.hitTest(grid.rowRect(2).topLeft() + QPointF(5, 1)).rowIdx, 2);

    // A checked row's colour covers exactly the row's own height; its line follows.
    grid.stateManager().setRowChecked(grid.stateManager().rowList()[1], true);
    QCoreApplication::processEvents();
    const QImage image = grab(grid);
    const QRectF row = grid.rowRect(1);
    const KorvoGridStyleConfig& style = grid.configuration().style;
    // The checked colour is translucent and painted over the row colour, so the opaque mix is what
    // the image holds.
    const QColor checked = QColor::fromRgba(blendArgb(style.checkedRowColor, style.rowColor));
    const int x = int(row.left()) + 5;
    EXPECT_EQ(image.pixelColor(x, int(row.top())), checked);
    // QRectF::bottom() is top plus height, so bottom - 1 is the row's last pixel, bottom is the
    // line and bottom + 1 is the next row's first.
    EXPECT_EQ(image.pixelColor(x, int(row.bottom()) - 1), checked);
    EXPECT_EQ(image.pixelColor(x, int(row.bottom())), QColor::fromRgba(style.borderColor));
    EXPECT_EQ(image.pixelColor(x, int(row.bottom()) + 1), QColor::fromRgba(style.rowColor));
}

TEST(GridView, WheelOverAFrozenPaneScrollsAllRowPanesTogether) {
    auto cols = columns(6);
    cols[0]->frozen = KorvoColumnFrozen::start;
    cols[5]->frozen = KorvoColumnFrozen::end;
    KorvoGrid grid(std::move(cols), rows(50, 6, {30, 50, 70, 90}), {});
    showAt(grid, 700, 400);
    const KorvoGridLayout layout = grid.gridLayout();
    ASSERT_FALSE(layout.rightRows.isEmpty());
    const QImage before = grab(grid);
    wheel(grid, layout.leftRows.center() + QPointF(KorvoGrid::FRAME, KorvoGrid::FRAME), -120);
    EXPECT_EQ(grid.verticalOffset(), 120);
    const QImage after = grab(grid);
    // Every pane moved by the same 120 pixels: what was at y + 120 is now at y.
    for (const QRectF& pane : {layout.leftRows, layout.bodyRows, layout.rightRows}) {
        // Twenty pixels at the right are left out because the scrollbar can show there. The rows'
        // area is 350 high, so both the strip from 0 to 150 and its source from 120 to 270 lie
        // inside it.
        const QRectF visibleAfter(pane.left(), pane.top(), pane.width() - 20, 150);
        EXPECT_EQ(region(after, visibleAfter), region(before, visibleAfter.translated(0, 120)));
    }
}

TEST(GridView, KeyboardScrollIntoViewAndPagesUseRealHeights) {
    KorvoGrid grid(columns(3), rows(40, 3, {30, 50, 70, 90}), {});
    showAt(grid, 500, 2 * KorvoGrid::FRAME + 46 + 200);
    ASSERT_EQ(grid.gridLayout().bodyRows.height(), 200);
    const KorvoRowHeights& heights = grid.rowHeights();
    // 31 + 51 + 71 + 91 + 31 = 275, kept before rows are put above it.
    const double row5Top = heights.rowTop(5);
    // Down from row 2 (top 82): row 3 spans 153..244 and comes to the bottom edge.
    grid.moveScrollByRow(KorvoMoveDirection::down, 2);
    EXPECT_EQ(grid.verticalOffset(), 244 - 200);
    // The row given is the one moved from; its neighbour in that direction is brought into view.
    // Row 2 spans 82 to 153 and the view 44 to 244, so nothing moves.
    grid.moveScrollByRow(KorvoMoveDirection::down, 1); // row 2 already in view
    EXPECT_EQ(grid.verticalOffset(), 44);
    grid.moveScrollByRow(KorvoMoveDirection::up, 1); // row 0 above: its top to the top
    EXPECT_EQ(grid.verticalOffset(), 0);

    // Rows put above the current cell keep it where it was.
    grid.setVerticalOffset(100);
    KorvoGridStateManager& manager = grid.stateManager();
    // Row 5 becomes row 7 when two rows go in above it. Each adds 70 and a line, so the offset has
    // to grow by 142, from 100 to 242, for the cell to stay in place.
    manager.setCurrentCell(manager.rowList()[5]->cell("c0"), 5);
    manager.prependRows(rows(2, 3, {70}));
    QCoreApplication::processEvents();
    EXPECT_EQ(grid.verticalOffset(), 100 + 2 * 71);
    EXPECT_EQ(grid.rowHeights().rowTop(7), 2 * 71 + row5Top);
}

TEST(GridView, AllRowsCheckboxCyclesMixedToAllToNone) {
    auto cols = columns(2);
    cols[0]->enableRowChecked = true;
    std::vector<KorvoGridOnRowCheckedEvent> events;
    KorvoGrid::Options options;
    options.onRowChecked = [&](const KorvoGridOnRowCheckedEvent& e) { events.push_back(e); };
    KorvoGrid grid(std::move(cols), rows(4, 2, {45}), options);
    showAt(grid, 500, 400);
    KorvoGridStateManager& manager = grid.stateManager();

    // A row's box checks that row alone.
    const QRectF row1 = grid.rowRect(1);
    QTest::mouseClick(&grid, Qt::LeftButton, {},
                      QPoint(int(row1.left()) + 10 + 7, int(row1.center().y())));
    QCoreApplication::processEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_FALSE(events[0].isAll);
    EXPECT_EQ(events[0].rowIdx, 1);
    EXPECT_TRUE(events[0].isChecked);
    EXPECT_EQ(manager.tristateCheckedRow(), std::nullopt);

    const QPoint titleBox(KorvoGrid::FRAME + 10 + 7, KorvoGrid::FRAME + 22);
    // A click on the mixed box checks all rows, the next one unchecks them. Each click on it
    // reports one event for the whole grid, not one per row, which makes three with the row's own.
    QTest::mouseClick(&grid, Qt::LeftButton, {}, titleBox);
    EXPECT_EQ(manager.tristateCheckedRow(), std::optional<bool>(true));
    QTest::mouseClick(&grid, Qt::LeftButton, {}, titleBox);
    EXPECT_EQ(manager.tristateCheckedRow(), std::optional<bool>(false));
    ASSERT_EQ(events.size(), 3u);
    EXPECT_TRUE(events[1].isAll && events[1].isChecked);
    EXPECT_TRUE(events[2].isAll && !events[2].isChecked);
}

TEST(GridView, DraggingATitleEdgeResizesAndPushAndPullKeepsTheTotal) {
    KorvoGrid grid(columns(3), rows(3, 3, {45}), {});
    showAt(grid, 600, 300);
    KorvoGridStateManager& manager = grid.stateManager();
    const int edgeX = KorvoGrid::FRAME + 120;
    const int y = KorvoGrid::FRAME + 20;
    // The press has to hit the edge between columns 0 and 1, at 120 inside the frame. Dragging by
    // 30 widens column 0 to 150 and moves column 1 along.
    QTest::mousePress(&grid, Qt::LeftButton, {}, QPoint(edgeX, y));
    QTest::mouseMove(&grid, QPoint(edgeX + 30, y));
    QTest::mouseRelease(&grid, Qt::LeftButton, {}, QPoint(edgeX + 30, y));
    EXPECT_EQ(manager.columns()[0]->width, 150);
    EXPECT_EQ(grid.gridLayout().body[1].x, 150);

    manager.setResizeMode(KorvoResizeMode::pushAndPull);
    // The second argument is the change in width. What column 1 gains, column 2 gives up: 120 + 20
    // and 120 - 20, so the total stays at 150 + 240 = 390.
    manager.resizeColumn(manager.columns()[1], 20);
    EXPECT_EQ(manager.columns()[1]->width, 140);
    EXPECT_EQ(manager.columns()[2]->width, 100);
    EXPECT_EQ(manager.columns()[0]->width + manager.columns()[1]->width +
                  manager.columns()[2]->width,
              390);
}

TEST(GridView, ScrollbarShowsOnHoverBandsAndItsThumbDragScrolls) {
    using std::chrono::milliseconds;
    // Both clocks move only when the test advances them, so a fade or a hold can be stopped one
    // millisecond short. The grid gets a bare pointer to the timers, which is why they are
    // declared before it and destroyed after it.
    test::ManualTimerSource timers;
    test::ManualAnimationDriver animations;
    KorvoGrid::Options options;
    options.timers = &timers;
    KorvoGrid grid(columns(8), rows(400, 8, {30, 50, 70, 90}), options);
    showAt(grid, 600, 400);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    KorvoGridScrollbar& bar = grid.scrollbar();
    // From here on the name stands for this rectangle, in widget coordinates, and hides the helper
    // rows().
    const QRectF rows = grid.gridLayout().bodyRows.translated(KorvoGrid::FRAME, KorvoGrid::FRAME);
    EXPECT_EQ(bar.opacity(), 0);

    // Five pixels above the bottom edge is inside the horizontal band. In the corner, where both
    // bands meet, the vertical one wins.
    QTest::mouseMove(&grid, QPoint(int(rows.center().x()), int(rows.bottom()) - 5));
    animations.advance(milliseconds(KorvoGridScrollbar::FADE_MS));
    EXPECT_EQ(bar.shownAxis(), KorvoScrollAxis::horizontal);
    EXPECT_EQ(bar.opacity(), 1);
    QTest::mouseMove(&grid, QPoint(int(rows.right()) - 5, int(rows.bottom()) - 5)); // corner
    EXPECT_EQ(bar.shownAxis(), KorvoScrollAxis::vertical);

    const QRectF thumb = bar.thumbRect().translated(rows.topLeft());
    // The 400 rows add up to 24400 and the view is 350 high, so a thumb in proportion would be
    // about 5 high; the lower limit of 36 keeps it large enough to grasp.
    EXPECT_GE(thumb.height(), 36);
    const QPoint press = thumb.center().toPoint();
    QTest::mousePress(&grid, Qt::LeftButton, {}, press);
    QTest::mouseMove(&grid, press + QPoint(0, 10)); // before the hold: nothing
    EXPECT_EQ(grid.verticalOffset(), 0);
    // The drag begins only when the press has been held for the full PRESS_MS; one millisecond
    // earlier, moving the pointer still scrolls nothing.
    timers.advance(milliseconds(KorvoGridScrollbar::PRESS_MS - 1));
    EXPECT_FALSE(bar.isDragging());
    timers.advance(milliseconds(1));
    ASSERT_TRUE(bar.isDragging());
    QTest::mouseMove(&grid, press + QPoint(0, 20));
    const KorvoScrollMetrics m{0, grid.maxVerticalOffset(), 0, rows.height()};
    // The distance counts from the press, 20 in all, not from the 10 where the pointer stood when
    // the hold ended.
    EXPECT_NEAR(grid.verticalOffset(), KorvoScrollbarGeometry::trackToScroll(m, 20), 1e-6);
    QTest::mouseRelease(&grid, Qt::LeftButton, {}, press + QPoint(0, 20));
    EXPECT_FALSE(bar.isDragging());

    // Out of the bands, it fades out after the delay.
    QTest::mouseMove(&grid, rows.center().toPoint());
    // The fade waits for the whole delay. With one millisecond missing, even a full fade's time on
    // the animation clock changes nothing.
    timers.advance(milliseconds(KorvoGridScrollbar::FADE_OUT_DELAY_MS - 1));
    animations.advance(milliseconds(KorvoGridScrollbar::FADE_MS));
    EXPECT_EQ(bar.opacity(), 1);
    timers.advance(milliseconds(1));
    animations.advance(milliseconds(KorvoGridScrollbar::FADE_MS / 2));
    EXPECT_GT(bar.opacity(), 0);
    EXPECT_LT(bar.opacity(), 1);
    animations.advance(milliseconds(KorvoGridScrollbar::FADE_MS / 2));
    EXPECT_EQ(bar.opacity(), 0);
    EXPECT_TRUE(bar.thumbRect().isValid()); // kept for hit testing, but a press is refused
    QTest::mousePress(&grid, Qt::LeftButton, {}, press);
    timers.advance(milliseconds(KorvoGridScrollbar::PRESS_MS));
    EXPECT_FALSE(bar.isDragging());
    QTest::mouseRelease(&grid, Qt::LeftButton, {}, press);
}

TEST(GridView, ScreenshotOfTwentyColumnsWithAFrozenColumnAndMixedRowHeights) {
    auto cols = columns(20);
    cols[0]->frozen = KorvoColumnFrozen::start;
    cols[0]->enableRowChecked = true;
    cols[3]->textAlign = KorvoColumnTextAlign::right;
    auto rs = rows(60, 20, {30, 50, 70, 90});
    rs[2]->setChecked(true);
    KorvoGrid grid(std::move(cols), std::move(rs), {});
    showAt(grid, 1000, 600);
    grid.stateManager().setShowColumnFilter(true);
    QCoreApplication::processEvents();
    grid.setHorizontalOffset(150);
    grid.setVerticalOffset(40);
    const QImage shot = grab(grid);
    ASSERT_TRUE(shot.save(QStringLiteral(VELMAR_BINARY_DIR "/grid_view_screenshot.png")));

    // Titles 45 and filter row 45, then the divider: the rows start at 2 + 91. The row tops are
    // 0, 31, 82, 153 (heights 30, 50, 70, 90 and a line each); scrolled by 40, row 2 (checked)
    // runs from 93 + 42 to 93 + 112 and row 3 from 93 + 113.
    const int inRow2 = 93 + 42 + 60;
    const int inRow3 = 93 + 113 + 80;
    // The checked colour 0x11757575 over white: 0x75 * 17/255 + 0xFF * 238/255 = 0xF6.
    const QRgb checked = 0xFFF6F6F6;
    const int frozenX = 2 + 60;   // the frozen column, 0 to 120
    const int dividerX = 2 + 120; // the frozen pane's divider
    const int bodyX = 2 + 121 + 300;
    EXPECT_EQ(shot.pixel(frozenX, inRow2), checked);
    EXPECT_EQ(shot.pixel(bodyX, inRow2), checked);
    EXPECT_EQ(shot.pixel(bodyX, inRow3), 0xFFFFFFFFu);
    EXPECT_EQ(shot.pixel(dividerX, inRow2), KorvoGridStyleConfig::light().gridBorderColor);
    // The frozen title stays in view while the body is scrolled sideways.
    EXPECT_GT(darkPixels(shot, QRect(2 + 30, 2 + 10, 80, 25)), 20);
}

// Columns and rows out of view are not drawn at all: each cell drawn asks its column's renderer.
TEST(GridView, OnlyTheCellsMeetingTheViewAreDrawn) {
    auto cols = columns(20);
    // Declared before the grid, since the renderers hold a reference to it. As a set it takes a
    // cell painted twice as one.
    QSet<QString> drawn;
    for (auto& column : cols)
        column->renderer = [&drawn](const KorvoColumnRendererContext& context) {
            drawn.insert(context.cell->value().toString());
            // With no text runs nothing is written in the cell; the call itself is what is
            // recorded.
            return QList<KorvoTextRun>{};
        };
    KorvoGrid grid(std::move(cols), rows(30, 20, {45}), {});
    showAt(grid, 606, 300);
    // The body is 602 wide; the rows' area 300 - 4 - 45 - 1 = 250 high: rows of 45 and a line
    // start at 0, 46, ..., 230 (rows 0 to 5).
    ASSERT_EQ(grid.gridLayout().bodyRows.size(), QSizeF(602, 250));
    const auto expected = [](int firstColumn, int lastColumn) {
        QSet<QString> cells;
        // Row 5 starts at 230 and the view ends at 250, so it is partly in view; row 6 would start
        // at 276.
        for (int r = 0; r <= 5; ++r)
            for (int c = firstColumn; c <= lastColumn; ++c)
                cells.insert(QString("r%1 c%2").arg(r).arg(c));
        return cells;
    };
    drawn.clear();
    grab(grid);
    // Columns of 120 from 0: column 5 starts at 600, inside the 602.
    EXPECT_EQ(drawn, expected(0, 5));

    // Scrolled by 150, the view is 150 to 752: column 0 ends at 120, column 6 starts at 720.
    grid.setHorizontalOffset(150);
    drawn.clear();
    grab(grid);
    EXPECT_EQ(drawn, expected(1, 6));
}

TEST(GridView, GroupTitlesStandAboveTheirColumnsAndAnUngroupedTitleSpansBothLevels) {
    KorvoGrid::Options options;
    // c2 is in no group, so its title takes the group level as well: it starts at the top and is
    // 45 + 45 high.
    options.columnGroups = {
        KorvoColumnGroup{"Group A", {"c0", "c1"}, KorvoColumnTextAlign::center, false, "a"}};
    KorvoGrid grid(columns(3), rows(3, 3, {45}), options);
    showAt(grid, 500, 300);
    // One group level of 45 over the titles of 45, then the divider.
    EXPECT_EQ(grid.titleRect(grid.stateManager().columnList()[0]), QRectF(2, 2 + 45, 120, 45));
    EXPECT_EQ(grid.titleRect(grid.stateManager().columnList()[2]), QRectF(2 + 240, 2, 120, 90));
    EXPECT_EQ(grid.rowRect(0).top(), 2 + 91);

    const QImage shot = grab(grid);
    ASSERT_TRUE(shot.save(QStringLiteral(VELMAR_BINARY_DIR "/grid_view_groups.png")));
    const QRgb border = KorvoGridStyleConfig::light().borderColor;
    const QRgb white = 0xFFFFFFFF;
    // The group's line under its title spans its two columns only.
    EXPECT_EQ(shot.pixel(2 + 60, 2 + 44), border);
    EXPECT_EQ(shot.pixel(2 + 180, 2 + 44), border);
    EXPECT_EQ(shot.pixel(2 + 330, 2 + 44), white); // between the text and the menu icon
    // Between the group's columns a line only at the column titles' level.
    EXPECT_EQ(shot.pixel(2 + 119, 2 + 5), white);
    // 119 is the last pixel of column 0. The height 5 lies in the group's title, where no line may
    // cut it, and 65 in the column titles.
    EXPECT_EQ(shot.pixel(2 + 119, 2 + 45 + 20), border);
    EXPECT_EQ(shot.pixel(2 + 239, 2 + 20), border); // the group's end
    // "Group A" centred over 0 to 240; "Column 2" centred on the height of 90.
    EXPECT_GT(darkPixels(shot, QRect(2 + 80, 2 + 12, 80, 20)), 20);
    EXPECT_GT(darkPixels(shot, QRect(2 + 250, 2 + 35, 100, 20)), 20);
    EXPECT_EQ(darkPixels(shot, QRect(2 + 250, 2 + 5, 100, 20)), 0);
}

TEST(GridView, ANewConfigurationIsPaintedAtOnce) {
    KorvoGrid grid(columns(3), rows(5, 3, {45}), {});
    showAt(grid, 500, 300);
    const QPoint inRow = grid.rowRect(1).topLeft().toPoint() + QPoint(60, 5);
    EXPECT_EQ(grab(grid).pixel(inRow), KorvoGridStyleConfig::light().rowColor);
    // No event loop runs before the next grab, so the grid must already have the new colours when
    // it paints.
    grid.stateManager().setConfiguration(KorvoGridConfiguration::dark());
    const QImage dark = grab(grid);
    EXPECT_EQ(dark.pixel(inRow), KorvoGridStyleConfig::dark().rowColor);
    EXPECT_EQ(dark.pixel(0, 0), KorvoGridStyleConfig::dark().gridBorderColor);
}

TEST(GridView, LoadingOverlayVeilsTheGridInItsBackgroundColour) {
    KorvoGrid grid(columns(3), rows(5, 3, {45}), {});
    showAt(grid, 500, 300);
    const QPoint inRow = grid.rowRect(0).topLeft().toPoint() + QPoint(3, 3);
    // The line under the titles, in the grid border colour.
    const QPoint line(100, KorvoGrid::FRAME + 45);
    const QImage before = grab(grid);
    grid.stateManager().setShowLoading(true);
    QCoreApplication::processEvents();
    const QImage loading = grab(grid);
    const QString path = QStringLiteral(VELMAR_BINARY_DIR "/grid_view_loading.png");
    ASSERT_TRUE(loading.save(path));
    EXPECT_EQ(loading.pixelColor(inRow), before.pixelColor(inRow)); // white veiled in white
    // A veil of white changes nothing on a white row, so the darker line is needed to show that it
    // was drawn at all.
    EXPECT_GT(loading.pixelColor(line).lightness(), before.pixelColor(line).lightness());
}

TEST(GridView, CurrentCellFrameAndRowFollowTheGridsFocus) {
    KorvoGrid grid(columns(3), rows(5, 3, {30, 90}), {});
    showAt(grid, 500, 300);
    KorvoGridStateManager& manager = grid.stateManager();
    QTest::mouseClick(&grid, Qt::LeftButton, {},
                      QPoint(int(grid.rowRect(1).left()) + 180, int(grid.rowRect(1).center().y())));
    ASSERT_EQ(manager.currentCell(), manager.rowList()[1]->cell("c1"));
    const KorvoGridStyleConfig& style = grid.configuration().style;
    const QRectF row = grid.rowRect(1);
    // One probe is on the top edge of the current cell, the other in column 0 of the same row, so
    // the frame and the row's colour are judged apart.
    const QPoint frameTop(int(row.left()) + 120 + 60, int(row.top()));
    const QPoint rowInside(int(row.left()) + 5, int(row.top()) + 5);

    grid.activateWindow();
    grid.setFocus();
    QCoreApplication::processEvents();
    // Whether a window gets the focus is up to the platform, and without it the colours of an
    // active cell cannot be checked.
    if (!grid.hasFocus())
        GTEST_SKIP() << "the platform gives no focus";
    EXPECT_TRUE(manager.keepFocus());
    QImage image = grab(grid);
    EXPECT_EQ(image.pixelColor(frameTop), QColor::fromRgba(style.activatedBorderColor));
    EXPECT_EQ(image.pixelColor(rowInside), QColor::fromRgba(style.activatedColor));

    // Losing the focus does not drop the current cell: its frame stays, in the inactive colour,
    // while the row goes back to the plain one.
    grid.clearFocus();
    QCoreApplication::processEvents();
    EXPECT_FALSE(manager.keepFocus());
    image = grab(grid);
    EXPECT_EQ(image.pixelColor(frameTop), QColor::fromRgba(style.inactivatedBorderColor));
    EXPECT_EQ(image.pixelColor(rowInside), QColor::fromRgba(style.rowColor));
}

// The row notifications reach the view from the event loop; painting and pointer input may come
// first and must see the rows as the state holds them now.
TEST(GridView, RowsRemovedOrReplacedAreNotPaintedOrHitBeforeTheirNotificationArrives) {
    KorvoGrid grid(columns(3), rows(30, 3, {45}), {});
    showAt(grid, 500, 400);
    KorvoGridStateManager& manager = grid.stateManager();
    const KorvoGridStyleConfig& style = grid.configuration().style;
    // The line under row 0 lies 45 below the rows' top.
    const QRectF row0 = grid.rowRect(0);
    ASSERT_FALSE(row0.isEmpty());
    const QPoint lineUnderRow0(int(row0.left()) + 60, int(row0.top() + 45));
    ASSERT_EQ(grab(grid).pixelColor(lineUnderRow0), QColor::fromRgba(style.borderColor));

    // Emptied: nothing of the old rows is drawn, a press on them hits nothing.
    manager.removeAllRows();
    // grab() paints without running the event loop, so the removal has not been announced to the
    // grid yet.
    EXPECT_EQ(grab(grid).pixelColor(lineUnderRow0), QColor::fromRgba(style.gridBackgroundColor));
    QTest::mouseClick(&grid, Qt::LeftButton, {}, lineUnderRow0 - QPoint(0, 20));
    EXPECT_EQ(manager.currentCell(), nullptr);

    // Refilled with taller rows at once, as the trace's scroll mode does: drawn at their heights.
    manager.removeAllRows(false);
    // Row 0 now spans 0 to 90 with its line at 90, so the old line's place at 45 shows plain row
    // colour. The last click, at 45 + 60 = 105, falls into row 1, which starts at 91.
    manager.appendRows(rows(2, 3, {90}));
    const QImage refilled = grab(grid);
    EXPECT_EQ(refilled.pixelColor(lineUnderRow0), QColor::fromRgba(style.rowColor));
    EXPECT_EQ(refilled.pixelColor(lineUnderRow0 + QPoint(0, 45)),
              QColor::fromRgba(style.borderColor));
    QTest::mouseClick(&grid, Qt::LeftButton, {}, lineUnderRow0 + QPoint(0, 60));
    EXPECT_EQ(manager.currentCell(), manager.rowList()[1]->cell("c0"));
}

namespace {

// The first cell's text of every shown row, joined.
QString shownOrder(KorvoGrid& grid) {
    QStringList texts;
    for (const KorvoRow* row : grid.stateManager().rowList())
        texts.append(row->cell("c0")->value().toString().section(' ', 0, 0));
    return texts.join(',');
}

// A row of the grid dragged over shown row `rowIdx` and dropped there; whether the grid accepted
// the drag over that row and whether it took the drop.
struct DropResult {
    bool acceptedOver = false;
    bool dropped = false;
};

// Plays a whole drag by hand: enter, move and drop, each sent straight to the grid. The dragged
// row is named by its key, as decimal text under the grid's own MIME type, so a row the grid does
// not hold can be sent too. The drop point is measured before anything moves.
DropResult dropRow(KorvoGrid& grid, const KorvoRow& dragged, qint64 rowIdx) {
    QMimeData data;
    data.setData(KorvoRowDrop::MIME_TYPE, QByteArray::number(dragged.key()));
    const QPointF at = grid.rowRect(rowIdx).center();
    QDragEnterEvent enter(at.toPoint(), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&grid, &enter);
    // A refused enter ends the drag: Qt sends such a widget no moves and no drop, so both answers
    // stay false.
    if (!enter.isAccepted())
        return {};
    QDragMoveEvent move(at.toPoint(), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&grid, &move);
    // Sent even when the move was refused, so the drop's own answer is tested too.
    QDropEvent drop(at, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&grid, &drop);
    QCoreApplication::processEvents();
    return {move.isAccepted(), drop.isAccepted()};
}

} // namespace

TEST(GridView, ARowDroppedOnAnotherRowMovesThere) {
    KorvoGrid grid(columns(2), rows(5, 2, {45}), {});
    showAt(grid, 400, 400);
    int dragRowsEvents = 0;
    QObject::connect(
        &grid.eventManager(), &KorvoGridEventManager::eventAdded, [&](const KorvoGridEvent& event) {
            // The signal carries the base type, so the cast picks out the row drags; other events
            // count 0.
            dragRowsEvents += dynamic_cast<const KorvoGridDragRowsEvent*>(&event) ? 1 : 0;
        });
    const KorvoRow& r1 = *grid.stateManager().rowList()[1];

    const DropResult result = dropRow(grid, r1, 3);
    EXPECT_TRUE(result.acceptedOver);
    EXPECT_TRUE(result.dropped);
    EXPECT_EQ(dragRowsEvents, 1);
    // With r1 taken out the rows are r0, r2, r3, r4; put back at index 3, it stands behind r3.
    EXPECT_EQ(shownOrder(grid), "r0,r2,r3,r1,r4");
}

TEST(GridView, SelectedRowsMoveTogetherAndADropOntoTheirOwnPlaceIsRefused) {
    struct Case {
        const char* name;
        std::vector<qint64> selected; // in selection order
        qint64 dragged;
        qint64 target;
        bool accepted;
        QString order;
    };
    // The target is an index in the list after the dragged rows are taken out. For {3, 0} onto 1,
    // r1, r2, r4 remain and r3, r0 go in at 1. For {0, 1} onto 4 only three remain, so they go to
    // the end. A drop that would leave the order as it was is refused.
    const Case cases[] = {
        {"the selected rows onto the first of themselves", {1, 2}, 2, 1, false, "r0,r1,r2,r3,r4"},
        {"the selected rows one further down", {1, 2}, 1, 2, true, "r0,r3,r1,r2,r4"},
        {"in the order they were selected", {3, 0}, 0, 1, true, "r1,r3,r0,r2,r4"},
        {"a single row onto itself", {}, 2, 2, false, "r0,r1,r2,r3,r4"},
        {"the selected rows past the end go to the last places",
         {0, 1},
         0,
         4,
         true,
         "r2,r3,r4,r0,r1"},
    };
    for (const Case& c : cases) {
        KorvoGrid grid(columns(2), rows(5, 2, {45}), {});
        showAt(grid, 400, 400);
        KorvoGridStateManager& manager = grid.stateManager();
        manager.setSelectingMode(KorvoGridSelectingMode::row);
        // The order of these calls decides the order of the moved rows. With nothing selected the
        // dragged row goes alone.
        for (qint64 rowIdx : c.selected)
            manager.toggleSelectingRow(rowIdx);
        const DropResult result = dropRow(grid, *manager.rowList()[c.dragged], c.target);
        EXPECT_EQ(result.acceptedOver, c.accepted) << c.name;
        EXPECT_EQ(result.dropped, c.accepted) << c.name;
        EXPECT_EQ(shownOrder(grid), c.order) << c.name;
    }
}

TEST(GridView, DataThatIsNoneOfTheGridsRowsIsRefused) {
    KorvoGrid grid(columns(2), rows(3, 2, {45}), {});
    showAt(grid, 400, 400);
    // A well-formed key under the right type, but of a row this grid does not hold.
    const KorvoRow foreign(std::vector<std::pair<QString, QVariant>>{{"c0", "x"}});
    EXPECT_FALSE(dropRow(grid, foreign, 1).dropped);

    QMimeData text;
    // "1" could be read as a number, but plain text lacks the row MIME type, so it is refused on
    // entering.
    text.setText("1");
    const QPoint at = grid.rowRect(1).center().toPoint();
    QDragEnterEvent enter(at, Qt::MoveAction, &text, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&grid, &enter);
    EXPECT_FALSE(enter.isAccepted());
    EXPECT_EQ(shownOrder(grid), "r0,r1,r2");
}
