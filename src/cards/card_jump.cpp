/*
 * Reduces identifiers to bare upper-case hex digits before comparing them, so that case, white
 * space and leading zeros do not matter, and falls back to the message name.
 */
#include "cards/card_jump.h"

#include "cards/card_texts.h"

#include <QRegularExpression>
#include <QStringList>

namespace velmar::card_jump {

namespace {

// Stops before the last digit, so "000" becomes "0" rather than an empty text.
QString withoutLeadingZeros(QString hex) {
    qsizetype zeros = 0;
    while (zeros + 1 < hex.size() && hex[zeros] == QLatin1Char('0'))
        ++zeros;
    return hex.mid(zeros).toUpper();
}

} // namespace

QString identifierKey(const QString& idText) {
    QString key = idText;
    key.remove(QStringLiteral("0x"));
    key.remove(QRegularExpression(QStringLiteral("\\s")));
    return key;
}

int findCardForKey(const CardModel& model, const QString& key) {
    const QString wanted = key.trimmed();
    if (wanted.isEmpty())
        return -1;
    const QString wantedId = withoutLeadingZeros(identifierKey(wanted));
    // All identifiers are tried before any name, so a name that reads as hex, such as "ADD",
    // yields to a message whose identifier is 0xADD.
    for (int i = 0; i < model.messageCount(); ++i)
        if (withoutLeadingZeros(identifierKey(model.message(i).idText)) == wantedId)
            return i;
    for (int i = 0; i < model.messageCount(); ++i)
        if (card_texts::messageNamePart(model.message(i).header).trimmed() == wanted)
            return i;
    return -1;
}

QString pickedIdOfTitle(const QString& title, const QString& fallbackKey) {
    const QStringList pieces = title.split(QLatin1Char(':'));
    if (pieces.size() < 3)
        return fallbackKey;
    // A title "Msg:x: 0x12A" yields "12A".
    QString picked = pieces[2].trimmed();
    picked.remove(QStringLiteral("0x"));
    return picked;
}

} // namespace velmar::card_jump
