#pragma once

// Settings and box commands of the box-setting dialogs and the bottom bar. Keys shared with other
// subsystems come from their own headers: CONNECTION_TYPE (boxlink/box_link_keys.h), CAN/LIN and
// CAN_CHANNEL (busdb/busdb_keys.h), SCHEDULER_ACTIVE (cards/cards_keys.h), NAD_LIST, NAD_SELECTED
// and SCHEDULER_LIST (mainwindow/mainwindow_keys.h).
namespace velmar::box_setting_keys {

inline constexpr auto MODE_LIST = "MODE_LIST";
inline constexpr auto MODE_CONNECTION_LIST = "MODE_CONNECTION_LIST";
inline constexpr auto NAD_SELECTED_BO = "NAD_SELECTED_BO";
inline constexpr auto NAD_SELECTED_EDITED = "NAD_SELECTED_EDITED";
inline constexpr auto startAction = "startAction";
// Both the chosen start action's setting and the command that starts it.
inline constexpr auto ACTIONS_SELECTED = "ACTIONS_SELECTED";

inline constexpr auto LISTEN_ONLY_BUS = "LISTEN_ONLY_BUS";
inline constexpr auto CONNECTION_TYPE = "CONNECTION_TYPE";
inline constexpr auto SET_CHANNEL = "SET_CHANNEL";
inline constexpr auto CONFIG_START_SCHEDULER = "CONFIG_START_SCHEDULER";
inline constexpr auto INIT_NAD_CHAR = "INIT_NAD_CHAR";
inline constexpr auto ACTIONS_TASKS = "ACTIONS_TASKS";
inline constexpr auto SLEEP_MESSAGE = "SLEEP_MESSAGE";

} // namespace velmar::box_setting_keys
