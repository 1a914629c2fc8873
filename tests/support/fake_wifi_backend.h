#pragma once

#include "boxlink/wifi_backend.h"
#include "boxlink/wifi_win.h"

#include <QMap>
#include <QMutex>
#include <QMutexLocker>

#include <atomic>
#include <memory>
#include <semaphore>

namespace velmar::test {

// A WLAN service in memory. A connect request marks its network connected once the network list
// has been read `listingsUntilConnected` more times (never when negative); `afterConnect`, when
// set, is the list shown from the connect request on (a rescan that changed the order).
class FakeWifiBackend : public WifiBackend {
public:
    std::optional<QStringList> interfaceDescriptions() override {
        QMutexLocker lock(&_mutex);
        return interfaces;
    }

    std::optional<QList<WifiNetworkEntry>>
    availableNetworks(const QString& interfaceDescription) override {
        QMutexLocker lock(&_mutex);
        ++listings;
        if (!networks.contains(interfaceDescription))
            return std::nullopt;
        QList<WifiNetworkEntry>& list = networks[interfaceDescription];
        if (!_requested.isEmpty() && listingsUntilConnected >= 0 &&
            listings - _listingAtRequest > listingsUntilConnected)
            for (WifiNetworkEntry& network : list)
                network.connected = network.name == _requested;
        return list;
    }

    bool connectProfile(const QString& profileName, const QString& interfaceDescription) override {
        QMutexLocker lock(&_mutex);
        connectRequests += profileName + QStringLiteral("@") + interfaceDescription;
        if (!acceptConnect)
            return false;
        _requested = profileName;
        _listingAtRequest = listings;
        if (afterConnect)
            networks[interfaceDescription] = *afterConnect;
        return true;
    }

    QStringList requests() {
        QMutexLocker lock(&_mutex);
        return connectRequests;
    }

    // Set before use.
    std::optional<QStringList> interfaces = QStringList{};
    QMap<QString, QList<WifiNetworkEntry>> networks;
    std::optional<QList<WifiNetworkEntry>> afterConnect;
    bool acceptConnect = true;
    int listingsUntilConnected = 0;

    // Read after use.
    QStringList connectRequests;
    int listings = 0;

private:
    QMutex _mutex;
    QString _requested;
    int _listingAtRequest = 0;
};

// The pauses of a join for a test that acts while the join is in its first pause: that pause
// lasts until release(), every later one passes at once; pauses() counts them.
class HeldFirstPause {
public:
    ~HeldFirstPause() { release(); }
    WifiWin::Wait wait() const {
        return [state = _state](std::chrono::milliseconds) {
            if (++state->pauses == 1)
                state->firstPauseEnds.acquire();
            return true;
        };
    }
    int pauses() const { return _state->pauses; }
    void release() {
        if (!_state->released.exchange(true))
            _state->firstPauseEnds.release();
    }

private:
    // Shared with the worker, which may still be in a pause when the test ends.
    struct State {
        std::atomic<int> pauses = 0;
        std::atomic<bool> released = false;
        std::binary_semaphore firstPauseEnds{0};
    };
    std::shared_ptr<State> _state = std::make_shared<State>();
};

} // namespace velmar::test
