#pragma once

#include "cards/card_model.h"
#include "cards/signal_decoder.h"

#include <QString>

namespace velmar::card_texts {

// The setting `integer/HEX`. Unset, it follows `NUMBER_TYPE` (default "Integer") as the trace
// sheet stores the two: false for "Integer", true for any other notation.
bool integerHexFlag();
// The notation of card values, row tooltips and transmit fields: `integerHexFlag` false gives
// decimal; true gives hexadecimal when `NUMBER_TYPE` is "Hex", binary otherwise.
Notation cardNotation();
// The notation a field holds when the notation switch has the value `integerHex`.
Notation notationOf(bool integerHex);

// The largest value of a field of `width` bits: every bit set, up to all 64 bits.
quint64 fieldMaximum(int width);
// The maximum in `notation`: hexadecimal and binary upper-case, left-padded with "0" to at least
// two digits; decimal plain.
QString fieldMaximumText(int width, Notation notation);

// The heading of a card: the first and the third blank-separated word of the header's text
// before its first colon (empty words count), joined by one blank, and ":".
QString cardHeading(const QString& header);
// The message name of a header: the piece after its first "Message", up to its first colon.
QString messageNamePart(const QString& header);
// The tooltip of a card row.
QString rowTooltip(int startBit, int width, Notation notation);

// The share of the view's width one card page takes: 0.5 above 600 pixels, else 0.8.
double viewportFraction(double availableWidth);

} // namespace velmar::card_texts

#include <QColor>

namespace velmar::card_texts {

// The status colours of a card, indexed by its status: never received (grey), receiving (green),
// stale (orange).
QColor statusColour(int status);

} // namespace velmar::card_texts
