#include "platform/aes_crypt.h"

#include "platform/file_replace.h"
#include "platform/huge_pages.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>

#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/params.h>
#include <openssl/rand.h>

#include <memory>

namespace velmar {

namespace {

constexpr int blockSize = 16;
constexpr int keySize = 32;
constexpr int hmacSize = 32;
constexpr int keyDerivationRounds = 8192;
constexpr char formatVersion = 2;
constexpr int sessionBlockSize = blockSize + keySize; // enciphered IV and session key

const char* const wrongPasswordOrDamaged =
    "The enciphered file cannot be opened: the password is wrong or the file is damaged.";
const char* const truncated = "The enciphered file is damaged (it ends too early).";
// The body is read and deciphered this much at a time, so that each piece is still in the cache
// when it is sealed and deciphered after its reading.
constexpr qint64 bodyPieceSize = qint64(256) << 10;

// Wipes secret bytes when they go out of scope.
class SecretBytes {
public:
    explicit SecretBytes(QByteArray bytes) : _bytes(std::move(bytes)) {}
    ~SecretBytes() { OPENSSL_cleanse(_bytes.data(), _bytes.size()); }
    SecretBytes(const SecretBytes&) = delete;
    SecretBytes& operator=(const SecretBytes&) = delete;
    const QByteArray& bytes() const { return _bytes; }
    QByteArray& bytes() { return _bytes; }

private:
    QByteArray _bytes;
};

const unsigned char* bytesOf(QByteArrayView data) {
    return reinterpret_cast<const unsigned char*>(data.constData());
}

QByteArray utf16LittleEndian(const QString& text) {
    QByteArray bytes;
    bytes.reserve(text.size() * 2);
    for (const QChar c : text) {
        bytes.append(char(c.unicode() & 0xFF));
        bytes.append(char(c.unicode() >> 8));
    }
    return bytes;
}

QByteArray randomBytes(int count) {
    QByteArray bytes(count, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(bytes.data()), count) != 1)
        throw AesCryptError("The system gave no random numbers to encipher the file.");
    return bytes;
}

// The AES Crypt key derivation: 32 bytes starting as the IV padded with zeros, then hashed
// 8192 times together with the UTF-16LE password.
QByteArray deriveKey(const QByteArray& iv, const QString& password) {
    SecretBytes passwordBytes(utf16LittleEndian(password));
    QByteArray digest(keySize, '\0');
    std::copy(iv.begin(), iv.end(), digest.begin());
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(),
                                                                    EVP_MD_CTX_free);
    // Fetched once: the implicit fetch of EVP_sha256() in every round cost as much as hashing.
    std::unique_ptr<EVP_MD, decltype(&EVP_MD_free)> sha256(EVP_MD_fetch(nullptr, "SHA256", nullptr),
                                                           EVP_MD_free);
    auto* out = reinterpret_cast<unsigned char*>(digest.data());
    for (int round = 0; round < keyDerivationRounds; ++round) {
        if (!context || !sha256 || EVP_DigestInit_ex(context.get(), sha256.get(), nullptr) != 1 ||
            EVP_DigestUpdate(context.get(), out, keySize) != 1 ||
            EVP_DigestUpdate(context.get(), passwordBytes.bytes().constData(),
                             size_t(passwordBytes.bytes().size())) != 1 ||
            EVP_DigestFinal_ex(context.get(), out, nullptr) != 1)
            throw AesCryptError("The file password could not be prepared.");
    }
    return digest;
}

