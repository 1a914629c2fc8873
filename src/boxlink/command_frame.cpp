/*
 * Turns a text or byte command into the enciphered, length-prefixed frame for the box. The length
 * computed first fixes the zero fill and the outer prefix, so the encipherer is handed whole
 * blocks.
 */
#include "boxlink/command_frame.h"

#include "platform/aes_cbc.h"

#include <QtEndian>

namespace velmar {

namespace {

void appendLittleEndian32(QByteArray& out, quint32 value) {
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

} // namespace

qsizetype commandFrameCipherLength(qsizetype commandLength) {
    // For 12 command bytes a is 16 and stays 16. For 5 bytes a is 9, so the result is 9 - 9 + 32 =
    // 32, one block more than plain rounding up gives.
    const qsizetype a = commandLength + 4;
    const qsizetype rest = a % AesCbc::BlockSize;
    return rest == 0 ? a : a - rest + 2 * AesCbc::BlockSize;
}

QByteArray buildCommandFrame(const QByteArray& command, const BlockEncipher& encipher) {
    const qsizetype cipherLength = commandFrameCipherLength(command.size());
    QByteArray plain;
    plain.reserve(cipherLength);
    appendLittleEndian32(plain, static_cast<quint32>(command.size()));
    plain.append(command);
    plain.append(cipherLength - plain.size(), '\0');

    QByteArray frame;
    frame.reserve(cipherLength + 4);
    appendLittleEndian32(frame, static_cast<quint32>(cipherLength));
    frame.append(encipher(plain));
    return frame;
}

QByteArray commandBytes(const QString& text) {
    QByteArray bytes(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        bytes[i] = static_cast<char>(text.at(i).unicode() & 0xFF);
    return bytes;
}

} // namespace velmar
