#include "grid_fixture.h"

#include "grid/ui/korvo_column_filter.h"
#include "grid/ui/korvo_column_filter_row.h"
#include "grid/ui/korvo_filter_popup.h"
#include "grid/ui/korvo_grid.h"
#include "grid/ui/korvo_grid_popup.h"
#include "grid/ui/korvo_select_cell.h"
#include "support/keyboard_reach.h"
#include "support/manual_timer_source.h"
#include "support/tab_reaches_every_control.h"
#include "support/wait_until.h"

#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

#include <QToolButton>

#include <gtest/gtest.h>

using namespace velmar;
using namespace velmar::testing;

namespace {

// A store in memory; it can be told to fail.
class MemoryStore : public KorvoFilterStore {
public:
    void save(const nlohmann::ordered_json& map) override {
        if (failWrites)
            throw KorvoFilterFileError("The disk is full.");
        stored = map.empty() ? std::nullopt : std::optional(map);
    }
    std::optional<nlohmann::ordered_json> load() override { return stored; }

    std::optional<nlohmann::ordered_json> stored;
    bool failWrites = false;
};

class FilterPopupTest : public ::testing::Test {
protected:
    FilterPopupTest() : grid(gridColumns(), gridRows({"abc", "abd", "x"})) {
        grid.setLayoutWidth(800);
    }
    ~FilterPopupTest() override { delete dialog.data(); }
    // Opens the popup on the grid and answers its toolbar.
    KorvoGridFilterPopupHeader* open(KorvoColumn* from, std::function<void()> onClosed = {}) {
        dialog = KorvoGridFilterPopupHeader::open(nullptr, grid, from, KorvoGridConfiguration{},
                                                  store, std::move(onClosed));
        QCoreApplication::processEvents();
        return KorvoGridFilterPopupHeader::of(*dialog);
    }
    KorvoGridStateManager& popupRows() { return dialog->grid().stateManager(); }
    // Types into the value cell of the popup's row, as an editor would, and lets it notify.
    void setValue(qint64 rowIdx, const QString& value) {
        popupRows().rowList()[rowIdx]->cell(FilterHelper::FIELD_VALUE)->setValue(value);
        popupRows().notifyListeners();
    }

