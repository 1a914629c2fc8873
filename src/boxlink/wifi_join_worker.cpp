/*
 * Runs a Wi-Fi join on a pool thread and lets its owner end it early. The owner and the worker
 * share an atomic stop flag: start() clears it, stop() sets it, and the worker looks at it around
 * each pause.
 */
#include "boxlink/wifi_join_worker.h"

#include "boxlink/link_logs.h"

#include <QThread>
#include <QtConcurrent>

namespace velmar {

namespace {

constexpr std::chrono::milliseconds STOP_CHECK_INTERVAL{50};

// Sleeps in short slices so that a stop is noticed within about 50 ms. A pause of 120 ms becomes
// 50, 50 and 20 ms; left then falls to -30 and ends the loop.
bool sleepUnlessStopped(std::chrono::milliseconds duration, const std::atomic_bool& stopped) {
    for (auto left = duration; left.count() > 0 && !stopped; left -= STOP_CHECK_INTERVAL)
        QThread::msleep(std::min(left, STOP_CHECK_INTERVAL).count());
    return !stopped;
}

} // namespace

IsolateWifiConnection::IsolateWifiConnection(std::shared_ptr<WifiBackend> backend,
                                             WifiWin::Wait wait)
    : _backend(std::move(backend)), _wait(std::move(wait)),
      _stopped(std::make_shared<std::atomic_bool>(false)) {}

// Does not wait for the worker, which may still be running when this returns.
IsolateWifiConnection::~IsolateWifiConnection() {
    stop();
}

QFuture<int> IsolateWifiConnection::start(const QString& name,
                                          const QString& interfaceDescription) {
    *_stopped = false;
    // The worker holds its own references: it may outlive this front end after stop().
    return QtConcurrent::run([backend = _backend, wait = _wait, stopped = _stopped, name,
                              interfaceDescription]() -> int {
        WifiWin wifi(*backend, [&](std::chrono::milliseconds duration) {
            if (*stopped)
                return false;
            // The flag is read again after the wait, so a stop during a replaced wait counts too.
            const bool goOn = wait ? wait(duration) : sleepUnlessStopped(duration, *stopped);
            return goOn && !*stopped;
        });
        // An exception that escaped would reach whoever reads the future instead of a join result.
        try {
            return wifi.open(name, interfaceDescription);
        } catch (const std::exception& error) {
            qCWarning(wifiLog) << "the Wi-Fi join failed:" << error.what();
            return WifiJoinFailed;
        }
    });
}

void IsolateWifiConnection::stop() {
    *_stopped = true;
}

} // namespace velmar
