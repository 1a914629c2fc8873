#include "cards/transmit_frame.h"

#include "cards/card_texts.h"

namespace velmar::transmit_frame {

namespace {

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

void setBit(QByteArray& data, qint64 bit, bool on) {
    if (bit < 0 || (bit >> 3) >= data.size())
        return;
    const char mask = char(1 << (bit & 7));
    if (on)
        data[bit >> 3] = char(data[bit >> 3] | mask);
}

} // namespace

quint64 readField(const QString& text, Notation notation) {
    const int base = baseOf(notation);
    if (text.isEmpty())
        return 0;
    quint64 value = 0;
    bool saturated = false;
    for (QChar c : text) {
        const int digit = c.isDigit() && c.unicode() < 128 ? c.unicode() - '0'
                          : (c.toLower() >= QLatin1Char('a') && c.toLower() <= QLatin1Char('f'))
                              ? c.toLower().unicode() - 'a' + 10
                              : -1;
        if (digit < 0 || digit >= base)
            return 0;
        if (value > (~quint64(0) - quint64(digit)) / quint64(base))
            saturated = true;
        else
            value = value * quint64(base) + quint64(digit);
    }
    return saturated ? ~quint64(0) : value;
}

QString writeField(quint64 value, Notation notation) {
    return QString::number(value, baseOf(notation));
}

QByteArray buildData(const CardMessage& message, const QStringList& texts, Notation notation) {
    QByteArray data(int(std::clamp<qint64>(message.dlc, 0, 64)), '\0');
    for (int r = 0; r < message.fields.size(); ++r) {
        const CardField& field = message.fields[r];
        const quint64 value = readField(texts.value(r), notation);
        const bool bigEndian = field.position && field.position->bigEndian;
        const int width = std::min(field.position ? field.position->length : field.width, 64);
        const quint64 masked = value & card_texts::fieldMaximum(width);
        if (bigEndian) {
            // Motorola order: from the most significant bit at the start bit downwards.
            qint64 bit = field.position->startBit;
            for (int i = width - 1; i >= 0; --i) {
                setBit(data, bit, (masked >> i) & 1);
                bit = (bit % 8 == 0) ? bit + 15 : bit - 1;
            }
        } else {
            const qint64 start = field.position ? field.position->startBit : field.cursorBit;
            for (int i = 0; i < width; ++i)
                setBit(data, start + i, (masked >> i) & 1);
        }
    }
    return data;
}

QString buildCommand(const CardMessage& message, const QStringList& texts, Notation notation,
                     bool lin, const QString& channel) {
    const QByteArray data = buildData(message, texts, notation);
    const QString prefix =
        lin ? QStringLiteral("SEND_LIN_MESSAGE") : QStringLiteral("SEND_MESSAGE") + channel;
    return prefix + QString::number(data.size(), 16).toUpper().rightJustified(4, QLatin1Char('0')) +
           message.idText.trimmed().toUpper().rightJustified(8, QLatin1Char('0')) +
           QString::fromLatin1(data.toHex().toUpper());
}

FieldCheck checkField(const CardField& field, qint64 dlc, const QString& text, Notation notation) {
    if (dlc < (qint64(field.cursorBit) + field.width) / 8)
        return {text, QStringLiteral("field is ourtside of the dlc ")};
    if (readField(text, notation) <= card_texts::fieldMaximum(field.width))
        return {text, {}};
    const QString maximum = card_texts::fieldMaximumText(field.width, notation);
    return {maximum, QStringLiteral("maximum value is   ") + maximum +
                         QStringLiteral(" (start index ") + QString::number(field.cursorBit) +
                         QStringLiteral(" ,length ") + QString::number(field.width) +
                         QStringLiteral("bits)")};
}

} // namespace velmar::transmit_frame
