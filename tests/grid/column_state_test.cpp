/*
 * Checks sorting, moving, freezing, hiding, resizing, inserting, removing and grouping of columns
 * in a KorvoGridStateManager. The tests act on the grid, then compare the names or fields shown,
 * the marks left on the columns and the operations published. Freezing depends on the layout
 * width: what remains beside the frozen columns has to exceed a minimum, so tests about room set
 * the width first. Columns are 200 wide unless resized.
 */
#include "grid_fixture.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace velmar;
using namespace velmar::testing;
using Op = KorvoOperation;

namespace {

class ColumnStateTest : public ::testing::Test {
protected:
    // The names start out of order, so the given order b,a,c differs from both sorted ones.
    ColumnStateTest() : grid(gridColumns(), gridRows({"b", "a", "c"})) {}

    // Searches the original list, so a hidden column is still found, whereas shownFields() below
    // walks the shown list. Gives null for an unknown field.
    KorvoColumn* column(const QString& field) {
        for (KorvoColumn* c : grid.columnList().originalList()) {
            if (c->field == field)
                return c;
        }
        return nullptr;
    }
    QString shownFields() {
        QStringList fields;
        for (const KorvoColumn* c : grid.columnList())
            fields.append(c->field);
        return fields.join(',');
    }

    KorvoGridStateManager grid;
};

TEST_F(ColumnStateTest, ThreeTitleTapsSortUpDownAndBackToTheGivenOrder) {
    EventLog log(grid);
    KorvoColumn* name = column("name");
    grid.toggleSortColumn(name);
    EXPECT_EQ(shownNames(grid), "a,b,c");
    EXPECT_EQ(name->sort, KorvoColumnSort::ascending);
    grid.toggleSortColumn(name);
    EXPECT_EQ(shownNames(grid), "c,b,a");
    EXPECT_EQ(name->sort, KorvoColumnSort::descending);
    // The third tap returns to the given order by way of sortBySortIdx, which is why the last
    // event holds that operation.
    grid.toggleSortColumn(name);
    EXPECT_EQ(shownNames(grid), "b,a,c");
    EXPECT_EQ(name->sort, KorvoColumnSort::none);
    EXPECT_EQ(grid.getSortedColumn(), nullptr);

    const auto events = log.take();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_TRUE(events[0].operations().contains(Op::sortAscending));
    EXPECT_TRUE(events[0].operations().contains(Op::toggleSortColumn));
    EXPECT_TRUE(events[2].operations().contains(Op::sortBySortIdx));
}

TEST_F(ColumnStateTest, SortIsStableForEqualKeysInBothDirections) {
    grid.removeAllRows();
    grid.appendRows([] {
        KorvoGridStateManager::Rows rows;
        rows.push_back(gridRow("first", 8));
        rows.push_back(gridRow("second", 2));
        rows.push_back(gridRow("third", 8));
        rows.push_back(gridRow("fourth", 2));
        return rows;
    }());
    grid.sortAscending(column("dlc"));
    EXPECT_EQ(shownNames(grid), "second,fourth,first,third");
    // Descending is not the ascending result reversed, which would be third,first,fourth,second.
    // Rows with the same dlc keep their order both ways.
    grid.sortDescending(column("dlc"));
    EXPECT_EQ(shownNames(grid), "first,third,second,fourth");
}

TEST_F(ColumnStateTest, NumbersSortNumericallyAndMissingValuesLastWhenDescending) {
    grid.removeAllRows();
    grid.appendRows([] {
        KorvoGridStateManager::Rows rows;
        rows.push_back(gridRow("nine", 9));
        // This row has no dlc at all and ranks below the numbers. Nine before ten shows a numeric
        // comparison, since as text 10 would come first.
        rows.push_back(std::make_unique<KorvoRow>(
            std::vector<std::pair<QString, QVariant>>{{"name", QString("none")}}));
        rows.push_back(gridRow("ten", 10));
        return rows;
    }());
    grid.sortAscending(column("dlc"));
    EXPECT_EQ(shownNames(grid), "none,nine,ten");
    grid.sortDescending(column("dlc"));
    EXPECT_EQ(shownNames(grid), "ten,nine,none");
}

TEST_F(ColumnStateTest, NumbersSortByTheValueGivenThoughTheyShowItRounded) {
    grid.removeAllRows();
    grid.appendRows([] {
        KorvoGridStateManager::Rows rows;
        // With high given first, comparing the rounded 13 would be a tie and a stable sort would
        // leave high,low. Only the values as given can produce low,high.
        for (const auto& [name, dlc] : {std::pair{"high", 12.8}, std::pair{"low", 12.6}})
            rows.push_back(std::make_unique<KorvoRow>(
                std::vector<std::pair<QString, QVariant>>{{"name", QString(name)}, {"dlc", dlc}}));
        return rows;
    }());
    // Both read back as 13.
    for (const KorvoRow* row : grid.rowList())
        EXPECT_EQ(row->cell("dlc")->value(), QVariant(qint64(13)));
    grid.sortAscending(column("dlc"));
    EXPECT_EQ(shownNames(grid), "low,high");
    grid.sortDescending(column("dlc"));
    EXPECT_EQ(shownNames(grid), "high,low");
}

TEST_F(ColumnStateTest, SortingClearsOtherMarksHiddenColumnsIncludedAndTheCurrentCell) {
    KorvoColumn* data = column("data");
    // Marked directly, without sorting, then hidden, so the sort on dlc has to reach past the
    // shown columns to clear it.
    data->sort = KorvoColumnSort::ascending;
    grid.hideColumn(data, true);
    grid.setCurrentCell(grid.rowList()[0]->cell("name"), 0);
    grid.sortAscending(column("dlc"));
    EXPECT_EQ(data->sort, KorvoColumnSort::none);
    EXPECT_EQ(grid.currentCell(), nullptr);
    EXPECT_EQ(grid.getSortedColumn(), column("dlc"));
}

TEST_F(ColumnStateTest, MovingOntoAnEndFrozenColumnFromItsLeftFreezesBehindIt) {
    KorvoColumn* data = column("data");
    grid.toggleFrozenColumn(data, KorvoColumnFrozen::end);
    EXPECT_EQ(data->frozen, KorvoColumnFrozen::end);
    EventLog log(grid);
    // The target lies to the right of name, so name lands after it and takes over its end
    // freezing.
    grid.moveColumn(column("name"), data);
    EXPECT_EQ(shownFields(), "dlc,data,name");
    EXPECT_EQ(column("name")->frozen, KorvoColumnFrozen::end);
    EXPECT_EQ(log.take().at(0).operations().back(), Op::moveColumn);
}

TEST_F(ColumnStateTest, ToggleFrozenOnAFrozenColumnUnfreezesWhateverIsAsked) {
    KorvoColumn* name = column("name");
    grid.toggleFrozenColumn(name, KorvoColumnFrozen::start);
    // The side asked for is ignored: the call removes the start freezing instead of switching to
    // the end.
    grid.toggleFrozenColumn(name, KorvoColumnFrozen::end);
    EXPECT_EQ(name->frozen, KorvoColumnFrozen::none);
}

TEST_F(ColumnStateTest, FrozenDisplayOrderAndCellPositions) {
    grid.setLayoutWidth(2000);
    grid.toggleFrozenColumn(column("data"), KorvoColumnFrozen::start);
    EXPECT_TRUE(grid.showFrozenColumn());
    // Indexes into the column list in display order: data, at 2, comes first because it is frozen
    // at the start. Cell positions count in this order too, so data is column 0 and dlc moves from
    // 1 to 2.
    EXPECT_EQ(grid.columnIndexesByShowFrozen(), (std::vector<qint64>{2, 0, 1}));
    KorvoCell* dataCell = grid.rowList()[1]->cell("data");
    EXPECT_EQ(grid.cellPositionByCellKey(dataCell->key()), (KorvoGridCellPosition{0, 1}));
    EXPECT_EQ(grid.columnIndex(column("dlc")), 2);
    EXPECT_EQ(grid.firstCell(), grid.rowList()[0]->cell("data"));
    EXPECT_EQ(grid.leftFrozenColumnsWidth(), 200);
    EXPECT_EQ(grid.bodyColumnsWidth(), 400);
}

TEST_F(ColumnStateTest, FreezingIsRefusedWhenTheBodyWouldBeTooNarrow) {
    grid.setLayoutWidth(600); // 600 - 200 = 400 > 206: one frozen column fits
    grid.toggleFrozenColumn(column("name"), KorvoColumnFrozen::start);
    EXPECT_EQ(column("name")->frozen, KorvoColumnFrozen::start);
    // The 200 that name now takes raises the limit from 206 to 406, which the remaining 400
    // doesn't exceed.
    grid.toggleFrozenColumn(column("dlc"), KorvoColumnFrozen::end); // 400 > 406 fails
    EXPECT_EQ(column("dlc")->frozen, KorvoColumnFrozen::none);
}

TEST_F(ColumnStateTest, HidingWithThePresentFlagDoesNothing) {
    EventLog log(grid);
    grid.hideColumn(column("name"), false);
    EXPECT_TRUE(log.take().empty());
    grid.hideColumn(column("name"), true);
    EXPECT_EQ(shownFields(), "dlc,data");
    const auto events = log.take();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].operations().back(), Op::hideColumn);
}

