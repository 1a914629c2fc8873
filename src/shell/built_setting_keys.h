#pragma once

#include <QString>

#include <optional>
#include <string_view>

// The settings keys built from parts, read back into their parts: a layout slot of a bus variant
// and channel ("CAN Variant" + "channel0" + "ICON_ELEMENTS" + "3"), and a group of the UDS services
// tree ("DIAG_LIST" + "0"). A key reads only as the application builds it: one of the two
// variants, "channel0" or "channel1" after "CAN Variant" and "channel0" after "LIN Variant", an
// element with a slot it has, a number in decimal without leading zeros. Pure text matching,
// without shared state: any thread may call it.
namespace velmar::built_setting_keys {

// A database's messages whose plot slots a settings file carries: far more than the largest bus
// databases hold (a few thousand messages), few enough that the layouts of all three variant and
// channel pairs fit into a settings file.
inline constexpr qint64 MAX_PLOTTED_MESSAGES = 8192;
// The groups of a services tree whose service lists a settings file carries: a group per UDS
// service, whose identifier is one byte.
inline constexpr qint64 MAX_SERVICE_GROUPS = 256;

struct LayoutSlot {
    std::string_view variant; // "CAN Variant" or "LIN Variant"
    std::string_view channel; // "channel0" or "channel1"
    std::string_view element; // "ICON_ELEMENTS", "SET_PLOT_ELEMENTS", ...
    qint64 slot;
    // Plot slots count up to the database's messages; the other elements have slots of their own.
    bool isPlot() const { return element == "SET_PLOT_ELEMENTS"; }
};

// `key` in UTF-8, or as a QString.
std::optional<LayoutSlot> layoutSlot(std::string_view key);
std::optional<LayoutSlot> layoutSlot(const QString& key);
// The group number of "DIAG_LIST<group>".
std::optional<qint64> serviceGroup(std::string_view key);
std::optional<qint64> serviceGroup(const QString& key);

} // namespace velmar::built_setting_keys
