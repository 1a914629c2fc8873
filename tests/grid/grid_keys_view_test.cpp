/*
 * Sends real key and mouse events to a shown grid and checks the current cell, the selected block,
 * the stored values, the open editor and the clipboard. make() builds and shows the grid and must
 * run first in each test, since the other helpers use the grid and manager it sets. Keys go to the
 * widget that has the focus, so one helper serves the grid, its text editor and its select field.
 * Tests that depend on the keyboard focus skip themselves where the platform grants none; those
 * driven by the mouse alone run regardless.
 */
#include "grid/korvo_grid_event.h"
#include "grid/ui/korvo_grid.h"
#include "grid/ui/korvo_grid_popup.h"
#include "grid/ui/korvo_select_cell.h"
#include "grid/ui/korvo_text_cell.h"
#include "support/manual_timer_source.h"
#include "support/wait_until.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace velmar;
using namespace std::chrono_literals;

namespace {

// Columns "name" (text), "dlc" (number), "data" (text), "kind" (select of three items), 120
// wide; rows "r<i>" with dlc i, data "d<i>", kind "one", of the given heights (cycled).
KorvoGridStateManager::Columns columns() {
    KorvoGridStateManager::Columns result;
    result.push_back(std::make_unique<KorvoColumn>("Name", "name", KorvoColumnType::text()));
    result.push_back(std::make_unique<KorvoColumn>("DLC", "dlc", KorvoColumnType::number()));
    result.push_back(std::make_unique<KorvoColumn>("Data", "data", KorvoColumnType::text()));
    result.push_back(std::make_unique<KorvoColumn>(
        "Kind", "kind", KorvoColumnType::select({"one", "two", "three"})));
    for (auto& column : result)
        column->width = 120;
    return result;
}

// Row r takes heights[r % size], so {30, 90} makes even rows 30 and odd rows 90 high. The list
// must not be empty, as the remainder would then divide by zero.
KorvoGridStateManager::Rows rows(int count, std::vector<double> heights = {45}) {
    KorvoGridStateManager::Rows result;
    for (int r = 0; r < count; ++r)
        result.push_back(std::make_unique<KorvoRow>(
            std::vector<std::pair<QString, QVariant>>{{"name", QString("r%1").arg(r)},
                                                      {"dlc", qint64(r)},
                                                      {"data", QString("d%1").arg(r)},
                                                      {"kind", "one"}},
            false, heights[size_t(r) % heights.size()]));
    return result;
}

// An offscreen grid with a manual clock: each key press lets 2 ms pass, so the 1 ms throttle of
// moving keys never drops a key the test means.
struct KeysViewTest : ::testing::Test {
    // The grid keeps a pointer to this, so it is declared first and destroyed last.
    test::ManualTimerSource timers;
    std::unique_ptr<KorvoGrid> grid;
    // Points into the grid and is valid only as long as the grid is.
    KorvoGridStateManager* manager = nullptr;

