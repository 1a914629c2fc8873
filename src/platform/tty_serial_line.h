#pragma once

#include "platform/serial_line.h"

#include <QMutex>
#include <QReadWriteLock>

#include <atomic>

namespace velmar {

// A serial line on a Linux tty device (a USB serial bridge, or a pseudo-terminal in tests).
// Any line speed the driver accepts is set through the arbitrary-speed termios interface; a
// speed the driver refuses or rounds is reported by configure().
class TtySerialLine final : public SerialLine {
public:
    TtySerialLine() = default;
    ~TtySerialLine() override;

    OpenStatus open(const QString& devicePath) override;
    bool isOpen() const override;
    bool configure(qint64 baud) override;
    bool purge() override;
    qint64 write(const char* data, qint64 size, std::chrono::milliseconds timeout) override;
    bool setRts(bool on) override;
    qint64 bytesQueued() override;
    qint64 read(char* data, qint64 maxSize) override;
    void close() override;

    int lastError() const override { return _lastError; }
    QString errorString() const override;

private:
    bool fail(int error, QString text = {});

    // Held shared by the data calls and exclusively by close(), so no call ever reaches a
    // descriptor number that was closed and perhaps given to another file.
    mutable QReadWriteLock _lock;
    int _fd = -1;
    mutable QMutex _errorMutex;
    std::atomic<int> _lastError = 0;
    QString _errorText; // guarded by _errorMutex
};

} // namespace velmar