// HMAC-SHA256 over data given a piece at a time.
class Seal {
public:
    explicit Seal(const QByteArray& key)
        : _mac(EVP_MAC_fetch(nullptr, OSSL_MAC_NAME_HMAC, nullptr), EVP_MAC_free),
          _context(_mac ? EVP_MAC_CTX_new(_mac.get()) : nullptr, EVP_MAC_CTX_free) {
        char digest[] = OSSL_DIGEST_NAME_SHA2_256;
        const OSSL_PARAM parameters[] = {
            OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digest, 0),
            OSSL_PARAM_construct_end()};
        if (!_context ||
            EVP_MAC_init(_context.get(), bytesOf(key), size_t(key.size()), parameters) != 1)
            throw AesCryptError("The file's seal could not be computed.");
    }

    void add(QByteArrayView data) {
        if (EVP_MAC_update(_context.get(), bytesOf(data), size_t(data.size())) != 1)
            throw AesCryptError("The file's seal could not be computed.");
    }

    QByteArray seal() {
        QByteArray mac(hmacSize, '\0');
        size_t length = 0;
        if (EVP_MAC_final(_context.get(), reinterpret_cast<unsigned char*>(mac.data()), &length,
                          size_t(mac.size())) != 1 ||
            length != hmacSize)
            throw AesCryptError("The file's seal could not be computed.");
        return mac;
    }

private:
    std::unique_ptr<EVP_MAC, decltype(&EVP_MAC_free)> _mac;
    std::unique_ptr<EVP_MAC_CTX, decltype(&EVP_MAC_CTX_free)> _context;
};

QByteArray hmacSha256(const QByteArray& key, QByteArrayView data) {
    Seal seal(key);
    seal.add(data);
    return seal.seal();
}

// An uninitialised buffer the kernel may back with huge pages: every fresh 4 KiB page costs a
// fault on first write, about 14,000 of them for a 57 MB database, which took longer than
// deciphering it.
QByteArray largeBuffer(qsizetype size) {
    QByteArray buffer;
    reserveHugePages(buffer, size);
    buffer.resize(size);
    return buffer;
}

// AES-256-CBC without padding (the format pads the body itself), written into one buffer.
QByteArray aes256Cbc(const QByteArray& key, const QByteArray& iv, QByteArrayView data,
                     bool encipher) {
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> context(EVP_CIPHER_CTX_new(),
                                                                            EVP_CIPHER_CTX_free);
    QByteArray out = largeBuffer(data.size() + blockSize);
    int written = 0;
    int finalWritten = 0;
    auto* outBytes = reinterpret_cast<unsigned char*>(out.data());
    if (!context ||
        EVP_CipherInit_ex(context.get(), EVP_aes_256_cbc(), nullptr, bytesOf(key), bytesOf(iv),
                          encipher ? 1 : 0) != 1 ||
        EVP_CIPHER_CTX_set_padding(context.get(), 0) != 1 ||
        EVP_CipherUpdate(context.get(), outBytes, &written, bytesOf(data), int(data.size())) != 1 ||
        EVP_CipherFinal_ex(context.get(), outBytes + written, &finalWritten) != 1)
        throw AesCryptError("The file could not be enciphered or deciphered.");
    out.resize(written + finalWritten);
    return out;
}

bool sameBytes(const QByteArray& a, const QByteArray& b) {
    return a.size() == b.size() && CRYPTO_memcmp(a.constData(), b.constData(), a.size()) == 0;
}

QByteArray extension(const QByteArray& identifier, const QByteArray& value) {
    const QByteArray content = identifier + '\0' + value;
    QByteArray block;
    block.append(char((content.size() >> 8) & 0xFF));
    block.append(char(content.size() & 0xFF));
    return block + content;
}

void checkRandomness(const AesCrypt::Randomness& randomness) {
    if (randomness.publicIv.size() != blockSize || randomness.sessionIv.size() != blockSize ||
        randomness.sessionKey.size() != keySize)
        throw AesCryptError("Invalid session values for enciphering a file.");
}

// A container's bytes as they are read from a device, front to back.
class ContainerInput {
public:
    explicit ContainerInput(QIODevice& device)
        : _device(device), _remaining(std::max<qint64>(device.size() - device.pos(), 0)) {}

    // The bytes not read yet, as the device's size gave them when the reading began.
    qint64 remaining() const { return _remaining; }

