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
#include <QTimer>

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

namespace {

// A trace grid fed by a sheet state, with a cell menu whose "open" time the test fills: the page's
// refreshes go on while a real menu is open.
class TraceGridCellMenuOverLiveRows : public ::testing::Test {
protected:
    TraceGridCellMenuOverLiveRows() {
        PrefService::setDouble(MEMORY_PREF_TAG, 1e9);
        sheet = std::make_unique<BottomSheetDemoState>(QStringList{"1A0", "2B0"}, timers);
    }

    void makeView(TraceGridView::Options options) {
        view = std::make_unique<TraceGridView>(*sheet, std::move(options));
        view->resize(1100, 400);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    }

    // A stand-in for the popup: runs `whileOpen` as the event loop of an open menu would, then
    // answers `choice`.
    TraceGridView::Options menuStandIn(std::function<void()> whileOpen, QString choice) {
        TraceGridView::Options options;
        options.showCellMenu = [whileOpen = std::move(whileOpen), choice](QPoint,
                                                                          const QStringList&) {
            whileOpen();
            QCoreApplication::processEvents();
            return choice;
        };
        return options;
    }

    void showScrollRows(const TraceChunk& records, bool restart) {
        sheet->setDisplayRows(records);
        emit sheet->traceListUpdate(restart);
    }

    void showFixedRows(const TraceChunk& records) {
        sheet->setFixedMode(true);
        for (const StoredRecord& record : records)
            sheet->putFixedRow(record);
        emit sheet->traceListUpdate(false);
    }

    QPoint cellCenter(qint64 rowIdx, const QString& field) {
        for (const KorvoColumn* column : view->stateManager().columns())
            if (column->field == field)
                return view->grid().cellRect(rowIdx, column).center().toPoint();
        return {};
    }

    void rightClick(qint64 rowIdx, const QString& field) { openMenuAt(cellCenter(rowIdx, field)); }
    void openMenuAt(QPoint at) {
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, view->grid().mapToGlobal(at));
        QApplication::sendEvent(&view->grid(), &event);
    }
    // The grid drawn as its rows are now, as the window does on its next frame.
    void paint() { view->grid().repaint(); }

    static StoredRecord record(const QString& key, const QString& data, qint64 timeStamp) {
        return StoredRecord(test::liveRecord(key, data, QStringLiteral("00:00:00.100"), timeStamp),
                            {});
    }

    test::TemporarySettings settings;
    test::ManualTimerSource timers;
    std::unique_ptr<BottomSheetDemoState> sheet;
    std::unique_ptr<TraceGridView> view;
};

} // namespace

// Every refresh while the menu is open deletes the rows it was opened on (fixed mode on each
// refresh, scroll mode on a restart or above 600 rows): the menu's entries act on the text that
// was right-clicked and on the grid as it is when the menu closes. Run under the sanitizers, a
// row kept across the menu is a read of freed memory.
TEST_F(TraceGridCellMenuOverLiveRows, CopyAndSelectAllOutliveTheRowsARefreshReplaced) {
    struct Case {
        const char* name;
        bool fixedMode;
        const char* choice;
    };
    for (const Case& c : {Case{"scroll, copy", false, TraceGridView::COPY_ENTRY},
                          Case{"scroll, select all", false, TraceGridView::SELECT_ALL_ENTRY},
                          Case{"fixed, copy", true, TraceGridView::COPY_ENTRY},
                          Case{"fixed, select all", true, TraceGridView::SELECT_ALL_ENTRY}}) {
        SCOPED_TRACE(c.name);
        const TraceChunk before{record("0x1A0(RX0)", "11-22", 1000),
                                record("0x2B0(RX0)", "33-44", 2000)};
        const TraceChunk after{record("0x1A0(RX0)", "55-66", 3000),
                               record("0x2B0(RX0)", "77-88", 4000)};
        const auto show = [&](const TraceChunk& records) {
            c.fixedMode ? showFixedRows(records) : showScrollRows(records, true);
        };
        makeView(menuStandIn([&] { show(after); }, QString::fromLatin1(c.choice)));
        show(before);
        paint();
        KorvoGridStateManager& manager = view->stateManager();
        // Scroll mode lists the newest on top, fixed mode in order of first arrival.
        const qint64 rowOf2B0 = c.fixedMode ? 1 : 0;
        ASSERT_EQ(manager.getRowByIdx(rowOf2B0)
                      ->cell(QStringLiteral("messageIdData"))
                      ->value()
                      .toString(),
                  "33-44");

        QApplication::clipboard()->setText(QStringLiteral("untouched"));
        rightClick(rowOf2B0, QStringLiteral("messageIdData"));

        if (QLatin1StringView(c.choice) == QLatin1StringView(TraceGridView::COPY_ENTRY)) {
            EXPECT_EQ(QApplication::clipboard()->text(), "33-44");
        } else {
            EXPECT_EQ(QApplication::clipboard()->text(), "untouched");
            ASSERT_NE(manager.currentCell(), nullptr);
            EXPECT_TRUE(manager.holdsRow(manager.currentCell()->row()));
            EXPECT_EQ(manager.currentCellPosition(), (KorvoGridCellPosition{0, 0}));
            EXPECT_EQ(manager.currentSelectingPosition(),
                      (KorvoGridCellPosition{manager.columnList().length() - 1, 1}));
        }
        view.reset();
        sheet->setFixedMode(false);
    }
}

