/*
 * Formats bytes as dash-joined hex pairs above the same bytes as characters; only the low 8 bits
 * count, so -1 shows as FF.
 */
#include "diagnostics/hex_ascii_text.h"

#include <QStringList>

namespace velmar {

QString hexAsciiText(const QList<qint64>& bytes) {
    QStringList hex;
    QString ascii;
    for (qint64 byte : bytes) {
        hex.append(QString::number(byte & 0xFF, 16).toUpper().rightJustified(2, QLatin1Char('0')));
        ascii += QChar(char16_t(byte & 0xFF));
    }
    return QStringLiteral("HEX : ") + hex.join(QLatin1Char('-')) + QStringLiteral("\nASCII: ") +
           ascii;
}

} // namespace velmar
