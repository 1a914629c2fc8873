/*
 * Computes the angles, colours and unturned rectangles from which a speedometer is drawn. scaleFor
 * picks a Scale, and the tick, needle and bar functions must be given that same Scale to line up
 * with each other.
 */
#include "visualisation/speedometer_geometry.h"

#include <algorithm>
#include <cmath>

namespace velmar::speedometer {

Scale scaleFor(double maxValue) {
    // NaN fails every comparison below, so it is tested here by name.
    if (std::isnan(maxValue) || maxValue > 400)
        return {0.05, 32, 0.96};
    if (maxValue > 200)
        return {0.05, 4, 0.96};
    if (maxValue > 100)
        return {0.05, 2, 0.91};
    return {0.10, 1, 0.91};
}

QList<Tick> ticks(const Scale& scale) {
    QList<Tick> result;
    for (double t = scale.startTurn; t <= scale.endTurn; t += 0.01) {
        const double offset = std::round((t - scale.startTurn) * 100.0) / 100.0;
        const int number = int(scale.scale * 100 * offset);
        result.append({t, number, number % 10 == 0});
    }
    return result;
}

double needleTurn(const Scale& scale, double value) {
    // With the scale for 300, the value 100 lies at 100 / 400 + 0.05 = 0.30 turns.
    return value / (scale.scale * 100.0) + scale.startTurn;
}

QList<double> barTurns(const Scale& scale, double width) {
    QList<double> result;
    // A negative width would give a negative step, and the loop would never pass endTurn.
    if (width <= 0)
        return result;
    const double step = 4.0 / width;
    for (double t = scale.startTurn; t <= scale.endTurn; t += step)
        result.append(t);
    return result;
}

QColor barColour(const Scale& scale, double barTurn, const QColor& gaugeColour) {
    const QColor from = QColor::fromRgba(0xFF558B2F);
    const double fraction = (barTurn - scale.startTurn) / 0.7;
    const auto mix = [fraction](int a, int b) {
        // The fraction can pass 1: at 0.96 turns it is 1.3, and a channel going from 85 to 255
        // would reach 306 without the clamp.
        return std::clamp(int(std::lround(a + (b - a) * fraction)), 0, 255);
    };
    return QColor(mix(from.red(), gaugeColour.red()), mix(from.green(), gaugeColour.green()),
                  mix(from.blue(), gaugeColour.blue()), mix(from.alpha(), gaugeColour.alpha()));
}

QRectF tickRect(double cx, double cy, double width, bool major) {
    const double thickness = major ? width / 100 : width / 150;
    const double top = cy + (major ? width / 2.5 : width / 2.35);
    return QRectF(QPointF(cx - thickness / 2, top), QPointF(cx + thickness / 2, cy + width / 2.2));
}

QRectF barRect(double cx, double width) {
    // The canvas is square, so width also serves as the y of its lower edge.
    return QRectF(QPointF(cx - width / 40, width - width / 30), QPointF(cx, width - width / 100));
}

} // namespace velmar::speedometer
