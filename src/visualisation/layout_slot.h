#pragma once

#include "busdb/signal_value_tables.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace velmar {

// The bus variant ("CAN Variant" when unset) and the channel of the layout keys (CAN_CHANNEL,
// "channel0" when unset and always for a variant other than "CAN Variant").
QString layoutVariant();
QString layoutChannel();
// "<variant><channel><family><slot>", e.g. "CAN Variantchannel0GAUGE_ELEMENTS3".
QString layoutKey(const char* family, int slot);

// A layout value: "<message index>/<signal index>;<signal index>...". The message part is the
// text before the first "/", the signal parts those after it split at ";" without empty parts.
struct LayoutSlotValue {
    QString messagePart;
    QStringList signalParts;

    static LayoutSlotValue parse(const QString& text);
    // The message index: nullopt when the value has no "/" or its message part is not a number.
    std::optional<int> message() const;
    // Whether the value names a message and at least one signal (a plot slot that defines a plot).
    bool definesPlot() const { return !messagePart.isEmpty() && !signalParts.isEmpty(); }
    bool hasSlash = false;
};

// A decimal integer, 0 when the text is not one.
int decimalOrZero(const QString& text);

// Reads a text setting; `fallback` when absent or not a text.
QString readLayoutValue(const QString& key, const QString& fallback = {});

} // namespace velmar
