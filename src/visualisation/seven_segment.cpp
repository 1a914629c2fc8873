/*
 * Turns a number into the shapes of a seven-segment display. elementsOf splits the number into
 * digits and a minus, and digitPolygons or minusPolygon gives the outlines of an element. Both
 * place their shapes with a Box, which derives its measures from the digit height and the canvas
 * size, and pathOf joins polygons into one path to fill. colonSquares and lineProgress work apart
 * from the digits. No function keeps state between calls.
 */
#include "visualisation/seven_segment.h"

#include <cstdlib>

namespace velmar::seven_segment {

unsigned segmentMask(int digit) {
    static constexpr unsigned masks[10] = {
        Top | UpperLeft | UpperRight | LowerLeft | LowerRight | Bottom,          // 0
        UpperRight | LowerRight,                                                 // 1
        Top | UpperRight | Middle | LowerLeft | Bottom,                          // 2
        Top | UpperRight | Middle | LowerRight | Bottom,                         // 3
        UpperLeft | UpperRight | Middle | LowerRight,                            // 4
        Top | UpperLeft | Middle | LowerRight | Bottom,                          // 5
        Top | UpperLeft | Middle | LowerLeft | LowerRight | Bottom,              // 6
        Top | UpperRight | LowerRight,                                           // 7
        Top | UpperLeft | UpperRight | Middle | LowerLeft | LowerRight | Bottom, // 8
        Top | UpperLeft | UpperRight | Middle | LowerRight | Bottom,             // 9
    };
    // The range is tested before the table is indexed. The 0 for other values makes digitPolygons
    // return an empty list.
    return digit >= 0 && digit <= 9 ? masks[digit] : 0;
}

QList<Element> elementsOf(qint64 value, int minDigits) {
    QList<Element> digits;
    // Negating in unsigned arithmetic also works for the smallest qint64, whose magnitude has no
    // signed counterpart.
    quint64 magnitude = value < 0 ? quint64(0) - quint64(value) : quint64(value);
    // The body runs once before the test, so 0 still gives one digit.
    do {
        digits.prepend({false, int(magnitude % 10)});
        magnitude /= 10;
    } while (magnitude > 0);
    // Padding comes before the minus and does not count it: -7 with minDigits 3 gives minus, 0, 0,
    // 7, which is four elements.
    while (digits.size() < minDigits)
        digits.prepend({false, 0});
    if (value < 0)
        digits.prepend({true, 0});
    return digits;
}

namespace {

// The measures of a digit box.
struct Box {
    // Members are initialised in the order of their declaration, so g and l must stay declared
    // before m. For s = 300 the values are d = 30, f = 20, g = 10, l = 3 and m = 13.
    Box(double s, QSizeF canvas)
        : x0(canvas.width() - s / 2), x1(canvas.width()), y0(canvas.height() - s),
          bottom(canvas.height()), yc(canvas.height() - s / 2), d(s / 10), f(s / 15), g(s / 30),
          l(s / 100), m(g + l) {}
    double x0, x1, y0, bottom, yc, d, f, g, l, m;

    // The outer edge runs from top + g to end - g and the inner one from top + f to end - f, which
    // slants both ends.
    QPolygonF left(double top, double end) const {
        return QPolygonF({{x0 + g, top},
                          {x0, top + g},
                          {x0, end - g},
                          {x0 + g, end},
                          {x0 + d, end - f},
                          {x0 + d, top + f}});
    }
    QPolygonF right(double top, double end) const {
        return QPolygonF({{x1 - g, top},
                          {x1 - d, top + f},
                          {x1 - d, end - f},
                          {x1 - g, end},
                          {x1, end - g},
                          {x1, top + g}});
    }
    // The bottom segment's shape with its lower edge on `base`.
    QPolygonF bottomSegment(double base) const {
        return QPolygonF({{x0 + m, base - g},
                          {x0 + m + f, base - d},
                          {x1 - m - f, base - d},
                          {x1 - m, base - g},
                          {x1 - m - g, base},
                          {x0 + m + g, base}});
    }
};

} // namespace

QList<QPolygonF> digitPolygons(int digit, double s, QSizeF canvas) {
    const Box b(s, canvas);
    const unsigned mask = segmentMask(digit);
    QList<QPolygonF> polygons;
    if (mask & Top)
        polygons.append(QPolygonF({{b.x0 + b.m, b.y0 + b.g},
                                   {b.x0 + b.m + b.g, b.y0},
                                   {b.x1 - b.m - b.g, b.y0},
                                   {b.x1 - b.m, b.y0 + b.g},
                                   {b.x1 - b.m - b.f, b.y0 + b.d},
                                   {b.x0 + b.m + b.f, b.y0 + b.d}}));
    // Upper side segments stop l above the centre line and lower ones start l below it, which
    // leaves a gap of 2l, or 6 for s = 300.
    if (mask & UpperLeft)
        polygons.append(b.left(b.y0 + b.m, b.yc - b.l));
    if (mask & UpperRight)
        polygons.append(b.right(b.y0 + b.m, b.yc - b.l));
    if (mask & Middle)
        polygons.append(QPolygonF({{b.x0 + b.m, b.yc},
                                   {b.x0 + b.m + b.d / 2, b.yc - b.d / 2},
                                   {b.x1 - b.m - b.d / 2, b.yc - b.d / 2},
                                   {b.x1 - b.m, b.yc},
                                   {b.x1 - b.m - b.d / 2, b.yc + b.d / 2},
                                   {b.x0 + b.m + b.d / 2, b.yc + b.d / 2}}));
    if (mask & LowerLeft)
        polygons.append(b.left(b.yc + b.l, b.bottom - b.m));
    if (mask & LowerRight)
        polygons.append(b.right(b.yc + b.l, b.bottom - b.m));
    if (mask & Bottom)
        polygons.append(b.bottomSegment(b.bottom));
    return polygons;
}

QPolygonF minusPolygon(double s, QSizeF canvas) {
    const Box b(s, canvas);
    return b.bottomSegment(b.yc);
}

QList<QRectF> colonSquares(double s) {
    const double side = s / 10;
    const auto square = [side](double cx, double cy) {
        return QRectF(cx - side / 2, cy - side / 2, side, side);
    };
    // These centres count from the origin, not from a canvas corner as digits do: s = 300 gives
    // (75, 100) and (75, 200).
    return {square(s / 4, s / 3), square(s / 4, 2 * s / 3)};
}

QPainterPath pathOf(const QList<QPolygonF>& polygons) {
    QPainterPath path;
    for (const QPolygonF& polygon : polygons)
        path.addPolygon(polygon);
    // The default odd-even rule would leave a hole wherever two polygons overlap.
    path.setFillRule(Qt::WindingFill);
    return path;
}

double lineProgress(qint64 elapsedMs, qint64 periodMs) {
    if (periodMs <= 0 || elapsedMs <= 0)
        return 0;
    // One cycle is a rise and a fall. With a period of 4000, 5000 ms is past the peak and gives
    // (8000 - 5000) / 4000 = 0.75.
    const qint64 phase = elapsedMs % (2 * periodMs);
    return phase <= periodMs ? double(phase) / periodMs : double(2 * periodMs - phase) / periodMs;
}

} // namespace velmar::seven_segment
