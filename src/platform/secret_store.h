#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace velmar {

// Keeps secrets (the broker password, the box's Wi-Fi password) out of the settings file in clear:
// a secret is enciphered with AES-256-GCM under a random key of the user's own, kept in a key
// file that only the user can read (mode 0600). The key file is made on the first use.
//
// A protected text is "vsec1:" followed by URL-safe Base64 without "/" or "=", so it can sit
// inside a "/"-separated setting.
class SecretStore {
public:
    // A store whose key lives in keyFilePath.
    explicit SecretStore(QString keyFilePath);

    // The store of the current user: "secret.key" in the per-user application-data folder.
    static SecretStore forUser();
    static QString defaultKeyFilePath();

    // The protected form of clearText; nullopt when the key cannot be made or read.
    std::optional<QString> protect(const QString& clearText) const;
    // The clear text of a protected text; nullopt when it is not one of ours, is damaged, or was
    // made under another key.
    std::optional<QString> reveal(const QString& protectedText) const;

    static bool isProtected(const QString& text);

    QString keyFilePath() const { return _keyFilePath; }

private:
    std::optional<QByteArray> loadOrCreateKey() const;
    std::optional<QByteArray> readKey() const;

    QString _keyFilePath;
};

} // namespace velmar
