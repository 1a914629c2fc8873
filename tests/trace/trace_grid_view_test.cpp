/*
 * Checks the trace grid by the rows it holds, the pixels it paints and the keyboard hint it shows.
 * The usual path is to put display rows or live records into the sheet state, refresh the view
 * through the sheet's signal or by a direct call, then read the state manager or a grabbed image.
 * Row order and content can be read without a window, while painted colours and the hint need the
 * view shown first. The cell renderers and the sorting of fixed-mode rows are tested without a
 * view. Time for the hint and for live records comes from a manual timer source, so no test sleeps
 * until the hint expires.
 */
#include "trace/ui/trace_grid_view.h"

#include "grid/korvo_cell.h"
#include "grid/ui/korvo_grid.h"
#include "shell/pref_service.h"
#include "shell/shell_keys.h"
#include "shell/ui/placed_tool_tip.h"
#include "support/manual_timer_source.h"
#include "support/temporary_settings.h"
#include "trace/bottom_sheet_demo_state.h"
#include "trace/trace_keys.h"
#include "trace/ui/trace_cell_renderers.h"
#include "trace_test_records.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QImage>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

using namespace velmar;

namespace {

// The primary colour of the palette the view is shown with: its Highlight, as the theme sets it.
constexpr KorvoArgb PRIMARY = 0xFF00A086;

// Changes one role in a copy of the widget's palette, so the other colours stay. Setting the
// palette back also tells a live widget of the change, which the theme test relies on.
void setPrimaryColor(QWidget& widget, KorvoArgb color) {
    QPalette palette = widget.palette();
    palette.setColor(QPalette::Highlight, QColor::fromRgba(color));
    widget.setPalette(palette);
}

// Builds test data as two-digit upper-case hex joined by dashes: bytes(3) gives "00-01-02". Values
// start again at 00 after FF, and a count of 0 gives an empty text.
QString bytes(int count) {
    QStringList parts;
    for (int i = 0; i < count; ++i)
        parts << QStringLiteral("%1").arg(i % 256, 2, 16, QLatin1Char('0')).toUpper();
    return parts.join(u'-');
}

// Compares channel by channel and ignores alpha. The tolerance lets in glyph edges that are
// blended with the background; a difference of 39 still passes, 40 does not.
bool nearColor(QRgb pixel, KorvoArgb color) {
    const auto near = [](int a, int b) { return std::abs(a - b) < 40; };
    return near(qRed(pixel), qRed(color)) && near(qGreen(pixel), qGreen(color)) &&
           near(qBlue(pixel), qBlue(color));
}

// The change list names byte positions from 0, separated by slashes: "1/3" marks the second and
// the fourth byte. Left out, the record counts as unchanged.
StoredRecord stored(const QString& key, const QString& dataHex, QStringView changes = {}) {
    return StoredRecord(test::liveRecord(key, dataHex), changes);
}

class TraceGridViewTest : public ::testing::Test {
protected:
    // The preference is stored before the sheet and the view are built, so it is in place should
    // either read it while being constructed.
    TraceGridViewTest() {
        PrefService::setDouble(MEMORY_PREF_TAG, 1e9);
        sheet = std::make_unique<BottomSheetDemoState>(QStringList{"1A0", "2B0"}, timers);
        view = std::make_unique<TraceGridView>(*sheet, TraceGridView::Options{});
        setPrimaryColor(*view, PRIMARY);
    }

    // The grid's record keys, top to bottom.
    QStringList shownKeys() {
        QStringList keys;
        // Reads the manager's own row list, not what is painted, so this works before show().
        for (const KorvoRow* row : view->stateManager().rowList().originalList())
            keys << row->cell(QStringLiteral("messageId"))->value().toString();
        return keys;
    }

    // A failed ASSERT leaves this helper, not the test that called it. The final processEvents
    // lets pending layout and paint work finish before rectangles are measured or pixels counted.
    void show() {
        view->resize(1100, 400);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        QCoreApplication::processEvents();
    }

