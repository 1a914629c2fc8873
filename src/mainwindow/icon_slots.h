#pragma once

#include "cards/card_layout.h"
#include "cards/card_model.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>

namespace velmar {

// The state of the main page's 30 signal icons, one entry per slot in each list. The icon view
// fills the assignments, names and value tables and sets the toggle requests; update() keeps the
// values, LEDs and histories up to date from the grid-status events of the message cards.
class IconSlots {
public:
    static constexpr qint64 NONE = -5460;
    static constexpr int HISTORY_LENGTH = 10;
    static constexpr auto UNASSIGNED_TEXT = "long Click to assign Signal";
    static constexpr auto UNKNOWN_VALUE_TEXT = "signal value";

    // Sends a frame whose signal was toggled: the message index and its data after the toggle.
    using SendToggled = std::function<void(int messageIndex, const QByteArray& data)>;

    IconSlots();

    // One grid-status event: message `messageIndex`, time stamp `timeStamp` (microseconds), the
    // padded data. Every slot assigned to the message is updated in slot order; a pending toggle
    // request inverts the signal's bits in the data, which then goes to `sendToggled` (the slot
    // still shows the value before the toggle). A multiplexed signal that the frame's multiplexor
    // does not select leaves its slot as it is. Returns whether a slot's value changed.
    bool update(const CardModel& model, int messageIndex, qint64 timeStamp, QByteArray data,
                bool rawSignals, const SendToggled& sendToggled);

    std::array<std::optional<SlotAssignment>, ICON_SLOTS> iconAssignments;
    std::array<bool, ICON_SLOTS> iconToggleRequests{};
    std::array<QHash<QString, QString>, ICON_SLOTS> iconValueTables;
    std::array<QString, ICON_SLOTS> iconSignalNames;
    std::array<QString, ICON_SLOTS> iconValueTexts;
    std::array<qint64, ICON_SLOTS> iconValues{};
    // 0 white, 1 light green, 2 green, 3 yellow, 4 brown, 5 red, 6 blue, 7 amber.
    std::array<int, ICON_SLOTS> iconLedStates{};
    std::array<qint64, ICON_SLOTS> iconLastValues;
    std::array<qint64, ICON_SLOTS> iconLastChangeTimes;
    std::array<int, ICON_SLOTS> iconChangeCounters{};
    // The last changes, newest first.
    std::array<QStringList, ICON_SLOTS> iconHistories;

private:
    void recordValue(int slot, qint64 value, qint64 timeStamp);
};

// Inverts every bit of a field in `data` at its real position (or at its cursor for a field
// without a database signal). Bits beyond the data are left alone.
void invertFieldBits(QByteArray& data, const CardField& field);

} // namespace velmar
