#pragma once

namespace velmar {

// The main page's split between the main column and the trace pane. Above 1000 px the two lie
// side by side and the first pane's share of the width (its weight) is a setting; at 1000 px and
// below the trace pane is a sheet anchored at the bottom, over the main column.
namespace MainPageSplit {

inline constexpr int WIDE_ABOVE = 1000;
inline constexpr double DEFAULT_WEIGHT = 0.5;
// Neither pane of the wide layout gets narrower than this.
inline constexpr int MIN_PANE_WIDTH = 500;
// The sheet's initial and smallest height, as a share of the page's height.
inline constexpr double SHEET_MIN_SHARE = 0.12;
// The trace pane scrolls when the page is lower than this.
inline constexpr int TRACE_PANE_MIN_HEIGHT = 750;

inline bool isWide(int width) {
    return width > WIDE_ABOVE;
}

// The stored weight `onWeightChanged` (0.5 when unset or outside 0..1).
double storedWeight();
// The first pane's width for `weight`: weight x width, held between 500 and width - 500.
int firstPaneWidth(double weight, int width);
// Signal icons per row for a weight: 3 when the main column takes more than half.
int iconColumnsFor(double weight);
// A weight change of the divider: stores the weight and the page's size (`onWeightChanged`,
// `contextwidth`, `contextHeigth`).
void storeWeight(double weight, int width, int height);

} // namespace MainPageSplit

} // namespace velmar
