/*
 * Exercises the row side of the grid state manager: adding, inserting, moving and removing rows,
 * paging, filtering and check marks. Two orders run through the tests, the list order and the
 * sortIdx numbers that sortBySortIdx restores, and edits must keep them in step. Indexes passed to
 * the grid refer to the shown rows, while allNames and originalList look at the whole list behind
 * page and filter. The current cell is kept both as a cell and as a position, which can drift
 * apart when the page changes without a reset.
 */
#include "grid_fixture.h"

#include "grid/korvo_row_disposal.h"

#include <QSignalSpy>
#include <QThread>
#include <QThreadPool>

#include <gtest/gtest.h>

using namespace velmar;
using namespace velmar::testing;
using Op = KorvoOperation;

namespace {

using Numbers = std::vector<qint64>;

// A QObject can be neither copied nor moved. Returning an unnamed object builds it directly in the
// caller's variable, so a named local here would not compile.
KorvoGridStateManager manager(const QStringList& names) {
    return KorvoGridStateManager(gridColumns(), gridRows(names));
}

// Runs the static preparation step on rows outside a grid. Both start with number 7, so it is
// visible whether a call has numbered them.
TEST(InitializeRows, NumbersAttachesAndSkipsWhatIsMissing) {
    KorvoColumn name("Name", "name", KorvoColumnType::text());
    KorvoColumn dlc("DL", "dlc", KorvoColumnType::number());
    auto complete = gridRow("a", 0);
    auto lacking = std::make_unique<KorvoRow>(
        std::vector<std::pair<QString, QVariant>>{{"name", QString("b")}});
    complete->setSortIdx(7);
    lacking->setSortIdx(7);
    KorvoRow* rows[] = {complete.get(), lacking.get()};

    KorvoGridStateManager::initializeRows({}, rows);
    EXPECT_EQ(complete->sortIdx(), 7); // no columns: untouched
    EXPECT_FALSE(complete->initialized());

    KorvoColumn* columns[] = {&name, &dlc};
    // With the last argument false, cells are attached to their columns but the existing numbers
    // stay; with true below, numbering starts at 0 in list order.
    KorvoGridStateManager::initializeRows(columns, rows, false);
    EXPECT_TRUE(complete->initialized());
    EXPECT_EQ(complete->sortIdx(), 7);
    EXPECT_EQ(lacking->cell("name")->column(), &name); // prepared for the column it has
    // A column for which the row has no cell is passed over, and no cell is made up for it.
    EXPECT_EQ(lacking->cell("dlc"), nullptr);

    KorvoGridStateManager::initializeRows(columns, rows, true);
    EXPECT_EQ(complete->sortIdx(), 0);
    EXPECT_EQ(lacking->sortIdx(), 1);
}

TEST(RowState, ConstructionNumbersRowsAndFormatsNumbers) {
    KorvoGridStateManager::Rows rows;
    rows.push_back(gridRow("a"));
    // The fractional value goes in before the row has a column. Only when the grid is constructed
    // does the number column round 12.6 to the integer 13.
    rows.back()->cell("dlc")->setValue(12.6);
    rows.push_back(gridRow("b"));
    KorvoGridStateManager grid(gridColumns(), std::move(rows));
    EXPECT_EQ(sortIdxs(grid), (Numbers{0, 1}));
    EXPECT_EQ(grid.rowList()[0]->cell("dlc")->value(), QVariant(qint64(13)));
    EXPECT_EQ(grid.rowList()[0]->cell("dlc")->row(), grid.rowList()[0]);
}

TEST(RowState, AppendNumbersOnAndPublishesOnce) {
    auto grid = manager({});
    EventLog log(grid);
    grid.appendRows(gridRows({"a", "b"}));
    EXPECT_EQ(sortIdxs(grid), (Numbers{0, 1}));
    grid.appendRows(gridRows({"c"}));
    EXPECT_EQ(sortIdxs(grid), (Numbers{0, 1, 2}));
    EXPECT_EQ(grid.rowList()[2]->state(), KorvoRowState::added);
    const auto events = log.take();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].operations(), QList<Op>{Op::appendRows});
}

TEST(RowState, MissingRowsAreSkipped) {
    auto grid = manager({"a"});
    // The selection starts on row 0, and inserting above it must shift it. The list has two
    // entries but one is null, so the position may move by one only, from 0 to 1.
    grid.setCurrentSelectingPosition(KorvoGridCellPosition{0, 0});
    auto rows = gridRows({"x"});
    rows.push_back(nullptr);
    grid.insertRows(0, std::move(rows));
    EXPECT_EQ(allNames(grid), "x,a");
    EXPECT_EQ(grid.currentSelectingPosition()->rowIdx, 1);
    KorvoGridStateManager::Rows none;
    none.push_back(nullptr);
    // A list of nothing but null rows adds no row and uses up no number.
    grid.appendRows(std::move(none));
    EXPECT_EQ(sortIdxs(grid), (Numbers{0, 1}));
}

