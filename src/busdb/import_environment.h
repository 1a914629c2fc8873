#pragma once

#include "busdb/import_dialogs.h"
#include "shell/timer_source.h"

#include <QByteArray>
#include <QString>

#include <functional>

namespace velmar {

// What an import needs of the main page: its dialogs, its box link and the model it has loaded.
struct ImportEnvironment {
    ImportDialogs* dialogs = nullptr;
    // A text command to the box ("STOP_ALL_TASKS"); false when it did not leave.
    std::function<bool(const QString&)> writeCommand;
    // A configuration message to the box (sendListWithSocket); false when it did not leave.
    std::function<bool(const QByteArray&)> sendList;
    // Runs once an import has stored and selected its database and sent its configuration,
    // before the flow reports that it finished; may be empty.
    std::function<void()> imported;
    // Runs when the node dialog's channel row switched the channel (CAN_CHANNEL), after the
    // layout of the channel left was saved; may be empty.
    std::function<void()> channelSwitched;
    // Messages of the model the page has loaded, -1 without one (for the layout reset).
    int loadedMessageCount = -1;
    // The page's channel (channelS) for the layout settings.
    QString channelS = QStringLiteral("channel0");
    TimerSource* timers = &TimerSource::system();
};

// Sets the layout settings of `prefix` so that element k shows message k with no signal: icons
// 0 to 29, plots for each of `plotCount` messages, gauges 0 to 5, bottom bar 1 to 4 and, when
// `gridTiles`, the four grid tiles.
void resetLayoutSettings(const QString& prefix, int plotCount, bool gridTiles);

// What an import that stopped because the layout settings could not be saved tells the user,
// after the save's `failure`.
QString layoutKeptText(const QString& failure);

} // namespace velmar
