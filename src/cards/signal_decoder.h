#pragma once

#include "cards/card_model.h"

#include <QByteArray>
#include <QString>

namespace velmar {

// How values are written on the cards: the setting `integer/HEX` false gives decimal; true gives
// upper-case hexadecimal when `NUMBER_TYPE` is "Hex", binary digits otherwise.
enum class Notation { Decimal, Hex, Binary };

// A decoded field value: an integer (signed or unsigned 64-bit) or a real number with a fraction.
class DecodedValue {
public:
    enum class Type { Signed, Unsigned, Real, None };

    static DecodedValue ofSigned(qint64 value) { return DecodedValue(Type::Signed, value, 0, 0); }
    static DecodedValue ofUnsigned(quint64 value) {
        return DecodedValue(Type::Unsigned, 0, value, 0);
    }
    // A real number that has no fraction and fits in 64 bits is kept as an integer.
    static DecodedValue ofReal(double value);
    // No value: a multiplexed signal that its multiplexor does not select. Its text is empty.
    static DecodedValue none() { return DecodedValue(Type::None, 0, 0, 0); }

    bool isNone() const { return _type == Type::None; }
    Type type() const { return _type; }
    double toDouble() const;
    // The text in `notation`; hexadecimal and binary texts are padded on the left with "0" to
    // width / 4 characters, negative ones written "-" and the magnitude. A value with a fraction
    // is always written in decimal, since the other notations cannot show it.
    QString toText(Notation notation, int width) const;
    // Appends the same text to `out`, without allocating when `out` has room.
    void appendText(QString& out, Notation notation, int width) const;

    friend bool operator==(const DecodedValue&, const DecodedValue&) = default;

private:
    DecodedValue(Type type, qint64 s, quint64 u, double r) : _type(type), _s(s), _u(u), _r(r) {}
    Type _type;
    qint64 _s;
    quint64 _u;
    double _r;
};

namespace signal_decoder {

// `width` bits from `startBit` upwards (bit j is bit j mod 8 of byte j div 8, least significant
// first); bits beyond the data read as 0, bits above the 64th are dropped.
quint64 littleEndianBits(const QByteArray& data, int startBit, int width);
// A big-endian (Motorola) field whose most significant bit is DBC bit `startBit`, continuing to
// lower bits of the same byte and then into the next byte from its bit 7.
quint64 bigEndianBits(const QByteArray& data, int startBit, int length);
// `bits` of a `length`-bit two's-complement number, sign-extended.
qint64 signExtend(quint64 bits, int length);

// The raw value of a field: at its real position with its real sign (or as an IEEE float or
// double) when the database gave one, else the little-endian bits at the field's cursor (a 64th
// bit making it negative).
DecodedValue rawValue(const CardField& field, const QByteArray& data);
// The raw bits of a field masked to its width, as the gauges and statistics read them; signed
// signals keep their sign.
qint64 rawInteger(const CardField& field, const QByteArray& data);
// Whether a multiplexed field's multiplexor selects it in `data`; true for every other field.
bool isSelected(const CardField& field, const QByteArray& data);
// The value shown on the card: the raw value scaled and limited by the signal's attributes unless
// `rawSignals` is set. A range of [0|0] is no range. None for a field that is not selected.
DecodedValue cardValue(const CardField& field, const QByteArray& data, bool rawSignals);

} // namespace signal_decoder
} // namespace velmar
