#pragma once

// Settings keys, value lists and box commands of the settings page, defined once.
namespace velmar::settings_page_keys {

// Personalization and general settings.
inline constexpr auto APPL_THEME = "APPL_THEME";
inline constexpr auto COLOR_PAR = "COLOR_PAR";
inline constexpr auto APPL_WORK_LOCAL_PATH = "APPL_WORK_LOCAL_PATH";
inline constexpr auto APPL_LOCALPATH = "APPL_LOCALPATH";
inline constexpr auto VALIDE_IP_PREF_TAG = "VALIDE_IP_PREF_TAG";

// Communication settings; the box reports them back in its parameter record.
inline constexpr auto CAN_LIN = "CAN/LIN";
inline constexpr auto CAN_BAUDRATE = "CAN_BAUDRATE";
inline constexpr auto CAN_FD_NOMINAL_BAUDRATE = "CAN_FD_Nominal_BAUDRATE";
inline constexpr auto CAN_FD_BAUDRATE = "CAN_FD_BAUDRATE";
inline constexpr auto CANFD_PREF_TAG0 = "CANFD_PREF_TAG0"; // the switch's bool
inline constexpr auto CANFD_PREF_TAG = "CANFD_PREF_TAG";   // "1" or "0", as last sent
inline constexpr auto CAN1_FD_PAYLOAD = "CAN1_FD_payload";
inline constexpr auto ISOTP_TAG = "ISOTP_TAG"; // "TX0/RX0/TX1/RX1"
inline constexpr auto ISOTP_PAYLOAD = "isoTp_payload";
inline constexpr auto LIN_BAUDRATE = "LIN_BAUDRATE";

// Relay servers.
inline constexpr auto LOCAL_SERVER_ENABLE = "LOCAL_SERVER_ENABLE";
inline constexpr auto LOCAL_SERVER_VARIANT = "LOCAL_SERVER_VARIANT";
inline constexpr auto LOCAL_SERVER_IP = "_controllerLocalServerIp";
inline constexpr auto LOCAL_SERVER_PORT = "_controllerLocalServerPort";
inline constexpr auto MQTT_SERVER_ENABLE = "MQTT_SERVER_ENABLE";
inline constexpr auto MQTT_SERVER_VARIANT = "MQTT_SERVER_VARIANT";

// Utilities, trace memory, seed/key, UDS callbacks and notifications.
inline constexpr auto TRACE_ON_OFF = "Trace on/off";
inline constexpr auto FIRMWARE_PREF_TAG = "FIRMWARE_PREF_TAG";
inline constexpr auto MEMORY_PREF_TAG = "MEMORY_PREF_TAG"; // bytes
inline constexpr auto SEED_KEY_PREF_TAG = "SEED_KEY_PREF_TAG";
inline constexpr auto APPL_DLL_LOCAL_PATH = "APPL_DLL_LOCAL_PATH";
inline constexpr auto APPL_SEED_OPTION_PATH = "APPL_SEED_OPTION_PATH"; // enciphered text
inline constexpr auto SEED_SECURITY_LEVEL_TAG = "SEED_SECURITY_LEVEL_TAG";
inline constexpr auto UDS_DIAG_SETT_TAG = "UDS_DIAG_SETT_TAG";
inline constexpr auto UDS_APPL_DLL_LOCAL_PATH = "UDS_APPL_DLL_LOCAL_PATH";
inline constexpr auto UDS_APPL_DLL_CONFIG_LOCAL_PATH = "UDS_APPL_DLL_CONFIG_LOCAL_PATH";
inline constexpr auto NOTIFICATION_PREF_TAG = "NOTIFICATION_PREF_TAG";
inline constexpr auto NOTIFICATION_ID = "NOTIFICATION_ID";

// The address of the update document; the update check reads it.
inline constexpr auto UPDATE_DOCUMENT_URL = "UPDATE_DOCUMENT_URL";

// The version whose first start last looked for the external programs.
inline constexpr auto SW_VERSION_STR = "swVersionStr";

// Values.
inline constexpr auto CAN_VARIANT = "CAN Variant";
inline constexpr auto LIN_VARIANT = "LIN Variant";
inline constexpr auto PUBLISH = "Publish";
inline constexpr auto SUBSCRIBE = "Subscribe "; // with its trailing blank, as stored

// Box commands without a value.
inline constexpr auto RESET_BOX_VARIANT = "RESET_BOX_VARIANT";

} // namespace velmar::settings_page_keys