    QImage grab() { return view->grab().toImage().convertToFormat(QImage::Format_ARGB32); }

    // Pixels near a colour (the primary one unless told) inside a cell of the grid.
    int primaryPixels(const QImage& image, qint64 rowIdx, const QString& field,
                      KorvoArgb color = PRIMARY) {
        // Finds the column's place in the laid-out body, then scans that part of the row. A field
        // without a placed column leaves the width at 0, so the count is 0.
        const KorvoGrid& grid = view->grid();
        double x = 0;
        double width = 0;
        for (const KorvoPlacedColumn& placed : grid.gridLayout().body)
            if (placed.column->field == field) {
                x = placed.x;
                width = placed.column->width;
            }
        // Grid coordinates serve directly as image coordinates, which fits while the grid starts
        // at the view's top left corner and one logical pixel is one image pixel. The intersection
        // keeps the scan from reading outside the image.
        const QRectF row = view->grid().rowRect(rowIdx);
        const QRect cell = QRectF(row.left() + x, row.top(), width, row.height())
                               .toRect()
                               .intersected(image.rect());
        int count = 0;
        for (int py = cell.top(); py <= cell.bottom(); ++py)
            for (int px = cell.left(); px <= cell.right(); ++px)
                if (nearColor(image.pixel(px, py), color))
                    ++count;
        return count;
    }

    // Members are destroyed in reverse order, so the view goes before the sheet it was built on,
    // and the sheet before the timers and settings. Keep this order when adding members.
    test::TemporarySettings settings;
    test::ManualTimerSource timers;
    std::unique_ptr<BottomSheetDemoState> sheet;
    std::unique_ptr<TraceGridView> view;
};

} // namespace

TEST(TraceCellRenderers, ChangedBytesAndMarkedIdentifiersAreBoldInThePrimaryColour) {
    using R = trace_grid::Column::Renderer;
    const KorvoTextRun bold02{QStringLiteral("02"), true, PRIMARY};
    const KorvoTextRun plainDash{QStringLiteral("-"), false, std::nullopt};
    const KorvoTextRun boldDash{QStringLiteral("-"), true, PRIMARY};
    const KorvoTextRun plain01{QStringLiteral("01"), false, std::nullopt};

    // A dash takes the style of the byte before it: "01-02**-03" becomes 01 and its dash plain, 02
    // and its dash bold, then 03 plain. The asterisks themselves are dropped.
    KorvoCell marked(QStringLiteral("01-02**-03"));
    const auto perByte = trace_cell_renderers::rendererFor(R::PerByteMarks, PRIMARY);
    EXPECT_EQ(
        perByte({&marked, nullptr}),
        (QList<KorvoTextRun>{
            plain01, plainDash, bold02, boldDash, {QStringLiteral("03"), false, std::nullopt}}));
    // Without a mark the text comes back as one run and is not split at its dashes.
    KorvoCell unmarked(QStringLiteral("01-02"));
    EXPECT_EQ(perByte({&unmarked, nullptr}),
              (QList<KorvoTextRun>{{QStringLiteral("01-02"), false, std::nullopt}}));

    KorvoCell key(QStringLiteral("0x1A0(RX0)**"));
    const auto whole = trace_cell_renderers::rendererFor(R::WholeTextMark, PRIMARY);
    EXPECT_EQ(whole({&key, nullptr}),
              (QList<KorvoTextRun>{{QStringLiteral("0x1A0(RX0)"), true, PRIMARY}}));
    // A plain column gets an empty renderer, so a caller has to test it before calling.
    EXPECT_FALSE(trace_cell_renderers::rendererFor(R::Plain, PRIMARY));
}

