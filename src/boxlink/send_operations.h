#pragma once

#include "boxlink/appl_port.h"

#include <QByteArray>
#include <QString>

namespace velmar {

// Send operations for callers that may hold no box port (before the main page made it, or in a
// secondary window). Both return whether the command left on an open link; without a port, or
// on a closed or never-opened one, the command is dropped and false returned, never a crash.
// `done` runs after the write has completed (after the 200 ms pause of a serial frame longer
// than 80 bytes), and at once when there is no port.

// A text command, one byte per UTF-16 code unit (its low 8 bits).
bool sendMessageWithSocket(const QString& text, ApplPort* port, ApplPort::WriteDone done = {});
// A byte message, such as a binary configuration message.
bool sendListWithSocket(const QByteArray& bytes, ApplPort* port, ApplPort::WriteDone done = {});

} // namespace velmar
