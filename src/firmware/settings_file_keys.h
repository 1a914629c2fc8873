#pragma once

// Settings of the message cards, the settings page and the main window that the settings file
// carries. Those of the bus databases, the box link, the shell and the firmware come from their
// own headers.
namespace velmar::settings_file_keys {

// The relay, the number display and the raw-value view.
inline constexpr auto LOCAL_SERVER_VARIANT = "LOCAL_SERVER_VARIANT";
inline constexpr auto LOCAL_SERVER_ENABLE = "LOCAL_SERVER_ENABLE";
inline constexpr auto MQTT_SERVER_ENABLE = "MQTT_SERVER_ENABLE";
inline constexpr auto MQTT_SERVER_VARIANT = "MQTT_SERVER_VARIANT";
inline constexpr auto INTEGER_HEX = "integer/HEX";
inline constexpr auto NUMBER_TYPE = "NUMBER_TYPE";
inline constexpr auto RAW_SIGNAL = "RAW_SIGNAL";

// The bus parameters the box gets in "WRITE_ALL_PARAMETERS".
inline constexpr auto ISOTP_TAG = "ISOTP_TAG";
inline constexpr auto CAN_BAUDRATE = "CAN_BAUDRATE";
inline constexpr auto CAN_FD_BAUDRATE = "CAN_FD_BAUDRATE";
inline constexpr auto CANFD_PREF_TAG = "CANFD_PREF_TAG";
inline constexpr auto CANFD_PREF_TAG0 = "CANFD_PREF_TAG0";
inline constexpr auto CAN1_FD_PAYLOAD = "CAN1_FD_payload";
inline constexpr auto ISOTP_PAYLOAD = "isoTp_payload";
inline constexpr auto CAN_FD_NOMINAL_BAUDRATE = "CAN_FD_Nominal_BAUDRATE";
inline constexpr auto LIN_BAUDRATE = "LIN_BAUDRATE";
inline constexpr auto CONFIGURE_UART_TAG = "CONFIGURE_UART_TAG";
inline constexpr auto SCHEDULER_ACTIVE = "SCHEDULER_ACTIVE";

// Security access.
inline constexpr auto SEED_KEY_PREF_TAG = "SEED_KEY_PREF_TAG";
inline constexpr auto SEED_SECURITY_LEVEL_TAG = "SEED_SECURITY_LEVEL_TAG";
// Libraries the diagnostics load: never taken from a file.
inline constexpr auto APPL_DLL_LOCAL_PATH = "APPL_DLL_LOCAL_PATH";
inline constexpr auto APPL_SEED_OPTION_PATH = "APPL_SEED_OPTION_PATH";

// The main window's notifications and trace filter.
inline constexpr auto NOTIFICATION_PREF_TAG = "NOTIFICATION_PREF_TAG";
inline constexpr auto NOTIFICATION_ID = "NOTIFICATION_ID";
inline constexpr auto FILTER_PREF = "FILTER_PREF";

} // namespace velmar::settings_file_keys
