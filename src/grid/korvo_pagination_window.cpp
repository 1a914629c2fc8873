/*
 * Turns the bar's width into an item size, and that into a half-open range of page indexes and a
 * jump clamped to the existing pages.
 */
#include "grid/korvo_pagination_window.h"

#include <algorithm>
#include <cmath>

namespace velmar {

qint64 KorvoPaginationWindow::itemSize(double availableWidth) {
    // A width of 620 gives floor(2.7) = 2; below 350 the negative result is clamped to 0.
    const double items = std::floor((availableWidth - FIXED_WIDTH) / WIDTH_PER_ITEM);
    return qint64(std::clamp(items, 0.0, double(MAX_ITEM_SIZE)));
}

KorvoPaginationWindow::Range KorvoPaginationWindow::numberedRange(qint64 page, qint64 totalPage,
                                                                  qint64 itemSize) {
    // Near the last page the window keeps its full width by reaching further back.
    qint64 start = page - itemSize - 1;
    const qint64 overhang = page + itemSize - totalPage;
    if (overhang > 0)
        start -= overhang;
    start = std::max<qint64>(start, 0);
    // With itemSize 3 and 10 pages, page 2 gives [0, 7), page 5 gives [1, 8) and page 9 gives [3,
    // 10).
    qint64 end = page - itemSize - 1 >= 0 ? page + itemSize : pagesToMove(itemSize);
    end = std::min(end, totalPage);
    return {start, std::max(start, end)};
}

qint64 KorvoPaginationWindow::previousPage(qint64 page, qint64 itemSize) {
    return std::max<qint64>(page - pagesToMove(itemSize), 1);
}

qint64 KorvoPaginationWindow::nextPage(qint64 page, qint64 totalPage, qint64 itemSize) {
    return std::min(page + pagesToMove(itemSize), totalPage);
}

} // namespace velmar