    // The next `count` bytes; a container that ends before them, or a device that fails to give
    // them, is cut short.
    void read(char* out, qint64 count) {
        if (count > _remaining || _device.read(out, count) != count)
            throw AesCryptError(truncated);
        _remaining -= count;
    }
    QByteArray read(qint64 count) {
        QByteArray bytes(qsizetype(std::min(count, _remaining)), Qt::Uninitialized);
        read(bytes.data(), count);
        return bytes;
    }
    void skip(qint64 count) {
        if (count > _remaining || _device.skip(count) != count)
            throw AesCryptError(truncated);
        _remaining -= count;
    }

private:
    QIODevice& _device;
    qint64 _remaining;
};

// Reads `size` bytes of enciphered body (whole blocks) into a buffer of their own and deciphers
// them there, a piece at a time, adding each piece to the seal before it is deciphered. Nothing
// deciphered is left behind when the reading fails.
QByteArray readDecipheredBody(ContainerInput& input, qint64 size, const QByteArray& key,
                              const QByteArray& iv, Seal& seal) {
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> context(EVP_CIPHER_CTX_new(),
                                                                            EVP_CIPHER_CTX_free);
    if (!context ||
        EVP_DecryptInit_ex(context.get(), EVP_aes_256_cbc(), nullptr, bytesOf(key), bytesOf(iv)) !=
            1 ||
        EVP_CIPHER_CTX_set_padding(context.get(), 0) != 1)
        throw AesCryptError("The file could not be enciphered or deciphered.");
    QByteArray body = largeBuffer(qsizetype(size));
    // Every byte of the buffer is written: its pages are mapped at once.
    populatePages(body.data(), size_t(size));
    try {
        for (qint64 at = 0; at < size;) {
            const qint64 count = std::min(bodyPieceSize, size - at);
            auto* piece = reinterpret_cast<unsigned char*>(body.data() + at);
            input.read(body.data() + at, count);
            seal.add(QByteArrayView(body.constData() + at, count));
            int written = 0;
            // Whole blocks in place: the cipher keeps nothing back.
            if (EVP_DecryptUpdate(context.get(), piece, &written, piece, int(count)) != 1 ||
                written != count)
                throw AesCryptError("The file could not be enciphered or deciphered.");
            at += count;
        }
    } catch (...) {
        OPENSSL_cleanse(body.data(), size_t(body.size()));
        throw;
    }
    return body;
}

} // namespace

QByteArray AesCrypt::encrypt(const QByteArray& plain, const QString& password,
                             const QString& createdBy) {
    Randomness randomness{randomBytes(blockSize), randomBytes(blockSize), randomBytes(keySize)};
    QByteArray container = encrypt(plain, password, createdBy, randomness);
    OPENSSL_cleanse(randomness.sessionKey.data(), randomness.sessionKey.size());
    return container;
}

QByteArray AesCrypt::encrypt(const QByteArray& plain, const QString& password,
                             const QString& createdBy, const Randomness& randomness) {
    checkRandomness(randomness);
    QByteArray out("AES");
    out.append(formatVersion);
    out.append('\0');
    const QByteArray creator = createdBy.toUtf8().left(0xFFFF - 11);
    out.append(extension("CREATED_BY", creator));
    // A free extension of 128 bytes, as the reference writer leaves for later editing.
    out.append(char(0x00));
    out.append(char(0x80));
    out.append(QByteArray(128, '\0'));
    out.append(QByteArray(2, '\0'));

    out.append(randomness.publicIv);
    SecretBytes derivedKey(deriveKey(randomness.publicIv, password));
    SecretBytes session(randomness.sessionIv + randomness.sessionKey);
    const QByteArray sessionBlock =
        aes256Cbc(derivedKey.bytes(), randomness.publicIv, session.bytes(), true);
    out.append(sessionBlock);
    out.append(hmacSha256(derivedKey.bytes(), sessionBlock));

    const int remainder = int(plain.size() % blockSize);
    QByteArray padded = plain;
    if (remainder != 0)
        padded.append(QByteArray(blockSize - remainder, char(blockSize - remainder)));
    const QByteArray body = aes256Cbc(randomness.sessionKey, randomness.sessionIv, padded, true);
    OPENSSL_cleanse(padded.data(), padded.size());
    out.append(body);
    out.append(char(remainder));
    out.append(hmacSha256(randomness.sessionKey, body));
    return out;
}

