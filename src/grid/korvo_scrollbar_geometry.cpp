/*
 * Turns scroll positions into scrollbar rectangles and thumb movements back into scroll distances,
 * without keeping any state. The thumb's length comes first, because its offset and the drag
 * conversion both work on the track length the thumb leaves free. The rectangles then place these
 * lengths along the right or bottom edge.
 */
#include "grid/korvo_scrollbar_geometry.h"

#include <algorithm>

namespace velmar {

double KorvoScrollMetrics::extentInside() const {
    const double overscroll = std::max(minExtent - pixels, 0.0) + std::max(pixels - maxExtent, 0.0);
    return std::max(viewport - overscroll, 0.0);
}

// The thumb covers the visible share of the content, but not less than a minimum. With 900 to
// scroll and a viewport of 100, the track is 94 and the share 9.4, so the minimum of 36 applies.
double KorvoScrollbarGeometry::thumbExtent(const KorvoScrollMetrics& m) {
    const double track = trackExtent(m);
    const double total = m.maxExtent - m.minExtent + m.viewport;
    const double fraction = total > 0 ? std::clamp(m.extentInside() / total, 0.0, 1.0) : 1;
    const double extent = std::max(std::min(track, MIN_OVERSCROLL_THUMB), track * fraction);
    const double safeMinimum = std::min(MIN_THUMB, track);
    double minimum = safeMinimum;
    // At either end the minimum shrinks with the overscroll and reaches 0 once a fifth of the
    // viewport is overscrolled. Overscrolling that viewport of 100 by 10 halves it to 18; further
    // on, the floor of 8 in extent takes over.
    if (m.extentBefore() <= 0 || m.extentAfter() <= 0) {
        const double overscrolled =
            m.viewport > 0 ? std::clamp(1 - m.extentInside() / m.viewport, 0.0, 0.2) : 0;
        minimum = safeMinimum * (1 - overscrolled / 0.2);
    }
    // A viewport shorter than both margins makes track negative and minimum possibly greater than
    // it; the max keeps the upper bound from falling below the lower, which std::clamp requires.
    return std::clamp(extent, minimum, std::max(track, minimum));
}

double KorvoScrollbarGeometry::thumbOffset(const KorvoScrollMetrics& m) {
    const double range = m.maxExtent - m.minExtent;
    const double s = range > 0 ? std::clamp((m.pixels - m.minExtent) / range, 0.0, 1.0) : 0;
    return s * (trackExtent(m) - thumbExtent(m)) + MARGIN;
}

// The inverse of thumbOffset inside the range: with a track of 94, a thumb of 36 and 900 to
// scroll, 29 of the 58 free pixels scroll 450. A thumb that fills the track gives 0 instead of a
// division by zero.
double KorvoScrollbarGeometry::trackToScroll(const KorvoScrollMetrics& m, double trackDelta) {
    const double free = trackExtent(m) - thumbExtent(m);
    return free > 0 ? (m.maxExtent - m.minExtent) * trackDelta / free : 0;
}

QRectF KorvoScrollbarGeometry::thumbRect(KorvoScrollAxis axis, const KorvoScrollMetrics& m,
                                         QSizeF size, double thickness) {
    if (!m.scrollable() || trackExtent(m) <= 0)
        return {};
    const double offset = thumbOffset(m);
    const double extent = thumbExtent(m);
    if (axis == KorvoScrollAxis::vertical)
        return {size.width() - thickness - MARGIN, offset, thickness, extent};
    if (axis == KorvoScrollAxis::horizontal)
        return {offset, size.height() - thickness - MARGIN, extent, thickness};
    return {};
}

QRectF KorvoScrollbarGeometry::trackRect(KorvoScrollAxis axis, const KorvoScrollMetrics& m,
                                         QSizeF size, double thickness) {
    if (!m.scrollable() || trackExtent(m) <= 0)
        return {};
    const double track = trackExtent(m);
    // Wider than the thumb by a margin on both sides, so the thumb lies centred across the track.
    if (axis == KorvoScrollAxis::vertical)
        return {size.width() - thickness - 2 * MARGIN, MARGIN, thickness + 2 * MARGIN, track};
    if (axis == KorvoScrollAxis::horizontal)
        return {MARGIN, size.height() - thickness - 2 * MARGIN, track, thickness + 2 * MARGIN};
    return {};
}

KorvoScrollAxis KorvoScrollbarGeometry::hoverAxis(QPointF position, QSizeF size,
                                                  double hoverWidth) {
    const QRectF view(QPointF(0, 0), size);
    if (!view.contains(position))
        return KorvoScrollAxis::none;
    if (position.x() >= size.width() - hoverWidth)
        return KorvoScrollAxis::vertical;
    if (position.y() >= size.height() - hoverWidth)
        return KorvoScrollAxis::horizontal;
    return KorvoScrollAxis::none;
}

} // namespace velmar
