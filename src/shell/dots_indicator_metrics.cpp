#include "shell/dots_indicator_metrics.h"

#include <algorithm>
#include <cmath>

namespace velmar::DotsIndicatorMetrics {

namespace {

// One coordinate of the cubic Bézier from 0 to 1 with inner control values a and b.
double bezier(double a, double b, double t) {
    const double u = 1 - t;
    return 3 * u * u * t * a + 3 * u * t * t * b + t * t * t;
}

} // namespace

double easeOut(double t) {
    constexpr double x1 = 0.0, y1 = 0.0, x2 = 0.58, y2 = 1.0;
    if (t <= 0)
        return 0;
    if (t >= 1)
        return 1;
    // x grows monotonically with the curve parameter: bisect for the parameter at x = t.
    double low = 0, high = 1, parameter = t;
    for (int step = 0; step < 50; ++step) {
        parameter = (low + high) / 2;
        const double x = bezier(x1, x2, parameter);
        if (std::abs(x - t) < 1e-7)
            break;
        (x < t ? low : high) = parameter;
    }
    return bezier(y1, y2, parameter);
}

double dotDiameter(double page, int index) {
    const double closeness = std::clamp(1 - std::abs(page - index), 0.0, 1.0);
    return baseDiameter * (1 + easeOut(closeness));
}

} // namespace velmar::DotsIndicatorMetrics
