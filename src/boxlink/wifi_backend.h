#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace velmar {

// One Wi-Fi network in reach of an interface.
struct WifiNetworkEntry {
    QString name;
    // The saved connection profile the system would use for it; empty when there is none.
    QString profileName;
    bool connected = false;
};

// The PC's WLAN service: the few calls the box connect dialog needs. The Linux implementation
// drives NetworkManager (WifiNmcliBackend); tests use a fake. Implementations must allow calls
// from the join worker's thread.
class WifiBackend {
public:
    virtual ~WifiBackend() = default;

    // Descriptions of the PC's WLAN interfaces; nullopt when the service cannot be asked.
    virtual std::optional<QStringList> interfaceDescriptions() = 0;
    // The networks in reach of one interface (after asking it to scan; the list may still be
    // that of the previous scan); nullopt on failure.
    virtual std::optional<QList<WifiNetworkEntry>>
    availableNetworks(const QString& interfaceDescription) = 0;
    // Asks the system to connect the interface with the saved profile; false when the request
    // was refused. The connection may come up later.
    virtual bool connectProfile(const QString& profileName,
                                const QString& interfaceDescription) = 0;
};

} // namespace velmar
