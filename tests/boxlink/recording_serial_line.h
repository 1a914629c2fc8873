#pragma once

#include "boxlink/serial_port_win.h"
#include "platform/serial_line.h"
#include "platform/tty_serial_line.h"

#include <QByteArray>
#include <QStringList>

#include <atomic>
#include <memory>

namespace velmar::test {

// A serial line that records the driver's calls and forwards them to a real line when it has
// one; without one it plays a line that takes at most `writeChunk` bytes a call.
class RecordingSerialLine : public SerialLine {
public:
    explicit RecordingSerialLine(std::unique_ptr<SerialLine> real = {}) : _real(std::move(real)) {}

    OpenStatus open(const QString& path) override {
        calls.append(QStringLiteral("open"));
        if (_real)
            return _real->open(path);
        _open = openStatus == OpenStatus::Opened;
        return openStatus;
    }
    bool isOpen() const override {
        ++openChecks;
        return _real ? _real->isOpen() : _open;
    }
    bool configure(qint64 baud) override {
        calls.append(QStringLiteral("configure %1").arg(baud));
        return _real ? _real->configure(baud) : acceptSpeed;
    }
    bool purge() override { return _real ? _real->purge() : true; }
    qint64 write(const char* data, qint64 size, std::chrono::milliseconds timeout) override {
        calls.append(QStringLiteral("write %1").arg(size));
        if (_real)
            return _real->write(data, size, timeout);
        const qint64 n = std::min(size, writeChunk);
        written.append(data, n);
        return n;
    }
    bool setRts(bool on) override {
        calls.append(on ? QStringLiteral("rts on") : QStringLiteral("rts off"));
        return _real ? _real->setRts(on) : true;
    }
    qint64 bytesQueued() override {
        const qint64 queued = failReads ? -1 : _real ? _real->bytesQueued() : 0;
        lastQueued = queued;
        ++queueChecks;
        return queued;
    }
    qint64 read(char* data, qint64 maxSize) override {
        const qint64 n = _real ? _real->read(data, maxSize) : 0;
        if (n > 0)
            bytesRead += n;
        return n;
    }
    void close() override {
        calls.append(QStringLiteral("close"));
        if (_real)
            _real->close();
        _open = false;
    }
    int lastError() const override { return _real ? _real->lastError() : 13; }
    QString errorString() const override {
        if (failReads)
            return QStringLiteral("Input/output error");
        return _real ? _real->errorString() : QStringLiteral("refused by the fake line");
    }

    QStringList calls;
    QByteArray written;
    OpenStatus openStatus = OpenStatus::Opened;
    bool acceptSpeed = true;
    qint64 writeChunk = 1 << 30;
    // From now on the line fails as a removed device does (set from the test's thread).
    std::atomic<bool> failReads = false;
    // What the reader's worker did, read from the test's thread.
    mutable std::atomic<int> openChecks = 0;
    std::atomic<int> queueChecks = 0;
    std::atomic<qint64> lastQueued = 0;
    std::atomic<qint64> bytesRead = 0;

private:
    std::unique_ptr<SerialLine> _real;
    bool _open = false;
};

// From now on every port the serial driver opens runs on a recording line over the real tty;
// `line` is set to the last one made (the port owns it). Undo with setLineFactory({}).
inline void recordRealSerialLines(RecordingSerialLine*& line) {
    SerialPortWin::setLineFactory([&line] {
        auto recording = std::make_unique<RecordingSerialLine>(std::make_unique<TtySerialLine>());
        line = recording.get();
        return recording;
    });
}

} // namespace velmar::test
