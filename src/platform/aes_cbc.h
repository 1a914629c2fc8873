#pragma once

#include <QByteArray>

#include <stdexcept>

namespace velmar {

// Thrown when a cipher operation cannot be done: wrong key or vector size, a length that is not
// whole blocks, a wrong PKCS#7 fill.
class AesCbcError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// AES-128 in CBC mode under one key and initialisation vector (16 bytes each). Every call starts
// again from the vector; nothing carries over between calls.
class AesCbc {
public:
    static constexpr int BlockSize = 16;

    AesCbc(QByteArray key, QByteArray iv);

    // Whole 16-byte blocks in, the same length out; no fill is added.
    QByteArray encryptBlocks(const QByteArray& plain) const;
    // The reverse of encryptBlocks.
    QByteArray decryptBlocks(const QByteArray& cipher) const;
    // PKCS#7 fill added before enciphering; the result is one to 16 bytes longer.
    QByteArray encryptPkcs7(const QByteArray& plain) const;
    // Deciphers and removes the PKCS#7 fill; fails on a wrong length or fill.
    QByteArray decryptPkcs7(const QByteArray& cipher) const;

private:
    QByteArray run(const QByteArray& in, bool encrypt, bool padding) const;

    QByteArray _key;
    QByteArray _iv;
};

} // namespace velmar
