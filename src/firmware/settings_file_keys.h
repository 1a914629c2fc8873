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

// The UDS callbacks: the switch, and the library with its configuration, never taken from a
// file.
inline constexpr auto UDS_DIAG_SETT_TAG = "UDS_DIAG_SETT_TAG";
inline constexpr auto UDS_APPL_DLL_LOCAL_PATH = "UDS_APPL_DLL_LOCAL_PATH";
inline constexpr auto UDS_APPL_DLL_CONFIG_LOCAL_PATH = "UDS_APPL_DLL_CONFIG_LOCAL_PATH";
// The data-block editor's number display.
inline constexpr auto HEX_INTEGER = "HEX/integer";

// The main window's notifications and trace filter.
inline constexpr auto NOTIFICATION_PREF_TAG = "NOTIFICATION_PREF_TAG";
inline constexpr auto NOTIFICATION_ID = "NOTIFICATION_ID";
inline constexpr auto FILTER_PREF = "FILTER_PREF";
inline constexpr auto FILTER_PREF_LENGTH = "FILTER_PREF_LENGTH";
inline constexpr auto FILTER_PREF_IDS = "FILTER_PREF_IDS";
inline constexpr auto FILTER_PREF_COUNTER = "FILTER_PREF_COUNTER";

// The trace: its memory limit, display modes and data column width, and the settings page's
// switch of saving messages in the work folder.
inline constexpr auto MEMORY_PREF_TAG = "MEMORY_PREF_TAG";
inline constexpr auto TOOGLE_SCROLL_MODE = "toogleScrollMode";
inline constexpr auto TOOGLE_TIME_MODE = "toogleTimeMode";
inline constexpr auto OPACITY_BOTTOM_SHEET = "opacityBottomSheet";
inline constexpr auto MESSAGE_ID_DATA_WIDTH = "messageIdData";
inline constexpr auto TRACE_ON_OFF = "Trace on/off";

// The main page: its layout, the box-setting dialogs and the drawer.
inline constexpr auto NUMBER_OF_ICON_BAR = "numberOfIconBar";
inline constexpr auto DRAWER_NAME = "drawerName";
inline constexpr auto DRAWER_TYPE = "drawerType";
inline constexpr auto ON_WEIGHT_CHANGED = "onWeightChanged";
inline constexpr auto MODE_LIST = "MODE_LIST";
inline constexpr auto MODE_CONNECTION_LIST = "MODE_CONNECTION_LIST";
inline constexpr auto NAD_SELECTED_BO = "NAD_SELECTED_BO";
inline constexpr auto NAD_SELECTED_EDITED = "NAD_SELECTED_EDITED";
inline constexpr auto START_ACTION = "startAction";
inline constexpr auto ACTIONS_SELECTED = "ACTIONS_SELECTED";
// The visualiser started from the app bar and the help address: never taken from a file.
inline constexpr auto VISUALIZER_PROGRAM = "VISUALIZER_PROGRAM";
inline constexpr auto HELP_ADDRESS = "HELP_ADDRESS";

// The version whose first start last looked for the external programs on this machine.
inline constexpr auto SW_VERSION_STR = "swVersionStr";

// The settings imports whose settings are stored and that no page has told yet (the program ended
// first): for each its file, how it was chosen and what came back. The next start tells them.
inline constexpr auto SETTINGS_IMPORTS_UNTOLD = "SETTINGS_IMPORTS_UNTOLD";

} // namespace velmar::settings_file_keys