TEST(RowState, AppendAfterLastRowNumberedNine) {
    auto grid = manager({"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"});
    // The last number is 9, so the new rows get 10 and 11 and the numbering passes from one digit
    // to two.
    grid.appendRows(gridRows({"x", "y"}));
    EXPECT_EQ(sortIdxs(grid), (Numbers{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
}

TEST(RowState, InsertAtTopRenumbersFollowingRows) {
    auto grid = manager({"a", "b", "c", "d", "e"});
    grid.insertRows(0, gridRows({"x", "y"}));
    EXPECT_EQ(allNames(grid), "x,y,a,b,c,d,e");
    EXPECT_EQ(sortIdxs(grid), (Numbers{0, 1, 2, 3, 4, 5, 6}));
}

TEST(RowState, InsertWhileSortedShiftsOnlyLaterNumbers) {
    auto grid = manager({"c", "a", "b"});     // sortIdx c0 a1 b2
    grid.sortAscending(column(grid, "name")); // a1 b2 c0
    // The new row takes the number of the row it displaces, b with 2, and numbers from 2 upwards
    // rise by one, so b becomes 3. The rows c with 0 and a with 1 keep theirs, which is why
    // sorting by number gives c, a, x, b.
    grid.insertRows(1, gridRows({"x"}));      // before b: takes number 2
    EXPECT_EQ(allNames(grid), "a,x,b,c");
    EXPECT_EQ(sortIdxs(grid), (Numbers{1, 2, 3, 0}));
    grid.sortBySortIdx();
    EXPECT_EQ(allNames(grid), "c,a,x,b");
}

TEST(RowState, InsertPastTheEndAppendsAndEmptyInsertStillPublishes) {
    auto grid = manager({"a", "b", "c"});
    EventLog log(grid);
    // An index beyond the last row is cut down to the end of the list instead of being refused.
    grid.insertRows(100, gridRows({"x"}));
    EXPECT_EQ(allNames(grid), "a,b,c,x");
    EXPECT_EQ(sortIdxs(grid), (Numbers{0, 1, 2, 3}));
    grid.insertRows(0, {});
    const auto events = log.take();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].operations(), QList<Op>{Op::insertRows});
}

TEST(RowState, InsertOnAPageKeepsNumbersUnique) {
    auto grid = manager({"a", "b", "c", "d", "e"});
    grid.setPageSize(2);
    grid.setPage(1);                     // a b
    grid.insertRows(2, gridRows({"x"})); // past the page: right after b
    EXPECT_EQ(allNames(grid), "a,b,x,c,d,e");
    // Sorting by name puts x last, and sorting by number must bring it back between b and c. This
    // works only if x did not get a number that another row already has.
    grid.sortAscending(column(grid, "name"));
    grid.sortBySortIdx();
    EXPECT_EQ(allNames(grid), "a,b,x,c,d,e");
}

TEST(RowState, AppendGoesToTheEndWhateverPageOrFilterIsShown) {
    auto grid = manager({"a", "b", "c", "d", "e"});
    // The filter hides e, yet the appended row must come after it in the whole list and get number
    // 5. The shown rows are then a, b, c, d and x, so x stands alone on the third page of two.
    grid.setFilter([](const KorvoRow& row) { return row.cell("name")->value() != "e"; });
    grid.setPageSize(2);
    grid.setPage(1);
    grid.appendRows(gridRows({"x"}));
    EXPECT_EQ(allNames(grid), "a,b,c,d,e,x");
    EXPECT_EQ(grid.rowList().originalList().back()->sortIdx(), 5);
    grid.setPage(3);
    EXPECT_EQ(shownNames(grid), "x"); // added rows stay shown until the filter is set again
}

TEST(RowState, PrependKeepsTheCurrentCellOnItsRowAndScrolls) {
    auto grid = manager({"a", "b"});
    KorvoRow* b = grid.rowList()[1];
    grid.setCurrentCell(b->cell("name"), 1);
    QSignalSpy scroll(&grid, &KorvoGridStateManager::scrollByDirectionRequested);
    auto rows = gridRows({"x", "y"});
    grid.prependRows(std::move(rows));
    // The current cell follows its row: b moves from index 1 to 3 when two rows go in above it.
    EXPECT_EQ(grid.currentRow(), b);
    EXPECT_EQ(grid.currentCellPosition()->rowIdx, 3);
    ASSERT_EQ(scroll.count(), 1);
    // The scroll distance is 46 for each prepended row, which keeps the same rows in view.
    EXPECT_EQ(scroll[0][1].toDouble(), 2 * 46.0);
}

TEST(RowState, RemovingTheCurrentRowClearsTheCurrentCell) {
    auto grid = manager({"a", "b", "c"});
    KorvoRow* b = grid.rowList()[1];
    grid.setCurrentCell(b->cell("name"), 1);
    // The array only points at the row, which the grid owns. Removing so few rows destroys them at
    // once, so b must not be used after the call.
    KorvoRow* gone[] = {b};
    grid.removeRows(gone);
    EXPECT_EQ(grid.currentCell(), nullptr);
    EXPECT_EQ(allNames(grid), "a,c");
}

TEST(RowState, RemovingTheCurrentCellsRowBehindAStalePositionNeverDangles) {
    auto grid = manager({"a", "b", "c"});
    KorvoRow* c = grid.rowList()[2];
    grid.setCurrentCell(c->cell("name"), 2);
    // The stale position cannot lead to the row being removed, so the current cell must be cleared
    // by looking at the cell's own row. Otherwise currentCell would point into a destroyed row.
    grid.setPageSize(1);
    grid.setPage(1, false); // position 2 is stale now; the cell's row is off the page
    KorvoRow* gone[] = {c};
    grid.removeRows(gone);
    EXPECT_EQ(grid.currentCell(), nullptr);
}

TEST(RowState, RemoveCurrentRowAtAStaleIndexDoesNothing) {
    auto grid = manager({"a", "b", "c"});
    grid.setCurrentCellPosition(KorvoGridCellPosition{0, 2});
    grid.setPageSize(1);
    grid.setPage(1, false); // one row shown: position 2 names no row now
    // Removal goes by the position among the shown rows, and with one row shown index 2 is out of
    // range. Position 0 further down names a, which is then removed.
    grid.removeCurrentRow();
    EXPECT_EQ(allNames(grid), "a,b,c");
    grid.setCurrentCellPosition(KorvoGridCellPosition{0, 0});
    grid.removeCurrentRow();
    EXPECT_EQ(allNames(grid), "b,c");
}

TEST(RowState, RemoveAllRowsOnEmptyGridPublishesNothing) {
    auto grid = manager({});
    EventLog log(grid);
    grid.removeAllRows();
    EXPECT_TRUE(log.take().empty());
    grid.appendRows(gridRows({"a"}));
    grid.removeAllRows();
    EXPECT_EQ(grid.rowList().originalLength(), 0);
    // Numbering starts again at 0 once the grid has been emptied, and does not go on from the
    // removed rows.
    grid.appendRows(gridRows({"b"}));
    EXPECT_EQ(sortIdxs(grid), (Numbers{0}));
}

// Records the thread that destroys the last reference to it.
struct DestroyingThread {
    explicit DestroyingThread(QThread** on) : destroyedOn(on) {}
    QThread** destroyedOn;
    // Copies of the cell value share this object through a shared_ptr, so this runs once, on the
    // thread that lets go of the last copy.
    ~DestroyingThread() { *destroyedOn = QThread::currentThread(); }
};

// Freeing tens of thousands of rows would hold up the user-interface thread: a removal of many
// rows leaves their destruction to a worker thread, a removal of a few destroys them at once.
TEST(RowState, RemoveAllRowsDestroysManyRowsOnAWorkerThread) {
    // The two counts lie on either side of the limit: one below it the rows are destroyed in
    // place, and from the limit itself on they go to a worker.
    for (const size_t count : {ROWS_DESTROYED_IN_PLACE - 1, ROWS_DESTROYED_IN_PLACE}) {
        SCOPED_TRACE(count);
        // Declared before the rows and the grid so that it outlives them, because the marker's
        // destructor writes through a pointer to it.
        QThread* destroyedOn = nullptr;
        KorvoGridStateManager::Rows rows;
        for (size_t i = 0; i < count; ++i)
            rows.push_back(gridRow(QString::number(i)));
        rows.back()->cell("data")->setValue(
            QVariant::fromValue(std::make_shared<DestroyingThread>(&destroyedOn)));
        KorvoGridStateManager grid(gridColumns(), std::move(rows));

        grid.removeAllRows();
        EXPECT_EQ(grid.rowList().originalLength(), 0);
        // The worker may still be destroying rows. Waiting here makes sure the thread has been
        // recorded before it is read, and that nothing writes to the variable after this round
        // ends.
        QThreadPool::globalInstance()->waitForDone();
        ASSERT_NE(destroyedOn, nullptr);
        EXPECT_EQ(destroyedOn == QThread::currentThread(), count < ROWS_DESTROYED_IN_PLACE);
    }
}

TEST(RowState, MoveRenumbersSoThatSortIdxKeepsTheMovedOrder) {
    auto grid = manager({"a", "b", "c", "d"});
    KorvoRow* d = grid.rowList()[3];
    KorvoRow* moved[] = {d};
    // Moving d to index 1 also deals the numbers out again in the new order. Had d kept number 3,
    // sorting by number at the end would put it last again.
    grid.moveRowsByIndex(moved, 1);
    EXPECT_EQ(allNames(grid), "a,d,b,c");
    EXPECT_EQ(sortIdxs(grid), (Numbers{0, 1, 2, 3}));
    grid.sortDescending(column(grid, "name"));
    grid.sortBySortIdx();
    EXPECT_EQ(allNames(grid), "a,d,b,c");
}

TEST(RowState, CheckMarksOnTheShownPageOnly) {
    auto grid = manager({"a", "b", "c", "d"});
    grid.setPageSize(2);
    grid.setPage(2);
    // Page 2 shows c and d, so a and b must stay unchecked.
    grid.toggleAllRowChecked(true);
    EXPECT_FALSE(grid.rowList().originalList()[0]->checked());
    EXPECT_TRUE(grid.rowList().originalList()[2]->checked());
    EXPECT_EQ(grid.tristateCheckedRow(), true);
    // The summary covers the shown page: true when its rows are all checked, false when none is,
    // and no value when they differ, as here with c off and d on.
    grid.setRowChecked(grid.rowList()[0], false);
    EXPECT_EQ(grid.tristateCheckedRow(), std::nullopt);
    grid.setPage(1);
    EXPECT_EQ(grid.tristateCheckedRow(), false);
}

TEST(Pagination, PagesOfTheFilteredRows) {
    QStringList names;
    for (int i = 1; i <= 31; ++i)
        names.append(QString::number(i));
    auto grid = manager(names);
    grid.setPageSize(15);
    EXPECT_EQ(grid.totalPage(), 3);
    grid.setPage(3);
    EXPECT_EQ(shownNames(grid), "31");
    grid.setFilter([](const KorvoRow& row) { return row.cell("name")->value().toInt() <= 10; });
    // The filter leaves ten rows on a single page, so the page number has to come back from 3 to
    // 1.
    grid.resetPage();
    EXPECT_EQ(grid.page(), 1);
    EXPECT_EQ(grid.rowList().length(), 10);
}

TEST(Pagination, EmptyGridGoesToPageZero) {
    auto grid = manager({});
    EXPECT_EQ(grid.totalPage(), 0);
    // No rows means no pages, so the reset goes to page 0, while page numbers otherwise start at
    // 1.
    grid.resetPage();
    EXPECT_EQ(grid.page(), 0);
    EXPECT_TRUE(grid.rowList().isEmpty());
}

TEST(Pagination, PageSizeBelowOneIsRefused) {
    auto grid = manager({"a", "b"});
    EventLog log(grid);
    // A refused size returns false, leaves the previous size of 40 in place and publishes no
    // event.
    EXPECT_FALSE(grid.setPageSize(0));
    EXPECT_FALSE(grid.setPageSize(-3));
    EXPECT_EQ(grid.pageSize(), 40);
    EXPECT_EQ(grid.totalPage(), 1);
    EXPECT_TRUE(log.take().empty());
    EXPECT_TRUE(grid.setPageSize(1));
    EXPECT_EQ(grid.rowList().length(), 2); // shown rows change only with the next page
    grid.resetPage();
    EXPECT_EQ(grid.rowList().length(), 1);
}

TEST(RowFilter, SetFilterResetsRowStatesAndCurrentCell) {
    auto grid = manager({"a", "b"});
    grid.appendRows(gridRows({"c"}));
    grid.setCurrentCell(grid.rowList()[0]->cell("name"), 0);
    EventLog log(grid);
    grid.setFilter([](const KorvoRow& row) { return row.cell("name")->value() != "c"; });
    EXPECT_EQ(shownNames(grid), "a,b");
    EXPECT_EQ(grid.currentCell(), nullptr);
    EXPECT_TRUE(grid.hasFilter());
    const auto events = log.take();
    ASSERT_EQ(events.size(), 1u);
    // The check asks whether setFilter is among the operations, since one event can carry several.
    EXPECT_TRUE(events[0].operations().contains(Op::setFilter));
    // An empty function removes the filter, and the hidden row comes back.
    grid.setFilter({});
    EXPECT_FALSE(grid.hasFilter());
    EXPECT_EQ(shownNames(grid), "a,b,c");
}

} // namespace
