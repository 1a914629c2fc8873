/*
 * Derives the thumb's size and place and the dragged offset from the two extents at each call, so
 * nothing needs refreshing when they change.
 */
#include "shell/scrollbar_metrics.h"

#include <algorithm>

namespace velmar {

double ScrollbarMetrics::ratio() const {
    return viewExtent > 0 ? (maxExtent + viewExtent) / viewExtent : 1;
}

double ScrollbarMetrics::thumbLength() const {
    if (maxExtent <= 0)
        return viewExtent;
    // With maxExtent 300 and viewExtent 100 the proportional length is 10000 / 400 = 25, which is
    // raised to 60.
    return std::max(viewExtent * viewExtent / (maxExtent + viewExtent), minimumThumbLength);
}

double ScrollbarMetrics::thumbStart(double offset) const {
    const double fraction = maxExtent > 0 ? std::clamp(offset / maxExtent, 0.0, 1.0) : 0;
    // The outer max keeps the start at 0 when the bar is shorter than the minimum thumb.
    return fraction * std::max(viewExtent - thumbLength(), 0.0);
}

double ScrollbarMetrics::scrolledBy(double offset, double delta) const {
    return std::clamp(offset + delta * ratio(), 0.0, std::max(maxExtent, 0.0));
}

} // namespace velmar