TEST_F(ColumnStateTest, ShowingAFrozenColumnIntoAFullFrozenAreaUnfreezesIt) {
    KorvoColumn* name = column("name");
    // Set on the field itself, so room plays no part yet. It matters when the column is shown
    // again, by then in a narrower grid.
    name->frozen = KorvoColumnFrozen::start;
    grid.hideColumn(name, true);
    grid.setLayoutWidth(400); // 400 - 200 = 200, not more than 206
    grid.hideColumn(name, false);
    EXPECT_FALSE(name->hide);
    EXPECT_EQ(name->frozen, KorvoColumnFrozen::none);
}

TEST_F(ColumnStateTest, HideColumnsTogetherAndShowAll) {
    KorvoColumn* both[] = {column("name"), column("data")};
    grid.hideColumns(both, true);
    EXPECT_EQ(shownFields(), "dlc");
    // The original list also holds dlc, which is shown already and stays as it is.
    grid.hideColumns(grid.columnList().originalList(), false);
    EXPECT_EQ(shownFields(), "name,dlc,data");
}

TEST_F(ColumnStateTest, ResizingBelowTheMinimumStopsAtEightyWithoutListeners) {
    QSignalSpy resized(&grid, &KorvoGridStateManager::columnResized);
    KorvoColumn* name = column("name");
    // 200 - 150 = 50 is raised to 80, and columnResized stays silent. Later 80 + 40 = 120 lies
    // above the minimum and is signalled.
    grid.resizeColumn(name, -150);
    EXPECT_EQ(name->width, 80);
    EXPECT_EQ(resized.count(), 0);
    grid.resizeColumn(name, 40);
    EXPECT_EQ(name->width, 120);
    EXPECT_EQ(resized.count(), 1);
    grid.setResizeMode(KorvoResizeMode::none);
    grid.resizeColumn(name, 40);
    EXPECT_EQ(name->width, 120);
}