// A rebuild of the page while the menu is open deletes the grid: the menu's answer is dropped.
TEST_F(TraceGridCellMenuOverLiveRows, AViewDeletedWhileItsMenuIsOpenIsLeftAlone) {
    makeView(menuStandIn([&] { view.reset(); }, QString::fromLatin1(TraceGridView::COPY_ENTRY)));
    showScrollRows({record("0x1A0(RX0)", "11-22", 1000)}, true);
    paint();
    QApplication::clipboard()->setText(QStringLiteral("untouched"));
    rightClick(0, QStringLiteral("messageIdData"));
    EXPECT_EQ(view, nullptr);
    EXPECT_EQ(QApplication::clipboard()->text(), "untouched");
}

// The real popup: a refresh runs while it is open, then the keyboard chooses "Copy"; and a grid
// deleted while its popup is open takes the popup with it.
TEST_F(TraceGridCellMenuOverLiveRows, ThePopupMenuLetsRefreshesRunWhileOpen) {
    makeView({});
    showScrollRows({record("0x1A0(RX0)", "11-22", 1000)}, true);
    paint();
    QApplication::clipboard()->setText(QStringLiteral("untouched"));
    bool refreshedWhileOpen = false;
    // Posted now, run by the menu's own event loop.
    QTimer::singleShot(0, view.get(), [&] {
        QWidget* popup = QApplication::activePopupWidget();
        ASSERT_NE(popup, nullptr);
        showScrollRows({record("0x2B0(RX0)", "33-44", 2000)}, true);
        refreshedWhileOpen = true;
        QTest::keyClick(popup, Qt::Key_Down);
        QTest::keyClick(popup, Qt::Key_Return);
    });
    rightClick(0, QStringLiteral("messageIdData"));
    EXPECT_TRUE(refreshedWhileOpen);
    EXPECT_EQ(QApplication::clipboard()->text(), "11-22");

    QTimer::singleShot(0, view.get(), [&] {
        EXPECT_NE(QApplication::activePopupWidget(), nullptr);
        view.reset();
    });
    rightClick(0, QStringLiteral("messageIdData"));
    EXPECT_EQ(view, nullptr);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

// At 2,000 frames a second the rows under the pointer change between the frame the user sees and
// the press, between the press and the menu, and while the menu is open: "Copy" copies the row
// that was painted under the pointer when it was pressed.
TEST_F(TraceGridCellMenuOverLiveRows, CopyTakesTheRowPaintedUnderThePressWhateverArrivesSince) {
    qint64 timeStamp = 0;
    const auto batch = [&](const QString& data) {
        TraceChunk records;
        for (int i = 0; i < 20; ++i)
            records.append(record("0x1A0(RX0)",
                                  QStringLiteral("%1-%2").arg(data).arg(i, 2, 10, QLatin1Char('0')),
                                  timeStamp += 500));
        return records;
    };
    // While open, the menu's event loop refreshes and paints the grid, as the page's does.
    makeView(menuStandIn(
        [&] {
            showScrollRows(batch("DD"), true);
            paint();
        },
        QString::fromLatin1(TraceGridView::COPY_ENTRY)));
    KorvoGrid& grid = view->grid();
    showScrollRows(batch("AA"), true);
    paint();                           // seen: the newest record on top, AA-19
    showScrollRows(batch("BB"), true); // in the grid, not yet painted when the press comes
    const QPoint at = cellCenter(0, QStringLiteral("messageIdData"));
    ASSERT_EQ(view->stateManager()
                  .getRowByIdx(0)
                  ->cell(QStringLiteral("messageIdData"))
                  ->value()
                  .toString(),
              "BB-19");

    QApplication::clipboard()->setText(QStringLiteral("untouched"));
    QTest::mousePress(&grid, Qt::RightButton, {}, at);
    showScrollRows(batch("CC"), true); // between the press and the menu, and painted
    paint();
    openMenuAt(at);
    QTest::mouseRelease(&grid, Qt::RightButton, {}, at);
    EXPECT_EQ(QApplication::clipboard()->text(), "AA-19");

    // A press where no row was painted opens no menu, whatever is painted there by the time it
    // would.
    const QPoint below = cellCenter(5, QStringLiteral("messageIdData"));
    ASSERT_FALSE(below.isNull());
    showScrollRows({record("0x1A0(RX0)", "EE", timeStamp += 500)}, true);
    paint();
    QTest::mousePress(&grid, Qt::RightButton, {}, below);
    showScrollRows(batch("FF"), true);
    paint();
    openMenuAt(below);
    EXPECT_EQ(QApplication::clipboard()->text(), "AA-19");
}
