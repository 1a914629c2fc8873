#pragma once

// Settings keys that the LDF import writes. Each key is defined once, here.
namespace velmar {

// Bus variant and its values.
inline constexpr auto CAN_LIN = "CAN/LIN";
inline constexpr auto LIN_VARIANT = "LIN Variant";
// Path of the last imported LDF file; the stored database is named after it.
inline constexpr auto LDF_FILE_PATH = "LDF_FILE_PATH";
// Frame count of the first reading; no LIN model is read while it is absent or 0.
inline constexpr auto LIN_LIST_COUNT = "LIN_LIST_COUNT";

// Kept in the settings file; read by no part of the system.
inline constexpr auto CAN_LIN_SW = "CAN_LIN_SW";
// Configured NAD of the diagnostic slave node.
inline constexpr auto LIN_NAD = "LIN_NAD";
// "<slave>: <configured NAD>" per slave node, and the entry of the diagnostic slave node.
inline constexpr auto NAD_LIST = "NAD_LIST";
inline constexpr auto NAD_SELECTED = "NAD_SELECTED";
// Names of the schedule tables of the file.
inline constexpr auto SCHEDULER_LIST = "SCHEDULER_LIST";

} // namespace velmar
