#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The texts of the box-setting commands, built from the dialogs' choices. Hexadecimal digits are
// upper case.
namespace velmar::box_setting_commands {

// Box mode: the chosen position (0 simulation, 1 listen only) and the standalone flag.
QString listenOnlyBus(int modeIndex, bool standalone);
// 0 USB serial, 1 Wi-Fi.
QString connectionType(int connectionIndex);
QString setChannel(const QString& channel);
// Starts schedule table `table` (the box counts tables from 2).
QString startScheduler(int table);
QString stopScheduler();
QString initNadChar(int nad);
// The action names one per line, the last one followed directly by "0".
QString actionsTasks(const QStringList& names);
// The chosen position, counted from 0.
QString actionsSelected(int position);

// The NAD of a NAD list entry: the part after ": " (the whole entry when it has none), read as
// hexadecimal after an optional "0x"; nullopt when that is no number from 0 to 0xFF.
std::optional<int> nadOfEntry(const QString& entry);
// A custom NAD text of hexadecimal digits; nullopt when it is empty, not hexadecimal or above
// 0xFF.
std::optional<int> parseNad(const QString& text);

// An action name goes to the box as one line of ACTIONS_TASKS: it must not be empty or blank and
// must hold no line break.
bool isValidActionName(const QString& name);

} // namespace velmar::box_setting_commands