    // Returns void because the ASSERT macros leave the function with a plain return.
    void make(int rowCount, std::vector<double> heights = {45}, int height = 300) {
        KorvoGrid::Options options;
        options.timers = &timers;
        grid = std::make_unique<KorvoGrid>(columns(), rows(rowCount, std::move(heights)),
                                           std::move(options));
        manager = &grid->stateManager();
        grid->resize(600, height);
        grid->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(grid.get()));
        // A request the platform may ignore, which is why the keyboard tests check hasFocus()
        // after make().
        grid->activateWindow();
        grid->setFocus();
        settle();
    }
    // The second pass picks up events still queued after the first, such as those posted while
    // handling it.
    void settle() {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    // The key goes to whatever holds the focus (the grid, or its open editor).
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        // Looked up at each press, since the key before may have opened or closed an editor.
        // Without a focused widget the grid itself gets the key.
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : grid.get();
        QTest::keyClick(target, key, modifiers);
        timers.advance(2ms);
        settle();
    }
    // Finds the target anew for each character: the first one can open an editor that takes the
    // rest. Unlike press(), it does not advance the clock.
    void type(const QString& text) {
        for (const QChar c : text) {
            QWidget* target =
                QApplication::focusWidget() ? QApplication::focusWidget() : grid.get();
            // Only Latin-1 characters survive this conversion.
            QTest::keyClick(target, c.toLatin1());
            settle();
        }
    }
    // Takes the column before the row, as KorvoGridCellPosition does, whereas value() and
    // cellCenter() take the row first. The column counts by display position.
    void current(qint64 columnIdx, qint64 rowIdx) {
        manager->setCurrentCell(
            manager->rowList()[rowIdx]->cell(manager->columnAtDisplayPosition(columnIdx)->field),
            rowIdx);
        settle();
    }
    std::optional<KorvoGridCellPosition> position() const { return manager->currentCellPosition(); }
    QString value(qint64 rowIdx, const QString& field) const {
        return korvoValueText(manager->rowList()[rowIdx]->cell(field)->value());
    }
    // Null when no editor is open and also when the open one is not a line edit, such as the
    // select cell.
    QLineEdit* textEditor() const { return qobject_cast<QLineEdit*>(grid->cellEditor()); }
    // In the grid's own coordinates, as the mouse events sent to the grid need them.
    QPoint cellCenter(qint64 rowIdx, qint64 columnIdx) const {
        return grid->cellRect(rowIdx, manager->columnAtDisplayPosition(columnIdx))
            .center()
            .toPoint();
    }
};

} // namespace

TEST_F(KeysViewTest, ArrowsMoveTheCurrentCellAndAnEdgeIsReportedToListeners) {
    make(3);
    if (!grid->hasFocus())
        GTEST_SKIP() << "the platform gives no focus";
    QList<KorvoMoveDirection> refused;
    grid->eventManager().listener([&](const KorvoGridEvent& event) {
        if (auto* cannot = dynamic_cast<const KorvoGridCannotMoveCurrentCellEvent*>(&event))
            refused.append(cannot->direction);
    });
    press(Qt::Key_Down); // no current cell: the first cell
    EXPECT_EQ(position(), (KorvoGridCellPosition{0, 0}));
    // Already in row 0, so this is the refused "up"; the cell does not move.
    press(Qt::Key_Up);
    press(Qt::Key_Right);
    press(Qt::Key_Down);
    press(Qt::Key_Down);
    // The three presses go to row 1, to row 2 and then past the last row, which gives the refused
    // "down".
    press(Qt::Key_Down);
    EXPECT_EQ(position(), (KorvoGridCellPosition{1, 2}));
    EXPECT_EQ(refused,
              (QList<KorvoMoveDirection>{KorvoMoveDirection::up, KorvoMoveDirection::down}));
    // Without Control, Home and End stay in the row and go to its first and last column, 0 and 3.
    press(Qt::Key_Home);
    EXPECT_EQ(position(), (KorvoGridCellPosition{0, 2}));
    press(Qt::Key_End);
    EXPECT_EQ(position(), (KorvoGridCellPosition{3, 2}));
}

TEST_F(KeysViewTest, MovingKeysWithinOneMillisecondAreThrottledOthersNever) {
    make(5);
    if (!grid->hasFocus())
        GTEST_SKIP() << "the platform gives no focus";
    current(0, 0);
    // Sent directly, because press() would let 2 ms pass and open a new throttle window each time.
    QTest::keyClick(grid.get(), Qt::Key_Down);
    QTest::keyClick(grid.get(), Qt::Key_Down); // the same millisecond: dropped
    EXPECT_EQ(position()->rowIdx, 1);
    timers.advance(1ms);
    QTest::keyClick(grid.get(), Qt::Key_Down);
    EXPECT_EQ(position()->rowIdx, 2);
}