QByteArray AesCrypt::decrypt(const QByteArray& container, const QString& password) {
    QBuffer buffer;
    buffer.setData(container);
    buffer.open(QIODevice::ReadOnly);
    return decrypt(buffer, password);
}

QByteArray AesCrypt::decrypt(QIODevice& device, const QString& password) {
    ContainerInput input(device);
    const char* const notAesCrypt = "The file is not an enciphered file of this application.";
    if (input.remaining() < 5)
        throw AesCryptError(notAesCrypt);
    const QByteArray head = input.read(5);
    if (!head.startsWith("AES"))
        throw AesCryptError(notAesCrypt);
    if (head.at(3) != formatVersion)
        throw AesCryptError(QStringLiteral("The enciphered file has format version %1; only "
                                           "version 2 can be read.")
                                .arg(int(static_cast<unsigned char>(head.at(3))))
                                .toStdString());
    for (;;) {
        const QByteArray size = input.read(2);
        const int length =
            (static_cast<unsigned char>(size.at(0)) << 8) | static_cast<unsigned char>(size.at(1));
        if (length == 0)
            break;
        input.skip(length);
    }
    // After the header: body blocks, one size byte and the body's HMAC.
    const qint64 bodySize =
        input.remaining() - (blockSize + sessionBlockSize + hmacSize) - 1 - hmacSize;
    if (bodySize < 0 || bodySize % blockSize != 0)
        throw AesCryptError(truncated);

    const QByteArray publicIv = input.read(blockSize);
    const QByteArray sessionBlock = input.read(sessionBlockSize);
    const QByteArray sessionMac = input.read(hmacSize);
    SecretBytes derivedKey(deriveKey(publicIv, password));
    if (!sameBytes(hmacSha256(derivedKey.bytes(), sessionBlock), sessionMac))
        throw AesCryptError(wrongPasswordOrDamaged);
    SecretBytes session(aes256Cbc(derivedKey.bytes(), publicIv, sessionBlock, false));
    const QByteArray sessionIv = session.bytes().left(blockSize);
    SecretBytes sessionKey(session.bytes().mid(blockSize, keySize));

    // The body is deciphered as it is read, so that a large file is never held whole beside its
    // plain text; none of it is given out before the seal over it is checked.
    Seal seal(sessionKey.bytes());
    SecretBytes plain(readDecipheredBody(input, bodySize, sessionKey.bytes(), sessionIv, seal));
    const QByteArray tail = input.read(1 + hmacSize);
    const int remainder = static_cast<unsigned char>(tail.at(0)) & 0x0F;
    if (!sameBytes(seal.seal(), tail.mid(1)))
        throw AesCryptError("The enciphered file is damaged: its content fails the check.");
    if (bodySize == 0 && remainder != 0)
        throw AesCryptError("The enciphered file is damaged: its length field is wrong.");
    QByteArray text = std::exchange(plain.bytes(), QByteArray());
    if (remainder != 0)
        text.chop(blockSize - remainder);
    return text;
}

QByteArray AesCrypt::readFile(const QString& path, const QString& password) {
    QFile file(path);
    const auto unreadable = [&] {
        return AesCryptError(
            QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()).toStdString());
    };
    if (!file.open(QIODevice::ReadOnly))
        throw unreadable();
    try {
        return decrypt(file, password);
    } catch (const AesCryptError& error) {
        if (file.error() != QFileDevice::NoError)
            throw unreadable();
        throw AesCryptError(QStringLiteral("%1: %2")
                                .arg(QFileInfo(path).fileName(), QString::fromUtf8(error.what()))
                                .toStdString());
    }
}

void AesCrypt::writeFile(const QString& path, const QByteArray& plain, const QString& password,
                         const QString& createdBy) {
    const QByteArray container = encrypt(plain, password, createdBy);
    const FileReplaceResult written = replaceFileContent(path, container);
    if (!written.written)
        throw AesCryptError(
            QStringLiteral("Cannot write %1: %2").arg(path, written.error).toStdString());
}

} // namespace velmar
