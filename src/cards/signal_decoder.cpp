/*
 * Turns the bytes of a frame into the values the cards show. A read starts with cardValue(), which
 * asks isSelected(), takes the raw number from rawValue() and then scales and limits it;
 * rawInteger() is the separate way in for callers that want a plain qint64. Both reach the bytes
 * through littleEndianBits() or, for big-endian positions, bigEndianBits(), which read missing
 * bytes as 0, so a short frame gives a value and no error. The result travels as a DecodedValue,
 * whose type decides how appendText() writes it. The decoder functions keep no state between
 * calls.
 */
#include "cards/signal_decoder.h"

#include "busdb/saturated_integer.h"

#include <bit>
#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>

namespace velmar {

DecodedValue DecodedValue::ofReal(double value) {
    // 2^63 is exactly representable; values in [-2^63, 2^63) convert without overflow.
    constexpr double twoTo63 = 9223372036854775808.0;
    // NaN and the infinities fail isfinite() and stay Real, as does 2.5; 3.0 becomes the integer
    // 3, which hexadecimal and binary can then show.
    if (std::isfinite(value) && std::trunc(value) == value && value >= -twoTo63 && value < twoTo63)
        return ofSigned(qint64(value));
    return DecodedValue(Type::Real, 0, 0, value);
}

// Integers beyond 2^53 may be rounded here, which is why cardValue() hands back the raw value when
// scaling changes nothing.
double DecodedValue::toDouble() const {
    switch (_type) {
    case Type::Signed:
        return double(_s);
    case Type::Unsigned:
        return double(_u);
    case Type::Real:
        break;
    case Type::None:
        return std::numeric_limits<double>::quiet_NaN();
    }
    return _r;
}

QString DecodedValue::toText(Notation notation, int width) const {
    QString text;
    appendText(text, notation, width);
    return text;
}

void DecodedValue::appendText(QString& out, Notation notation, int width) const {
    char text[96];
    char* const last = text + sizeof text;
    std::to_chars_result end{};
    if (_type == Type::None)
        return;
    if (_type == Type::Real) {
        // 15 significant digits: enough for any scaled value, and 0.1 × 3 shows as 0.3.
        end = std::to_chars(text, last, _r, std::chars_format::general, 15);
    } else if (notation == Notation::Decimal) {
        end = _type == Type::Signed ? std::to_chars(text, last, _s) : std::to_chars(text, last, _u);
    } else {
        const bool negative = _type == Type::Signed && _s < 0;
        // Negating in unsigned arithmetic also works for -2^63, whose magnitude does not fit in a
        // qint64.
        const quint64 magnitude =
            _type == Type::Unsigned ? _u : (negative ? 0 - quint64(_s) : quint64(_s));
        char digits[72];
        const auto digitsEnd = std::to_chars(digits, digits + sizeof digits, magnitude,
                                             notation == Notation::Hex ? 16 : 2);
        const qsizetype count = digitsEnd.ptr - digits;
        // The zeros go between the sign and the digits: -10 in hexadecimal at width 12 has one
        // digit, gets two zeros and reads "-00A".
        const qsizetype padding = std::max<qsizetype>(std::max(width, 0) / 4 - count, 0);
        if (negative)
            out.append(QLatin1Char('-'));
        out.resize(out.size() + padding, QLatin1Char('0'));
        // std::to_chars writes the digits above 9 in lower case.
        for (char* c = digits; c != digitsEnd.ptr; ++c)
            *c = char(std::toupper(uchar(*c)));
        out.append(QLatin1StringView(digits, count));
        return;
    }
    out.append(QLatin1StringView(text, end.ptr - text));
}

namespace signal_decoder {

// Collects the field in pieces of at most one byte, the lowest bits first. With the bytes AB CD,
// startBit 4 and width 8, the first piece is A from the upper half of byte 0, the second is D from
// the lower half of byte 1, and the result is 0xDA. A negative start bit gives 0.
quint64 littleEndianBits(const QByteArray& data, int startBit, int width) {
    const auto* bytes = reinterpret_cast<const uchar*>(data.constData());
    const qsizetype size = data.size();
    width = std::min(width, 64);
    quint64 value = 0;
    int taken = 0;
    qint64 bit = startBit;
    while (taken < width) {
        const qint64 byte = bit >> 3;
        if (byte >= size || bit < 0)
            break;
        const int offset = int(bit & 7);
        const int count = std::min(8 - offset, width - taken);
        const quint64 chunk = (bytes[byte] >> offset) & ((1u << count) - 1);
        value |= chunk << taken;
        taken += count;
        bit += count;
    }
    return value;
}

// Collects pieces as littleEndianBits() does, but the highest bits come first, so each piece
// shifts the earlier ones up. With the bytes AB CD, startBit 3 and length 8, the position is 4;
// the pieces are B and then C, and the result is 0xBC.
quint64 bigEndianBits(const QByteArray& data, int startBit, int length) {
    if (startBit < 0 || length <= 0)
        return 0;
    const auto* bytes = reinterpret_cast<const uchar*>(data.constData());
    const qsizetype size = data.size();
    // Position counted from the most significant bit of byte 0 onwards, so that the signal's
    // bits are consecutive positions, most significant first.
    qint64 position = qint64(startBit / 8) * 8 + (7 - startBit % 8);
    // Of a longer field only the last 64 bits stay: the ones before would be shifted out.
    if (length > 64) {
        position += length - 64;
        length = 64;
    }
    quint64 value = 0;
    int remaining = length;
    while (remaining > 0) {
        const qint64 byte = position >> 3;
        // The bits already read still move up to their places: one byte AB read as 16 bits gives
        // 0xAB00. With 64 bits remaining nothing was read, and a shift by 64 would be undefined.
        if (byte >= size) // the bits beyond the data read as 0
            return remaining >= 64 ? 0 : value << remaining;
        const int offset = int(position & 7);
        const int count = std::min(8 - offset, remaining);
        const uint source = bytes[byte];
        const quint64 chunk = (source >> (8 - offset - count)) & ((1u << count) - 1);
        value = (value << count) | chunk;
        remaining -= count;
        position += count;
    }
    return value;
}

// The bits from `length` upwards must be clear on entry, since a positive number is returned as it
// came. For length 4, 0xE has its sign bit set and becomes -2, while 0x6 stays 6.
qint64 signExtend(quint64 bits, int length) {
    if (length <= 0)
        return 0;
    if (length < 64 && (bits >> (length - 1)) & 1)
        bits |= ~quint64(0) << length;
    return qint64(bits);
}

namespace {

quint64 maskTo(quint64 bits, int width) {
    if (width <= 0)
        return 0;
    // A 64-bit width skips the shift, which would be undefined.
    return width >= 64 ? bits : bits & ((quint64(1) << width) - 1);
}

quint64 positionBits(const SignalPosition& position, const QByteArray& data) {
    const quint64 bits = position.bigEndian
                             ? bigEndianBits(data, position.startBit, position.length)
                             : littleEndianBits(data, position.startBit, position.length);
    return maskTo(bits, position.length);
}

// The sign flag counts for integers only. A float is read from the low 32 bits, and a whole one
// such as 3.0 comes back as an integer through ofReal().
DecodedValue positionValue(const SignalPosition& position, const QByteArray& data) {
    const quint64 bits = positionBits(position, data);
    switch (position.number) {
    case SignalPosition::Number::Float:
        return DecodedValue::ofReal(double(std::bit_cast<float>(quint32(bits))));
    case SignalPosition::Number::Double:
        return DecodedValue::ofReal(std::bit_cast<double>(bits));
    case SignalPosition::Number::Integer:
        break;
    }
    if (position.isSigned)
        return DecodedValue::ofSigned(signExtend(bits, position.length));
    return DecodedValue::ofUnsigned(bits);
}

} // namespace

// Without a position no sign is extended: an 8-bit field holding FF is 255.
DecodedValue rawValue(const CardField& field, const QByteArray& data) {
    if (field.position)
        return positionValue(*field.position, data);
    return DecodedValue::ofSigned(qint64(littleEndianBits(data, field.cursorBit, field.width)));
}

bool isSelected(const CardField& field, const QByteArray& data) {
    if (!field.selection)
        return true;
    const SignalPosition& multiplexor = field.selection->multiplexor;
    const quint64 bits = positionBits(multiplexor, data);
    // The sign has to be extended before the comparison: the bits 1111 of a 4-bit multiplexor
    // match the selection value -1 when it is signed and 15 when it is not.
    const qint64 value = multiplexor.isSigned ? signExtend(bits, multiplexor.length) : qint64(bits);
    return value == field.selection->value;
}

qint64 rawInteger(const CardField& field, const QByteArray& data) {
    if (field.position) {
        // A float or double can be NaN or lie beyond the 64-bit range, where a plain cast to
        // qint64 is undefined.
        if (field.position->number != SignalPosition::Number::Integer)
            return saturatedInt64(positionValue(*field.position, data).toDouble());
        const quint64 bits = positionBits(*field.position, data);
        return field.position->isSigned ? signExtend(bits, field.position->length) : qint64(bits);
    }
    return qint64(maskTo(littleEndianBits(data, field.cursorBit, field.width), field.width));
}

DecodedValue cardValue(const CardField& field, const QByteArray& data, bool rawSignals) {
    if (!isSelected(field, data))
        return DecodedValue::none();
    const DecodedValue raw = rawValue(field, data);
    if (rawSignals || !field.scaling)
        return raw;
    // With factor 0.5 and offset -40, raw 100 becomes 10. The limits apply after scaling, so they
    // are in the scaled unit.
    const SignalScaling& scaling = *field.scaling;
    double value = raw.toDouble() * scaling.factor + scaling.offset;
    // An absent limit does not compare equal to 0.0, so a minimum of 0 with no maximum still
    // limits the value from below.
    const bool noRange = scaling.minimum == 0.0 && scaling.maximum == 0.0;
    if (!noRange) {
        if (scaling.minimum && value < *scaling.minimum)
            value = *scaling.minimum;
        if (scaling.maximum && value > *scaling.maximum)
            value = *scaling.maximum;
    }
    // Unscaled integers keep all 64 bits (a double holds only 53).
    if (scaling.factor == 1.0 && scaling.offset == 0.0 && value == raw.toDouble())
        return raw;
    return DecodedValue::ofReal(value);
}

} // namespace signal_decoder
} // namespace velmar
