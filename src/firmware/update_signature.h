#pragma once

#include <QByteArray>

namespace velmar {

// Checks a downloaded program against its publisher's Ed25519 signature (OpenSSL).
class UpdateSignature {
public:
    // True only when `signature` (64 bytes) is a valid Ed25519 signature of `data` under the
    // public key `publicKeyPem` (a PEM "PUBLIC KEY" block). A malformed key or signature is false.
    static bool verify(const QByteArray& data, const QByteArray& signature,
                       const QByteArray& publicKeyPem);
};

} // namespace velmar
