/*
 * Polls a serial line on a worker thread and passes what it reads to the thread of this object.
 * start() runs waitRead() on the worker, which sends chunks and the final error through post().
 * Two flags end the work: _stop, under _mutex, wakes and ends the worker, while _delivering holds
 * back calls already queued.
 */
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
    // Assigning to a std::thread that is still joinable would terminate the program, so an earlier
    // worker is joined first.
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
    // wait_for() returns the value of _stop: false after a full pause, which gives true here and
    // one more poll.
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
        // A negative count (error) passes min() unchanged and ends the worker below. 50 queued
        // bytes wait, 84 are read, and of 5 MiB the first 4 MiB are read now and the rest at the
        // next poll.
        const qint64 queued = std::min(line.bytesQueued(), MaximumChunk);
        // A reply shorter than one record waits in the queue until more arrives.
        if (queued >= 0 && queued < MinimumChunk)
            continue;
        const qint64 read = queued < 0 ? -1 : line.read(buffer.data(), queued);
        if (read < 0) {
            // A pulled cable: the line keeps failing, so the worker ends with its error.
            post([this, error = line.errorString()] { emit readFailed(error); });
            return;
        }
        if (read == 0)
            continue;
        // The chunk is a deep copy, since the next read overwrites `buffer`.
        post([this, chunk = QByteArray(buffer.constData(), read)] { emit chunkReceived(chunk); });
    }
}

template <typename Deliver> void SerialPortReaderWin::post(Deliver deliver) {
    QMetaObject::invokeMethod(
        this,
        [this, deliver = std::move(deliver)] {
            if (_delivering)
                deliver();
        },
        Qt::QueuedConnection);
}

} // namespace velmar
