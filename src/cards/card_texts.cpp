#include "cards/card_texts.h"

#include "cards/card_settings.h"
#include "cards/cards_keys.h"

#include <QStringList>

namespace velmar::card_texts {

Notation notationOf(bool integerHex) {
    if (!integerHex)
        return Notation::Decimal;
    return card_settings::text(cards_keys::NUMBER_TYPE, QStringLiteral("Integer")) ==
                   QLatin1String("Hex")
               ? Notation::Hex
               : Notation::Binary;
}

Notation cardNotation() {
    return notationOf(card_settings::flag(cards_keys::INTEGER_HEX, true));
}

quint64 fieldMaximum(int width) {
    if (width <= 0)
        return 0;
    return width >= 64 ? ~quint64(0) : (quint64(1) << width) - 1;
}

QString fieldMaximumText(int width, Notation notation) {
    const quint64 maximum = fieldMaximum(width);
    switch (notation) {
    case Notation::Decimal:
        return QString::number(maximum);
    case Notation::Hex:
        return QString::number(maximum, 16).toUpper().rightJustified(2, QLatin1Char('0'));
    case Notation::Binary:
        return QString::number(maximum, 2).rightJustified(2, QLatin1Char('0'));
    }
    return {};
}

int fieldTextLimit(int width, Notation notation) {
    return std::max<int>(15, int(fieldMaximumText(width, notation).size()));
}

QString cardHeading(const QString& header) {
    const QStringList words = header.section(QLatin1Char(':'), 0, 0).split(QLatin1Char(' '));
    return words.value(0) + QLatin1Char(' ') + words.value(2) + QLatin1Char(':');
}

QString messageNamePart(const QString& header) {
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
    return QColor::fromRgba(colours[std::clamp(status, 0, 2)]);
}

} // namespace velmar::card_texts