// A batch lists its records oldest first and the grid shows them newest first, so each batch is
// turned round and placed above the rows already held. The row height grows with the byte count: 8
// bytes give 30, 20 give 50 and 49 give 90.
TEST_F(TraceGridViewTest, ScrollModePutsEachBatchOnTopWithRowHeightsByByteCount) {
    sheet->setDisplayRows({stored("0x1A0(RX0)", bytes(8)), stored("0x2B0(RX0)", bytes(49))});
    emit sheet->traceListUpdate(false);
    EXPECT_EQ(shownKeys(), (QStringList{"0x2B0(RX0)", "0x1A0(RX0)"}));
    const auto& rows = view->stateManager().rowList().originalList();
    EXPECT_EQ(rows[0]->heigth(), 90.0);
    EXPECT_EQ(rows[1]->heigth(), 30.0);

    sheet->setDisplayRows({stored("0x1A0(TX0)", bytes(20))});
    emit sheet->traceListUpdate(false);
    EXPECT_EQ(shownKeys(), (QStringList{"0x1A0(TX0)", "0x2B0(RX0)", "0x1A0(RX0)"}));

    // The heights are checked again on the shown grid, because the values stored in the rows must
    // also reach the layout.
    show();
    EXPECT_EQ(view->grid().rowRect(0).height(), 50.0);
    EXPECT_EQ(view->grid().rowRect(1).height(), 90.0);
    EXPECT_EQ(view->grid().rowRect(2).height(), 30.0);
}

// The limit is judged on the rows held before the batch is added, so the grid may exceed 600 by
// one batch before the next refresh empties it.
TEST_F(TraceGridViewTest, ScrollModeEmptiesAGridAbove600RowsAndOnRestart) {
    TraceChunk batch;
    for (int i = 0; i < 100; ++i)
        batch.append(stored("0x1A0(RX0)", bytes(1)));
    sheet->setDisplayRows(batch);
    // Each signal takes the sheet's current display rows again, so one batch of 100 emitted six
    // times makes 600 rows.
    for (int i = 0; i < 6; ++i)
        emit sheet->traceListUpdate(false);
    EXPECT_EQ(view->stateManager().rowList().originalLength(), 600);

    sheet->setDisplayRows({stored("0x2B0(RX0)", bytes(1))});
    emit sheet->traceListUpdate(false); // 600 held: kept
    EXPECT_EQ(view->stateManager().rowList().originalLength(), 601);
    emit sheet->traceListUpdate(false); // 601 held: emptied first
    EXPECT_EQ(view->stateManager().rowList().originalLength(), 1);

    // A hidden identifier stays out, unless the refresh restarts the grid.
    sheet->setFilterFlags({"1", "0"});
    // The flags follow the order of the identifiers given to the sheet, so "0" hides 2B0. The
    // 0x2B0 row expected below is the one held from before; the new one is left out. The restart
    // then drops both old rows and takes the whole batch, hidden identifier included.
    sheet->setDisplayRows({stored("0x1A0(RX0)", bytes(1)), stored("0x2B0(RX0)", bytes(1))});
    emit sheet->traceListUpdate(false);
    EXPECT_EQ(shownKeys(), (QStringList{"0x1A0(RX0)", "0x2B0(RX0)"}));
    emit sheet->traceListUpdate(true);
    EXPECT_EQ(shownKeys(), (QStringList{"0x2B0(RX0)", "0x1A0(RX0)"}));
}

// refresh() returns whether it changed the grid. A batch with no passing row returns false and
// leaves even the rows of the time before the filter in place, so the grid does not go blank while
// waiting for a match.
TEST_F(TraceGridViewTest, ScrollModeUnderAFilterTakesOnlyPassingRows) {
    sheet->setDisplayRows({stored("0x1A0(RX0)", bytes(1))});
    EXPECT_TRUE(view->refresh(false));
    view->setRowFilter([](const KorvoRow& row) {
        return row.cell(QStringLiteral("messageId"))->value().toString().contains("2B0");
    });
    EXPECT_FALSE(view->refresh(false)); // nothing passes: the grid stays as it is
    EXPECT_EQ(shownKeys(), (QStringList{"0x1A0(RX0)"}));

    sheet->setDisplayRows({stored("0x1A0(RX0)", bytes(1)), stored("0x2B0(RX0)", bytes(2))});
    EXPECT_TRUE(view->refresh(false)); // the first filtered batch replaces the unfiltered rows
    EXPECT_EQ(shownKeys(), (QStringList{"0x2B0(RX0)"}));
    // Later batches under the same filter are added on top again; replacing happens once, after
    // the filter is set.
    EXPECT_TRUE(view->refresh(false));
    EXPECT_EQ(shownKeys(), (QStringList{"0x2B0(RX0)", "0x2B0(RX0)"}));
}

