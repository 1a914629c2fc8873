#pragma once

#include <QByteArrayView>

class QFileDevice;

namespace velmar {

// Writes every byte of `data` to `file`, which must be open with QIODevice::Unbuffered. A disk
// that fills up takes part of a write without an error; writing the rest again is what makes the
// system give its reason. False when a byte did not reach the file: file.errorString() then says
// why (no space left on device, file too large), not "Unknown error".
// Unbuffered, because a write that Qt keeps in its buffer fails only when flushed, and a short
// flush loses the reason in the same way.
bool writeWhole(QFileDevice& file, QByteArrayView data);

} // namespace velmar
