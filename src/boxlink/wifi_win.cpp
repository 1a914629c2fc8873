/*
 * Lists WLAN interfaces and networks through a backend and joins a named network, polling until
 * the backend reports it connected. Lists are fetched afresh for each call and each check, so none
 * is kept here. open() stores the wanted name before anything else, because findNetwork() compares
 * with that member and takes no name of its own.
 */
#include "boxlink/wifi_win.h"

#include "boxlink/link_logs.h"

namespace velmar {

WifiWin::WifiWin(WifiBackend& backend, Wait wait) : _backend(backend), _wait(std::move(wait)) {}

QStringList WifiWin::getAvailableInterfaces() {
    const auto interfaces = _backend.interfaceDescriptions();
    if (!interfaces) {
        qCWarning(wifiLog) << "the WLAN interfaces cannot be listed";
        return {};
    }
    QStringList result;
    for (const QString& interface : *interfaces)
        if (!interface.isEmpty())
            result += interface;
    return result;
}

std::optional<QStringList> WifiWin::getAvailableNetworks() {
    const auto interfaces = _backend.interfaceDescriptions();
    if (!interfaces) {
        qCWarning(wifiLog) << "the WLAN interfaces cannot be listed";
        return std::nullopt;
    }
    QStringList names;
    for (const QString& interface : *interfaces) {
        // One interface that cannot be listed fails the whole call, so a caller never takes a
        // partial list for the full one.
        const auto networks = _backend.availableNetworks(interface);
        if (!networks) {
            qCWarning(wifiLog) << "the networks of" << interface << "cannot be listed";
            return std::nullopt;
        }
        for (const WifiNetworkEntry& network : *networks)
            if (!network.name.isEmpty() && !names.contains(network.name))
                names += network.name;
    }
    return names;
}

std::optional<WifiNetworkEntry>
WifiWin::findNetwork(const QList<WifiNetworkEntry>& networks) const {
    // The first entry with the stored name wins. Hidden networks have an empty name and are passed
    // over, so an empty stored name matches nothing.
    for (const WifiNetworkEntry& network : networks)
        if (!network.name.isEmpty() && network.name == _ssdiName)
            return network;
    return std::nullopt;
}

bool WifiWin::isConnectedNow(const QString& interfaceDescription) const {
    // Found again by its name: the list may have changed its order since.
    const auto networks = _backend.availableNetworks(interfaceDescription);
    // A list that cannot be read counts as not connected, which lets the loop in open() try again
    // on its next round.
    const auto network = networks ? findNetwork(*networks) : std::nullopt;
    return network && network->connected;
}

int WifiWin::open(const QString& name, const QString& interfaceDescription) {
    _ssdiName = name;
    const auto interfaces = _backend.interfaceDescriptions();
    if (!interfaces) {
        qCWarning(wifiLog) << "the WLAN interfaces cannot be listed";
        return WifiJoinFailed;
    }
    for (const QString& interface : *interfaces) {
        // An empty interfaceDescription is contained in every text and so admits all interfaces.
        // The first admitted interface that sees the network decides the result; later ones are
        // reached only while the network is not found.
        if (!interface.contains(interfaceDescription))
            continue;
        const auto networks = _backend.availableNetworks(interface);
        if (!networks) {
            qCWarning(wifiLog) << "the networks of" << interface << "cannot be listed";
            return WifiJoinFailed;
        }
        const auto network = findNetwork(*networks);
        if (!network)
            continue;
        if (network->profileName != name)
            return WifiJoinNoProfile;
        if (network->connected) {
            _connected = true;
            return WifiJoinConnected;
        }
        const bool requested = _backend.connectProfile(network->profileName, interface);
        // An accepted request is not yet a connection, so the state is polled. The first check
        // comes at once and the sixth after five waits; a sixth wait then passes before the join
        // counts as failed.
        for (int check = 0; check < JOIN_CHECKS; ++check) {
            if (!requested) {
                qCWarning(wifiLog) << "the connection to" << name << "was refused";
            } else if (isConnectedNow(interface)) {
                _connected = true;
                return WifiJoinConnected;
            }
            if (!_wait(JOIN_CHECK_INTERVAL))
                return WifiJoinFailed;
        }
        return WifiJoinFailed;
    }
    return WifiJoinFailed;
}

} // namespace velmar
