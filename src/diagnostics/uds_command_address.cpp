/*
 * Builds the parts of a request command that say where it goes. Each call reads the settings
 * afresh, so a change of bus, channel or tag applies to the next command.
 */
#include "diagnostics/uds_command_address.h"

#include "diagnostics/diagnostics_keys.h"
#include "shell/pref_service.h"

#include <QStringList>

namespace velmar::UdsCommandAddress {

namespace {

QString setting(const char* key, const QString& fallback = {}) {
    return PrefService::getString(QLatin1String(key)).value_or(fallback);
}

} // namespace

bool isLin() {
    return setting(CAN_LIN) == QLatin1String(LIN_VARIANT);
}

QString commandWord() {
    if (isLin())
        return QLatin1String(diagnostics_keys::SEND_LIN_MESSAGE);
    return QLatin1String(diagnostics_keys::SEND_MESSAGE) +
           setting(CAN_CHANNEL, QLatin1String(CHANNEL0));
}

// For "0x7E0/0x7E8/0x7E1" the first channel gives "7E0" and another channel "7E1"; "0x7E0/0x7E8"
// has two parts and gives "500".
QString diagnoseId(const QString& current) {
    const QString tag = setting(diagnostics_keys::ISOTP_TAG);
    if (!tag.contains(QLatin1Char('/')))
        return current;
    const QStringList parts = tag.split(QLatin1Char('/'));
    QString id = QStringLiteral("0x500");
    if (parts.size() >= 3) {
        const QString channel = setting(CAN_CHANNEL, QLatin1String(CHANNEL0));
        id = parts.at(channel == QLatin1String(CHANNEL0) ? 0 : 2);
    }
    return id.remove(QStringLiteral("0x"));
}

// "500" becomes "00000500"; a text longer than eight characters isn't cut.
QString identifierField(const QString& diagnoseId) {
    return isLin() ? QLatin1String(LIN_IDENTIFIER) : diagnoseId.rightJustified(8, QLatin1Char('0'));
}

} // namespace velmar::UdsCommandAddress