TEST_F(TraceGridViewTest, NewRowsAreJudgedByTheColumnFilterToo) {
    sheet->setDisplayRows({stored("0x1A0(RX0)", bytes(1))});
    EXPECT_TRUE(view->refresh(false));
    // The filter text is lower case on purpose: "contains" ignores case, so "2b0" matches
    // "0x2B0(RX0)".
    view->stateManager().setFilterWithFilterRows({FilterHelper::createFilterRow(
        QStringLiteral("messageId"), KorvoFilterTypes::contains(), QStringLiteral("2b0"))});
    EXPECT_FALSE(view->refresh(false)); // nothing passes
    sheet->setDisplayRows({stored("0x1A0(RX0)", bytes(1)), stored("0x2B0(RX0)", bytes(2))});
    EXPECT_TRUE(view->refresh(false));
    EXPECT_EQ(shownKeys(), (QStringList{"0x2B0(RX0)"}));
}

// A search asks a filter that reads the record-key cell alone once per key: only a filter of the
// "Message ID" column alone is one.
TEST_F(TraceGridViewTest, OnlyAMessageIdFilterReadsTheKeyCellAlone) {
    const auto row = [](const char* column, const char* value) {
        return FilterHelper::createFilterRow(
            QLatin1StringView(column), KorvoFilterTypes::contains(), QLatin1StringView(value));
    };
    struct Case {
        std::vector<KorvoFilterRow> rows;
        bool keyOnly;
    };
    // Several conditions still qualify as long as each names the record-key column. The field
    // "messageIdData" begins with the same letters and must not be taken for it, and a condition
    // on all columns reads other cells too. No filter at all gives false.
    for (const Case& c : {Case{{}, false}, Case{{row("messageId", "2b0")}, true},
                          Case{{row("messageId", "2b0"), row("messageId", "RX")}, true},
                          Case{{row("messageIdData", "01")}, false},
                          Case{{row("messageId", "2b0"), row("messageIdData", "01")}, false},
                          Case{{row(KorvoFilterRow::ALL_COLUMNS, "2b0")}, false}}) {
        view->stateManager().setFilterWithFilterRows(c.rows);
        EXPECT_EQ(view->recordFilterReadsKeyOnly(), c.keyOnly) << c.rows.size();
    }
    // A row filter of the caller's may read any cell.
    view->stateManager().setFilterWithFilterRows({row("messageId", "2b0")});
    // The column filter set just before would qualify by itself, so the false below comes from the
    // added row filter.
    view->setRowFilter([](const KorvoRow&) { return true; });
    EXPECT_FALSE(view->recordFilterReadsKeyOnly());
}

