/*
 * Builds the text command that sets the box's Wi-Fi mode and tells whether a name and password fit
 * into it. wifiModeCommand joins its parts unchecked and unescaped, so wifiCredentialsProblem has
 * to be asked first.
 */
#include "boxlink/wifi_setup_command.h"

#include "boxlink/wifi_keys.h"

#include <algorithm>

namespace velmar {

namespace {

bool isLatin1(const QString& text) {
    // Characters beyond U+FFFF are held as two surrogates, both above 0xFF, so they fail as well;
    // an empty text passes.
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() <= 0xFF; });
}

} // namespace

QString wifiModeCommand(WifiMode mode, const QString& ssid, const QString& password) {
    return QLatin1String(WIFI_MODE) + QString::number(static_cast<int>(mode)) +
           QLatin1String(CONFIG_STATION) + ssid + QLatin1String(WIFI_FIELD_SEPARATOR) + password;
}

std::optional<QString> wifiCredentialsProblem(const QString& ssid, const QString& password) {
    const QLatin1String separator(WIFI_FIELD_SEPARATOR);
    // The name "lab/" with the password "pw" would give "lab///pw", which splits at its first "//"
    // into "lab" and "/pw".
    if (ssid.contains(separator) || ssid.endsWith(u'/'))
        return QStringLiteral("The network name must not contain \"//\" or end with \"/\"");
    if (password.contains(separator))
        return QStringLiteral("The password must not contain \"//\"");
    if (!isLatin1(ssid))
        return QStringLiteral("The network name may only contain Latin-1 characters");
    if (!isLatin1(password))
        return QStringLiteral("The password may only contain Latin-1 characters");
    return std::nullopt;
}

} // namespace velmar
