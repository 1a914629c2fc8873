/*
 * Checks lengths in the public methods, then sends each operation through run, which differs only
 * by direction and padding. Each run makes its own OpenSSL context from the stored key and vector,
 * so calls share no cipher state. Failures are thrown as AesCbcError.
 */
#include "platform/aes_cbc.h"

#include <openssl/evp.h>

#include <memory>

namespace velmar {

namespace {

struct CipherContextFree {
    void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};

} // namespace

AesCbc::AesCbc(QByteArray key, QByteArray iv) : _key(std::move(key)), _iv(std::move(iv)) {
    if (_key.size() != BlockSize || _iv.size() != BlockSize)
        throw AesCbcError("AES-128-CBC needs a 16-byte key and a 16-byte initialisation vector");
}

QByteArray AesCbc::encryptBlocks(const QByteArray& plain) const {
    if (plain.size() % BlockSize != 0)
        throw AesCbcError("AES-128-CBC without padding needs whole 16-byte blocks");
    return run(plain, true, false);
}

QByteArray AesCbc::decryptBlocks(const QByteArray& cipher) const {
    if (cipher.size() % BlockSize != 0)
        throw AesCbcError("AES-128-CBC without padding needs whole 16-byte blocks");
    return run(cipher, false, false);
}

QByteArray AesCbc::encryptPkcs7(const QByteArray& plain) const {
    return run(plain, true, true);
}

QByteArray AesCbc::decryptPkcs7(const QByteArray& cipher) const {
    // PKCS#7 adds at least one byte, so even an empty text enciphers to one block and empty input
    // cannot be valid.
    if (cipher.isEmpty() || cipher.size() % BlockSize != 0)
        throw AesCbcError("enciphered text is not whole 16-byte blocks");
    return run(cipher, false, true);
}

QByteArray AesCbc::run(const QByteArray& in, bool encrypt, bool padding) const {
    std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree> context(EVP_CIPHER_CTX_new());
    if (!context)
        throw AesCbcError("cannot make a cipher context");
    const auto* key = reinterpret_cast<const unsigned char*>(_key.constData());
    const auto* iv = reinterpret_cast<const unsigned char*>(_iv.constData());
    if (EVP_CipherInit_ex(context.get(), EVP_aes_128_cbc(), nullptr, key, iv, encrypt ? 1 : 0) != 1)
        throw AesCbcError("cannot start AES-128-CBC");
    // OpenSSL pads by default, so the block methods depend on this being turned off.
    EVP_CIPHER_CTX_set_padding(context.get(), padding ? 1 : 0);

    // The spare block leaves room for the fill: 20 bytes with padding become 32, within the 36
    // reserved here.
    QByteArray out(in.size() + BlockSize, Qt::Uninitialized);
    auto* outData = reinterpret_cast<unsigned char*>(out.data());
    int written = 0;
    if (EVP_CipherUpdate(context.get(), outData, &written,
                         reinterpret_cast<const unsigned char*>(in.constData()),
                         static_cast<int>(in.size())) != 1)
        throw AesCbcError("AES-128-CBC failed");
    int last = 0;
    // When deciphering with padding, the update holds back the last block until its fill is
    // checked here: 32 bytes in may give 16 from the update and 4 from this call, so the result is
    // cut to 20.
    if (EVP_CipherFinal_ex(context.get(), outData + written, &last) != 1)
        throw AesCbcError(encrypt ? "AES-128-CBC failed" : "wrong PKCS#7 fill");
    out.truncate(written + last);
    return out;
}

} // namespace velmar
