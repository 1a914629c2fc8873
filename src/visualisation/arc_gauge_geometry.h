#pragma once

#include <QColor>
#include <QList>
#include <QPointF>

namespace velmar::arc_gauge {

// Angles in degrees, clockwise from the positive x axis: the arc starts at 135° (lower left) and
// sweeps 270°, open at the bottom.
inline constexpr double START_ANGLE = 135;
inline constexpr double SWEEP_ANGLE = 270;
inline constexpr double STROKE_WIDTH = 10;
inline constexpr double INNER_INSET = 30;

// The fill colour of value v: green up to the first threshold, then the colour of the first
// interval [t(i), t(i+1)] that holds v, the last threshold's colour at or above it.
QColor fillColour(double value, const QList<double>& thresholds, const QList<QColor>& colours);

// The value arc's sweep (the minimum is 0); not limited to the full arc.
double valueSweep(double value, double maxValue);

// The dot circle: half the shorter side less the inset.
double radius(double width, double height);
double innerRadius(double width, double height);

// Angles of the division dots (every 45°) and the subdivision dots (every 5°).
QList<double> divisionAngles();
QList<double> subDivisionAngles();
double thresholdAngle(double threshold, double maxValue);

// The point at `distance` from `centre` in the direction `degrees`.
QPointF pointAt(QPointF centre, double distance, double degrees);

} // namespace velmar::arc_gauge
