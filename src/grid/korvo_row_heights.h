#pragma once

#include "grid/korvo_row.h"

#include <QtGlobal>

#include <span>
#include <vector>

namespace velmar {

// Where each shown row sits along the body: its own height (`heigth`, else the style's row
// height) plus the one-pixel line under it. Every scroll, page and hit-test computation of the
// view goes through this table, so rows of 30, 50, 70 and 90 pixels follow each other without
// gaps and the state manager's prepend scroll (which counts the same line) matches.
class KorvoRowHeights {
public:
    static constexpr double ROW_BORDER = 1;

    // Recomputed whenever the shown rows change: cost proportional to the rows shown.
    void rebuild(std::span<KorvoRow* const> rows, double defaultHeight);
    // Rows were only added at the end: takes the rows after those it holds, in time proportional
    // to the new rows. Refuses (false, nothing changed) when rows no longer start with the rows
    // held (their last one is not where it was).
    bool extend(std::span<KorvoRow* const> rows, double defaultHeight);
    qsizetype count() const { return qsizetype(_tops.size()) - 1; }
    double totalHeight() const { return _tops.back(); }
    double rowTop(qsizetype rowIdx) const { return _tops[size_t(rowIdx)]; }
    // The row's own height, without the line under it.
    double rowHeight(qsizetype rowIdx) const {
        return _tops[size_t(rowIdx) + 1] - _tops[size_t(rowIdx)] - ROW_BORDER;
    }
    // The row under y (body coordinates, line included), or -1 outside every row.
    qsizetype rowAt(double y) const;
    // The rows meeting [offset, offset + viewport): first and one past the last.
    std::pair<qsizetype, qsizetype> visibleRange(double offset, double viewport) const;
    // The smallest change of offset that shows the whole row (its top when it is taller than the
    // viewport); offset itself when the row is already in view.
    double offsetToShow(qsizetype rowIdx, double offset, double viewport) const;

private:
    void append(const KorvoRow* row, double defaultHeight);

    std::vector<double> _tops{0}; // _tops[i]: top of row i; the last entry: the total height
    const KorvoRow* _last = nullptr;
};

} // namespace velmar