// The sort picks its key by the column's title, which is why each test column can share the field
// "f". Rows equal in the sorted column follow their record key upwards, even when the sort is
// descending.
TEST(TraceGridRefresh, FixedModeOrdersBySortedColumnWithRecordKeyTies) {
    const auto fixedRow = [](const char* key, const char* byteCount, const char* delta) {
        trace_grid::Row row;
        row.cells = {QLatin1String(delta), QString(), QLatin1String(key), QLatin1String(byteCount)};
        return row;
    };
    // 0x123(TX0) stands before 0x123(RX0) here so that a tie left in input order would be noticed.
    // Byte counts and delta times rank the rows differently, which tells the sort columns apart.
    const QList<trace_grid::Row> rows{fixedRow("0x123(TX0)", "2", "00:00:00.300"),
                                      fixedRow("0x0FF(RX0)**", "8", "00:00:00.100"),
                                      fixedRow("0x123(RX0)", "1", "00:00:00.200")};
    const auto order = [&](const char* title, KorvoColumnSort sort) {
        KorvoColumn column(QLatin1String(title), QStringLiteral("f"), KorvoColumnType::text());
        column.sort = sort;
        // Sorting works in place, so each call starts from a fresh copy in the same input order.
        QList<trace_grid::Row> sorted = rows;
        TraceGridRefresh::sortFixedRows(sorted, &column);
        QStringList keys;
        for (const trace_grid::Row& row : sorted)
            keys << row.cells[2];
        return keys;
    };
    EXPECT_EQ(order("Message ID :", KorvoColumnSort::ascending),
              (QStringList{"0x0FF(RX0)**", "0x123(RX0)", "0x123(TX0)"}));
    EXPECT_EQ(order("Message ID :", KorvoColumnSort::descending),
              (QStringList{"0x123(RX0)", "0x123(TX0)", "0x0FF(RX0)**"}));
    EXPECT_EQ(order("DL :", KorvoColumnSort::descending),
              (QStringList{"0x0FF(RX0)**", "0x123(TX0)", "0x123(RX0)"}));
    // Both time columns order by delta time.
    EXPECT_EQ(order("Time :", KorvoColumnSort::ascending),
              (QStringList{"0x0FF(RX0)**", "0x123(RX0)", "0x123(TX0)"}));
    EXPECT_EQ(order("DeltaTime :", KorvoColumnSort::ascending),
              order("Time :", KorvoColumnSort::ascending));
    // This title has no ordering of its own, so the rows keep their input order.
    EXPECT_EQ(order("Ascii Data... : ", KorvoColumnSort::ascending),
              (QStringList{"0x123(TX0)", "0x0FF(RX0)**", "0x123(RX0)"}));
}

TEST_F(TraceGridViewTest, ChangedBytesAreDrawnBoldInThePrimaryColour) {
    sheet->setDisplayRows({stored("0x1A0(RX0)", QStringLiteral("01-02-03-04")),
                           stored("0x1A0(RX0)", QStringLiteral("01-05-03-06"), u"1/3")});
    emit sheet->traceListUpdate(false);
    show();
    const QImage image = grab();
    // Row 0 is the changed record (newest on top).
    EXPECT_GT(primaryPixels(image, 0, QStringLiteral("messageIdData")), 20);
    // One changed byte also marks the record's key, so the identifier cell is drawn in the primary
    // colour as well.
    EXPECT_GT(primaryPixels(image, 0, QStringLiteral("messageId")), 20);
    EXPECT_EQ(primaryPixels(image, 1, QStringLiteral("messageIdData")), 0);
    EXPECT_EQ(primaryPixels(image, 1, QStringLiteral("messageId")), 0);
    ASSERT_TRUE(image.save(QStringLiteral(VELMAR_BINARY_DIR "/trace_grid_view_screenshot.png")));
}

TEST_F(TraceGridViewTest, TheTimeColumnsHoldATimeOfDayWithMicrosecondsUncut) {
    // The reference to a member keeps the temporary Options alive until the test ends, provided
    // configuration and style stay plain data members. Behind an accessor function it would
    // dangle.
    const KorvoGridStyleConfig& style = TraceGridView::Options{}.configuration.style;
    QFont cellFont = view->grid().font();
    cellFont.setPixelSize(int(style.cellFontSize));
    const double textWidth =
        QFontMetricsF(cellFont).horizontalAdvance(QStringLiteral("00:03:14.833000"));
    for (const KorvoColumn* column : view->stateManager().columnList().originalList()) {
        if (column->field != QStringLiteral("timeStamp") &&
            column->field != QStringLiteral("timeStampDifferent"))
            continue;
        const double room =
            column->width - style.defaultCellPadding.left - style.defaultCellPadding.right;
        EXPECT_GE(room, textWidth) << column->field.toStdString();
        // The measured text width depends on the fonts installed, so a fixed minimum is checked
        // beside it.
        EXPECT_GE(column->width, 140) << column->field.toStdString();
    }
}

