#pragma once

// Settings keys that the bus databases read and write. Each key is defined once, here; the
// folders (APPL_LOCALPATH, APPL_WORK_LOCAL_PATH) are the shell's, in shell/shell_keys.h.
#include "shell/shell_keys.h"

namespace velmar {

// Bus variant and its values.
inline constexpr auto CAN_LIN = "CAN/LIN";
inline constexpr auto CAN_VARIANT = "CAN Variant";
inline constexpr auto LIN_VARIANT = "LIN Variant";

// Box channel of the CAN side: "channel0" or "channel1".
inline constexpr auto CAN_CHANNEL = "CAN_CHANNEL";
inline constexpr auto CHANNEL0 = "channel0";
inline constexpr auto CHANNEL1 = "channel1";

// Database registry; both selection keys end with one blank.
inline constexpr auto CAN_DATABASES = "CAN_DATABASES";
inline constexpr auto CAN_DATABASES_SELECTED = "CAN_DATABASES_SELECTED ";
inline constexpr auto LIN_DATABASES = "LIN_DATABASES";
inline constexpr auto LIN_DATABASES_SELECTED = "LIN_DATABASES_SELECTED ";

// Paths of the last imported DBC and LDF files; the database name comes from them.
inline constexpr auto DBC_FILE_PATH = "DBC_FILE_PATH";
inline constexpr auto LDF_FILE_PATH = "LDF_FILE_PATH";
// Path of the last DBC or LDF file an import refused (it could not be read as one); removed once
// a file of that kind reads.
inline constexpr auto DBC_REFUSED_FILE = "DBC_REFUSED_FILE";
inline constexpr auto LDF_REFUSED_FILE = "LDF_REFUSED_FILE";

// Frame count written by the LDF import; no LIN model is read while it is absent or 0.
inline constexpr auto LIN_LIST_COUNT = "LIN_LIST_COUNT";

// UDS service lists: "DIAG_LIST" followed by the group's digit 0 to 3.
inline constexpr auto DIAG_LIST = "DIAG_LIST";

// The one password of every enciphered file of the system (stored databases, the trace filter
// file, enciphered firmware images, signing keys). Its default lives in file_password.cpp.
inline constexpr auto APPL_FILE_PASSWORD = "APPL_FILE_PASSWORD";

// Layout element names of the layout settings and the layout lists of a stored database file.
inline constexpr auto ICON_ELEMENTS = "ICON_ELEMENTS";
inline constexpr auto SET_PLOT_ELEMENTS = "SET_PLOT_ELEMENTS";
inline constexpr auto GAUGE_ELEMENTS = "GAUGE_ELEMENTS";
inline constexpr auto BOTTOM_NAVIGATION_BAR = "BottomNavigationBar";
inline constexpr auto SET_GRID_STAT_ELEMENTS = "SET_GRID_STAT_ELEMENTS";

// The layout settings hold changes that the last save could not write into a stored database
// file: the list of that file's path, the settings' prefix and the failure told to the user.
inline constexpr auto LAYOUT_NOT_SAVED = "LAYOUT_NOT_SAVED";

} // namespace velmar
