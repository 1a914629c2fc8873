/*
 * Keeps a running sum of row heights so that positions and rows can be looked up by binary search.
 * rebuild starts the table over and extend continues it, both through append; the queries then
 * only read it. The table holds one entry more than there are rows, so it is never empty and rows
 * of 30 and 50 give 0, 31, 82.
 */
#include "grid/korvo_row_heights.h"

#include <algorithm>

namespace velmar {

void KorvoRowHeights::rebuild(std::span<KorvoRow* const> rows, double defaultHeight) {
    _tops.assign(1, 0);
    _tops.reserve(rows.size() + 1);
    for (const KorvoRow* row : rows)
        append(row, defaultHeight);
    _last = rows.empty() ? nullptr : rows.back();
}

// Only the last held row is compared, by pointer. Heights of rows already held are not read again,
// so a changed height needs rebuild.
bool KorvoRowHeights::extend(std::span<KorvoRow* const> rows, double defaultHeight) {
    const size_t held = size_t(count());
    if (rows.size() < held || (held > 0 && rows[held - 1] != _last))
        return false;
    for (const KorvoRow* row : rows.subspan(held))
        append(row, defaultHeight);
    _last = rows.empty() ? nullptr : rows.back();
    return true;
}

void KorvoRowHeights::append(const KorvoRow* row, double defaultHeight) {
    _tops.push_back(_tops.back() + row->heigth().value_or(defaultHeight) + ROW_BORDER);
}

qsizetype KorvoRowHeights::rowAt(double y) const {
    if (y < 0 || y >= totalHeight())
        return -1;
    // The first top strictly above y belongs to the next row, so with tops 0, 31, 82 a y of 31
    // finds row 1, not row 0.
    const auto above = std::upper_bound(_tops.begin(), _tops.end(), y);
    return qsizetype(above - _tops.begin()) - 1;
}

// The end is exclusive: with tops 0, 31, 82, offset 0 and viewport 31 give {0, 1}, as row 1 only
// starts at 31. The clamps turn an offset past the last row into the empty range {count, count}.
std::pair<qsizetype, qsizetype> KorvoRowHeights::visibleRange(double offset,
                                                              double viewport) const {
    if (viewport <= 0)
        return {0, 0};
    const auto first = std::upper_bound(_tops.begin(), _tops.end(), std::max(offset, 0.0));
    const auto end = std::lower_bound(_tops.begin(), _tops.end(), offset + viewport);
    const qsizetype from = std::clamp<qsizetype>(qsizetype(first - _tops.begin()) - 1, 0, count());
    return {from, std::clamp<qsizetype>(qsizetype(end - _tops.begin()), from, count())};
}

double KorvoRowHeights::offsetToShow(qsizetype rowIdx, double offset, double viewport) const {
    if (rowIdx < 0 || rowIdx >= count())
        return offset;
    const double top = rowTop(rowIdx);
    const double bottom = _tops[size_t(rowIdx) + 1];
    // A row too tall for the viewport is settled here first, since aligning its bottom would hide
    // its top.
    if (top < offset || bottom - top > viewport)
        return top;
    if (bottom > offset + viewport)
        return bottom - viewport;
    return offset;
}

} // namespace velmar
