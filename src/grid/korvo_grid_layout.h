#pragma once

#include "grid/korvo_grid_configuration.h"

#include <QRectF>

#include <optional>
#include <vector>

namespace velmar {

class KorvoColumn;
class KorvoGridStateManager;

// A column and its left edge inside its section.
struct KorvoPlacedColumn {
    KorvoColumn* column = nullptr;
    double x = 0;
};

// What the grid's area holds besides the state manager's switches: whether the owner gave a
// header or a footer view, and their heights once they were measured.
struct KorvoGridLayoutInput {
    KorvoGridLayoutInput(double width, double height) : width(width), height(height) {}

    double width; // the area inside the grid's frame
    double height;
    bool hasHeader = false;
    std::optional<double> headerHeight;
    bool hasFooter = false;
    std::optional<double> footerHeight;
};

// How the grid divides its area: header, column titles with the filter row, the three row panes
// (start-frozen, body, end-frozen) with their dividers, column footers and footer. Rectangles are
// in the area's coordinates; an absent section has an empty rectangle. Frozen panes exist only
// while the state manager shows frozen columns (it decides that from the width: the columns keep
// their frozen setting when the grid is briefly too narrow, only the panes go).
struct KorvoGridLayout {
    // Height of a header or footer that exists but has not been measured yet.
    static constexpr double UNMEASURED_HEIGHT = 46;
    // Header and footer each take at most this share of the height.
    static constexpr double MAX_HEADER_SHARE = 0.4;

    static KorvoGridLayout compute(const KorvoGridStateManager& manager,
                                   const KorvoGridStyleConfig& style,
                                   const KorvoGridLayoutInput& input);
    // The rows' top below the header, titles and filter row (without the divider line).
    static double rowsTopOffset(const KorvoGridStateManager& manager,
                                const KorvoGridStyleConfig& style,
                                const KorvoGridLayoutInput& input);
    // Each shown column's left edge within its section; writes the columns' startPosition.
    static void placeColumns(KorvoGridStateManager& manager);

    QRectF header;
    QRectF headerDivider;
    QRectF footer;
    QRectF footerDivider;
    QRectF leftColumns; // titles and filter row of the start-frozen columns
    QRectF bodyColumns;
    QRectF rightColumns;
    QRectF leftDivider;
    QRectF rightDivider;
    QRectF columnRowDivider;
    QRectF leftRows;
    QRectF bodyRows;
    QRectF rightRows;
    QRectF leftColumnFooters;
    QRectF bodyColumnFooters;
    QRectF rightColumnFooters;
    QRectF columnFooterDivider;

    // The column area from the top: the group titles (one level, shown only with the column
    // titles), the column titles, the filter row. A column outside every group has a title as
    // tall as the group and column title levels together.
    double columnGroupHeight = 0;
    double columnTitleHeight = 0;
    double columnFilterHeight = 0;
    std::vector<KorvoPlacedColumn> left;
    std::vector<KorvoPlacedColumn> body;
    std::vector<KorvoPlacedColumn> right;
    double bodyColumnsWidth = 0; // scrolled sideways when wider than bodyRows
};

} // namespace velmar
