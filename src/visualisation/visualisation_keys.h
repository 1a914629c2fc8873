#pragma once

// Settings keys and layout families read and written by the signal visualisation, defined once.
namespace velmar::visualisation_keys {

inline constexpr auto CAN_LIN = "CAN/LIN";
inline constexpr auto CAN_CHANNEL = "CAN_CHANNEL";
inline constexpr auto CONFIG_CHANGER = "CONFIG_CHANGER";
inline constexpr auto APPL_THEME = "APPL_THEME";

inline constexpr auto CAN_VARIANT = "CAN Variant";
inline constexpr auto LIN_VARIANT = "LIN Variant";
inline constexpr auto CHANNEL0 = "channel0";
inline constexpr auto LIGHT_THEME = "light";

// Layout families: the plot family takes several signals of one message, the others one signal.
inline constexpr auto SET_PLOT_ELEMENTS = "SET_PLOT_ELEMENTS";
inline constexpr auto GAUGE_ELEMENTS = "GAUGE_ELEMENTS";
inline constexpr auto SET_GRID_STAT_ELEMENTS = "SET_GRID_STAT_ELEMENTS";
inline constexpr auto ICON_ELEMENTS = "ICON_ELEMENTS";
inline constexpr auto BOTTOM_NAVIGATION_BAR = "BottomNavigationBar";

// Name keys the callers hand to the signal chooser.
inline constexpr auto SET_PLOT_ELEMENTS_NAME = "SET_PLOT_ELEMENTS_NAME";
inline constexpr auto SET_GAUGE_ELEMENTS_NAME = "SET_GAUGE_ELEMENTS_NAME";

} // namespace velmar::visualisation_keys
