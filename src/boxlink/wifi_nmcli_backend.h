#pragma once

#include "boxlink/wifi_backend.h"

#include <QByteArray>

#include <chrono>
#include <functional>

namespace velmar {

// The WLAN service on Linux: NetworkManager through its command-line client "nmcli", started
// with an argument list (never through a shell, so network names cannot turn into commands).
// An interface's description is its device name; a network's profile is the saved Wi-Fi
// connection whose name equals the network name.
class WifiNmcliBackend : public WifiBackend {
public:
    // Runs nmcli with the arguments; its standard output when it ended with exit code 0.
    using Run = std::function<std::optional<QByteArray>(const QStringList& arguments)>;

    static constexpr std::chrono::seconds CONNECT_WAIT{10};

    // By default nmcli itself is run.
    explicit WifiNmcliBackend(Run run = runNmcli);

    std::optional<QStringList> interfaceDescriptions() override;
    std::optional<QList<WifiNetworkEntry>>
    availableNetworks(const QString& interfaceDescription) override;
    bool connectProfile(const QString& profileName, const QString& interfaceDescription) override;

    // The fields of one line of nmcli's terse output (":" separated, "\:" and "\\" escaped).
    static QStringList splitTerseLine(const QString& line);

private:
    static std::optional<QByteArray> runNmcli(const QStringList& arguments);
    std::optional<QList<QStringList>> terse(const QStringList& arguments) const;

    Run _run;
};

} // namespace velmar
