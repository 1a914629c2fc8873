#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>

namespace velmar {

// Where one scroll view stands along one axis.
struct KorvoScrollMetrics {
    double minExtent = 0;
    double maxExtent = 0; // the largest offset
    double pixels = 0;    // the offset
    double viewport = 0;  // the visible length

    bool scrollable() const { return maxExtent > minExtent; }
    double extentBefore() const { return std::max(pixels - minExtent, 0.0); }
    double extentAfter() const { return std::max(maxExtent - pixels, 0.0); }
    // The viewport less what is overscrolled past either end.
    double extentInside() const;
    bool operator==(const KorvoScrollMetrics&) const = default;
};

enum class KorvoScrollAxis { none, vertical, horizontal };

// The grid scrollbar's measures: a thumb of `thickness` inside a track that keeps a margin of 3
// from the ends and from the edge, at least 36 long (less only while overscrolled, down to 8).
struct KorvoScrollbarGeometry {
    static constexpr double MARGIN = 3;
    static constexpr double MIN_THUMB = 36;
    static constexpr double MIN_OVERSCROLL_THUMB = 8;

    static double trackExtent(const KorvoScrollMetrics& m) { return m.viewport - 2 * MARGIN; }
    static double thumbExtent(const KorvoScrollMetrics& m);
    // The thumb's start along the axis, margin included.
    static double thumbOffset(const KorvoScrollMetrics& m);
    // Scroll distance for a thumb movement of trackDelta pixels.
    static double trackToScroll(const KorvoScrollMetrics& m, double trackDelta);
    // Thumb and track of an axis in a view of the given size (empty when nothing scrolls).
    static QRectF thumbRect(KorvoScrollAxis axis, const KorvoScrollMetrics& m, QSizeF size,
                            double thickness);
    static QRectF trackRect(KorvoScrollAxis axis, const KorvoScrollMetrics& m, QSizeF size,
                            double thickness);
    // The band a hovering mouse is in: `hoverWidth` along the right edge (the corner included),
    // else along the bottom edge.
    static KorvoScrollAxis hoverAxis(QPointF position, QSizeF size, double hoverWidth);
};

} // namespace velmar
