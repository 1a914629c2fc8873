#pragma once

#include "cards/card_model.h"
#include "cards/signal_decoder.h"

#include <QString>

#include <optional>

namespace velmar::field_encoding {

// A number as a transmit field holds it: an exact integer (sign and magnitude), or a real number
// when the text has a fraction or an exponent.
struct FieldNumber {
    bool negative = false;
    quint64 magnitude = 0;
    std::optional<double> real;

    double toDouble() const;
};

// Reads a field's text: an optional "-" and digits of `notation`; a decimal number with a fraction
// or an exponent is read in every notation, since the cards write such values in decimal. A number
// too large for 64 bits keeps the largest magnitude. Nullopt for any other text.
std::optional<FieldNumber> readNumber(const QString& text, Notation notation);
// The text the notation switch writes: an integer in `notation`, lower-case, without leading
// zeros and with "-" before a negative one; a real number in decimal.
QString writeNumber(const FieldNumber& number, Notation notation);

// How the value shown for a field maps onto its raw bits: the signal's length, sign and number
// kind, and its factor and offset unless the cards show raw values.
struct FieldEncoding {
    int length = 0;
    bool isSigned = false;
    // A field line of 64 bits with no signal behind it: the cards show its bits as a signed number,
    // and every 64-bit pattern may be typed, negative or not.
    bool anySign64 = false;
    SignalPosition::Number number = SignalPosition::Number::Integer;
    std::optional<SignalScaling> scaling;

    static FieldEncoding of(const CardField& field, bool rawSignals);
    // The lowest `length` bits.
    quint64 mask() const;
};

// The raw bits of a value, and whether the value lay beyond what the field holds (it is then
// replaced by the nearest value the field holds).
struct Encoded {
    enum class Limit { None, Minimum, Maximum };
    quint64 bits = 0;
    Limit limit = Limit::None;
};

// The physical value `number` turned back into the field's raw bits: offset removed, divided by
// the factor, rounded to the nearest raw value and held within the range of the field's length and
// sign; an IEEE float or double field takes the number's bits. The bits are cut to the length.
Encoded encode(const FieldNumber& number, const FieldEncoding& encoding);
// The value the field shows at its lowest (Minimum) or highest (Maximum) end.
DecodedValue limitValue(const FieldEncoding& encoding, Encoded::Limit limit);

} // namespace velmar::field_encoding
