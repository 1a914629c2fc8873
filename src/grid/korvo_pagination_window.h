#pragma once

#include <QtGlobal>

namespace velmar {

// Which page buttons the pagination bar shows for the width it has: up to 2 × itemSize + 1
// numbered buttons around the current page, and how far the previous and next buttons jump.
// Pages count from 1; page indexes of the window from 0.
struct KorvoPaginationWindow {
    // Room the first, previous, next and last buttons and the margins take.
    static constexpr double FIXED_WIDTH = 350;
    static constexpr double WIDTH_PER_ITEM = 100;
    static constexpr qint64 MAX_ITEM_SIZE = 3;

    // Whole hundreds of pixels beyond 350, 0 to 3.
    static qint64 itemSize(double availableWidth);
    // The jump of the previous and next buttons, also the most numbered buttons shown.
    static constexpr qint64 pagesToMove(qint64 itemSize) { return 2 * itemSize + 1; }

    struct Range {
        qint64 start = 0; // first page index shown
        qint64 end = 0;   // one past the last
        bool operator==(const Range&) const = default;
    };
    static Range numberedRange(qint64 page, qint64 totalPage, qint64 itemSize);

    static qint64 previousPage(qint64 page, qint64 itemSize);
    static qint64 nextPage(qint64 page, qint64 totalPage, qint64 itemSize);
};

} // namespace velmar
