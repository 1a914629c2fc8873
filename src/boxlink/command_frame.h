#pragma once

#include <QByteArray>
#include <QString>

#include <chrono>
#include <functional>

namespace velmar {

// The command frame that carries one command to the box: the enciphered part's length c as a
// 32-bit little-endian number, then c bytes of AES-128-CBC over the plain block (the command's
// length n as a 32-bit little-endian number, the command, zero fill). c is n + 4 when that is
// whole 16-byte blocks, otherwise the next multiple of 16 above n + 4 plus one more block, as
// the box expects. `encipher` enciphers whole 16-byte blocks without fill, starting again from
// the initialisation vector for every frame (the box link's is CanMessageHandler's
// getEncryptedBuffer).
using BlockEncipher = std::function<QByteArray(const QByteArray& plain)>;
QByteArray buildCommandFrame(const QByteArray& command, const BlockEncipher& encipher);

// The length c of the enciphered part for a command of n bytes.
qsizetype commandFrameCipherLength(qsizetype commandLength);

// The bytes of a text command: one per UTF-16 code unit, its low 8 bits.
QByteArray commandBytes(const QString& text);

// On a serial link a frame longer than 80 bytes is followed by this pause, so that the box can
// take it in before the next one.
inline constexpr std::chrono::milliseconds SerialFramePause{200};
inline constexpr qsizetype SerialPauseAboveFrameLength = 80;

inline bool needsSerialPause(qsizetype frameLength) {
    return frameLength > SerialPauseAboveFrameLength;
}

} // namespace velmar
