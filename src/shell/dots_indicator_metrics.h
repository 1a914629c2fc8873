#pragma once

namespace velmar {

// Sizes of the page dots: each dot sits in a slot 25 pixels wide; a dot is 8 pixels across for a
// page far from the current one and grows to 16 for the current page.
namespace DotsIndicatorMetrics {

inline constexpr double slotWidth = 25;
inline constexpr double baseDiameter = 8;

// The standard ease-out curve, cubic Bézier (0, 0) (0.58, 1).
double easeOut(double t);

// Diameter of dot index while the pages stand at page (fractional between two pages).
double dotDiameter(double page, int index);

} // namespace DotsIndicatorMetrics

} // namespace velmar
