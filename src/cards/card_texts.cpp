/*
 * Turns settings, field widths and message headers into the texts, notation and colours that a
 * card shows. The notation comes from two settings, a flag and a number type, read afresh on each
 * call; a row's tooltip passes the chosen notation on to the text of the field's maximum.
 */
#include "cards/card_texts.h"

#include "boxlink/can_message_handler.h"
#include "cards/card_settings.h"
#include "cards/cards_keys.h"

#include <QStringList>

namespace velmar::card_texts {

Notation notationOf(bool integerHex) {
    if (!integerHex)
        return Notation::Decimal;
    // With the flag set, a NUMBER_TYPE of "Integer" still gives binary: only the exact text "Hex"
    // selects hexadecimal.
    return card_settings::text(cards_keys::NUMBER_TYPE, QStringLiteral("Integer")) ==
                   QLatin1String("Hex")
               ? Notation::Hex
               : Notation::Binary;
}

bool integerHexFlag() {
    const QString numberType =
        card_settings::text(cards_keys::NUMBER_TYPE, QStringLiteral("Integer"));
    return card_settings::flag(cards_keys::INTEGER_HEX, numberType != QLatin1String("Integer"));
}

Notation cardNotation() {
    return notationOf(integerHexFlag());
}

quint64 fieldMaximum(int width) {
    // Widths from 64 up get their full mask here, so buildmask only sees 0 to 63; a negative width
    // counts as 0.
    if (width >= 64)
        return ~quint64(0);
    return quint64(CanMessageHandler::buildmask(std::max(width, 0)));
}

QString fieldMaximumText(int width, Notation notation) {
    const quint64 maximum = fieldMaximum(width);
    switch (notation) {
    case Notation::Decimal:
        return QString::number(maximum);
    case Notation::Hex:
        // Width 3 gives 7, shown as "07"; width 12 gives 4095, shown as "FFF", since padding never
        // shortens.
        return QString::number(maximum, 16).toUpper().rightJustified(2, QLatin1Char('0'));
    case Notation::Binary:
        return QString::number(maximum, 2).rightJustified(2, QLatin1Char('0'));
    }
    return {};
}

QString cardHeading(const QString& header) {
    // The split keeps empty words: "A B C: 8" gives "A C:", and so does "A  C: 8", where the
    // second word is empty.
    const QStringList words = header.section(QLatin1Char(':'), 0, 0).split(QLatin1Char(' '));
    return words.value(0) + QLatin1Char(' ') + words.value(2) + QLatin1Char(':');
}

QString messageNamePart(const QString& header) {
    // Blanks around the name stay in the result. A header without "Message" gives an empty text,
    // and a second "Message" ends the piece early.
    return header.split(QStringLiteral("Message")).value(1).section(QLatin1Char(':'), 0, 0);
}

QString rowTooltip(int startBit, int width, Notation notation) {
    return QStringLiteral("start index ") + QString::number(startBit) +
           QStringLiteral(" ,length ") + QString::number(width) + QStringLiteral("bits") +
           QStringLiteral(",max  ") + fieldMaximumText(width, notation);
}

double viewportFraction(double availableWidth) {
    return availableWidth > 600 ? 0.5 : 0.8;
}

} // namespace velmar::card_texts

namespace velmar::card_texts {

QColor statusColour(int status) {
    static const QRgb colours[] = {0xFF9E9E9E, 0xFF4CAF50, 0xFFFFB74D};
    // The clamp keeps the index inside the table: -1 reads as grey, 5 as orange.
    return QColor::fromRgba(colours[std::clamp(status, 0, 2)]);
}

} // namespace velmar::card_texts
