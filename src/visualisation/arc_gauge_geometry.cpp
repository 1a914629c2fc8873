/*
 * Turns a gauge's value, thresholds and box size into the colour, angles and points needed to draw
 * its arc. The functions keep no state and share only the header's constants. thresholdAngle()
 * builds on valueSweep(), so a threshold's mark lies exactly where the value arc ends when the
 * value equals that threshold.
 */
#include "visualisation/arc_gauge_geometry.h"

#include "visualisation/material_colours.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace velmar::arc_gauge {

QColor fillColour(double value, const QList<double>& thresholds, const QList<QColor>& colours) {
    const QColor green = material::green();
    if (thresholds.isEmpty() || value <= thresholds.first())
        return green;
    // At a shared threshold the lower interval wins: with thresholds 10, 20, 30 the value 20 takes
    // colour 0. Missing colours become green.
    for (qsizetype i = 0; i + 1 < thresholds.size(); ++i)
        if (thresholds[i] <= value && value <= thresholds[i + 1])
            return colours.value(i, green);
    if (value >= thresholds.last())
        return colours.value(thresholds.size() - 1, green);
    // Reached by NaN, for which all the comparisons above are false.
    return green;
}

double valueSweep(double value, double maxValue) {
    return maxValue == 0 ? 0 : value * SWEEP_ANGLE / maxValue;
}

double radius(double width, double height) {
    return std::min(width, height) / 2;
}

double innerRadius(double width, double height) {
    return radius(width, height) - INNER_INSET;
}

QList<double> divisionAngles() {
    QList<double> angles;
    for (int step = 0; step <= 6; ++step)
        angles.append(START_ANGLE + 45.0 * step);
    return angles;
}

QList<double> subDivisionAngles() {
    QList<double> angles;
    // 54 steps of 5° make the full 270°, so both ends get a dot.
    for (int step = 0; step <= 54; ++step)
        angles.append(START_ANGLE + 5.0 * step);
    return angles;
}

double thresholdAngle(double threshold, double maxValue) {
    return START_ANGLE + valueSweep(threshold, maxValue);
}

QPointF pointAt(QPointF centre, double distance, double degrees) {
    const double radians = degrees * std::numbers::pi / 180;
    return centre + QPointF(distance * std::cos(radians), distance * std::sin(radians));
}

} // namespace velmar::arc_gauge
