#pragma once

namespace velmar {

// Settings written and read by the application shell.
inline constexpr auto APPL_THEME = "APPL_THEME"; // "light" or "dark"
inline constexpr auto COLOR_PAR = "COLOR_PAR";   // -1, or an index into Konstants::kcolors()
inline constexpr auto APPL_WORK_LOCAL_PATH = "APPL_WORK_LOCAL_PATH"; // the chosen work folder
inline constexpr auto APPL_LOCALPATH = "APPL_LOCALPATH";             // folder of stored databases
// The main page's size at the last close, its height plus 60 (older versions opened at it).
inline constexpr auto WINDOW_WIDTH = "contextwidth";
inline constexpr auto WINDOW_HEIGHT = "contextHeigth";
// The main window's size at the last close, at which it opens again.
inline constexpr auto WINDOW_OPENING_WIDTH = "WINDOW_OPENING_WIDTH";
inline constexpr auto WINDOW_OPENING_HEIGHT = "WINDOW_OPENING_HEIGHT";

} // namespace velmar
