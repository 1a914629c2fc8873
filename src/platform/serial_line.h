#pragma once

#include <QString>
#include <QtGlobal>

#include <chrono>

namespace velmar {

// One serial line of the operating system, as the box link's serial driver needs it. The driver
// keeps the open sequence, the error texts and the write loop; an implementation only wraps the
// system calls. bytesQueued(), read() and write() may be called from the reader worker's thread
// while the user-interface thread writes; open() and close() only while no other call runs.
class SerialLine {
public:
    enum class OpenStatus { Opened, NotFound, Failed };

    virtual ~SerialLine() = default;

    // Opens the device for reading and writing, for this process alone. On Failed, lastError()
    // holds the system's error number.
    virtual OpenStatus open(const QString& devicePath) = 0;
    virtual bool isOpen() const = 0;
    // Raw line, 8 data bits, no parity, one stop bit, no flow control, DTR and RTS low, at
    // `baud`. False when the driver refuses the speed or the settings; see errorString().
    virtual bool configure(qint64 baud) = 0;
    // Drops everything queued in both directions.
    virtual bool purge() = 0;
    // Writes what the line takes of `size` bytes within `timeout`: the count taken, -1 on error.
    virtual qint64 write(const char* data, qint64 size, std::chrono::milliseconds timeout) = 0;
    virtual bool setRts(bool on) = 0;
    // Bytes waiting in the input queue, -1 on error.
    virtual qint64 bytesQueued() = 0;
    // Reads up to `maxSize` queued bytes without waiting: the count read, -1 on error.
    virtual qint64 read(char* data, qint64 maxSize) = 0;
    virtual void close() = 0;

    // The system's error number and a text for the last failed call.
    virtual int lastError() const = 0;
    virtual QString errorString() const = 0;
};

} // namespace velmar
