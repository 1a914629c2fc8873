/*
 * Turns edited field texts back into the bytes of a frame and into the command that sends it.
 * buildCommand() gets its bytes from buildData(), which starts from the received frame, uses
 * fieldTexts() to see which texts were changed, and encodes and places only those. checkField()
 * and fieldTextLimit() serve the editing before that and use the same FieldEncoding, so the limits
 * met while typing are the ones used when encoding. The notation and `rawSignals` must be those
 * the texts were written with, or they are read as other numbers.
 */
#include "cards/transmit_frame.h"

#include "cards/card_texts.h"
#include "cards/field_encoding.h"

#include <algorithm>

namespace velmar::transmit_frame {

namespace {

using field_encoding::Encoded;
using field_encoding::FieldEncoding;

void setBit(QByteArray& data, qint64 bit, bool on) {
    if (bit < 0 || (bit >> 3) >= data.size())
        return;
    const char mask = char(1 << (bit & 7));
    data[bit >> 3] = on ? char(data[bit >> 3] | mask) : char(data[bit >> 3] & ~mask);
}

// Writes the bits where signal_decoder reads them, so the two must change together.
void placeBits(QByteArray& data, const CardField& field, quint64 bits, int length) {
    if (field.position && field.position->bigEndian) {
        // Motorola order: from the most significant bit at the start bit downwards.
        qint64 bit = field.position->startBit;
        for (int i = length - 1; i >= 0; --i) {
            setBit(data, bit, (bits >> i) & 1);
            // After bit 0 of a byte comes bit 7 of the next: from bit 0 the step of 15 leads to
            // bit 15. An 8-bit signal starting at bit 3 fills bits 3 to 0, then 15 to 12.
            bit = (bit % 8 == 0) ? bit + 15 : bit - 1;
        }
        return;
    }
    const qint64 start = field.position ? field.position->startBit : field.cursorBit;
    for (int i = 0; i < length; ++i)
        setBit(data, start + i, (bits >> i) & 1);
}

// The maximum goes through maximumText(), so a corrected field reads the same as the maximum text.
QString limitText(const CardField& field, Encoded::Limit limit, Notation notation,
                  bool rawSignals) {
    if (limit == Encoded::Limit::Maximum)
        return maximumText(field, notation, rawSignals);
    return field_encoding::limitValue(FieldEncoding::of(field, rawSignals), limit)
        .toText(notation, 0);
}

} // namespace

QByteArray buildData(const CardMessage& message, const QStringList& texts, Notation notation,
                     bool rawSignals, const QByteArray& received) {
    // A longer received frame is cut to this size; after a shorter one the remaining bytes stay 0.
    QByteArray data(int(std::clamp<qint64>(message.dlc, 0, 64)), '\0');
    std::copy_n(received.cbegin(), std::min(received.size(), data.size()), data.begin());
    // A field whose text is still the one shown for the received frame keeps its bits there: a
    // raw value outside the database's range or a NaN would not come back from its text.
    const QStringList shown =
        received.isEmpty() ? QStringList() : fieldTexts(message, received, notation, rawSignals);
    const auto place = [&](int r) {
        // Without a received frame there is nothing to keep, so the text is encoded even if it is
        // empty.
        if (!received.isEmpty() && texts.value(r) == shown.value(r))
            return;
        const CardField& field = message.fields[r];
        const FieldEncoding encoding = FieldEncoding::of(field, rawSignals);
        const auto number = field_encoding::readNumber(texts.value(r), notation);
        const Encoded encoded =
            field_encoding::encode(number.value_or(field_encoding::FieldNumber{}), encoding);
        placeBits(data, field, encoded.bits, encoding.length);
    };
    // The order of the three passes matters, because a later one overwrites the bits it shares
    // with an earlier one. Fields without a position come first, then the signals that are not
    // multiplexed.
    const auto fields = message.fields.size();
    for (int r = 0; r < fields; ++r)
        if (!message.fields[r].position)
            place(r);
    for (int r = 0; r < fields; ++r)
        if (message.fields[r].position && !message.fields[r].selection)
            place(r);
    // Selection is tested on the frame being built, not on `received`: an edited multiplexor
    // placed by the pass before already decides which signals go in.
    for (int r = 0; r < fields; ++r)
        if (message.fields[r].position && message.fields[r].selection &&
            signal_decoder::isSelected(message.fields[r], data))
            place(r);
    return data;
}

QString buildCommand(const CardMessage& message, const QStringList& texts, Notation notation,
                     bool rawSignals, bool lin, const QString& channel,
                     const QByteArray& received) {
    const QByteArray data = buildData(message, texts, notation, rawSignals, received);
    const QString prefix =
        lin ? QStringLiteral("SEND_LIN_MESSAGE") : QStringLiteral("SEND_MESSAGE") + channel;
    // The count comes from the built data, so it matches the bytes that follow. For channel "0",
    // idText "1a0" and the bytes 11 22 the command is "SEND_MESSAGE0" "0002" "000001A0" "1122"
    // without gaps; 64 bytes are counted as "0040".
    return prefix + QString::number(data.size(), 16).toUpper().rightJustified(4, QLatin1Char('0')) +
           message.idText.trimmed().toUpper().rightJustified(8, QLatin1Char('0')) +
           QString::fromLatin1(data.toHex().toUpper());
}

// A signal that is not selected still adds an empty text, so that index r means the same field
// here, in message.fields and in buildData().
QStringList fieldTexts(const CardMessage& message, const QByteArray& data, Notation notation,
                       bool rawSignals) {
    QStringList texts;
    for (const CardField& field : message.fields)
        texts.append(
            signal_decoder::cardValue(field, data, rawSignals).toText(notation, field.width));
    return texts;
}

QString maximumText(const CardField& field, Notation notation, bool rawSignals) {
    const FieldEncoding encoding = FieldEncoding::of(field, rawSignals);
    // Equality compares the type as well as the number, so a maximum lowered by a range, or one
    // held as Signed or Real, is written by toText() instead.
    const bool plain = !encoding.isSigned && encoding.number == SignalPosition::Number::Integer &&
                       field_encoding::limitValue(encoding, Encoded::Limit::Maximum) ==
                           DecodedValue::ofUnsigned(encoding.mask());
    if (plain)
        return card_texts::fieldMaximumText(encoding.length, notation);
    return field_encoding::limitValue(encoding, Encoded::Limit::Maximum).toText(notation, 0);
}

int fieldTextLimit(const CardField& field, Notation notation, bool rawSignals) {
    const FieldEncoding encoding = FieldEncoding::of(field, rawSignals);
    const auto widest = [&](Encoded::Limit limit) {
        return int(field_encoding::limitValue(encoding, limit).toText(notation, 0).size());
    };
    // The smallest value can be the longer text: in binary, -2^31 takes a sign and 32 digits, 2^31
    // - 1 only 31.
    int limit = std::max({15, int(maximumText(field, notation, rawSignals).size()),
                          widest(Encoded::Limit::Minimum)});
    // A value with a fraction is written with up to 15 significant digits, a sign, a point and
    // an exponent.
    if (encoding.scaling || encoding.number != SignalPosition::Number::Integer)
        limit = std::max(limit, 24);
    return limit;
}

FieldCheck checkField(const CardField& field, qint64 dlc, const QString& text, Notation notation,
                      bool rawSignals) {
    // Measured at the field's place among the field lines: one with cursorBit 8 and width 8 ends
    // at bit 16 and needs a dlc of 2.
    if (dlc < (qint64(field.cursorBit) + field.width) / 8)
        return {text, QStringLiteral("field is ourtside of the dlc ")};
    const auto number = field_encoding::readNumber(text, notation);
    // Text that is no number stays as typed without a toast, and buildData() later counts it as 0
    // if it was edited.
    if (!number)
        return {text, {}};
    // Only the limit that encode() met is used here; the bits are made again in buildData().
    const Encoded::Limit limit =
        field_encoding::encode(*number, FieldEncoding::of(field, rawSignals)).limit;
    if (limit == Encoded::Limit::None)
        return {text, {}};
    const QString end = limitText(field, limit, notation, rawSignals);
    const QString lead = limit == Encoded::Limit::Maximum ? QStringLiteral("maximum value is   ")
                                                          : QStringLiteral("minimum value is   ");
    return {end, lead + end + QStringLiteral(" (start index ") + QString::number(field.cursorBit) +
                     QStringLiteral(" ,length ") + QString::number(field.width) +
                     QStringLiteral("bits)")};
}

} // namespace velmar::transmit_frame
