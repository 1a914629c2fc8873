#pragma once

namespace velmar {

// Geometry of the styled scrollbar for content that scrolls by up to maxExtent beyond a view of
// viewExtent pixels (the scrollbar's own length).
struct ScrollbarMetrics {
    static constexpr double minimumThumbLength = 60;

    double maxExtent = 0;    // E: how far the content scrolls
    double viewExtent = 100; // V: the visible length

    // Content pixels per pixel of the bar: (E + V) / V.
    double ratio() const;
    // The whole bar when nothing scrolls, else V * V / (E + V) but not below 60.
    double thumbLength() const;
    // Where the thumb starts: offset 0 puts it at the start of the bar, offset E at its end.
    double thumbStart(double offset) const;
    // The offset after moving the pointer by delta along the bar, clamped to 0..E.
    double scrolledBy(double offset, double delta) const;
};

} // namespace velmar
