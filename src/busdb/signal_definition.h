#pragma once

#include <QByteArrayView>
#include <QList>
#include <QPair>
#include <QString>

#include <variant>

namespace velmar {

// The bits a frame carries at most: the 64 bytes of CAN FD and the 8 bytes of LIN.
inline constexpr qint64 canFrameBits = 512;
inline constexpr qint64 linFrameBits = 64;

// Whether a signal of `length` bits from DBC bit `startBit` (the lowest bit for little-endian,
// the most significant for big-endian) lies within the first `frameBits` bits of a frame.
bool fitsFrame(qint64 startBit, qint64 length, bool bigEndian, qint64 frameBits);

// The DBC and LDF readers fill the gaps of a frame's layout with field lines of their own, named
// "Reserved_bits_<n>" and "reserved_bits<n>": such a filler line is no signal of the database.
inline constexpr QLatin1StringView dbcFillerName("Reserved_bits_");
inline constexpr QLatin1StringView ldfFillerName("reserved_bits");
bool isFillerName(QStringView name);

// One signal of a message as the database really defines it, kept beside the field lines so
// that a frame can be decoded with the signal's true position, byte order and sign. A DBC signal
// keeps its start bit as written: for Intel (little-endian, "@1") the lowest bit, for Motorola
// (big-endian, "@0") the most significant bit, bit b being bit b mod 8 of byte b div 8.
struct SignalDefinition {
    enum class ByteOrder { LittleEndian, BigEndian };
    // An integer, or an IEEE float (32 bits) or double (64 bits) as "SIG_VALTYPE_" 1 or 2 gives.
    enum class ValueType { Integer, Float, Double };

    QString name;
    qint64 startBit = 0;
    qint64 length = 0;
    ByteOrder byteOrder = ByteOrder::LittleEndian;
    bool isSigned = false;
    ValueType valueType = ValueType::Integer;
    double factor = 1.0;
    double offset = 0.0;
    double minimum = 0.0;
    double maximum = 0.0;
    QString unit;
    // "M" for the multiplexor, "m" and a number for a multiplexed signal, empty otherwise.
    QString multiplexIndicator;
    // Raw value as written (decimal, sign kept) and its description, in file order.
    QList<QPair<QString, QString>> valueDescriptions;

    // The raw bits of the signal, least significant first; bits beyond the data read as 0 and
    // bits past 64 are dropped.
    quint64 rawBits(QByteArrayView data) const;
    // The raw value: rawBits sign-extended from the signal's length for a signed signal; the
    // bits as they are, all 64 of them included, for an unsigned one.
    using RawValue = std::variant<qint64, quint64>;
    RawValue rawValue(QByteArrayView data) const;
    // rawValue × factor + offset; a float or double signal's bits read as that number.
    double physicalValue(QByteArrayView data) const;

    bool fitsFrame(qint64 frameBits) const {
        return velmar::fitsFrame(startBit, length, byteOrder == ByteOrder::BigEndian, frameBits);
    }

    bool operator==(const SignalDefinition&) const = default;
};

} // namespace velmar
