#include "grid/ui/korvo_grid.h"
#include "support/manual_timer_source.h"
#include "support/temporary_settings.h"
#include "trace/bottom_sheet_demo_state.h"
#include "trace/trace_keys.h"
#include "trace/ui/trace_grid_view.h"
#include "trace_test_records.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

using namespace velmar;

// The trace sheet's grid is where users select and copy frames: a drag over rows of their own
// heights selects the rows under the pointer, and Control + C copies them as tab-separated text,
// as they are shown: without the marks of changed bytes.
TEST(TraceGridCopy, DraggingOverRowsOfTheirOwnHeightsSelectsAndControlCCopiesThem) {
    test::TemporarySettings settings;
    test::ManualTimerSource timers;
    PrefService::setDouble(MEMORY_PREF_TAG, 1e9);
    BottomSheetDemoState sheet(QStringList{"1A0", "2B0"}, timers);
    TraceGridView view(sheet, TraceGridView::Options{});
    // 49 data bytes make a 90-high row, one byte a 30-high row (newest on top).
    QStringList many;
    for (int i = 0; i < 49; ++i)
        many << QStringLiteral("%1").arg(i, 2, 16, QLatin1Char('0')).toUpper();
    // The lower row's byte 0 changed: its identifier and byte are marked.
    sheet.setDisplayRows({StoredRecord(test::liveRecord("0x1A0(RX0)", "01"), u"0"),
                          StoredRecord(test::liveRecord("0x2B0(RX0)", many.join('-')), {})});
    emit sheet.traceListUpdate(false);
    view.resize(1100, 400);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    QCoreApplication::processEvents();

    KorvoGrid& grid = view.grid();
    KorvoGridStateManager& manager = view.stateManager();
    const KorvoColumn* id = nullptr;
    for (const KorvoColumn* column : manager.columns())
        if (column->field == QStringLiteral("messageId"))
            id = column;
    ASSERT_NE(id, nullptr);
    ASSERT_EQ(grid.rowRect(0).height(), 90);
    const QPoint from = grid.cellRect(0, id).center().toPoint();
    // Inside row 1, 15 below row 0: a count in steps of 46 would land beyond the last row.
    const QPoint to(from.x(), int(grid.rowRect(1).top()) + 15);
    QTest::mousePress(&grid, Qt::LeftButton, {}, from);
    QMouseEvent move(QEvent::MouseMove, to, grid.mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(&grid, &move);
    QTest::mouseRelease(&grid, Qt::LeftButton, {}, to);
    QCoreApplication::processEvents();
    const qint64 idColumn = *manager.columnIndex(id);
    EXPECT_EQ(manager.currentCellPosition(), (KorvoGridCellPosition{idColumn, 0}));
    EXPECT_EQ(manager.currentSelectingPosition(), (KorvoGridCellPosition{idColumn, 1}));

    grid.setFocus();
    QApplication::clipboard()->clear();
    QTest::keyClick(&grid, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), "0x2B0(RX0)\n0x1A0(RX0)");

    // The marked hex cell alone.
    const KorvoColumn* hex = nullptr;
    for (const KorvoColumn* column : manager.columns())
        if (column->field == QStringLiteral("messageIdData"))
            hex = column;
    ASSERT_NE(hex, nullptr);
    ASSERT_EQ(manager.getRowByIdx(1)->cell(QStringLiteral("messageIdData"))->value().toString(),
              QStringLiteral("01**"));
    QTest::mouseClick(&grid, Qt::LeftButton, {}, grid.cellRect(1, hex).center().toPoint());
    QTest::keyClick(&grid, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), "01");
}

// A right click on a cell offers the text's own menu: copy the text as shown, or select all.
TEST(TraceGridCellMenu, ARightClickOffersCopyAsShownAndSelectAll) {
    test::TemporarySettings settings;
    test::ManualTimerSource timers;
    PrefService::setDouble(MEMORY_PREF_TAG, 1e9);
    BottomSheetDemoState sheet(QStringList{"1A0"}, timers);
    QStringList offered;
    QString choice;
    TraceGridView::Options options;
    options.showCellMenu = [&](QPoint, const QStringList& entries) {
        offered = entries;
        return choice;
    };
    TraceGridView view(sheet, options);
    sheet.setDisplayRows({StoredRecord(test::liveRecord("0x1A0(RX0)", "01-02"), u"1"),
                          StoredRecord(test::liveRecord("0x1A0(RX0)", "01-03"), {})});
    emit sheet.traceListUpdate(false);
    view.resize(1100, 400);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    KorvoGrid& grid = view.grid();
    KorvoGridStateManager& manager = view.stateManager();
    const auto rightClick = [&](qint64 rowIdx, const QString& field) {
        for (const KorvoColumn* column : manager.columns())
            if (column->field == field) {
                const QPoint at = grid.cellRect(rowIdx, column).center().toPoint();
                QContextMenuEvent event(QContextMenuEvent::Mouse, at, grid.mapToGlobal(at));
                QApplication::sendEvent(&grid, &event);
            }
    };

    QApplication::clipboard()->clear();
    choice = QString::fromLatin1(TraceGridView::COPY_ENTRY);
    rightClick(1, QStringLiteral("messageIdData")); // the older, marked record
    EXPECT_EQ(offered, (QStringList{"Copy", "Select all"}));
    EXPECT_EQ(QApplication::clipboard()->text(), "01-02");
    rightClick(1, QStringLiteral("messageId"));
    EXPECT_EQ(QApplication::clipboard()->text(), "0x1A0(RX0)");

    choice = QString::fromLatin1(TraceGridView::SELECT_ALL_ENTRY);
    rightClick(0, QStringLiteral("messageId"));
    EXPECT_EQ(manager.currentCellPosition(), (KorvoGridCellPosition{0, 0}));
    EXPECT_EQ(manager.currentSelectingPosition(),
              (KorvoGridCellPosition{manager.columnList().length() - 1, 1}));

    offered.clear();
    rightClick(5, QStringLiteral("messageId")); // no row there: no menu
    EXPECT_TRUE(offered.isEmpty());
}
