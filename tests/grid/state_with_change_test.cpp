/*
 * Checks when a view bound to the grid refreshes its data and when it asks for a repaint. The grid
 * queues its change events, so the tests make changes first and then run the event loop to deliver
 * them. The view's kind decides which operations reach updateState; a repaint also needs a changed
 * value, a grid that has been laid out and a mounted view.
 */
#include "grid/korvo_state_with_change.h"
#include "grid_fixture.h"

#include <gtest/gtest.h>

using namespace velmar;
using namespace velmar::testing;

namespace {

// A row section's state: it shows the number of shown rows.
class RowCountView : public KorvoStateWithChange {
public:
    RowCountView(KorvoGridStateManager& grid, KorvoViewKind kind)
        : KorvoStateWithChange(grid, kind) {}

    // Empty until the first update, so the first count differs from it and leads to a repaint even
    // if the grid itself has not changed in size.
    std::optional<qsizetype> rowCount;
    int updates = 0;
    int repaints = 0;
    bool mounted = true;

protected:
    void updateState(const KorvoNotifierEvent&) override {
        ++updates;
        // Passing the old and the new value through update() is what lets the base class notice a
        // change; a plain assignment would refresh the count without a repaint.
        rowCount = update(rowCount, stateManager().rowList().length());
    }
    void markNeedsRebuild() override { ++repaints; }
    bool isMounted() const override { return mounted; }
};

class StateWithChangeTest : public ::testing::Test {
protected:
    // The layout width is set here because a grid without one suppresses repaints.
    StateWithChangeTest() : grid(gridColumns(), gridRows({"a", "b"})) { grid.setLayoutWidth(800); }
    KorvoGridStateManager grid;
};

TEST_F(StateWithChangeTest, RepaintsOnlyForItsOperationsAndRealChanges) {
    RowCountView rows(grid, KorvoViewKind::KorvoBodyRows);
    grid.appendRows(gridRows({"c"}));
    QCoreApplication::processEvents();
    EXPECT_EQ(rows.rowCount, 2 + 1);
    EXPECT_EQ(rows.repaints, 1); // no old value yet: changed

    grid.setCurrentCell(grid.rowList()[0]->cell("name"), 0); // not a row-section operation
    QCoreApplication::processEvents();
    EXPECT_EQ(rows.updates, 1);

    grid.toggleAllRowChecked(true); // neither
    grid.sortBySortIdx();           // concerns rows, but the count stays
    QCoreApplication::processEvents();
    EXPECT_EQ(rows.updates, 2);
    EXPECT_EQ(rows.repaints, 1);
}

TEST_F(StateWithChangeTest, CheckboxSeesOnlyCheckMarks) {
    RowCountView checkbox(grid, KorvoViewKind::CheckboxSelectionWidget);
    // Both changes are made before events are delivered, but the added row does not concern a
    // checkbox, so one update is expected.
    grid.appendRows(gridRows({"c"}));
    grid.setRowChecked(grid.rowList()[0], true);
    QCoreApplication::processEvents();
    EXPECT_EQ(checkbox.updates, 1);
}

TEST_F(StateWithChangeTest, NoRepaintBeforeLayoutOrWhileHidden) {
    KorvoGridStateManager unlaid(gridColumns(), {});
    RowCountView rows(unlaid, KorvoViewKind::KorvoBodyRows);
    unlaid.appendRows(gridRows({"a"}));
    QCoreApplication::processEvents();
    EXPECT_EQ(rows.rowCount, 1); // data refreshed all the same
    EXPECT_EQ(rows.repaints, 0);

    RowCountView hidden(grid, KorvoViewKind::Other);
    hidden.mounted = false;
    grid.appendRows(gridRows({"c"}));
    QCoreApplication::processEvents();
    EXPECT_EQ(hidden.rowCount, 3);
    EXPECT_EQ(hidden.repaints, 0);
}

TEST_F(StateWithChangeTest, DestroyedViewIsNoLongerCalled) {
    auto rows = std::make_unique<RowCountView>(grid, KorvoViewKind::KorvoBodyRows);
    grid.appendRows(gridRows({"c"}));
    rows.reset(); // the event is still queued
    QCoreApplication::processEvents();
    // Reaching this line is the result: delivering the queued event must not call into the
    // destroyed view.
    SUCCEED();
}

} // namespace
