#include "shell/window_size.h"

#include "shell/pref_service.h"
#include "shell/shell_keys.h"

#include <algorithm>

namespace velmar::WindowSize {

namespace {

// The size is written as a double; an imported or hand-edited file may hold a whole number,
// and anything else counts as unset rather than stopping the start.
double storedNumber(const char* key) {
    const QVariant value = PrefService::get(QLatin1String(key));
    const int type = value.typeId();
    return type == QMetaType::Double || type == QMetaType::LongLong ? value.toDouble() : 0;
}

// What a confirmed close adds to the page's height under `contextHeigth`.
constexpr double CLOSE_HEIGHT_ADDITION = 60;
// No screen is this large: a hand-edited number cannot overflow a side.
constexpr double LARGEST_SIDE = 100000;

// A stored side; none or not positive: `fallback`.
int wantedSide(double stored, int fallback) {
    return stored > 0 ? int(std::min(stored, LARGEST_SIDE)) : fallback;
}

} // namespace

QSize largest(const QRect& workArea, const QMargins& frame) {
    return {std::max(1, workArea.width() - frame.left() - frame.right()),
            std::max(1, workArea.height() - frame.top() - frame.bottom())};
}

QSize minimum(const QRect& workArea, const QMargins& frame) {
    return PREFERRED_MINIMUM.boundedTo(largest(workArea, frame));
}

QRect placement(QSize wanted, const QRect& workArea, const QMargins& frame) {
    const QSize size = wanted.expandedTo({1, 1}).boundedTo(largest(workArea, frame));
    const QSize framed = size.grownBy(frame);
    // A frame wider or higher than the area keeps its title bar and left edge on the screen.
    const QPoint corner(workArea.left() + std::max(0, (workArea.width() - framed.width()) / 2),
                        workArea.top() + std::max(0, (workArea.height() - framed.height()) / 2));
    return {corner + QPoint(frame.left(), frame.top()), size};
}

QSize opening(double storedWidth, double storedHeight, const QRect& workArea) {
    const QSize wanted(wantedSide(storedWidth, PREFERRED_MINIMUM.width()),
                       wantedSide(storedHeight, PREFERRED_MINIMUM.height()));
    return placement(wanted.expandedTo(minimum(workArea)), workArea, GUESSED_FRAME).size();
}

QSize wantedFromSettings() {
    double width = storedNumber(WINDOW_OPENING_WIDTH);
    double height = storedNumber(WINDOW_OPENING_HEIGHT);
    if (width <= 0 || height <= 0) {
        width = storedNumber(WINDOW_WIDTH);
        height = storedNumber(WINDOW_HEIGHT) - CLOSE_HEIGHT_ADDITION;
    }
    return {wantedSide(width, PREFERRED_MINIMUM.width()),
            wantedSide(height, PREFERRED_MINIMUM.height())};
}

QSize openingFromSettings(const QRect& workArea) {
    const QSize wanted = wantedFromSettings();
    return opening(wanted.width(), wanted.height(), workArea);
}

void storeOpening(const QSize& size) {
    PrefService::setDouble(QLatin1String(WINDOW_OPENING_WIDTH), size.width());
    PrefService::setDouble(QLatin1String(WINDOW_OPENING_HEIGHT), size.height());
}

} // namespace velmar::WindowSize
