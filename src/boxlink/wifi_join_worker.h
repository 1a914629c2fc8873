#pragma once

#include "boxlink/wifi_backend.h"
#include "boxlink/wifi_win.h"

#include <QFuture>
#include <QString>

#include <atomic>
#include <memory>

namespace velmar {

// The Wi-Fi join worker: runs WifiWin::open on a thread of the global pool, so that its waits
// (up to about 6 s) do not block the user interface. Its one reply is the join result; it always
// comes, also when the join throws (then WifiJoinFailed).
class IsolateWifiConnection {
public:
    // `wait` replaces the one-second pauses between the join's checks (tests); by default the
    // worker sleeps, waking early on stop().
    explicit IsolateWifiConnection(std::shared_ptr<WifiBackend> backend, WifiWin::Wait wait = {});
    ~IsolateWifiConnection();
    IsolateWifiConnection(const IsolateWifiConnection&) = delete;
    IsolateWifiConnection& operator=(const IsolateWifiConnection&) = delete;

    // Starts one join; the future carries its result.
    QFuture<int> start(const QString& name, const QString& interfaceDescription);
    // Ends the join at its next pause; its result is then of no interest.
    void stop();

private:
    std::shared_ptr<WifiBackend> _backend;
    WifiWin::Wait _wait;
    std::shared_ptr<std::atomic_bool> _stopped;
};

} // namespace velmar
