#pragma once

#include "boxlink/wifi_backend.h"

#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <optional>

namespace velmar {

// Results of WifiWin::open.
enum WifiJoinResult : int {
    WifiJoinConnected = 1,
    WifiJoinFailed = -1,
    WifiJoinNoProfile = -2,
};

// The Wi-Fi join and the lists of the box connect dialog, over the PC's WLAN service.
class WifiWin {
public:
    // Waits between the checks of a join; returns false when the join is to stop at once.
    using Wait = std::function<bool(std::chrono::milliseconds)>;

    static constexpr int JOIN_CHECKS = 6;
    static constexpr std::chrono::milliseconds JOIN_CHECK_INTERVAL{1000};

    WifiWin(WifiBackend& backend, Wait wait);

    // Descriptions of the WLAN interfaces, empty ones dropped; empty on failure.
    QStringList getAvailableInterfaces();
    // Network names in reach over all interfaces, each once, in the order first seen; nullopt on
    // failure.
    std::optional<QStringList> getAvailableNetworks();
    // Joins the network `name` on the interfaces whose description contains interfaceDescription:
    // WifiJoinConnected, WifiJoinFailed, or WifiJoinNoProfile when the system holds no profile
    // of that name. Checks up to six times, one second apart, that the network of that name is
    // the connected one.
    int open(const QString& name, const QString& interfaceDescription);

    QString ssdiName() const { return _ssdiName; }
    bool connected() const { return _connected; }

private:
    std::optional<WifiNetworkEntry> findNetwork(const QList<WifiNetworkEntry>& networks) const;
    bool isConnectedNow(const QString& interfaceDescription) const;

    WifiBackend& _backend;
    Wait _wait;
    QString _ssdiName;
    bool _connected = false;
};

} // namespace velmar