TEST_F(ColumnStateTest, InsertColumnsAppendsAtTheEndFillsCellsAndRefusesBeyond) {
    KorvoGridStateManager::Columns added;
    added.push_back(std::make_unique<KorvoColumn>("Count", "count", KorvoColumnType::number()));
    // Index 3 equals the number of columns, so this appends. Further down, 9 lies beyond the four
    // columns there are by then, and the call changes nothing.
    grid.insertColumns(3, std::move(added));
    EXPECT_EQ(shownFields(), "name,dlc,data,count");
    for (const KorvoRow* row : grid.rowList()) {
        ASSERT_NE(row->cell("count"), nullptr);
        EXPECT_EQ(row->cell("count")->value(), QVariant(qint64(0)));
        EXPECT_EQ(row->cell("count")->column(), column("count"));
    }
    KorvoGridStateManager::Columns tooFar;
    tooFar.push_back(std::make_unique<KorvoColumn>("X", "x", KorvoColumnType::text()));
    grid.insertColumns(9, std::move(tooFar));
    EXPECT_EQ(shownFields(), "name,dlc,data,count");

    KorvoGridStateManager::Columns first;
    first.push_back(std::make_unique<KorvoColumn>("Y", "y", KorvoColumnType::text("-")));
    // Rows that exist already get a cell holding the default of the column's type, here a dash, as
    // the number column above gave 0.
    grid.insertColumns(0, std::move(first));
    EXPECT_EQ(shownFields(), "y,name,dlc,data,count");
    EXPECT_EQ(grid.rowList()[0]->cell("y")->value().toString(), "-");
}

