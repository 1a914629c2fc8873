/*
 * Gives the preference names, setting values and box command words as shared text constants, so
 * that the code that writes one and the code that reads it use the same spelling. `auto` makes
 * each a plain `const char*`: comparing one with a QString needs a wrapper such as QLatin1String,
 * and comparing two with == would compare addresses. The texts are plain ASCII, which the Latin-1
 * conversions in the settings reader rely on.
 */
#pragma once

// Settings keys and box commands of the message cards, defined once.
namespace velmar::cards_keys {

// Settings read by the receive side.
inline constexpr auto CAN_LIN = "CAN/LIN";
// Read only while the variant is CAN_VARIANT; otherwise the channel is CHANNEL0.
inline constexpr auto CAN_CHANNEL = "CAN_CHANNEL";
inline constexpr auto LOCAL_SERVER_VARIANT = "LOCAL_SERVER_VARIANT";
inline constexpr auto LOCAL_SERVER_ENABLE = "LOCAL_SERVER_ENABLE";
// The stored text differs from the constant's name here and in the port key below; a preference is
// found by the text alone.
inline constexpr auto LOCAL_SERVER_IP = "_controllerLocalServerIp";
inline constexpr auto LOCAL_SERVER_PORT = "_controllerLocalServerPort";
inline constexpr auto MQTT_SERVER_ENABLE = "MQTT_SERVER_ENABLE";
inline constexpr auto MQTT_SERVER_VARIANT = "MQTT_SERVER_VARIANT";
// Read as a bool, while NUMBER_TYPE is read as text; a value stored under another type counts as
// unset.
inline constexpr auto INTEGER_HEX = "integer/HEX";
inline constexpr auto NUMBER_TYPE = "NUMBER_TYPE";
inline constexpr auto RAW_SIGNAL = "RAW_SIGNAL";
inline constexpr auto PREF_CAN_NUMBER = "PREF_CAN_NUMBER";
inline constexpr auto ISOTP_TAG = "ISOTP_TAG";
inline constexpr auto SEED_KEY_PREF_TAG = "SEED_KEY_PREF_TAG";
inline constexpr auto APPL_DLL_LOCAL_PATH = "APPL_DLL_LOCAL_PATH";
inline constexpr auto APPL_SEED_OPTION_PATH = "APPL_SEED_OPTION_PATH";
inline constexpr auto SEED_SECURITY_LEVEL_TAG = "SEED_SECURITY_LEVEL_TAG";

// Settings written from the box-parameter record.
inline constexpr auto CAN_BAUDRATE = "CAN_BAUDRATE";
inline constexpr auto CAN_FD_BAUDRATE = "CAN_FD_BAUDRATE";
inline constexpr auto CANFD_PREF_TAG0 = "CANFD_PREF_TAG0";
// The lower-case ending is part of the key, so changing it to match its neighbours would lose
// values already stored.
inline constexpr auto CAN1_FD_PAYLOAD = "CAN1_FD_payload";
inline constexpr auto LIN_BAUDRATE = "LIN_BAUDRATE";
inline constexpr auto CONFIGURE_UART_TAG = "CONFIGURE_UART_TAG";
inline constexpr auto SCHEDULER_ACTIVE = "SCHEDULER_ACTIVE";
inline constexpr auto ISOTP_PAYLOAD = "isoTp_payload";
inline constexpr auto CAN_FD_NOMINAL_BAUDRATE = "CAN_FD_Nominal_BAUDRATE";

// Layout element names of the layout keys (variant + channel + element + slot).
inline constexpr auto ICON_ELEMENTS = "ICON_ELEMENTS";
// An element name is part of the layout key, so a changed text no longer finds layouts saved under
// the old one.
inline constexpr auto GAUGE_ELEMENTS = "GAUGE_ELEMENTS";
inline constexpr auto SET_PLOT_ELEMENTS = "SET_PLOT_ELEMENTS";
inline constexpr auto SET_GRID_STAT_ELEMENTS = "SET_GRID_STAT_ELEMENTS";
inline constexpr auto BOTTOM_NAVIGATION_BAR = "BottomNavigationBar";

// Setting values.
inline constexpr auto CAN_VARIANT = "CAN Variant";
// Variant values are compared as whole texts, case and blank included.
inline constexpr auto LIN_VARIANT = "LIN Variant";
inline constexpr auto CHANNEL0 = "channel0";
inline constexpr auto PUBLISH = "Publish";

// Box commands and texts of the greeting.
inline constexpr auto START_SENDING = "START_SENDING";
inline constexpr auto SEND_VELMAR_CONFIG = "SEND_VELMAR_CONFIG";
inline constexpr auto RESET_COMMAND = "RESET_COMMAND";
inline constexpr auto SEND_MESSAGE = "SEND_MESSAGE";
inline constexpr auto SEND_LIN_MESSAGE = "SEND_LIN_MESSAGE";
inline constexpr auto BOX_GREETING = "REDAVIRAVUDEDUVBOX";

} // namespace velmar::cards_keys
