/*
 * Turns text into an encrypted, printable form and back, using AES-256-GCM and a key kept in a
 * file. protect() loads or creates the key, seals the UTF-8 text and writes it as Base64 behind a
 * prefix; reveal() undoes these steps in reverse and never creates a key. Each failure, from a
 * missing key file to altered data, comes back as an empty optional. The key file is the state all
 * calls share, and a lock file guards its creation.
 */
#include "platform/secret_store.h"

#include "platform/file_replace.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QStandardPaths>

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>

namespace velmar {

namespace {

constexpr auto PREFIX = "vsec1:";
constexpr int KEY_SIZE = 32;
// 12 bytes is the default nonce length of GCM in OpenSSL, so no call sets it; another size here
// would need one.
constexpr int NONCE_SIZE = 12;
constexpr int TAG_SIZE = 16;
constexpr auto BASE64_OPTIONS = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// May hold null when the allocation fails, which the callers check before use. The deleter frees
// the context on every return path.
CipherContext newContext() {
    return CipherContext(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
}

// The non-const data() detaches a shared array first, so writing through this pointer does not
// change other copies.
auto* bytes(QByteArray& data) {
    return reinterpret_cast<unsigned char*>(data.data());
}
auto* bytes(const QByteArray& data) {
    return reinterpret_cast<const unsigned char*>(data.constData());
}

// The result is nonce, ciphertext, tag, the layout open() cuts apart. GCM does not pad: the 5
// bytes of "hello" give 12 + 5 + 16 = 33. The nonce is drawn anew for each call because repeating
// one under the same key breaks GCM's protection.
std::optional<QByteArray> seal(const QByteArray& key, const QByteArray& plain) {
    QByteArray nonce(NONCE_SIZE, Qt::Uninitialized);
    if (RAND_bytes(bytes(nonce), NONCE_SIZE) != 1)
        return std::nullopt;
    auto context = newContext();
    QByteArray cipher(plain.size(), Qt::Uninitialized);
    QByteArray tag(TAG_SIZE, Qt::Uninitialized);
    int length = 0;
    if (!context ||
        EVP_EncryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, bytes(key), bytes(nonce)) !=
            1 ||
        EVP_EncryptUpdate(context.get(), bytes(cipher), &length, bytes(plain),
                          static_cast<int>(plain.size())) != 1 ||
        EVP_EncryptFinal_ex(context.get(), bytes(cipher) + length, &length) != 1 ||
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, TAG_SIZE, tag.data()) != 1)
        return std::nullopt;
    return nonce + cipher + tag;
}

// The shortest valid input is 12 + 16 = 28 bytes, an empty text. Anything less would make the
// ciphertext length negative.
std::optional<QByteArray> open(const QByteArray& key, const QByteArray& sealed) {
    if (sealed.size() < NONCE_SIZE + TAG_SIZE)
        return std::nullopt;
    const QByteArray nonce = sealed.left(NONCE_SIZE);
    const QByteArray cipher = sealed.mid(NONCE_SIZE, sealed.size() - NONCE_SIZE - TAG_SIZE);
    QByteArray tag = sealed.right(TAG_SIZE);
    auto context = newContext();
    QByteArray plain(cipher.size(), Qt::Uninitialized);
    int length = 0;
    // The tag must be set before the final call, which compares it and fails if key, nonce or
    // ciphertext differ. Until then the decrypted bytes are unverified, so they are returned only
    // after it succeeds.
    if (!context ||
        EVP_DecryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, bytes(key), bytes(nonce)) !=
            1 ||
        EVP_DecryptUpdate(context.get(), bytes(plain), &length, bytes(cipher),
                          static_cast<int>(cipher.size())) != 1 ||
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, TAG_SIZE, tag.data()) != 1 ||
        EVP_DecryptFinal_ex(context.get(), bytes(plain) + length, &length) != 1)
        return std::nullopt;
    return plain;
}

} // namespace

SecretStore::SecretStore(QString keyFilePath) : _keyFilePath(std::move(keyFilePath)) {}

SecretStore SecretStore::forUser() {
    return SecretStore(defaultKeyFilePath());
}

QString SecretStore::defaultKeyFilePath() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
        .filePath(QStringLiteral("secret.key"));
}

// Looks at the prefix alone; text that passes may still fail in reveal().
bool SecretStore::isProtected(const QString& text) {
    return text.startsWith(QLatin1String(PREFIX));
}

std::optional<QString> SecretStore::protect(const QString& clearText) const {
    const auto key = loadOrCreateKey();
    if (!key)
        return std::nullopt;
    const auto sealed = seal(*key, clearText.toUtf8());
    if (!sealed)
        return std::nullopt;
    // For "hello" the 33 sealed bytes become 44 Base64 characters, 50 with the prefix.
    return QLatin1String(PREFIX) + QString::fromLatin1(sealed->toBase64(BASE64_OPTIONS));
}

std::optional<QString> SecretStore::reveal(const QString& protectedText) const {
    if (!isProtected(protectedText))
        return std::nullopt;
    // Without the abort option, characters outside the alphabet would be skipped instead of
    // reported.
    const auto decoded =
        QByteArray::fromBase64Encoding(protectedText.mid(int(qstrlen(PREFIX))).toLatin1(),
                                       BASE64_OPTIONS | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    // Only reads: a newly made key could not open text sealed under an earlier one.
    const auto key = readKey();
    if (!key)
        return std::nullopt;
    const auto plain = open(*key, *decoded);
    if (!plain)
        return std::nullopt;
    return QString::fromUtf8(*plain);
}

std::optional<QByteArray> SecretStore::readKey() const {
    QFile file(_keyFilePath);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray key = file.readAll();
    // The cipher calls read 32 bytes from the key pointer without knowing the array's size, so any
    // other length is turned down here.
    if (key.size() != KEY_SIZE)
        return std::nullopt;
    return key;
}

std::optional<QByteArray> SecretStore::loadOrCreateKey() const {
    if (auto key = readKey())
        return key;
    const QFileInfo info(_keyFilePath);
    // The lock file lies beside the key, so the folder must exist before locking.
    if (!QDir().mkpath(info.absolutePath()))
        return std::nullopt;
    // Two processes starting at once must agree on one key: the second waits and reads it.
    QLockFile lock(_keyFilePath + QStringLiteral(".lock"));
    if (!lock.lock())
        return std::nullopt;
    // Another process may have written the key between the first look and getting the lock.
    if (auto key = readKey())
        return key;
    if (QFile::exists(_keyFilePath))
        return std::nullopt; // present but damaged: replacing it would lose every stored secret
    QByteArray key(KEY_SIZE, Qt::Uninitialized);
    if (RAND_bytes(bytes(key), KEY_SIZE) != 1)
        return std::nullopt;
    // Written while the lock is held, which lasts until this method returns, so a waiting process
    // finds the finished key.
    const FileReplaceResult written =
        replaceFileContent(_keyFilePath, key, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // An unsaved key is not handed out: text sealed with it could not be opened again.
    if (!written.written) {
        qWarning().noquote() << "secret key not saved to" << _keyFilePath + QStringLiteral(":")
                             << written.error;
        return std::nullopt;
    }
    return key;
}

} // namespace velmar
