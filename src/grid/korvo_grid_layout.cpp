/*
 * Turns the state manager's switches, the style and the measured heights into the rectangles of
 * the grid's sections. compute() takes header and footer off the top and bottom first, then the
 * frozen panes off the sides, then titles and column footers, and gives the rows what is left.
 * placeColumns() is the one function here that writes to the manager's columns; the others only
 * read. Both it and compute() sum widths from zero within each section, so their column edges
 * agree when columns and switches are the same.
 */
#include "grid/korvo_grid_layout.h"

#include "grid/korvo_grid_state_manager.h"

#include <algorithm>

namespace velmar {

namespace {

// Each column starts where the one before it ends: widths 100, 80 and 50 give x 0, 100 and 180.
std::vector<KorvoPlacedColumn> placed(const std::vector<KorvoColumn*>& columns) {
    std::vector<KorvoPlacedColumn> result;
    result.reserve(columns.size());
    double x = 0;
    for (KorvoColumn* column : columns) {
        result.push_back({column, x});
        x += column->width;
    }
    return result;
}

// The last column's right edge is the total, 180 + 50 = 230 in that example, so this holds only
// for a list built by placed().
double widthOf(const std::vector<KorvoPlacedColumn>& columns) {
    return columns.empty() ? 0 : columns.back().x + columns.back().column->width;
}

double titleAreaHeight(const KorvoGridStateManager& manager, const KorvoGridStyleConfig& style) {
    const double title = manager.showColumnTitle() ? style.columnHeight : 0;
    // A group level takes a title's height, so hidden titles hide the groups too.
    const double groups =
        manager.showColumnGroups() ? title * KorvoColumnGroupHelper::maxDepth() : 0;
    const double filter = manager.showColumnFilter() ? style.columnFilterHeight : 0;
    return groups + title + filter;
}

// An unmeasured section takes the placeholder height, but the cap applies to it as well: in a grid
// 300 high the cap is 120, so a measured 150 becomes 120, and in one 100 high the placeholder 46
// becomes 40. The inner max keeps the upper bound from falling below 0, which std::clamp requires.
double sectionHeight(bool exists, std::optional<double> measured, double maxHeight) {
    if (!exists)
        return 0;
    return std::clamp(measured.value_or(KorvoGridLayout::UNMEASURED_HEIGHT), 0.0,
                      std::max(maxHeight, 0.0));
}

} // namespace

double KorvoGridLayout::rowsTopOffset(const KorvoGridStateManager& manager,
                                      const KorvoGridStyleConfig& style,
                                      const KorvoGridLayoutInput& input) {
    const double header = input.hasHeader ? input.headerHeight.value_or(UNMEASURED_HEIGHT) : 0;
    return header + titleAreaHeight(manager, style);
}

// Keeps one running sum for each section. With frozen columns shown, a start column of 100
// followed by body columns of 80 and 50 gives 0, 0 and 80; with them hidden, all share the body's
// sum and give 0, 100 and 180.
void KorvoGridLayout::placeColumns(KorvoGridStateManager& manager) {
    const bool frozen = manager.showFrozenColumn();
    double body = 0;
    double start = 0;
    double end = 0;
    for (KorvoColumn* column : manager.columns()) {
        // A reference, so that adding the width below advances the sum of the chosen section.
        double& sum = !frozen                                      ? body
                      : column->frozen == KorvoColumnFrozen::start ? start
                      : column->frozen == KorvoColumnFrozen::end   ? end
                                                                   : body;
        column->startPosition = sum;
        sum += column->width;
    }
}

KorvoGridLayout KorvoGridLayout::compute(const KorvoGridStateManager& manager,
                                         const KorvoGridStyleConfig& style,
                                         const KorvoGridLayoutInput& input) {
    KorvoGridLayout layout;
    const double W = input.width;
    const double H = input.height;
    const bool frozen = manager.showFrozenColumn();
    layout.left = placed(frozen ? manager.leftFrozenColumns() : std::vector<KorvoColumn*>{});
    layout.right = placed(frozen ? manager.rightFrozenColumns() : std::vector<KorvoColumn*>{});
    layout.body = placed(frozen ? manager.bodyColumns() : manager.columns());
    layout.bodyColumnsWidth = widthOf(layout.body);
    layout.columnTitleHeight = manager.showColumnTitle() ? style.columnHeight : 0;
    layout.columnGroupHeight = manager.showColumnGroups()
                                   ? layout.columnTitleHeight * KorvoColumnGroupHelper::maxDepth()
                                   : 0;
    layout.columnFilterHeight = manager.showColumnFilter() ? style.columnFilterHeight : 0;

    // Space already used from the upper and lower edge, divider lines included: a header 46 high
    // has its divider at 46 and leaves top at 47.
    double top = 0;
    double bottom = 0;
    const double headerHeight =
        sectionHeight(input.hasHeader, input.headerHeight, H * MAX_HEADER_SHARE);
    if (input.hasHeader) {
        layout.header = QRectF(0, 0, W, headerHeight);
        layout.headerDivider = QRectF(0, headerHeight, W, 1);
        top = headerHeight + 1;
    }
    const double footerHeight =
        sectionHeight(input.hasFooter, input.footerHeight, H * MAX_HEADER_SHARE);
    if (input.hasFooter) {
        layout.footer = QRectF(0, H - footerHeight, W, footerHeight);
        layout.footerDivider = QRectF(0, H - footerHeight - 1, W, 1);
        bottom = footerHeight + 1;
    }

    const double leftWidth = widthOf(layout.left);
    const double rightWidth = widthOf(layout.right);
    // The extra pixel is the pane's divider; a pane without columns takes neither width nor
    // divider.
    const double left = leftWidth > 0 ? leftWidth + 1 : 0;
    const double right = rightWidth > 0 ? rightWidth + 1 : 0;
    // Frozen panes wider than the area leave the body a width of 0, not a negative one.
    const double bodyWidth = std::max(0.0, W - left - right);
    const double titles = titleAreaHeight(manager, style);
    const double columnFooters = manager.showColumnFooter() ? UNMEASURED_HEIGHT : 0;

    layout.leftColumns = QRectF(0, top, leftWidth, leftWidth > 0 ? titles : 0);
    layout.rightColumns = QRectF(W - rightWidth, top, rightWidth, rightWidth > 0 ? titles : 0);
    layout.bodyColumns = QRectF(left, top, bodyWidth, titles);
    // Kept before top moves on, because the vertical dividers run beside the titles as well as the
    // rows.
    const double sectionsTop = top;
    top += titles;
    if (columnFooters > 0) {
        bottom += columnFooters + 1;
        // bottom now includes the divider, so the footers start one pixel lower: with a height of
        // 500 and no footer, bottom is 47, the divider lies at 453 and the column footers fill 454
        // to 500.
        const double y = H - bottom + 1;
        layout.columnFooterDivider = QRectF(0, y - 1, W, 1);
        layout.leftColumnFooters = QRectF(0, y, leftWidth, leftWidth > 0 ? columnFooters : 0);
        layout.bodyColumnFooters = QRectF(left, y, bodyWidth, columnFooters);
        layout.rightColumnFooters =
            QRectF(W - rightWidth, y, rightWidth, rightWidth > 0 ? columnFooters : 0);
    }
    // The rows start one pixel below the titles even when nothing is drawn there.
    if (titles > 0)
        layout.columnRowDivider = QRectF(0, top, W, 1);
    top += 1;

    // With a height of 500, top at 47, titles of 45 and bottom at 47, top ends at 93 and the rows
    // get 360. The vertical dividers get 406, which is the rows plus the titles and the line below
    // them.
    const double rowsHeight = std::max(0.0, H - top - bottom);
    const double dividerHeight = std::max(0.0, H - sectionsTop - bottom);
    if (leftWidth > 0) {
        layout.leftDivider = QRectF(leftWidth, sectionsTop, 1, dividerHeight);
        layout.leftRows = QRectF(0, top, leftWidth, rowsHeight);
    }
    if (rightWidth > 0) {
        layout.rightDivider = QRectF(W - rightWidth - 1, sectionsTop, 1, dividerHeight);
        layout.rightRows = QRectF(W - rightWidth, top, rightWidth, rowsHeight);
    }
    layout.bodyRows = QRectF(left, top, bodyWidth, rowsHeight);
    return layout;
}

} // namespace velmar
