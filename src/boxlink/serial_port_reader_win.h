#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace velmar {

class SerialPortWin;

// Turns an open serial port into chunks of received bytes without blocking the user-interface
// thread: a worker thread polls the port's input queue every 200 ms and, once at least one
// whole box record (84 bytes) is queued, reads everything queued (up to 4 MiB) and hands it over
// as one chunk. Chunks arrive on chunkReceived() in the thread of this object.
class SerialPortReaderWin : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds PollInterval{200};
    static constexpr qint64 MinimumChunk = 84;
    static constexpr qint64 MaximumChunk = 4 * 1024 * 1024;

    explicit SerialPortReaderWin(std::shared_ptr<SerialPortWin> port,
                                 std::chrono::milliseconds pollInterval = PollInterval,
                                 QObject* parent = nullptr);
    ~SerialPortReaderWin() override;

    // Starts the worker (stopping one that still runs). A port that is not open gives a worker
    // that ends at once, and no chunk.
    void start();
    // Stops the worker at once, without waiting for its current pause, and drops chunks that
    // are still on their way. Call it before the port is closed.
    void close();
    bool isRunning() const { return _worker.joinable(); }

signals:
    void chunkReceived(const QByteArray& chunk);
    // The line refused a read (the device was removed or broke); the worker has ended.
    void readFailed(const QString& error);

private:
    void waitRead();
    bool sleepUnlessStopped();
    template <typename Deliver> void post(Deliver deliver);

    std::shared_ptr<SerialPortWin> _port;
    const std::chrono::milliseconds _pollInterval;
    std::thread _worker;
    std::mutex _mutex;
    std::condition_variable _wake;
    bool _stop = false;                    // guarded by _mutex
    std::atomic<bool> _delivering = false; // chunks already queued are dropped once false
};

} // namespace velmar
