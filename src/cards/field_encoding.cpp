/*
 * Converts between the text of a transmit field and the raw bits the field holds in a frame.
 * readNumber turns text into a FieldNumber, exact or real, and encode takes it together with a
 * FieldEncoding built from the card's field: it removes offset and factor, holds the result within
 * the integer or floating-point range and reports which end was hit. limitValue works out the
 * shown value of such an end from the same encoding, and writeNumber goes back to text. The
 * functions keep no state between calls.
 */
#include "cards/field_encoding.h"

#include "cards/card_texts.h"

#include <bit>
#include <cmath>
#include <limits>

namespace velmar::field_encoding {

namespace {

// 2^64, which a double holds exactly. The largest quint64 is not exact as a double, so rounded
// compares with this instead.
constexpr double TWO_TO_64 = 18446744073709551616.0;
// Both the magnitude of the lowest signed 64-bit value and its bit pattern.
constexpr quint64 TOP_BIT = quint64(1) << 63;

int baseOf(Notation notation) {
    switch (notation) {
    case Notation::Hex:
        return 16;
    case Notation::Binary:
        return 2;
    case Notation::Decimal:
        break;
    }
    return 10;
}

// Knows hexadecimal digits whatever the notation; the caller compares the result with its base, so
// "a" gives 10 here and is refused in decimal.
int digitOf(QChar c) {
    const char16_t u = c.toLower().unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    return -1;
}

// Accepts a leading "-" but no "+". Nothing after the sign means no number.
std::optional<FieldNumber> readInteger(QStringView text, int base) {
    FieldNumber number;
    if (text.startsWith(QLatin1Char('-'))) {
        number.negative = true;
        text = text.mid(1);
    }
    if (text.isEmpty())
        return std::nullopt;
    for (QChar c : text) {
        const int digit = digitOf(c);
        if (digit < 0 || digit >= base)
            return std::nullopt;
        // Asks whether magnitude * base + digit would pass 2^64 - 1 without computing it, since
        // the product could wrap. Once held at the maximum the magnitude stays there, but the
        // remaining characters are still checked.
        if (number.magnitude > (~quint64(0) - quint64(digit)) / quint64(base))
            number.magnitude = ~quint64(0);
        else
            number.magnitude = number.magnitude * quint64(base) + quint64(digit);
    }
    return number;
}

// A decimal number with a fraction or a signed exponent, as the cards write real values; a plain
// digit string is an integer of the notation and nothing else.
// "nan", "inf" and "infinity" with an optional sign, as the cards write a float signal's
// non-finite values.
std::optional<double> nonFiniteValue(QStringView text) {
    const bool negative = text.startsWith(QLatin1Char('-'));
    if (negative || text.startsWith(QLatin1Char('+')))
        text = text.sliced(1);
    const auto is = [text](const char* word) {
        return text.compare(QLatin1StringView(word), Qt::CaseInsensitive) == 0;
    };
    if (is("nan"))
        return negative ? -std::numeric_limits<double>::quiet_NaN()
                        : std::numeric_limits<double>::quiet_NaN();
    if (is("inf") || is("infinity"))
        return negative ? -std::numeric_limits<double>::infinity()
                        : std::numeric_limits<double>::infinity();
    return std::nullopt;
}

std::optional<FieldNumber> readReal(QStringView text) {
    if (const std::optional<double> value = nonFiniteValue(text)) {
        FieldNumber number;
        number.real = *value;
        return number;
    }
    // An exponent counts only with its sign. "1e5" is therefore the integer 0x1e5 in hexadecimal
    // and no number in decimal, while "1e+5" is a real in every notation.
    const bool looksReal = text.contains(QLatin1Char('.')) ||
                           text.contains(QLatin1String("e+"), Qt::CaseInsensitive) ||
                           text.contains(QLatin1String("e-"), Qt::CaseInsensitive);
    if (!looksReal)
        return std::nullopt;
    for (QChar c : text)
        if (!c.isDigit() && c != QLatin1Char('.') && c != QLatin1Char('-') &&
            c != QLatin1Char('+') && c.toLower() != QLatin1Char('e'))
            return std::nullopt;
    bool ok = false;
    const double value = text.toDouble(&ok);
    // A number too large for a double, such as 1e+999, is refused; non-finite values come only
    // from the words read above.
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    FieldNumber number;
    number.real = value;
    return number;
}

// The nearest integer, its magnitude held to 64 bits.
FieldNumber rounded(double value) {
    FieldNumber number;
    // Only NaN differs from itself; it becomes 0.
    if (!(value == value))
        return number;
    // Halves go away from zero: 2.5 becomes 3 and -2.5 becomes -3.
    value = std::round(value);
    number.negative = value < 0;
    const double magnitude = std::fabs(value);
    // Converting a double of 2^64 or more to quint64 is undefined, so the comparison has to come
    // first. Infinity is held at the maximum here too.
    number.magnitude = magnitude >= TWO_TO_64 ? ~quint64(0) : quint64(magnitude);
    return number;
}

// An integer raw value held within the field's range.
Encoded encodeInteger(const FieldNumber& raw, const FieldEncoding& encoding) {
    const quint64 mask = encoding.mask();
    // Zero for a non-negative number, so that the checks below see only what lies under zero; "-0"
    // passes them as 0.
    const quint64 magnitude = raw.negative ? raw.magnitude : 0;
    // Negative input ends at -2^63, while non-negative input may use all 64 bits: -1 and
    // 18446744073709551615 give the same pattern.
    if (encoding.anySign64) {
        if (raw.negative && magnitude > TOP_BIT)
            return {TOP_BIT, Encoded::Limit::Minimum};
        return {raw.negative ? 0 - magnitude : raw.magnitude, Encoded::Limit::None};
    }
    if (encoding.isSigned && encoding.length > 0) {
        // With 8 bits this is 128: -200 becomes 0x80 with Minimum, 200 becomes 0x7F with Maximum,
        // and -1 becomes 0xFF by two's complement and the mask.
        const quint64 lowest = quint64(1) << (encoding.length - 1); // magnitude of the minimum
        if (raw.negative && magnitude > lowest)
            return {(0 - lowest) & mask, Encoded::Limit::Minimum};
        if (!raw.negative && raw.magnitude > lowest - 1)
            return {lowest - 1, Encoded::Limit::Maximum};
        return {(raw.negative ? 0 - magnitude : raw.magnitude) & mask, Encoded::Limit::None};
    }
    if (magnitude > 0)
        return {0, Encoded::Limit::Minimum};
    if (raw.magnitude > mask)
        return {mask, Encoded::Limit::Maximum};
    return {raw.magnitude, Encoded::Limit::None};
}

// A double field takes the value as it is. A float field is held at the largest finite float, so a
// finite 1e300 does not end up as infinity.
Encoded encodeReal(double value, const FieldEncoding& encoding) {
    if (encoding.number == SignalPosition::Number::Double)
        return {std::bit_cast<quint64>(value), Encoded::Limit::None};
    const double top = std::numeric_limits<float>::max();
    if (!std::isfinite(value)) // infinity and NaN are floats too
        return {std::bit_cast<quint32>(float(value)), Encoded::Limit::None};
    if (value > top)
        return {std::bit_cast<quint32>(float(top)), Encoded::Limit::Maximum};
    if (value < -top)
        return {std::bit_cast<quint32>(float(-top)), Encoded::Limit::Minimum};
    return {std::bit_cast<quint32>(float(value)), Encoded::Limit::None};
}

// The raw value at the low or the high end of the field's range.
DecodedValue rawEnd(const FieldEncoding& encoding, bool high) {
    switch (encoding.number) {
    case SignalPosition::Number::Float:
        return DecodedValue::ofReal((high ? 1 : -1) * double(std::numeric_limits<float>::max()));
    case SignalPosition::Number::Double:
        return DecodedValue::ofReal((high ? 1 : -1) * std::numeric_limits<double>::max());
    case SignalPosition::Number::Integer:
        break;
    }
    // The ends match what encodeInteger accepts for such a field: unsigned at the top, signed at
    // the bottom.
    if (encoding.anySign64)
        return high ? DecodedValue::ofUnsigned(~quint64(0))
                    : DecodedValue::ofSigned(std::numeric_limits<qint64>::min());
    if (encoding.isSigned && encoding.length > 0) {
        const quint64 lowest = quint64(1) << (encoding.length - 1);
        return high ? DecodedValue::ofSigned(qint64(lowest - 1))
                    : DecodedValue::ofSigned(qint64(0 - lowest));
    }
    return high ? DecodedValue::ofUnsigned(encoding.mask()) : DecodedValue::ofUnsigned(0);
}

// Whether the shown value differs from the raw value: a factor other than 1 or an offset.
bool isScaled(const FieldEncoding& encoding) {
    // A factor of 0 counts as no scaling, which keeps encode from dividing by zero.
    return encoding.scaling && encoding.scaling->factor != 0.0 &&
           (encoding.scaling->factor != 1.0 || encoding.scaling->offset != 0.0);
}

} // namespace

double FieldNumber::toDouble() const {
    // A real value takes precedence over sign and magnitude. Magnitudes above 2^53 may lose their
    // lowest digits here.
    if (real)
        return *real;
    const double value = double(magnitude);
    return negative ? -value : value;
}

std::optional<FieldNumber> readNumber(const QString& text, Notation notation) {
    const QStringView trimmed = QStringView(text).trimmed();
    if (std::optional<FieldNumber> integer = readInteger(trimmed, baseOf(notation)))
        return integer;
    return readReal(trimmed);
}

QString writeNumber(const FieldNumber& number, Notation notation) {
    // A real with a whole value such as 3.0 goes on to be written as an integer of the notation;
    // one with a fraction leaves here as decimal text.
    if (number.real && std::trunc(*number.real) != *number.real)
        return DecodedValue::ofReal(*number.real).toText(Notation::Decimal, 0);
    const FieldNumber integer = number.real ? rounded(*number.real) : number;
    const QString digits = QString::number(integer.magnitude, baseOf(notation));
    // Zero is written without a sign, even when "-0" was typed.
    return integer.negative && integer.magnitude ? QLatin1Char('-') + digits : digits;
}

FieldEncoding FieldEncoding::of(const CardField& field, bool rawSignals) {
    FieldEncoding encoding;
    if (field.position) {
        // The range 0 to 64 keeps the shift by length - 1 in encodeInteger and rawEnd below 64.
        encoding.length = std::clamp(field.position->length, 0, 64);
        encoding.isSigned = field.position->isSigned;
        encoding.number = field.position->number;
    } else {
        encoding.length = std::clamp(field.width, 0, 64);
        encoding.anySign64 = encoding.length == 64;
    }
    if (!rawSignals)
        encoding.scaling = field.scaling;
    return encoding;
}

quint64 FieldEncoding::mask() const {
    return card_texts::fieldMaximum(length);
}

Encoded encode(const FieldNumber& number, const FieldEncoding& encoding) {
    const bool scaled = isScaled(encoding);
    Encoded encoded;
    if (encoding.number != SignalPosition::Number::Integer) {
        const double value = number.toDouble();
        // With factor 0.5 and offset -40 a shown 10 becomes the raw value (10 + 40) / 0.5 = 100.
        encoded = encodeReal(scaled ? (value - encoding.scaling->offset) / encoding.scaling->factor
                                    : value,
                             encoding);
    } else if (scaled) {
        encoded = encodeInteger(
            rounded((number.toDouble() - encoding.scaling->offset) / encoding.scaling->factor),
            encoding);
    } else {
        // An unscaled integer does not pass through a double, so all its 64 bits stay exact.
        encoded = encodeInteger(number.real ? rounded(*number.real) : number, encoding);
    }
    encoded.bits &= encoding.mask();
    // A negative factor turns the raw range's ends around.
    if (scaled && encoding.scaling->factor < 0 && encoded.limit != Encoded::Limit::None)
        encoded.limit = encoded.limit == Encoded::Limit::Maximum ? Encoded::Limit::Minimum
                                                                 : Encoded::Limit::Maximum;
    return encoded;
}

DecodedValue limitValue(const FieldEncoding& encoding, Encoded::Limit limit) {
    const bool high = limit == Encoded::Limit::Maximum;
    if (!isScaled(encoding))
        return rawEnd(encoding, high);
    const SignalScaling& scaling = *encoding.scaling;
    // A negative factor makes the raw low end the larger shown value, so both ends are computed
    // and compared. An unsigned 8-bit field with factor -1 and no offset runs from -255 to 0.
    const double low = rawEnd(encoding, false).toDouble() * scaling.factor + scaling.offset;
    const double top = rawEnd(encoding, true).toDouble() * scaling.factor + scaling.offset;
    return DecodedValue::ofReal(high ? std::max(low, top) : std::min(low, top));
}

} // namespace velmar::field_encoding