TEST_F(TraceGridViewTest, AThemeSwitchRedrawsTheGridAndTheMarksWithoutARestart) {
    sheet->setDisplayRows({stored("0x1A0(RX0)", QStringLiteral("01-02-03-04")),
                           stored("0x1A0(RX0)", QStringLiteral("01-05-03-06"), u"1/3")});
    emit sheet->traceListUpdate(false);
    show();
    // Three pixels in from the corner lies plain row background, clear of border and text, so the
    // colour can be compared exactly.
    const QPoint inRow1 = view->grid().rowRect(1).topLeft().toPoint() + QPoint(3, 3);
    EXPECT_EQ(grab().pixel(inRow1), KorvoGridStyleConfig::light().rowColor);

    // The settings page stores the theme, then the new palette reaches every widget.
    constexpr KorvoArgb ACCENT = 0xFFE91E63;
    // The order matters: with the palette first, the view would handle the change while the old
    // theme was still stored. No refresh follows, so the rows already held must take the new
    // colours.
    PrefService::setString(APPL_THEME, QStringLiteral("dark"));
    setPrimaryColor(*view, ACCENT);
    const QImage dark = grab();
    EXPECT_EQ(view->grid().configuration().style, KorvoGridStyleConfig::dark());
    EXPECT_EQ(dark.pixel(inRow1), KorvoGridStyleConfig::dark().rowColor);
    EXPECT_GT(primaryPixels(dark, 0, QStringLiteral("messageIdData"), ACCENT), 20);
    // The two colours cannot be confused: their red values are 0 and 233, so no pixel is within 40
    // of both.
    EXPECT_EQ(primaryPixels(dark, 0, QStringLiteral("messageIdData"), PRIMARY), 0);
}

// The state is read right after each emit without running the event loop, so the sheet's signals
// have to reach the view directly.
TEST_F(TraceGridViewTest, SheetSignalsShowTheLoadingOverlayAndColumnFilter) {
    emit sheet->loadingShown(true);
    EXPECT_TRUE(view->stateManager().showLoading());
    emit sheet->loadingShown(false);
    EXPECT_FALSE(view->stateManager().showLoading());
    emit sheet->columnFilterShown(true);
    EXPECT_TRUE(view->stateManager().showColumnFilter());
}

TEST_F(TraceGridViewTest, FixedModeReplacesTheRowsInTheSortedColumnsOrderUnderTheFilter) {
    sheet->setFixedMode(true);
    for (const char* key : {"0x2B0(RX0)", "0x1A0(RX0)", "0x0F0(RX0)"}) {
        timers.advance(std::chrono::milliseconds(1));
        sheet->onLiveRecord(test::liveRecord(QLatin1String(key), QStringLiteral("01")));
    }
    EXPECT_TRUE(view->refresh(false));
    EXPECT_TRUE(view->refresh(false)); // replaces, never adds
    EXPECT_EQ(shownKeys(), (QStringList{"0x2B0(RX0)", "0x1A0(RX0)", "0x0F0(RX0)"}));

    KorvoGridStateManager& manager = view->stateManager();
    // Picks the column by its position, so this index must follow if the columns are rearranged.
    // Sort and filter both show in the next refresh: 1A0 drops out and 0F0 comes before 2B0.
    manager.sortAscending(manager.columnList().originalList()[2]); // "Message ID :"
    view->setRowFilter([](const KorvoRow& row) {
        return !row.cell(QStringLiteral("messageId"))->value().toString().contains("1A0");
    });
    EXPECT_TRUE(view->refresh(false));
    EXPECT_EQ(shownKeys(), (QStringList{"0x0F0(RX0)", "0x2B0(RX0)"}));
}

