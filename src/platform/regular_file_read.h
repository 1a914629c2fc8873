#pragma once

#include <QByteArray>
#include <QString>

namespace velmar {

// The bytes of a file the user chose, or why they were not read.
struct RegularFileRead {
    QByteArray bytes;
    // For the user, e.g. "it is a named pipe, not a file"; empty when the file was read.
    QString refusal;
    // The file holds more than the bytes asked for (bytes is then empty).
    bool tooLarge = false;
};

// Reads a regular file of at most `maxBytes`. Anything else is refused before a byte is read: a
// named pipe or a device would hold the reading thread until another program writes to it, or
// never end. The file is opened without waiting (a pipe swapped in after the check cannot hold
// the open) and checked again once open; a file that grows meanwhile is read up to the bound.
// Runs on any thread.
RegularFileRead readRegularFile(const QString& path, qint64 maxBytes);

} // namespace velmar
