/*
 * Checks which cell of a grid is current, where the selection ends and how the grid mode affects
 * both. Each test starts from a fresh grid with three columns and the rows a, b and c, drives it
 * through the setters, then reads the state back or looks at the events gathered by an EventLog. A
 * KorvoGridCellPosition gives the column first and the row second, both counted from 0.
 */
#include "grid_fixture.h"

#include <gtest/gtest.h>

using namespace velmar;
using namespace velmar::testing;
using Op = KorvoOperation;

namespace {

class CellStateTest : public ::testing::Test {
protected:
    CellStateTest() : grid(gridColumns(), gridRows({"a", "b", "c"})) {}
    // Looks the row up among the rows shown, with no check of its own, so row must lie inside
    // rowList().
    KorvoCell* cell(qint64 row, const QString& field) { return grid.rowList()[row]->cell(field); }

    KorvoGridStateManager grid;
};

TEST_F(CellStateTest, SettingTheCurrentCellAgainPublishesNothing) {
    grid.setCurrentCell(cell(1, "dlc"), 1);
    EXPECT_EQ(grid.currentCellPosition(), (KorvoGridCellPosition{1, 1}));
    EXPECT_EQ(grid.currentColumnField(), "dlc");
    EventLog log(grid);
    // The cell is already current, so the differing row 2 is ignored and rowIdx stays 1.
    grid.setCurrentCell(cell(1, "dlc"), 2);
    EXPECT_TRUE(log.take().empty());
    EXPECT_EQ(grid.currentCellPosition()->rowIdx, 1);
}

TEST_F(CellStateTest, OutOfRangeOrForeignCellsAreRefused) {
    grid.setCurrentCell(cell(0, "name"), 3);
    grid.setCurrentCell(cell(0, "name"), -1);
    grid.setCurrentCell(cell(0, "name"), std::nullopt);
    // Its cell has a known field and row index 0 is valid, which leaves the cell's owner as the
    // only reason for the refusal.
    KorvoRow stranger({{"name", QString("x")}});
    grid.setCurrentCell(stranger.cell("name"), 0); // not a cell of this grid
    EXPECT_EQ(grid.currentCell(), nullptr);
}

TEST_F(CellStateTest, ChoosingACellEndsEditingAndClearsTheSelection) {
    grid.setCurrentCell(cell(0, "name"), 0);
    grid.setEditing(true);
    EXPECT_TRUE(grid.isEditing());
    grid.setCurrentSelectingPosition(KorvoGridCellPosition{2, 2});
    EXPECT_TRUE(grid.currentSelectingPosition().has_value());
    grid.setCurrentCell(cell(1, "name"), 1);
    EXPECT_FALSE(grid.isEditing());
    EXPECT_FALSE(grid.currentSelectingPosition().has_value());
}

TEST_F(CellStateTest, PositionNoneClearsTheCellInOneEvent) {
    grid.setCurrentCell(cell(0, "name"), 0);
    EventLog log(grid);
    grid.setCurrentCellPosition(KorvoGridCellPosition{0, 0}); // equal: nothing
    EXPECT_TRUE(log.take().empty());
    // Cell and position go in one call, and listeners get a single event holding the two
    // operations in this order.
    grid.setCurrentCellPosition(std::nullopt);
    const auto events = log.take();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].operations(),
              (QList<Op>{Op::clearCurrentCell, Op::setCurrentCellPosition}));
    EXPECT_EQ(grid.currentCell(), nullptr);
}

TEST_F(CellStateTest, InvalidPositionsAreRefused) {
    // A missing column, then indexes just outside 0 to 2 on both axes. None is stored, so each
    // pass still starts without a position.
    for (const auto& position :
         {KorvoGridCellPosition{std::nullopt, 0}, KorvoGridCellPosition{-1, 0},
          KorvoGridCellPosition{3, 0}, KorvoGridCellPosition{0, 3}, KorvoGridCellPosition{0, -1}}) {
        EXPECT_TRUE(grid.isInvalidCellPosition(position));
        grid.setCurrentCellPosition(position);
        EXPECT_FALSE(grid.currentCellPosition().has_value());
    }
}

TEST_F(CellStateTest, FilteringOutTheCurrentRowClearsTheCell) {
    grid.setCurrentCell(cell(2, "name"), 2);
    // Two rows a page put a and b on page 1 and leave c, the current row, on page 2.
    grid.setPageSize(2);
    grid.setPage(1, false); // keeps the current cell; its row is off the page now
    grid.updateCurrentCellPosition();
    EXPECT_EQ(grid.currentCell(), nullptr);
}

TEST_F(CellStateTest, MovesStopAtTheEdges) {
    const KorvoGridCellPosition topLeft{0, 0};
    const KorvoGridCellPosition bottomRight{2, 2};
    EXPECT_FALSE(grid.canMoveCell(topLeft, KorvoMoveDirection::left));
    EXPECT_FALSE(grid.canMoveCell(topLeft, KorvoMoveDirection::up));
    EXPECT_TRUE(grid.canMoveCell(topLeft, KorvoMoveDirection::right));
    EXPECT_TRUE(grid.canMoveCell(topLeft, KorvoMoveDirection::down));
    EXPECT_FALSE(grid.canMoveCell(bottomRight, KorvoMoveDirection::down));
    EXPECT_FALSE(grid.canMoveCell(bottomRight, KorvoMoveDirection::right));
    EXPECT_TRUE(grid.canNotMoveCell(std::nullopt, KorvoMoveDirection::down));
}

TEST_F(CellStateTest, GridModeChoosesTheSelectingModeAndResets) {
    grid.setCurrentCell(cell(0, "name"), 0);
    grid.setGridMode(KorvoGridMode::multiSelect);
    EXPECT_EQ(grid.selectingMode(), KorvoGridSelectingMode::row);
    EXPECT_EQ(grid.currentCell(), nullptr);
    EventLog log(grid);
    grid.setGridMode(KorvoGridMode::multiSelect);
    EXPECT_TRUE(log.take().empty());
    grid.setGridMode(KorvoGridMode::select);
    EXPECT_EQ(grid.selectingMode(), KorvoGridSelectingMode::none);
}

TEST_F(CellStateTest, OnSelectedOnlyInSelectModes) {
    int calls = 0;
    std::vector<KorvoRow*> selected;
    grid.onSelected = [&](const KorvoGridOnSelectedEvent& event) {
        ++calls;
        selected = event.selectedRows;
    };
    grid.handleOnSelected();
    EXPECT_EQ(calls, 0);
    // The mode has to come first, because changing it drops the current cell. The span from row 0
    // to row 1 then gives two selected rows.
    grid.setGridMode(KorvoGridMode::multiSelect);
    grid.setCurrentCell(cell(0, "name"), 0);
    grid.setCurrentSelectingPosition(KorvoGridCellPosition{0, 1});
    grid.handleOnSelected();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(selected.size(), 2u);
}

TEST_F(CellStateTest, SelectionFollowsRowsInsertedAndRemovedAbove) {
    grid.setCurrentSelectingPosition(KorvoGridCellPosition{0, 1}); // cell of b
    // One row put in at 0 moves b from row 1 to row 2, and the position goes with it; removing
    // that row brings it back to 1 with the column untouched.
    grid.insertRows(0, gridRows({"x"}));
    EXPECT_EQ(grid.currentSelectingPosition()->rowIdx, 2);
    KorvoRow* gone[] = {grid.rowList()[0]};
    grid.removeRows(gone);
    EXPECT_EQ(grid.currentSelectingPosition(), (KorvoGridCellPosition{0, 1}));
}

} // namespace
