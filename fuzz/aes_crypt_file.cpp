// An AES Crypt container from a file, deciphered with the password the input does not know.
#include "fuzz_support.h"
#include "platform/aes_crypt.h"

VELMAR_FUZZ_INITIALISE

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        velmar::AesCrypt::decrypt(velmar::fuzz::bytesOf(data, size), QStringLiteral("password"));
    } catch (const velmar::AesCryptError&) {
    }
    return 0;
}
