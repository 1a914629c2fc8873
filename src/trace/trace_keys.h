#pragma once

// Settings keys the trace reads and writes. The bus variant ("CAN/LIN") and the work folder are
// the bus databases' and the shell's keys.
#include "busdb/busdb_keys.h"

namespace velmar {

// Limit of the trace's record store in bytes (a double).
inline constexpr auto MEMORY_PREF_TAG = "MEMORY_PREF_TAG";
// true: fixed mode (one row per record key); false: scroll mode.
inline constexpr auto TOOGLE_SCROLL_MODE = "toogleScrollMode";
// Which of the two time columns is hidden.
inline constexpr auto TOOGLE_TIME_MODE = "toogleTimeMode";
// The trace sheet's information area is collapsed.
inline constexpr auto OPACITY_BOTTOM_SHEET = "opacityBottomSheet";
// Width of the data columns after the user resized them.
inline constexpr auto MESSAGE_ID_DATA_WIDTH = "messageIdData";
// The identifier filter: one "1" (shown) or "0" (hidden) per identifier of the filter dialog's
// list, the number of them, and the state of the dialog's select-all button (0 or 1).
inline constexpr auto FILTER_PREF = "FILTER_PREF";
inline constexpr auto FILTER_PREF_LENGTH = "FILTER_PREF_LENGTH";
inline constexpr auto FILTER_PREF_COUNTER = "FILTER_PREF_COUNTER";
// The identifier keys that the flags of FILTER_PREF belong to, in the same order, so that the
// flags follow their identifiers whatever order the trace meets them in.
inline constexpr auto FILTER_PREF_IDS = "FILTER_PREF_IDS";

// The main window's width, written by the main page.
inline constexpr auto CONTEXT_WIDTH = "contextwidth";
// Which data column the grid shows: "Integer", "Hex", "Binary" or "Ascii".
inline constexpr auto NUMBER_TYPE = "NUMBER_TYPE";
// false for the number type "Integer", true otherwise.
inline constexpr auto INTEGER_HEX = "integer/HEX";

} // namespace velmar
