/*
 * Reads and writes the Wi-Fi settings, with a fallback for each value that is absent. Passwords
 * pass through readProtected() and writeProtected(), which convert between clear text and the
 * protected form. Some reads also write, since missing defaults are stored on the way.
 */
#include "boxlink/wifi_settings.h"

#include "boxlink/box_link_keys.h"
#include "boxlink/link_logs.h"
#include "boxlink/wifi_keys.h"
#include "platform/secret_store.h"
#include "shell/pref_service.h"

namespace velmar {

QString WifiSettings::boxAddress() {
    // The argument of value_or is evaluated even when an address is stored, so the default may be
    // written here as well.
    return PrefService::getString(keys::VALIDE_IP_PREF_TAG).value_or(defaultBoxAddress());
}

QString WifiSettings::defaultBoxAddress() {
    if (auto address = PrefService::getString(BOX_DEFAULT_ADDRESS))
        return *address;
    PrefService::setString(BOX_DEFAULT_ADDRESS, BOX_DEFAULT_ADDRESS_VALUE);
    return QString::fromLatin1(BOX_DEFAULT_ADDRESS_VALUE);
}

QString WifiSettings::ssid() {
    return PrefService::getString(VALIDE_IP_SSID_TAG)
        .value_or(QString::fromLatin1(BOX_DEFAULT_SSID));
}

QString WifiSettings::password() {
    return readProtected(VALIDE_IP_PASSWORD_TAG).value_or(defaultApPassword());
}

QString WifiSettings::defaultApPassword() {
    if (auto password = readProtected(BOX_AP_DEFAULT_PASSWORD))
        return *password;
    const QString password = QString::fromLatin1(BOX_AP_DEFAULT_PASSWORD_VALUE);
    writeProtected(BOX_AP_DEFAULT_PASSWORD, password);
    return password;
}

bool WifiSettings::storePassword(const QString& password) {
    return writeProtected(VALIDE_IP_PASSWORD_TAG, password);
}

// Returns clear text, or nullopt both for an absent value and for one that cannot be deciphered,
// so callers use the default in either case.
std::optional<QString> WifiSettings::readProtected(const char* key) {
    const auto stored = PrefService::getString(key);
    if (!stored)
        return std::nullopt;
    if (!SecretStore::isProtected(*stored)) {
        // A clear password must not stay in the settings file.
        if (!writeProtected(key, *stored))
            qCWarning(wifiLog) << key << "could not be protected";
        // The value is still returned when protecting it failed.
        return stored;
    }
    auto clear = SecretStore::forUser().reveal(*stored);
    if (!clear)
        qCWarning(wifiLog) << key << "cannot be deciphered; the default applies";
    return clear;
}

// On failure the stored setting stays as it was.
bool WifiSettings::writeProtected(const char* key, const QString& clearText) {
    const auto protectedText = SecretStore::forUser().protect(clearText);
    if (!protectedText)
        return false;
    PrefService::setString(key, *protectedText);
    return true;
}

} // namespace velmar
