/*
 * Reads preferences by their stored type: a value of another type counts as absent and gives the
 * caller's fallback. The bus variant and the channel build on the text reader, and the channel
 * depends on the variant. Nothing is cached, so each call asks PrefService again.
 */
#include "cards/card_settings.h"

#include "cards/cards_keys.h"
#include "shell/pref_service.h"

#include <QVariant>

namespace velmar::card_settings {

QString text(const QString& key, const QString& fallback) {
    const QVariant value = PrefService::get(key);
    return value.typeId() == QMetaType::QString ? value.toString() : fallback;
}

QString text(const char* key, const QString& fallback) {
    return text(QString::fromLatin1(key), fallback);
}

bool flag(const char* key, bool fallback) {
    const QVariant value = PrefService::get(QString::fromLatin1(key));
    return value.typeId() == QMetaType::Bool ? value.toBool() : fallback;
}

qint64 number(const char* key, qint64 fallback) {
    const QVariant value = PrefService::get(QString::fromLatin1(key));
    bool ok = false;
    qint64 result = fallback;
    // Blanks around a stored text are dropped, so " 42 " reads as 42; "4x", an empty text or a
    // value past 64 bits leaves `ok` false.
    if (value.typeId() == QMetaType::QString)
        result = value.toString().trimmed().toLongLong(&ok);
    else if (value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Int)
        result = value.toLongLong(&ok);
    return ok ? result : fallback;
}

QString variant() {
    return text(cards_keys::CAN_LIN, QString::fromLatin1(cards_keys::CAN_VARIANT));
}

QString channel() {
    // The stored CAN_CHANNEL is not touched here, so it applies again once the variant is back.
    if (variant() != QLatin1String(cards_keys::CAN_VARIANT))
        return QString::fromLatin1(cards_keys::CHANNEL0);
    return text(cards_keys::CAN_CHANNEL, QString::fromLatin1(cards_keys::CHANNEL0));
}

} // namespace velmar::card_settings
