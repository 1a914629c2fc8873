#pragma once

namespace velmar {

// Settings and box commands of the database imports and the database chooser.
inline constexpr auto STOP_ALL_TASKS = "STOP_ALL_TASKS";   // box command sent before an import
inline constexpr auto CONFIG_CHANGER = "CONFIG_CHANGER";   // layout settings changed, not saved
inline constexpr auto PREF_CAN_NUMBER = "PREF_CAN_NUMBER"; // message count of the CAN import
inline constexpr auto CHANNEL_CHOICE_DEFAULT = "channel0"; // first entry of the channel list
// Program that turns an ARXML file into DBC files, called with "-s", input, output.
inline constexpr auto ARXML_CONVERTER_PATH = "ARXML_CONVERTER_PATH";
inline constexpr auto ARXML_CONVERTER_DEFAULT = "canconvert";

// The demo databases installed with the application (Qt resources under ":/").
inline constexpr auto DEMO_CAN_ASSET = "images/demo_can.dbc";
inline constexpr auto DEMO_LIN_ASSET = "images/demo_lin.ldf";

} // namespace velmar
