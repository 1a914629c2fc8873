#include "boxlink/serial_port_reader_win.h"

#include "boxlink/serial_port_win.h"

#include <QDebug>

namespace velmar {

SerialPortReaderWin::SerialPortReaderWin(std::shared_ptr<SerialPortWin> port,
                                         std::chrono::milliseconds pollInterval, QObject* parent)
    : QObject(parent), _port(std::move(port)), _pollInterval(pollInterval) {}

SerialPortReaderWin::~SerialPortReaderWin() {
    close();
}

void SerialPortReaderWin::start() {
    close();
    {
        std::lock_guard locker(_mutex);
        _stop = false;
    }
    _delivering = true;
    _worker = std::thread([this] { waitRead(); });
}

void SerialPortReaderWin::close() {
    _delivering = false;
    {
        std::lock_guard locker(_mutex);
        _stop = true;
    }
    _wake.notify_all();
    if (_worker.joinable())
        _worker.join();
}

bool SerialPortReaderWin::sleepUnlessStopped() {
    std::unique_lock locker(_mutex);
    return !_wake.wait_for(locker, _pollInterval, [this] { return _stop; });
}

void SerialPortReaderWin::waitRead() {
    SerialLine& line = _port->line();
    if (!line.isOpen()) {
        qWarning() << "SerialPortWin.lastError!";
        return;
    }
    QByteArray buffer(MaximumChunk, Qt::Uninitialized);
    while (sleepUnlessStopped()) {
        const qint64 queued = std::min(line.bytesQueued(), MaximumChunk);
        // A reply shorter than one record waits in the queue until more arrives.
        if (queued < MinimumChunk)
            continue;
        const qint64 read = line.read(buffer.data(), queued);
        if (read <= 0)
            continue;
        QByteArray chunk(buffer.constData(), read);
        QMetaObject::invokeMethod(
            this,
            [this, chunk] {
                if (_delivering)
                    emit chunkReceived(chunk);
            },
            Qt::QueuedConnection);
    }
}

} // namespace velmar
