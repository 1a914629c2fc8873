#pragma once

namespace velmar {

// Settings of the box's Wi-Fi side and of the PC's Wi-Fi join. The box address itself is
// keys::VALIDE_IP_PREF_TAG (boxlink/box_link_keys.h).
inline constexpr auto VALIDE_IP_SSID_TAG = "VALIDE_IP_SSID_TAG";
// Stored protected (SecretStore), never in clear.
inline constexpr auto VALIDE_IP_PASSWORD_TAG = "VALIDE_IP_PASSWORD_TAG";
inline constexpr auto WLAN_INTERFACE = "WLAN_INTERFACE";
inline constexpr auto STATION_MODE = "STATION_MODE";
// "0" access point, "1" station; also the first word of the set-up command.
inline constexpr auto WIFI_MODE = "WIFI_MODE";
// The box's own address in its access-point network, used while VALIDE_IP_PREF_TAG is absent.
inline constexpr auto BOX_DEFAULT_ADDRESS = "BOX_DEFAULT_ADDRESS";
// The box's access-point password as it leaves the factory; stored protected.
inline constexpr auto BOX_AP_DEFAULT_PASSWORD = "BOX_AP_DEFAULT_PASSWORD";

inline constexpr auto BOX_DEFAULT_SSID = "VELMARBOX";
inline constexpr auto BOX_DEFAULT_ADDRESS_VALUE = "192.168.4.1";
inline constexpr auto BOX_AP_DEFAULT_PASSWORD_VALUE = "192837465";

// The box's Wi-Fi set-up command: "WIFI_MODE", the mode digit, "CONFIG_STATION", the network
// name, "//", the password.
inline constexpr auto CONFIG_STATION = "CONFIG_STATION";
inline constexpr auto WIFI_FIELD_SEPARATOR = "//";

} // namespace velmar
