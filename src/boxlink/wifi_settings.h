#pragma once

#include <QString>

#include <optional>

namespace velmar {

// The Wi-Fi settings shared by the box connect dialog and the box's Wi-Fi set-up dialog. The
// passwords are kept protected by the user's SecretStore; a clear one found in the settings (from
// an older or imported file) is protected on the first read.
class WifiSettings {
public:
    // VALIDE_IP_PREF_TAG, or the default box address while it is absent.
    static QString boxAddress();
    // BOX_DEFAULT_ADDRESS, its default written at the read.
    static QString defaultBoxAddress();

    // VALIDE_IP_SSID_TAG, "VELMARBOX" while it is absent.
    static QString ssid();
    // VALIDE_IP_PASSWORD_TAG, the default access-point password while it is absent or cannot
    // be deciphered.
    static QString password();
    // BOX_AP_DEFAULT_PASSWORD, its default written (protected) at the read.
    static QString defaultApPassword();

    // Stores the password protected; false (nothing stored) when it cannot be protected.
    static bool storePassword(const QString& password);

private:
    static std::optional<QString> readProtected(const char* key);
    static bool writeProtected(const char* key, const QString& clearText);
};

} // namespace velmar
