#pragma once

// The LIN keys the LDF import writes besides those shared with the other bus database parts
// (busdb_keys.h: CAN_LIN, LIN_VARIANT, LDF_FILE_PATH, LIN_LIST_COUNT). Each key is defined once.
#include "busdb/busdb_keys.h"

namespace velmar {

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