    KorvoGridStateManager grid;
    QPointer<KorvoGridPopup> dialog;
    std::shared_ptr<MemoryStore> store = std::make_shared<MemoryStore>();
};

TEST_F(FilterPopupTest, StartsOnTheCallingColumnOrOnAllColumns) {
    KorvoColumn* dlc = column(grid, "dlc");
    dlc->defaultFilter = KorvoFilterTypes::greaterThan();
    KorvoFilterPopupState state(grid, KorvoFilterTypes::builtIn());
    const auto start = state.startRows(dlc);
    ASSERT_EQ(start.rows.size(), 1u);
    EXPECT_EQ(start.rows[0], FilterHelper::createFilterRow("dlc", KorvoFilterTypes::greaterThan()));
    EXPECT_TRUE(start.startsEditing);

    dlc->enableFilterMenuItem = false;
    EXPECT_TRUE(state.startRows(dlc).rows[0].isAllColumns());

    grid.setFilterWithFilterRows(
        {FilterHelper::createFilterRow("name", KorvoFilterTypes::contains(), "a")});
    const auto existing = state.startRows(dlc);
    EXPECT_EQ(existing.rows, grid.filterRows());
    EXPECT_FALSE(existing.startsEditing);

    const auto columns = state.makeColumns({});
    ASSERT_EQ(columns.size(), 3u);
    EXPECT_EQ(columns[0]->type.items(), QStringList({"korvoFilterAllColumns", "name", "data"}));
    EXPECT_EQ(columns[0]->formattedValueForDisplay(QString("korvoFilterAllColumns")),
              "All columns");
    EXPECT_EQ(columns[0]->formattedValueForDisplay(QString("data")), "Data");
    EXPECT_EQ(columns[0]->formattedValueForDisplay(QString("dlc")), ""); // not filterable
    EXPECT_EQ(columns[1]->type.items().size(), 8);
}

TEST_F(FilterPopupTest, EveryChangeOfTheRowsFiltersTheGridAtOnce) {
    auto* popup = open(column(grid, "name"));
    KorvoGridStateManager& rows = popupRows();
    ASSERT_EQ(rows.rowList().length(), 1);
    EXPECT_EQ(rows.currentCellPosition(), (KorvoGridCellPosition{2, 0}));
    EXPECT_TRUE(rows.isEditing());

    setValue(0, "ab");
    EXPECT_EQ(shownNames(grid), "abc,abd");
    popup->addButton()->click(); // an empty row changes nothing
    EXPECT_EQ(rows.rowList().length(), 2);
    EXPECT_EQ(grid.filterRows().size(), 1u);
    setValue(1, "d");
    EXPECT_EQ(shownNames(grid), "abd"); // the new row is on all columns

    rows.setCurrentCell(rows.rowList()[1]->cell(FilterHelper::FIELD_VALUE), 1);
    popup->removeButton()->click();
    EXPECT_EQ(rows.rowList().length(), 1);
    EXPECT_EQ(shownNames(grid), "abc,abd");

    popup->clearButton()->click();
    EXPECT_TRUE(rows.rowList().isEmpty());
    EXPECT_FALSE(grid.hasFilter());
    EXPECT_TRUE(dialog->isVisible());
    popup->clearButton()->click(); // on an empty popup: closes it
    EXPECT_FALSE(dialog && dialog->isVisible());
}

// The toolbar's buttons are Tab stops named after what they do: Control + Tab from the rows (or
// their open editor) comes to the first, Tab goes along them and back to the rows, Control +
// Shift + Tab from the rows comes to the last; Space presses the one in focus.
TEST_F(FilterPopupTest, TheToolbarIsReachedAndPressedFromTheKeyboard) {
    test::TabReachesEveryControl tabbing;
    auto* popup = open(column(grid, "name"));
    dialog->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
    KorvoGrid& rows = dialog->grid();
    ASSERT_TRUE(rows.isAncestorOf(QApplication::focusWidget()) ||
                QApplication::focusWidget() == &rows);
    const auto press = [](Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
        QCoreApplication::processEvents();
        return QApplication::focusWidget();
    };
    const QList<QToolButton*> toolbar{popup->addButton(), popup->removeButton(),
                                      popup->clearButton(), popup->saveButton(),
                                      popup->loadButton()};
    QList<QWidget*> reached{press(Qt::Key_Tab, Qt::ControlModifier)};
    for (int i = 1; i < toolbar.size(); ++i)
        reached.append(press(Qt::Key_Tab));
    EXPECT_EQ(reached, (QList<QWidget*>{toolbar.begin(), toolbar.end()}));
    EXPECT_EQ(test::keyboardReachProblems(dialog), QStringList());
    QStringList names;
    for (QToolButton* button : toolbar)
        names.append(QAccessible::queryAccessibleInterface(button)->text(QAccessible::Name));
    EXPECT_EQ(names, (QStringList{"add a filter row", "remove the selected filter rows",
                                  "clear the filter", "save Current Filter to the Workpath",
                                  "load Filter from the Workpath"}));
    QWidget* back = press(Qt::Key_Tab); // the rows, or their open editor
    EXPECT_TRUE(back == &rows || (rows.isAncestorOf(back) && !toolbar.contains(back)));
    EXPECT_EQ(press(Qt::Key_Tab, Qt::ControlModifier | Qt::ShiftModifier), popup->loadButton());

    popup->addButton()->setFocus(Qt::TabFocusReason);
    const qsizetype before = popupRows().rowList().length();
    press(Qt::Key_Space);
    EXPECT_EQ(popupRows().rowList().length(), before + 1);
}

TEST_F(FilterPopupTest, ASelectedRowClosesThePopupAndStopsItsListening) {
    int closed = 0;
    open(column(grid, "name"), [&] { ++closed; });
    KorvoGridStateManager& rows = popupRows();
    ASSERT_TRUE(rows.onSelected);
    rows.onSelected({});
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(dialog->isVisible());
    setValue(0, "ab"); // no longer applied
    EXPECT_FALSE(grid.hasFilter());
}

TEST_F(FilterPopupTest, SavesAndLoadsTheRowsInOrder) {
    grid.setFilterWithFilterRows(
        {FilterHelper::createFilterRow("name", KorvoFilterTypes::startsWith(), "ab"),
         FilterHelper::createFilterRow(QString::fromLatin1(KorvoFilterRow::ALL_COLUMNS),
                                       KorvoFilterTypes::contains(), "d"),
         FilterHelper::createFilterRow("name", KorvoFilterTypes::endsWith(), "d")});
    const std::vector<KorvoFilterRow> saved = grid.filterRows();
    auto* popup = open(nullptr);
    popup->saveButton()->click();
    ASSERT_TRUE(store->stored);
    EXPECT_EQ(store->stored->dump(),
              R"({"name":[{"Starts with":"ab"},{"Ends with":"d"}],"all":[{"Contains":"d"}]})");
    EXPECT_TRUE(popup->problem().isEmpty());

    popup->clearButton()->click();
    EXPECT_FALSE(grid.hasFilter());
    popup->loadButton()->click();
    EXPECT_EQ(popup->state().popupRows(),
              (std::vector<KorvoFilterRow>{saved[0], saved[2], saved[1]}));
    EXPECT_EQ(grid.filterRows(), popup->state().popupRows());
    EXPECT_EQ(shownNames(grid), "abd");

    popup->clearButton()->click();
    popup->saveButton()->click(); // no rows: nothing stays stored
    EXPECT_FALSE(store->stored);
}

TEST_F(FilterPopupTest, AFailedSaveIsToldAndABadFileChangesNothing) {
    auto* popup = open(column(grid, "name"));
    setValue(0, "ab");
    store->stored = nlohmann::ordered_json::parse(R"({"name":[{"Contains":"x"}]})");
    store->failWrites = true;
    popup->saveButton()->click();
    EXPECT_TRUE(popup->problem().contains("The disk is full."));
    EXPECT_EQ(store->stored->dump(), R"({"name":[{"Contains":"x"}]})"); // the old one stays

    store->stored =
        nlohmann::ordered_json::parse(R"({"name":[{"Contains":"x"}],"data":[{"Nope":"y"}]})");
    popup->loadButton()->click();
    EXPECT_TRUE(popup->problem().contains("Nope"));
    EXPECT_EQ(popup->state().popupRows().size(), 1u);
    EXPECT_EQ(popup->state().popupRows()[0].value, "ab");
    EXPECT_EQ(shownNames(grid), "abc,abd");
}

// The popup as the user drives it: keys go to whatever holds the focus; the grids' clock moves on
// after each key, so the throttle of moving keys drops none.
class FilterPopupKeysTest : public FilterPopupTest {
protected:
    // The popup goes before the clock its grids run on.
    ~FilterPopupKeysTest() override { delete dialog.data(); }

    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        QWidget* target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr);
        QTest::keyClick(target, key, modifiers);
        passThrottle();
    }
    // The grids' clock moves past the throttle of moving keys and the event managers' windows;
    // then what the key published reaches the views.
    void passThrottle() {
        timers.advance(std::chrono::milliseconds(20));
        QCoreApplication::processEvents();
    }

    test::ManualTimerSource timers;
    static void type(const QString& text) {
        QWidget* target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr);
        QTest::keyClicks(target, text);
        QCoreApplication::processEvents();
    }
    // Chooses the item at rowIdx in the choices of the select cell being edited, by keys.
    void choose(KorvoGridPopup& popup, qint64 rowIdx) {
        auto* select = qobject_cast<KorvoSelectCell*>(popup.grid().cellEditor());
        ASSERT_NE(select, nullptr);
        press(Qt::Key_F2); // the editor is open: F2 opens its choices
        KorvoGridPopup* choices = select->popup();
        ASSERT_NE(choices, nullptr);
        KorvoGrid& list = choices->grid();
        ASSERT_TRUE(test::waitUntil([&] { return list.stateManager().currentCell(); }));
        for (qint64 i = *list.stateManager().currentRowIdx(); i < rowIdx; ++i) {
            QTest::keyClick(&list, Qt::Key_Down);
            passThrottle();
        }
        EXPECT_EQ(list.stateManager().currentRowIdx(), rowIdx);
        QTest::keyClick(&list, Qt::Key_Return);
        ASSERT_TRUE(test::waitUntil([&] { return !select->state().popupShown(); }));
        QApplication::setActiveWindow(&popup);
        ASSERT_TRUE(
            test::waitUntil([&] { return QApplication::focusWidget() == &select->field(); }));
    }
};