TEST_F(ColumnStateTest, InsertedFrozenColumnsThatDoNotFitAreUnfrozen) {
    grid.setLayoutWidth(500);
    KorvoGridStateManager::Columns added;
    for (const char* field : {"f1", "f2"}) {
        added.push_back(std::make_unique<KorvoColumn>(field, field, KorvoColumnType::text()));
        added.back()->frozen = KorvoColumnFrozen::start;
    }
    // Room is handed out in column order: f1 uses 200, so f2 no longer fits and goes in unfrozen
    // rather than being dropped.
    grid.insertColumns(0, std::move(added));
    EXPECT_EQ(column("f1")->frozen, KorvoColumnFrozen::start); // 500 - 200 > 206
    EXPECT_EQ(column("f2")->frozen, KorvoColumnFrozen::none);  // 500 - 400 > 206 fails
}

TEST_F(ColumnStateTest, RemoveColumnsTakesTheirCellsFromEveryRow) {
    grid.setCurrentCell(grid.rowList()[0]->cell("dlc"), 0);
    grid.removeColumns({column("dlc")});
    EXPECT_EQ(shownFields(), "name,data");
    EXPECT_EQ(grid.currentCell(), nullptr);
    // Walks the original list, so the check is not limited to the rows shown.
    for (const KorvoRow* row : grid.rowList().originalList())
        EXPECT_EQ(row->cell("dlc"), nullptr);
}

TEST(ColumnGroups, RunsOfNeighboursUnderOneGroup) {
    KorvoGridStateManager::Columns columns;
    // Group A lists a and b, but c stands between them, so A splits into the two pairs A-a and
    // A-b, each one column wide.
    for (const char* field : {"a", "c", "b", "d"})
        columns.push_back(std::make_unique<KorvoColumn>(field, field, KorvoColumnType::text()));
    std::vector<KorvoColumnGroup> groups{
        {"A", {"a", "b"}, KorvoColumnTextAlign::center, false, "A"},
        {"B", {"c"}, KorvoColumnTextAlign::center, false, "B"}};
    KorvoGridStateManager grid(std::move(columns), {}, KorvoGridMode::normal, groups);
    EXPECT_TRUE(grid.showColumnGroups());
    const auto pairs = grid.separateLinkedGroup();
    ASSERT_EQ(pairs.size(), 4u);
    EXPECT_EQ(pairs[0].key, "A-a");
    EXPECT_EQ(pairs[1].key, "B-c");
    EXPECT_EQ(pairs[2].key, "A-b");
    EXPECT_EQ(pairs[3].group.title, "d"); // listed by no group: a group of its own
    EXPECT_TRUE(pairs[3].group.expandedColumn);
    EXPECT_EQ(pairs[0].width(), 200);

    KorvoColumn* a = grid.columnList()[0];
    EXPECT_EQ(a->group->title, "A");
    // Both pointers are read before the call removes anything. Group A loses its last columns and
    // is dropped, so B moves to index 0.
    grid.removeColumns({a, grid.columnList()[2]});
    EXPECT_EQ(grid.columnGroupList().originalLength(), 1);
    EXPECT_EQ(grid.columnGroupList()[0]->title, "B");
}

TEST(ColumnGroups, NoGroupsNoPairs) {
    KorvoGridStateManager grid(gridColumns(), {});
    EXPECT_TRUE(grid.separateLinkedGroup().empty());
    // Asking for groups has no effect while the grid has none.
    grid.setShowColumnGroups(true);
    EXPECT_FALSE(grid.showColumnGroups());
}

} // namespace
