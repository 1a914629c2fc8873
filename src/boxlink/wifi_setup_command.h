#pragma once

#include <QString>

#include <optional>

namespace velmar {

// The box's Wi-Fi modes, as chosen in the set-up dialog.
enum class WifiMode { AccessPoint = 0, StationClient = 1 };

// "WIFI_MODE", the mode digit, "CONFIG_STATION", the network name, "//", the password.
QString wifiModeCommand(WifiMode mode, const QString& ssid, const QString& password);

// Why the network name and password cannot travel in the set-up command, or nullopt when they
// can: the box splits the command at "//" and takes one byte per character, so neither may
// contain "//", the name may not end with "/", and every character must be Latin-1.
std::optional<QString> wifiCredentialsProblem(const QString& ssid, const QString& password);

} // namespace velmar