TEST_F(FilterPopupKeysTest, ChoosingColumnAndTypeAndTypingTheTextFilterTheGrid) {
    KorvoGridStateManager::Rows rows;
    rows.push_back(gridRow("abc", 10, "x1"));
    rows.push_back(gridRow("abd", 2, "ab"));
    rows.push_back(gridRow("q", 3, "x2"));
    KorvoGridStateManager main(gridColumns(), std::move(rows));
    main.setLayoutWidth(800);
    dialog = KorvoGridFilterPopupHeader::open(nullptr, main, column(main, "name"),
                                              KorvoGridConfiguration{}, store, {}, &timers);
    KorvoGridPopup& popup = *dialog;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&popup));
    QApplication::setActiveWindow(&popup);
    KorvoGrid& popupGrid = popup.grid();
    KorvoGridStateManager& filters = popupGrid.stateManager();
    ASSERT_TRUE(test::waitUntil([&] {
        return QApplication::focusWidget() && QApplication::focusWidget() == popupGrid.cellEditor();
    }));

    // The popup opens editing the search text, in a field named after its column: typing and Enter
    // filter the grid.
    EXPECT_EQ(test::keyboardReachProblems(&popup), QStringList());
    type("ab");
    EXPECT_EQ(shownNames(main), "abc,abd,q"); // not before the edit is committed
    press(Qt::Key_Return);                    // the only row: editing stays on it
    EXPECT_EQ(shownNames(main), "abc,abd");
    press(Qt::Key_Escape);
    EXPECT_FALSE(filters.isEditing());
    EXPECT_TRUE(popup.isVisible());
    EXPECT_EQ(shownNames(main), "abc,abd");

    // Type "Ends with" (the fourth type) on the same row.
    press(Qt::Key_Left);
    EXPECT_EQ(filters.currentCellPosition(), (KorvoGridCellPosition{1, 0}));
    press(Qt::Key_F2);
    // The select editor is a named field, its arrow a part of it.
    EXPECT_EQ(test::keyboardReachProblems(&popup), QStringList());
    choose(popup, 3);
    EXPECT_EQ(shownNames(main), ""); // no name ends with "ab"

    // Column "Data" (the fourth item, after all columns, name and dlc).
    press(Qt::Key_Left);
    EXPECT_EQ(filters.currentCellPosition(), (KorvoGridCellPosition{0, 0}));
    press(Qt::Key_F2);
    choose(popup, 3);
    EXPECT_EQ(shownNames(main), "abd");

    // A letter on the text cell starts editing with it, replacing the text.
    press(Qt::Key_Escape); // leaves the select editor
    EXPECT_FALSE(filters.isEditing());
    press(Qt::Key_Right);
    press(Qt::Key_Right);
    EXPECT_EQ(filters.currentCellPosition(), (KorvoGridCellPosition{2, 0}));
    type("2");
    press(Qt::Key_Return);
    EXPECT_EQ(shownNames(main), "q");
    ASSERT_EQ(main.filterRows().size(), 1u);
    EXPECT_EQ(main.filterRows()[0].column, "data");
    EXPECT_EQ(main.filterRows()[0].type.title(), "Ends with");
    EXPECT_EQ(main.filterRows()[0].value, "2");
    delete dialog.data(); // before the grid it filters
}

TEST_F(FilterPopupKeysTest, F3InAFilterFieldOpensThePopupOnTheGridsOwnRows) {
    KorvoGrid main(gridColumns(), gridRows({"abc", "abd", "x"}), {});
    main.resize(600, 300);
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    main.stateManager().setShowColumnFilter(true);
    QCoreApplication::processEvents();
    KorvoColumnFilter* name = main.columnFilterRow().fieldOf(column(main.stateManager(), "name"));
    ASSERT_NE(name, nullptr);
    QTest::keyClick(name, Qt::Key_F3);
    auto* opened = main.findChild<KorvoGridPopup*>();
    ASSERT_NE(opened, nullptr);
    ASSERT_NE(KorvoGridFilterPopupHeader::of(*opened), nullptr);
    QApplication::setActiveWindow(opened);
    ASSERT_TRUE(test::waitUntil([&] {
        return QApplication::focusWidget() &&
               QApplication::focusWidget() == opened->grid().cellEditor();
    }));
    type("d");
    press(Qt::Key_Return);
    EXPECT_EQ(shownNames(main.stateManager()), "abd");
    EXPECT_EQ(name->text(), "d"); // the field shows the column's search text
}

} // namespace
