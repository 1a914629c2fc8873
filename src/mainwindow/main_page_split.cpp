/*
 * Reads, checks and stores the divider's weight and turns it into a pane width and an icon column
 * count.
 */
#include "mainwindow/main_page_split.h"

#include "mainwindow/home_page_keys.h"
#include "shell/pref_key.h"
#include "shell/pref_service.h"

#include <algorithm>

namespace velmar::MainPageSplit {

double storedWeight() {
    const double weight =
        PrefService::getDouble(key(home_keys::onWeightChanged)).value_or(DEFAULT_WEIGHT);
    return weight > 0 && weight < 1 ? weight : DEFAULT_WEIGHT;
}

int firstPaneWidth(double weight, int width) {
    const int wanted = static_cast<int>(weight * width + 0.5);
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp
    // requires: at width 900 both are 500. At 1200, weight 0.3 wants 360 and gets 500.
    return std::clamp(wanted, MIN_PANE_WIDTH, std::max(MIN_PANE_WIDTH, width - MIN_PANE_WIDTH));
}

int iconColumnsFor(double weight) {
    return weight > 0.5 ? 3 : 2;
}

void storeWeight(double weight, int width, int height) {
    PrefService::setDouble(key(home_keys::onWeightChanged), weight);
    PrefService::setDouble(key(home_keys::contextwidth), width);
    PrefService::setDouble(key(home_keys::contextHeigth), height);
}

} // namespace velmar::MainPageSplit
