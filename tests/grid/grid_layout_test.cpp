/*
 * Checks the rectangles and column positions that KorvoGridLayout works out from a state manager,
 * a style and a size. A helper builds the manager, each test changes its settings, and the static
 * layout calls then read them, so a setting has to be made before the call it should affect. The
 * width goes in twice, to the manager through setLayoutWidth and to compute in its input, and the
 * tests that set both pass the same value.
 */
#include "grid/korvo_grid_layout.h"
#include "grid/korvo_grid_state_manager.h"

#include <gtest/gtest.h>

using namespace velmar;

namespace {

// Columns "a" (frozen at the start), "b", "c", "d" (frozen at the end), each 200 wide.
std::unique_ptr<KorvoGridStateManager> frozenGrid() {
    KorvoGridStateManager::Columns columns;
    for (const char* field : {"a", "b", "c", "d"})
        columns.push_back(std::make_unique<KorvoColumn>(field, field, KorvoColumnType::text()));
    columns.front()->frozen = KorvoColumnFrozen::start;
    columns.back()->frozen = KorvoColumnFrozen::end;
    // The manager takes over the columns here, so tests reach them through manager->columns() from
    // now on.
    return std::make_unique<KorvoGridStateManager>(std::move(columns),
                                                   KorvoGridStateManager::Rows{});
}

// Writes each column as name@x, so one list comparison checks which columns a pane holds, their
// order and their x, which counts from the pane's own left edge.
QStringList fields(const std::vector<KorvoPlacedColumn>& placed) {
    QStringList result;
    for (const KorvoPlacedColumn& p : placed)
        result.append(p.column->field + "@" + QString::number(p.x));
    return result;
}

const KorvoGridStyleConfig style;

} // namespace

// The frozen columns take 200 + 200, so the limit is 606. At exactly 606 all four columns share
// the body; one pixel more brings the panes.
TEST(GridLayout, FrozenPanesOnlyWhenWiderThanFrozenWidthsPlus206KeepingTheColumnsFrozen) {
    auto manager = frozenGrid();
    manager->setLayoutWidth(606);
    KorvoGridLayout layout = KorvoGridLayout::compute(*manager, style, {606, 400});
    EXPECT_FALSE(manager->showFrozenColumn());
    EXPECT_TRUE(layout.left.empty());
    EXPECT_TRUE(layout.leftRows.isEmpty());
    EXPECT_EQ(fields(layout.body), (QStringList{"a@0", "b@200", "c@400", "d@600"}));
    // The user's setting survives the narrow moment.
    EXPECT_EQ(manager->columns().front()->frozen, KorvoColumnFrozen::start);

    manager->setLayoutWidth(607);
    layout = KorvoGridLayout::compute(*manager, style, {607, 400});
    EXPECT_TRUE(manager->showFrozenColumn());
    EXPECT_EQ(fields(layout.left), QStringList{"a@0"});
    EXPECT_EQ(fields(layout.body), (QStringList{"b@0", "c@200"}));
    EXPECT_EQ(fields(layout.right), QStringList{"d@0"});
    EXPECT_EQ(layout.leftRows, QRectF(0, 46, 200, 354));
    EXPECT_EQ(layout.leftDivider, QRectF(200, 0, 1, 400));
    // The left pane and its divider take 201, and so do the right pane and its divider, leaving
    // 607 - 402 = 205 for a body whose columns need 400.
    EXPECT_EQ(layout.bodyRows, QRectF(201, 46, 607 - 402, 354));
    EXPECT_EQ(layout.rightRows, QRectF(407, 46, 200, 354));
    EXPECT_DOUBLE_EQ(layout.bodyColumnsWidth, 400);

    KorvoGridLayout::placeColumns(*manager);
    EXPECT_EQ(manager->columns()[2]->startPosition, 200);
    EXPECT_EQ(manager->columns()[3]->startPosition, 0);
}

TEST(GridLayout, RowsTopOffsetCountsAnUnmeasuredHeader) {
    auto manager = frozenGrid();
    struct Case {
        bool hasHeader;
        std::optional<double> headerHeight;
        bool filterRow;
        double expected;
    };
    for (const Case& c : {Case{false, {}, false, 45}, Case{true, {}, false, 46 + 45},
                          Case{true, {}, true, 46 + 45 + 45}, Case{true, 30, false, 30 + 45}}) {
        // The cases share one manager, so the filter row is set each time; otherwise the third
        // case would carry over into the fourth.
        manager->setShowColumnFilter(c.filterRow);
        KorvoGridLayoutInput input{600, 400};
        input.hasHeader = c.hasHeader;
        input.headerHeight = c.headerHeight;
        EXPECT_EQ(KorvoGridLayout::rowsTopOffset(*manager, style, input), c.expected);
    }
    manager->setShowColumnFilter(false);
    manager->setShowColumnTitle(false);
    EXPECT_EQ(KorvoGridLayout::rowsTopOffset(*manager, style, {600, 400}), 0);
}

TEST(GridLayout, HeaderAndFooterTakeAtMost40PercentAndRowsStartBelowTheDividerLine) {
    auto manager = frozenGrid();
    manager->setLayoutWidth(500);
    KorvoGridLayoutInput input{500, 400};
    input.hasHeader = true;
    input.headerHeight = 300;
    input.hasFooter = true;
    input.footerHeight = 20;
    const KorvoGridLayout layout = KorvoGridLayout::compute(*manager, style, input);
    // 40 percent of 400 is 160, so the header's 300 is cut, while the footer's 20 is under the
    // limit and stays.
    EXPECT_EQ(layout.header, QRectF(0, 0, 500, 160));
    EXPECT_EQ(layout.footer, QRectF(0, 380, 500, 20));
    EXPECT_EQ(layout.bodyColumns.top(), 161);
    EXPECT_EQ(layout.bodyRows.top(), 161 + 45 + 1);
    EXPECT_EQ(layout.bodyRows.bottom(), 400 - 21);

    manager->setShowColumnTitle(false);
    const KorvoGridLayout noTitles = KorvoGridLayout::compute(*manager, style, {500, 400});
    EXPECT_TRUE(noTitles.columnRowDivider.isEmpty());
    EXPECT_EQ(noTitles.bodyRows.top(), 1); // the line's pixel is kept all the same
}
