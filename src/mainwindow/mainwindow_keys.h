#pragma once

// Settings keys and box commands of the main window that no other subsystem defines. Keys shared
// with the bus databases (CAN/LIN, CAN_CHANNEL, APPL_LOCALPATH, the database selections) come
// from busdb/busdb_keys.h, those of the cards (RAW_SIGNAL, LIN_BAUDRATE, PREF_CAN_NUMBER) from
// cards/cards_keys.h.
namespace velmar::mainwindow_keys {

// Desktop notification for one watched identifier ("0x1A0" or "1A0").
inline constexpr auto NOTIFICATION_PREF_TAG = "NOTIFICATION_PREF_TAG";
inline constexpr auto NOTIFICATION_ID = "NOTIFICATION_ID";

// True while the layout has changes that must be saved into the database file.
inline constexpr auto CONFIG_CHANGER = "CONFIG_CHANGER";
// One "1" per message (or LIN node) shown by the trace filter.
inline constexpr auto FILTER_PREF = "FILTER_PREF";
// LIN nodes, the chosen node and the schedule tables of the selected LIN database.
inline constexpr auto NAD_LIST = "NAD_LIST";
inline constexpr auto NAD_SELECTED = "NAD_SELECTED";
inline constexpr auto SCHEDULER_LIST = "SCHEDULER_LIST";

// Keys of a stored database file read when the box asks for its configuration.
inline constexpr auto VELMAR_BOX_DATA = "VelmarBoxData";
inline constexpr auto OBJ_DLC = "obj_dlc";
inline constexpr auto NAD_LIST_FILE = "nadList";
inline constexpr auto NAD_DATA_POS_FILE = "nadDataPos";
inline constexpr auto SCHEDULER_LIST_FILE = "SCHEDULER_LIST";

} // namespace velmar::mainwindow_keys
