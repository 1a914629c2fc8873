/*
 * Checks an Ed25519 signature in one pass over data held in memory. The key is parsed from PEM
 * anew on each call, and a failure at any step gives the same false as a mismatch.
 */
#include "firmware/update_signature.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <memory>

namespace velmar {

namespace {

struct BioFree {
    void operator()(BIO* bio) const { BIO_free(bio); }
};
struct KeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct ContextFree {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

constexpr int ED25519_SIGNATURE_SIZE = 64;

} // namespace

bool UpdateSignature::verify(const QByteArray& data, const QByteArray& signature,
                             const QByteArray& publicKeyPem) {
    if (signature.size() != ED25519_SIGNATURE_SIZE)
        return false;
    const std::unique_ptr<BIO, BioFree> bio(
        BIO_new_mem_buf(publicKeyPem.constData(), int(publicKeyPem.size())));
    if (!bio)
        return false;
    const std::unique_ptr<EVP_PKEY, KeyFree> key(
        PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr));
    // The PEM reader accepts other key types too, so the type is tested before the key is used.
    if (!key || EVP_PKEY_id(key.get()) != EVP_PKEY_ED25519)
        return false;
    const std::unique_ptr<EVP_MD_CTX, ContextFree> context(EVP_MD_CTX_new());
    if (!context || EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return false;
    // OpenSSL may return a negative value on an error, which would convert to true; only 1 means
    // valid.
    return EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char*>(signature.data()),
                            std::size_t(signature.size()),
                            reinterpret_cast<const unsigned char*>(data.constData()),
                            std::size_t(data.size())) == 1;
}

} // namespace velmar