// The grid keeps Tab for its cells and tells how the keyboard leaves it where that covers no row:
// above the grid, when the grid takes the focus from the keyboard (not from a click) and when the
// pointer rests on its column titles. Resting on a row shows nothing over the rows. The hint goes
// at the next key, or after its time.
TEST_F(TraceGridViewTest, TheKeysAreToldBesideTheGridNeverOverItsRows) {
    sheet->setDisplayRows({stored("0x1A0(RX0)", QStringLiteral("01-02")),
                           stored("0x2B0(RX0)", QStringLiteral("03-04"))});
    emit sheet->traceListUpdate(false);
    // The gap above the window leaves room for the hint, which must end above the grid's top edge.
    view->setGeometry(50, 150, 700, 300);
    view->show();
    view->activateWindow();
    // Focus events arrive only in an active window, so the focus checks below depend on this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    QCoreApplication::processEvents();
    KorvoGrid& grid = view->grid();
    const PlacedToolTip& hint = view->keysHint();
    const QRect gridOnScreen(grid.mapToGlobal(QPoint(0, 0)), grid.size());
    // Sends the tooltip event straight to the grid, which avoids moving the real pointer and
    // waiting for the hover delay.
    const auto restOn = [&grid](QPointF at) {
        QHelpEvent rest(QEvent::ToolTip, at.toPoint(), grid.mapToGlobal(at.toPoint()));
        QApplication::sendEvent(&grid, &rest);
    };
    const auto toldAboveTheGrid = [&] {
        return hint.isVisible() && hint.text() == QLatin1String(TraceGridView::KEYS_HINT) &&
               hint.frameGeometry().bottom() < gridOnScreen.top() &&
               hint.frameGeometry().left() == gridOnScreen.left();
    };

    for (const qint64 row : {0, 1}) {
        restOn(grid.rowRect(row).center());
        EXPECT_FALSE(QToolTip::isVisible()) << "row " << row;
        EXPECT_FALSE(hint.isVisible()) << "row " << row;
    }
    restOn(grid.titleRect(grid.gridLayout().body.front().column).center());
    EXPECT_FALSE(QToolTip::isVisible());
    EXPECT_TRUE(toldAboveTheGrid()) << "on the titles";
    QTest::keyClick(&grid, Qt::Key_Down);
    EXPECT_FALSE(hint.isVisible()) << "gone at the next key";

    grid.setFocus(Qt::MouseFocusReason);
    EXPECT_FALSE(hint.isVisible()) << "a click";
    // Setting focus on a widget that already has it sends no focus event, so it is cleared before
    // each new attempt.
    grid.clearFocus();
    grid.setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(toldAboveTheGrid()) << "Tab";
    timers.advance(PlacedToolTip::SHOWN_FOR);
    EXPECT_FALSE(hint.isVisible()) << "gone after its time";
    grid.clearFocus();
    grid.setFocus(Qt::BacktabFocusReason);
    EXPECT_TRUE(toldAboveTheGrid()) << "Shift+Tab";
    QTest::keyClick(&grid, Qt::Key_Tab);
    EXPECT_FALSE(hint.isVisible()) << "gone at the next key";

    // Shown for a window that then moves or changes size, it would cover what comes to lie there.
    for (const QRect& geometry : {QRect(50, 200, 700, 300), QRect(50, 200, 700, 350)}) {
        // The first geometry moves the window and the second changes its height alone, so each
        // cause is tested separately. The hint is brought back and asserted visible first, or the
        // final check could pass without testing anything.
        grid.clearFocus();
        grid.setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(hint.isVisible());
        view->setGeometry(geometry);
        QCoreApplication::processEvents();
        EXPECT_FALSE(hint.isVisible()) << geometry.height();
    }
}
