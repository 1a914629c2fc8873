/*
 * Checks the default column menu in two steps: buildMenuItems turns the state of a column and its
 * grid into entries, and onSelected carries out the entry chosen. Menus are compared as lists of
 * strings, which covers order, dividers and disabled entries at once. Some choices act on the grid
 * itself, others go through callbacks supplied by the view.
 */
#include "grid_fixture.h"

#include "grid/korvo_column_menu.h"

#include <gtest/gtest.h>

using namespace velmar;
using namespace velmar::testing;
using Item = KorvoGridColumnMenuItem;

namespace {

// The entries as "text" or "text(off)", dividers as "-".
QStringList describe(const std::vector<KorvoColumnMenuEntry>& entries) {
    QStringList lines;
    for (const KorvoColumnMenuEntry& entry : entries)
        lines << (entry.isDivider() ? QString("-") : entry.text + (entry.enabled ? "" : "(off)"));
    return lines;
}

class ColumnMenuTest : public ::testing::Test {
protected:
    ColumnMenuTest() : grid(gridColumns(), gridRows({"a", "b"})) { grid.setLayoutWidth(1000); }
    QStringList menuOf(const QString& field) {
        // Built anew at each call, so the result shows the grid as it is at that moment. The field
        // must exist, as its column is dereferenced.
        return describe(menu.buildMenuItems(grid, *column(grid, field), {}));
    }

    KorvoGridStateManager grid;
    KorvoColumnMenuDelegateDefault menu;
};

TEST_F(ColumnMenuTest, EntriesFollowTheColumnsSwitchesAndTheGridsState) {
    EXPECT_EQ(menuOf("name"),
              QStringList({"Freeze to start", "Freeze to end", "-", "Auto fit", "Hide column",
                           "Set columns", "-", "Set filter", "Reset filter(off)"}));

    grid.toggleFrozenColumn(column(grid, "name"), KorvoColumnFrozen::start);
    // A frozen column gets one Unfreeze entry in place of the two freeze entries.
    EXPECT_EQ(menuOf("name").mid(0, 2), QStringList({"Unfreeze", "-"}));

    KorvoColumn* dlc = column(grid, "dlc");
    dlc->enableFilterMenuItem = false;
    dlc->enableHideColumnMenuItem = false;
    dlc->enableSetColumnsMenuItem = false;
    // Entries switched off are left out rather than disabled, and no divider is left dangling at
    // the end.
    EXPECT_EQ(menuOf("dlc"), QStringList({"Freeze to start", "Freeze to end", "-", "Auto fit"}));
}

TEST_F(ColumnMenuTest, FreezingNeedsRoomAndHidingNeedsASecondColumn) {
    grid.setLayoutWidth(300); // 300 - 200 leaves no room beside the body
    EXPECT_EQ(menuOf("name").mid(0, 2),
              QStringList({"Freeze to start(off)", "Freeze to end(off)"}));

    // With two of three columns hidden, name is the last one shown, so its entry stays but is
    // disabled.
    grid.hideColumn(column(grid, "dlc"), true);
    grid.hideColumn(column(grid, "data"), true);
    EXPECT_TRUE(menuOf("name").contains("Hide column(off)"));
}

TEST_F(ColumnMenuTest, ResetFilterClearsEveryColumnsFilter) {
    grid.setFilterWithFilterRows(
        {FilterHelper::createFilterRow("name", KorvoFilterTypes::contains(), "a"),
         FilterHelper::createFilterRow("data", KorvoFilterTypes::contains(), "")});
    grid.changeColumnFilter(column(grid, "dlc"), KorvoFilterTypes::contains(), "0");
    EXPECT_TRUE(menuOf("data").contains("Reset filter"));
    // Chosen from the menu of data, yet the filters on name and dlc go as well.
    menu.onSelected(grid, column(grid, "data"), true, Item::resetFilter, {});
    EXPECT_FALSE(grid.hasFilter());
    EXPECT_TRUE(grid.filterRows().empty());
    EXPECT_EQ(shownNames(grid), "a,b");
}

TEST_F(ColumnMenuTest, ViewEntriesRunOnlyWhileTheTitleIsShown) {
    QStringList calls;
    const KorvoColumnMenuViewActions view{[&](KorvoColumn* c) { calls << "fit " + c->field; },
                                          [&] { calls << "columns"; },
                                          [&](KorvoColumn* c) { calls << "filter " + c->field; }};
    KorvoColumn* name = column(grid, "name");
    // These three need the view's callbacks, which run only when the flag for the shown title is
    // true; hiding, further down, works on the grid alone.
    for (const Item item : {Item::autoFit, Item::setColumns, Item::setFilter})
        menu.onSelected(grid, name, false, item, view);
    EXPECT_TRUE(calls.isEmpty());
    for (const Item item : {Item::autoFit, Item::setColumns, Item::setFilter})
        menu.onSelected(grid, name, true, item, view);
    EXPECT_EQ(calls, QStringList({"fit name", "columns", "filter name"}));

    menu.onSelected(grid, name, false, Item::hideColumn, view); // needs no view
    EXPECT_TRUE(name->hide);
    menu.onSelected(grid, name, true, std::nullopt, view); // dismissed
    EXPECT_EQ(toString(Item::freezeToEnd), "KorvoGridColumnMenuItem.freezeToEnd");
}

} // namespace
