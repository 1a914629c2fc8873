/*
 * Builds the keys under which plots and gauges store their signals, and splits the stored values
 * into message and signal parts. Variant and channel are read from the settings on each call, so
 * the same family and slot give a different key once either setting changes.
 */
#include "visualisation/layout_slot.h"

#include "shell/pref_service.h"
#include "visualisation/visualisation_keys.h"

namespace velmar {

namespace keys = visualisation_keys;

QString layoutVariant() {
    return readLayoutValue(QLatin1String(keys::CAN_LIN), QLatin1String(keys::CAN_VARIANT));
}

QString layoutChannel() {
    if (layoutVariant() != QLatin1String(keys::CAN_VARIANT))
        return QLatin1String(keys::CHANNEL0);
    return readLayoutValue(QLatin1String(keys::CAN_CHANNEL), QLatin1String(keys::CHANNEL0));
}

QString layoutKey(const char* family, int slot) {
    return layoutVariant() + layoutChannel() + QLatin1String(family) + QString::number(slot);
}

// "2/1;;4" gives message part "2" and signals "1" and "4". Without a slash the whole text becomes
// the message part.
LayoutSlotValue LayoutSlotValue::parse(const QString& text) {
    LayoutSlotValue value;
    const qsizetype slash = text.indexOf(QLatin1Char('/'));
    value.hasSlash = slash >= 0;
    if (!value.hasSlash) {
        value.messagePart = text;
        return value;
    }
    value.messagePart = text.left(slash);
    value.signalParts = text.mid(slash + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts);
    return value;
}

// Stricter than decimalOrZero(): "x/1" gives no message here, where the other would read message
// 0.
std::optional<int> LayoutSlotValue::message() const {
    if (!hasSlash)
        return std::nullopt;
    bool ok = false;
    const int index = messagePart.toInt(&ok);
    return ok ? std::optional<int>(index) : std::nullopt;
}

int decimalOrZero(const QString& text) {
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok ? value : 0;
}

QString readLayoutValue(const QString& key, const QString& fallback) {
    return PrefService::getString(key).value_or(fallback);
}

} // namespace velmar
