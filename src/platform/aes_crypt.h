#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <stdexcept>

namespace velmar {

// Raised when a container cannot be read or written. what() is a sentence meant for the user
// ("The file ... is damaged ..."); it never contains the password or deciphered text.
class AesCryptError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The AES Crypt file format, version 2: "AES", version 2, extensions, a password-derived key
// (8192 rounds of SHA-256 over the IV and the UTF-16LE password) that enciphers a random IV and
// session key, AES-256-CBC over the body, the body's size modulo 16 and HMAC-SHA256 seals.
// Any correct AES Crypt v2 program reads what this writes and the other way round.
class AesCrypt {
public:
    // Session values that the writer otherwise draws at random; tests fix them to compare a
    // container byte for byte with one written elsewhere.
    struct Randomness {
        QByteArray publicIv;   // 16 bytes
        QByteArray sessionIv;  // 16 bytes
        QByteArray sessionKey; // 32 bytes
    };

    // Enciphers plain under password with one extension "CREATED_BY" naming createdBy.
    static QByteArray encrypt(const QByteArray& plain, const QString& password,
                              const QString& createdBy);
    static QByteArray encrypt(const QByteArray& plain, const QString& password,
                              const QString& createdBy, const Randomness& randomness);

    // Deciphers a container. Throws AesCryptError for a wrong password, a damaged or truncated
    // container, or one that is not AES Crypt version 2; never returns partial text.
    static QByteArray decrypt(const QByteArray& container, const QString& password);
    // Deciphers the container that a random-access device holds from its position to its end,
    // reading it a piece at a time: a large file is never held whole beside its plain text. A
    // device that fails to read throws as a container cut short does; the device's error tells
    // the two apart.
    static QByteArray decrypt(QIODevice& device, const QString& password);

    // Whole-file forms. writeFile writes to a temporary file beside path and renames it over the
    // old one, so a failed write leaves the old file as it was. Both throw AesCryptError.
    static QByteArray readFile(const QString& path, const QString& password);
    static void writeFile(const QString& path, const QByteArray& plain, const QString& password,
                          const QString& createdBy);
};

} // namespace velmar
