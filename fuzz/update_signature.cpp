// The check of a downloaded program's signature: a key and signature from the input are refused
// or checked without harm, and a signature made here holds for its own program only.
#include "firmware/update_signature.h"
#include "firmware/self_update_keys.h"
#include "fuzz_support.h"

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <fuzzer/FuzzedDataProvider.h>

namespace {

// A key pair made once per run: its public half as PEM, and the signing context's key.
struct SigningKey {
    EVP_PKEY* key = nullptr;
    QByteArray publicPem;

    SigningKey() {
        EVP_PKEY_CTX* context = EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr);
        if (!context || EVP_PKEY_keygen_init(context) != 1 || EVP_PKEY_keygen(context, &key) != 1)
            std::abort();
        EVP_PKEY_CTX_free(context);
        BIO* bio = BIO_new(BIO_s_mem());
        if (!bio || PEM_write_bio_PUBKEY(bio, key) != 1)
            std::abort();
        char* text = nullptr;
        const long length = BIO_get_mem_data(bio, &text);
        publicPem = QByteArray(text, length);
        BIO_free(bio);
    }

    QByteArray sign(const QByteArray& data) const {
        QByteArray signature(64, '\0');
        size_t length = size_t(signature.size());
        EVP_MD_CTX* context = EVP_MD_CTX_new();
        if (!context || EVP_DigestSignInit(context, nullptr, nullptr, nullptr, key) != 1 ||
            EVP_DigestSign(context, reinterpret_cast<unsigned char*>(signature.data()), &length,
                           reinterpret_cast<const unsigned char*>(data.constData()),
                           size_t(data.size())) != 1 ||
            length != 64)
            std::abort();
        EVP_MD_CTX_free(context);
        return signature;
    }
};

} // namespace

VELMAR_FUZZ_INITIALISE

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using velmar::UpdateSignature;
    static const SigningKey signingKey;
    FuzzedDataProvider input(data, size);

    switch (input.ConsumeIntegralInRange(0, 2)) {
    case 0: {
        // Everything from the input: the key, the signature and the program.
        const QByteArray key = QByteArray::fromStdString(input.ConsumeRandomLengthString(1024));
        const QByteArray signature = QByteArray::fromStdString(input.ConsumeRandomLengthString(80));
        UpdateSignature::verify(QByteArray::fromStdString(input.ConsumeRemainingBytesAsString()),
                                signature, key);
        break;
    }
    case 1: {
        // The publisher's key with a signature from the input: never accepted by chance.
        const QByteArray signature = QByteArray::fromStdString(input.ConsumeBytesAsString(64));
        const QByteArray program = QByteArray::fromStdString(input.ConsumeRemainingBytesAsString());
        UpdateSignature::verify(program, signature,
                                QByteArray(velmar::self_update_keys::UPDATE_PUBLIC_KEY_DEFAULT));
        break;
    }
    case 2: {
        // A true signature holds for its program and for no change of one bit in either.
        const size_t flip = input.ConsumeIntegral<size_t>();
        const QByteArray program = QByteArray::fromStdString(input.ConsumeRemainingBytesAsString());
        const QByteArray signature = signingKey.sign(program);
        if (!UpdateSignature::verify(program, signature, signingKey.publicPem))
            std::abort();
        QByteArray changedSignature = signature;
        changedSignature[qsizetype(flip / 8 % 64)] ^= char(1 << (flip % 8));
        if (UpdateSignature::verify(program, changedSignature, signingKey.publicPem))
            std::abort();
        if (!program.isEmpty()) {
            QByteArray changedProgram = program;
            changedProgram[qsizetype(flip / 8 % quint64(program.size()))] ^= char(1 << (flip % 8));
            if (UpdateSignature::verify(changedProgram, signature, signingKey.publicPem))
                std::abort();
        }
        break;
    }
    }
    return 0;
}
