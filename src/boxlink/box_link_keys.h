#pragma once

// Preference keys and box commands of the box link, defined once.
namespace velmar::keys {

// 0: serial COM port; any other value: TCP socket to the box.
inline constexpr auto CONNECTION_TYPE = "CONNECTION_TYPE";
// True: connect without a dialog.
inline constexpr auto autoconnectBo = "autoconnectBo";
// The box address for the TCP connection.
inline constexpr auto VALIDE_IP_PREF_TAG = "VALIDE_IP_PREF_TAG";
// The serial port chosen last.
inline constexpr auto SERIAL_PORT = "SERIAL_PORT";
// The AES-128 key of the command frame: 16 ASCII characters whose codes are the key bytes.
inline constexpr auto BOX_LINK_KEY = "BOX_LINK_KEY";
// The CBC initialisation vector of the command frame: 16 bytes as 32 hexadecimal digits.
inline constexpr auto BOX_LINK_IV = "BOX_LINK_IV";

} // namespace velmar::keys