TEST_F(KeysViewTest, ControlShiftHomeSelectsToTheTopWhileControlHomeMovesThere) {
    make(30);
    if (!grid->hasFocus())
        GTEST_SKIP() << "the platform gives no focus";
    current(1, 12);
    // Scrolled away from the top, so that an offset of 0 afterwards shows that the view moved.
    grid->setVerticalOffset(300);
    press(Qt::Key_Home, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(position(), (KorvoGridCellPosition{1, 12})); // the current cell stays
    EXPECT_EQ(manager->currentSelectingPosition(), (KorvoGridCellPosition{1, 0}));
    // The view follows the moving end of the selection, not the current cell, which is still in
    // row 12.
    EXPECT_EQ(grid->verticalOffset(), 0);
    press(Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(position(), (KorvoGridCellPosition{1, 29}));
    // A plain move drops the block selected before it.
    EXPECT_FALSE(manager->hasCurrentSelectingPosition());
    EXPECT_EQ(grid->verticalOffset(), grid->maxVerticalOffset());
    press(Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(position(), (KorvoGridCellPosition{1, 0}));
    EXPECT_EQ(grid->verticalOffset(), 0);
}

TEST_F(KeysViewTest, PageDownMovesByTheRealRowHeights) {
    make(60, {30, 90}, 2 * KorvoGrid::FRAME + 46 + 250); // rows 30 and 90 high, plus lines
    if (!grid->hasFocus())
        GTEST_SKIP() << "the platform gives no focus";
    // The page arithmetic below counts on exactly 250 of visible rows, so the window height is
    // checked first.
    ASSERT_EQ(grid->gridLayout().bodyRows.height(), 250);
    current(0, 0);
    // 250 below row 0's top lies in row 4 (tops 0, 31, 122, 153, 244).
    press(Qt::Key_PageDown);
    EXPECT_EQ(position()->rowIdx, 4);
    const KorvoRowHeights& heights = grid->rowHeights();
    // Row 4 is 30 high, so row 5 starts at 244 + 30 + 1 = 275 and row 4 ends at 274. At offset 0
    // only 250 is visible, so the grid must have scrolled by at least 24.
    const QRectF shown(0, grid->verticalOffset(), 1, 250);
    EXPECT_GE(heights.rowTop(5), shown.top() + 0); // the new row is fully in view
    EXPECT_LE(heights.rowTop(5) - 1, shown.bottom());
    // 250 above row 4's top at 244 is before the first row, so the move stops at row 0.
    press(Qt::Key_PageUp);
    EXPECT_EQ(position()->rowIdx, 0);
    // With Shift the same distance extends the selection and leaves the current cell alone.
    press(Qt::Key_PageDown, Qt::ShiftModifier);
    EXPECT_EQ(position()->rowIdx, 0);
    EXPECT_EQ(manager->currentSelectingPosition()->rowIdx, 4);
    current(0, 58);
    press(Qt::Key_PageDown); // clamped to the last row
    EXPECT_EQ(position()->rowIdx, 59);
}

TEST_F(KeysViewTest, BlockCopyIsTabSeparatedWithQuotedValuesAndPastesBackWhole) {
    make(6);
    if (!grid->hasFocus())
        GTEST_SKIP() << "the platform gives no focus";
    // A tab inside a value would look like a column break in the copied text, so this value has to
    // be quoted.
    manager->changeCellValue(manager->rowList()[3]->cell("data"), "a\tb");
    // The block is opened from its bottom right corner: two steps left and one up reach column 0,
    // row 3. The copy still begins at the top left.
    current(2, 4);
    press(Qt::Key_Left, Qt::ShiftModifier);
    press(Qt::Key_Left, Qt::ShiftModifier);
    press(Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(manager->currentSelectingPosition(), (KorvoGridCellPosition{0, 3}));
    press(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), "r3\t3\t\"a\tb\"\nr4\t4\td4");

    // One current cell is enough as the target. The block of two rows by three columns spreads
    // right and down from it, so "kind" in the fourth column keeps its value.
    current(0, 0);
    press(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(value(0, "name"), "r3");
    EXPECT_EQ(value(0, "dlc"), "3");
    EXPECT_EQ(value(0, "data"), "a\tb"); // one cell, the tab inside it
    EXPECT_EQ(value(0, "kind"), "one");
    EXPECT_EQ(value(1, "data"), "d4");

    // Mixes both line endings. The final one leaves a third line holding a single empty value,
    // which writes to "dlc" of row 5 and leaves "data" there untouched.
    QApplication::clipboard()->setText("1\t2\r\n3\t4\n");
    current(1, 3);
    press(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(value(3, "dlc"), "1");
    EXPECT_EQ(value(3, "data"), "2");
    EXPECT_EQ(value(4, "dlc"), "3");
    EXPECT_EQ(value(4, "data"), "4");
    EXPECT_EQ(value(5, "dlc"), "0"); // the empty last line: "" stored as the number 0
    EXPECT_EQ(value(5, "data"), "d5");
}

TEST_F(KeysViewTest, ShiftClickAndDragSelectABlock) {
    make(6);
    QTest::mouseClick(grid.get(), Qt::LeftButton, {}, cellCenter(1, 0));
    settle();
    EXPECT_EQ(position(), (KorvoGridCellPosition{0, 1}));
    // The first click set the anchor. Shift moves only the other corner, here to column 2, row 3.
    QTest::mouseClick(grid.get(), Qt::LeftButton, Qt::ShiftModifier, cellCenter(3, 2));
    settle();
    EXPECT_EQ(position(), (KorvoGridCellPosition{0, 1}));
    EXPECT_EQ(manager->currentSelectingPosition(), (KorvoGridCellPosition{2, 3}));

    // Without Shift the press starts over: this cell becomes the current one and the old block is
    // gone.
    QTest::mousePress(grid.get(), Qt::LeftButton, {}, cellCenter(4, 1));
    // A move changes no button itself; the left one is listed as held, which makes it a drag.
    QMouseEvent move(QEvent::MouseMove, cellCenter(5, 2), grid->mapToGlobal(cellCenter(5, 2)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(grid.get(), &move);
    QTest::mouseRelease(grid.get(), Qt::LeftButton, {}, cellCenter(5, 2));
    settle();
    EXPECT_EQ(position(), (KorvoGridCellPosition{1, 4}));
    EXPECT_EQ(manager->currentSelectingPosition(), (KorvoGridCellPosition{2, 5}));
    // The release ends the drag state, while the selected block stays.
    EXPECT_FALSE(manager->isSelecting());
}

TEST_F(KeysViewTest, TypingALetterOpensTheEditorWithItAndAltLetterDoesNot) {
    make(4);
    if (!grid->hasFocus())
        GTEST_SKIP() << "the platform gives no focus";
    current(0, 1);
    press(Qt::Key_A, Qt::AltModifier);
    EXPECT_FALSE(manager->isEditing());
    // The letter replaces the stored "r1" instead of being added to it, so the editor shows just
    // "x".
    QTest::keyClick(grid.get(), 'x');
    settle();
    ASSERT_TRUE(manager->isEditing());
    ASSERT_NE(textEditor(), nullptr);
    EXPECT_EQ(textEditor()->text(), "x");
    EXPECT_TRUE(textEditor()->hasFocus());
    type("yz");
    press(Qt::Key_Return); // commits, then the grid moves down with the editor open
    EXPECT_EQ(value(1, "name"), "xyz");
    EXPECT_EQ(position(), (KorvoGridCellPosition{0, 2}));
    EXPECT_TRUE(manager->isEditing());
    ASSERT_NE(textEditor(), nullptr);
    // The editor opened anew on the next row with that row's stored value.
    EXPECT_EQ(textEditor()->text(), "r2");
    press(Qt::Key_Escape); // nothing changed: straight to the grid, which ends editing
    EXPECT_FALSE(manager->isEditing());
    EXPECT_EQ(grid->cellEditor(), nullptr);
    EXPECT_TRUE(grid->hasFocus());
}

TEST_F(KeysViewTest, ALetterTypedOnANumberCellGoesThroughTheNumberFilter) {
    make(3);
    if (!grid->hasFocus())
        GTEST_SKIP() << "the platform gives no focus";
    // Row 2 holds the number 2, which tells a kept value from a typed one.
    current(1, 2);
    QTest::keyClick(grid.get(), 'q');
    settle();
    ASSERT_NE(textEditor(), nullptr);
    EXPECT_EQ(textEditor()->text(), "2"); // refused: the field keeps the cell's value
    // The filter works on each character: "a" is refused, "5" is added after the 2.
    type("a5");
    EXPECT_EQ(textEditor()->text(), "25");
    press(Qt::Key_Escape); // the change is undone and editing ends
    EXPECT_FALSE(manager->isEditing());
    EXPECT_EQ(manager->rowList()[2]->cell("dlc")->value(), QVariant(qint64(2)));

    // An accepted digit replaces the cell's 1, as a letter does in a text cell, so the field shows
    // "7" and not "17".
    current(1, 1);
    QTest::keyClick(grid.get(), '7');
    settle();
    ASSERT_NE(textEditor(), nullptr);
    EXPECT_EQ(textEditor()->text(), "7");
    press(Qt::Key_Up); // leaving the cell stores what was typed
    EXPECT_EQ(manager->rowList()[1]->cell("dlc")->value(), QVariant(qint64(7)));
    EXPECT_EQ(position(), (KorvoGridCellPosition{1, 0}));
}

TEST_F(KeysViewTest, ArrowsInAnEditorMoveItsCursorUntilTheEndOfTheText) {
    make(3);
    if (!grid->hasFocus())
        GTEST_SKIP() << "the platform gives no focus";
    current(0, 0);
    // F2 opens the editor with the stored text "r0", unlike a typed letter, which replaces it.
    press(Qt::Key_F2);
    ASSERT_NE(textEditor(), nullptr);
    textEditor()->setCursorPosition(1);
    press(Qt::Key_Right); // inside the text: the cursor moves
    EXPECT_EQ(textEditor()->cursorPosition(), 2);
    EXPECT_EQ(position(), (KorvoGridCellPosition{0, 0}));
    // Removes the "0", leaving "r" with the cursor at its end, so the next Right has nowhere to go
    // in the text.
    press(Qt::Key_Backspace);
    press(Qt::Key_Right); // at the end: the key goes to the grid, which keeps a text editor
    EXPECT_EQ(position(), (KorvoGridCellPosition{0, 0}));
    EXPECT_TRUE(manager->isEditing());
    // Down closes the editor on the way out, whereas Return in the typing test opened it again in
    // the next row.
    press(Qt::Key_Down); // leaving the cell stores the changed text and ends editing
    EXPECT_EQ(position(), (KorvoGridCellPosition{0, 1}));
    EXPECT_EQ(value(0, "name"), "r");
    EXPECT_FALSE(manager->isEditing());

    // Tab leaves an open editor for the next column, where it opens again.
    current(2, 1);
    press(Qt::Key_F2);
    // Typed after the stored "d1", so F2 had put the cursor at the end.
    type("!");
    press(Qt::Key_Tab);
    EXPECT_EQ(value(1, "data"), "d1!");
    EXPECT_EQ(position(), (KorvoGridCellPosition{3, 1}));
    EXPECT_TRUE(manager->isEditing());
    // The next column is a select column, so what opens there is a select cell and textEditor()
    // would give null.
    EXPECT_NE(qobject_cast<KorvoSelectCell*>(grid->cellEditor()), nullptr);
    press(Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(position(), (KorvoGridCellPosition{2, 1}));
    ASSERT_NE(textEditor(), nullptr);
}

TEST_F(KeysViewTest, SelectPopupListsTheItemsStoresAChoiceAndReopensAfterADismissal) {
    make(3);
    if (!grid->hasFocus())
        GTEST_SKIP() << "the platform gives no focus";
    std::vector<KorvoGridOnChangedEvent> changes;
    manager->onChanged = [&](const KorvoGridOnChangedEvent& event) { changes.push_back(event); };
    current(3, 0);
    press(Qt::Key_F2);
    auto* select = qobject_cast<KorvoSelectCell*>(grid->cellEditor());
    ASSERT_NE(select, nullptr);
    // 45 + 138 + 6 + 1 = 190, the same height the popup itself is checked for below.
    EXPECT_EQ(select->state().popupGridHeight(), 45 + 3 * 46 + 6 + 1);
    EXPECT_EQ(select->state().popupGridWidth(), 201);
    EXPECT_EQ(select->field().text(), "one");

    type("t"); // a letter opens the popup and is entered nowhere
    KorvoGridPopup* popup = select->popup();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(select->field().text(), "one");
    EXPECT_EQ(popup->width(), 201 + 6);
    EXPECT_EQ(popup->height(), 190);
    // The popup's grid gets its current cell only after some events have run; a key sent earlier
    // would have no row to start from.
    ASSERT_TRUE(test::waitUntil([&] { return popup->grid().stateManager().currentCell(); }));
    KorvoGridStateManager& choices = popup->grid().stateManager();
    EXPECT_EQ(choices.currentRowIdx(), 0); // the stored item
    EXPECT_EQ(choices.selectingMode(), KorvoGridSelectingMode::none);

    // A plain dismissal of the window: a typed key opens the popup again.
    popup->reject();
    grid->activateWindow();
    // type() sends to the focused widget, so the field must have the focus back before the next
    // letter.
    ASSERT_TRUE(test::waitUntil([&] { return QApplication::focusWidget() == &select->field(); }));
    type("t");
    // Fetched again at each opening; the pointer from before the dismissal is not used any more.
    popup = select->popup();
    ASSERT_NE(popup, nullptr);
    ASSERT_TRUE(test::waitUntil([&] { return popup->grid().stateManager().currentCell(); }));
    popup->grid().setFocus();
    // Sent straight to the popup's grid, from "one" in row 0 to "two" in row 1; Return then stores
    // that row's item.
    QTest::keyClick(&popup->grid(), Qt::Key_Down);
    timers.advance(2ms);
    QTest::keyClick(&popup->grid(), Qt::Key_Return);
    settle();
    grid->activateWindow();
    EXPECT_EQ(value(0, "kind"), "two");
    EXPECT_EQ(select->field().text(), "two");
    // One change in all: the dismissed popup reported none.
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].columnIndex, 3);

    // Escape in the popup closes it without a choice; the value stays.
    ASSERT_TRUE(test::waitUntil([&] { return QApplication::focusWidget() == &select->field(); }));
    type("t");
    popup = select->popup();
    ASSERT_NE(popup, nullptr);
    ASSERT_TRUE(test::waitUntil([&] { return popup->grid().stateManager().currentCell(); }));
    popup->grid().setFocus();
    QTest::keyClick(&popup->grid(), Qt::Key_Escape);
    settle();
    grid->activateWindow();
    ASSERT_TRUE(test::waitUntil([&] { return QApplication::focusWidget() == &select->field(); }));
    EXPECT_EQ(value(0, "kind"), "two");
    EXPECT_FALSE(select->state().popupShown());
    EXPECT_EQ(changes.size(), 1u);
}

TEST_F(KeysViewTest, AReadOnlySelectColumnNeverOpensThePopup) {
    make(2);
    if (!grid->hasFocus())
        GTEST_SKIP() << "the platform gives no focus";
    // Set before the editor opens. F2 still opens the select cell of a read-only column; only its
    // popup is withheld.
    manager->columnAtDisplayPosition(3)->readOnly = true;
    current(3, 0);
    press(Qt::Key_F2);
    auto* select = qobject_cast<KorvoSelectCell*>(grid->cellEditor());
    ASSERT_NE(select, nullptr);
    // A letter, a click on the field and the arrow button are tried in turn.
    type("t");
    QTest::mouseClick(&select->field(), Qt::LeftButton);
    select->arrow().click();
    EXPECT_EQ(select->popup(), nullptr);
}

TEST_F(KeysViewTest, F3AndTabInTheFilterRowHandTheFocusToFilterFields) {
    make(3);
    if (!grid->hasFocus())
        GTEST_SKIP() << "the platform gives no focus";
    QStringList focused;
    // Replaces the real focus step with a recorder; returning true tells the grid that the field
    // took the focus.
    grid->setColumnFilterFocus([&](const KorvoColumn* column) {
        focused.append(column->field);
        return true;
    });
    current(1, 0);
    press(Qt::Key_F3); // the filter row is hidden: nothing
    EXPECT_TRUE(focused.isEmpty());
    manager->setShowColumnFilter(true);
    settle();
    press(Qt::Key_F3);
    EXPECT_EQ(focused, QStringList{"dlc"});
    // The grid lets go of the focus once a filter field has it, so it does not pull it back.
    EXPECT_FALSE(manager->keepFocus());

    // A column without the filter menu item is passed over: forward from 1 lands on 3 ("kind"),
    // back from 3 lands on 1 ("dlc"), and forward from 3 finds nothing.
    manager->columnAtDisplayPosition(2)->enableFilterMenuItem = false;
    focused.clear();
    manager->nextFocusOfColumnFilter(manager->columnAtDisplayPosition(1));
    manager->nextFocusOfColumnFilter(manager->columnAtDisplayPosition(3), true);
    manager->nextFocusOfColumnFilter(manager->columnAtDisplayPosition(3)); // the last one
    EXPECT_EQ(focused, (QStringList{"kind", "dlc"}));
}

TEST_F(KeysViewTest, TheGridsKeysWinOverAWindowShortcutWhileItHasTheFocus) {
    make(3);
    if (!grid->hasFocus())
        GTEST_SKIP() << "the platform gives no focus";
    // A local with the grid as parent: it is destroyed first, at the end of the test, and takes
    // itself off the grid.
    QAction copyAction(grid.get());
    copyAction.setShortcut(QKeySequence::Copy);
    copyAction.setShortcutContext(Qt::ApplicationShortcut);
    grid->addAction(&copyAction);
    int triggered = 0;
    QObject::connect(&copyAction, &QAction::triggered, [&] { ++triggered; });
    current(2, 1);
    // Emptied so that "d1" can only come from this key press.
    QApplication::clipboard()->clear();
    QTest::keySequence(grid.get(), QKeySequence::Copy);
    settle();
    // The grid claimed the key before the application-wide shortcut could fire.
    EXPECT_EQ(triggered, 0);
    EXPECT_EQ(QApplication::clipboard()->text(), "d1");
}

TEST_F(KeysViewTest, ARightClickReportsItsRowOnlyToASecondaryTapCallback) {
    make(3);
    QTest::mouseClick(grid.get(), Qt::RightButton, {}, cellCenter(1, 2));
    settle();
    EXPECT_EQ(manager->currentCell(), nullptr); // nothing else happens
    std::vector<KorvoRow*> rows;
    manager->onRowSecondaryTap = [&](const KorvoGridOnRowSecondaryTapEvent& event) {
        rows.push_back(event.row);
    };
    // The same click again, now with a callback set: it gets the row under the pointer, and the
    // current cell stays unset.
    QTest::mouseClick(grid.get(), Qt::RightButton, {}, cellCenter(1, 2));
    EXPECT_EQ(rows, std::vector<KorvoRow*>{manager->rowList()[1]});
    EXPECT_EQ(manager->currentCell(), nullptr);
}
