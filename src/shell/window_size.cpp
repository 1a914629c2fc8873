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

} // namespace

QSize largest(const QRect& workArea) {
    return {std::max(1, workArea.width()), std::max(1, workArea.height() - FRAME_ALLOWANCE)};
}

QSize minimum(const QRect& workArea) {
    return PREFERRED_MINIMUM.boundedTo(largest(workArea));
}

QSize opening(double storedWidth, double storedHeight, const QRect& workArea) {
    const QSize low = minimum(workArea);
    const QSize high = largest(workArea);
    const auto held = [](double stored, int fallback, int from, int to) {
        const double wanted = stored > 0 ? stored : fallback;
        return int(std::clamp(wanted, double(from), double(to)));
    };
    return {held(storedWidth, PREFERRED_MINIMUM.width(), low.width(), high.width()),
            held(storedHeight, PREFERRED_MINIMUM.height(), low.height(), high.height())};
}

QSize openingFromSettings(const QRect& workArea) {
    const double width = storedNumber(WINDOW_OPENING_WIDTH);
    const double height = storedNumber(WINDOW_OPENING_HEIGHT);
    if (width > 0 && height > 0)
        return opening(width, height, workArea);
    return opening(storedNumber(WINDOW_WIDTH), storedNumber(WINDOW_HEIGHT) - CLOSE_HEIGHT_ADDITION,
                   workArea);
}

void storeOpening(const QSize& size) {
    PrefService::setDouble(QLatin1String(WINDOW_OPENING_WIDTH), size.width());
    PrefService::setDouble(QLatin1String(WINDOW_OPENING_HEIGHT), size.height());
}

} // namespace velmar::WindowSize
