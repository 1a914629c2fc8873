#pragma once

namespace velmar::home_keys {

// Settings the main page reads at its start and writes when it goes.
inline constexpr auto UDS_APPL_DLL_CONFIG_LOCAL_PATH = "UDS_APPL_DLL_CONFIG_LOCAL_PATH";
inline constexpr auto UDS_SERVICES = "UDS_SERVICES"; // list in the user library's configuration
inline constexpr auto NOTIFICATION_ID = "NOTIFICATION_ID";
inline constexpr auto MQTT_SERVER_ENABLE = "MQTT_SERVER_ENABLE";
inline constexpr auto MQTT_SERVER_VARIANT = "MQTT_SERVER_VARIANT";
inline constexpr auto LOCAL_SERVER_ENABLE = "LOCAL_SERVER_ENABLE";
inline constexpr auto LOCAL_SERVER_VARIANT = "LOCAL_SERVER_VARIANT";
inline constexpr auto numberOfIconBar = "numberOfIconBar";
inline constexpr auto drawerName = "drawerName";
inline constexpr auto drawerType = "drawerType";
inline constexpr auto onWeightChanged = "onWeightChanged"; // the main column's share of the width
inline constexpr auto contextwidth = "contextwidth";
inline constexpr auto contextHeigth = "contextHeigth";

inline constexpr auto PUBLISH = "Publish";
inline constexpr auto APPL_GREETING = "REDAVIRAVUDEDUV"; // followed by the date, yyyyMMdd
inline constexpr auto RESET_COMMAND = "RESET_COMMAND";
inline constexpr auto SEND_LIN_MESSAGE = "SEND_LIN_MESSAGE";
inline constexpr auto SEND_MESSAGE = "SEND_MESSAGE";

} // namespace velmar::home_keys
