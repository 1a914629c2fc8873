/*
 * Keeps the state behind the gauges: the constructor fills every slot from the layout settings,
 * and takeSample() then updates a slot's value and the position of its meaning in the value table.
 * An unassigned slot keeps its default name and maximum and ignores samples. reloadSlot() takes
 * the same reading path as the constructor, after resetting the slot. The Change result tells the
 * caller which part of the gauge to refresh.
 */
#include "visualisation/dash_board_state.h"

#include "visualisation/visualisation_keys.h"

#include <cmath>
#include <limits>

namespace velmar {

namespace keys = visualisation_keys;

namespace {

const ValueTable DEFAULT_TABLE{{QStringLiteral("0"), QStringLiteral("value is not set")},
                               {QStringLiteral("1"), QStringLiteral("value is set")}};

} // namespace

DashBoardState::DashBoardState(const SignalCatalog& catalog, SignalValueTables valueTables)
    : _valueTables(valueTables.isEmpty() ? SignalValueTables::placeholders()
                                         : std::move(valueTables)) {
    findSignalNameGauge(catalog);
}

QString DashBoardState::gaugeKey(int slot) {
    return layoutKey(keys::GAUGE_ELEMENTS, slot);
}

// For example, 8 bits give 255. From 63 bits on, the formula no longer fits a signed 64-bit
// integer, so the limit is returned directly.
qint64 DashBoardState::maximumForBits(qint64 bits) {
    if (bits >= 63)
        return std::numeric_limits<qint64>::max();
    if (bits <= 0)
        return 0;
    return (qint64(1) << bits) - 1;
}

void DashBoardState::findSignalNameGauge(const SignalCatalog& catalog) {
    for (int slot = 0; slot < GAUGES; ++slot)
        readSlot(catalog, slot);
}

void DashBoardState::reloadSlot(const SignalCatalog& catalog, int slot) {
    if (slot < 0 || slot >= GAUGES)
        return;
    // The reset comes first because readSlot() returns early for an unassigned slot and would
    // otherwise leave the old signal's name, maximum and values in place.
    _gauges[slot] = Gauge{};
    readSlot(catalog, slot);
}

void DashBoardState::readSlot(const SignalCatalog& catalog, int slot) {
    Gauge& gauge = _gauges[slot];
    gauge.valueTable = DEFAULT_TABLE;
    const QString text = readLayoutValue(gaugeKey(slot));
    const qsizetype slash = text.indexOf(QLatin1Char('/'));
    // Only the first index counts: "2/5;7" means message 2, signal 5.
    const QString firstSignal = text.mid(slash + 1).section(QLatin1Char(';'), 0, 0);
    if (slash < 0 || firstSignal.isEmpty())
        return;
    const int message = decimalOrZero(text.left(slash));
    const int signal = decimalOrZero(firstSignal);
    // A filler line is no signal: a gauge kept on one from another database is unassigned.
    if (!catalog.hasSignal(message, signal) || catalog.isFiller(message, signal))
        return;
    gauge.assigned = true;
    gauge.maximum = maximumForBits(catalog.messages[message].bitWidths.value(signal));
    gauge.name = catalog.signalName(message, signal);
    if (auto table = _valueTables.table(gauge.name, catalog.isLin))
        gauge.valueTable = *table;
}

QString DashBoardState::meaningText(int slot) const {
    const Gauge& gauge = _gauges[slot];
    // The tile state can lie beyond a short table, because takeSample() may set 1 without a match.
    // It is then shown as a number.
    if (gauge.tileState >= 0 && gauge.tileState < gauge.valueTable.size())
        return gauge.valueTable[gauge.tileState].second;
    return QString::number(gauge.tileState);
}

DashBoardState::Change DashBoardState::takeSample(int kind, int slot, double value) {
    Change change;
    if (kind != 1 || slot < 0 || slot >= GAUGES || !_gauges[slot].assigned)
        return change;
    Gauge& gauge = _gauges[slot];
    change.value = gauge.value != value;
    gauge.value = value;
    // An unchanged value cannot change the meaning. A first sample of 0 also ends here, as
    // lastValue starts at 0, so the tile stays on the table's first entry.
    if (value == gauge.lastValue)
        return change;
    // The meaning of the value's integer part, matched exactly: "11" is not the meaning of 1.
    const QString text = QString::number(qint64(std::trunc(value)));
    int found = -1;
    for (int i = 0; i < gauge.valueTable.size() && found < 0; ++i)
        if (gauge.valueTable[i].first == text)
            found = i;
    const int before = gauge.tileState;
    // Without a match a positive value selects position 1, so with the default table 7 reads
    // "value is set". Zero or a negative value without a match keeps the previous meaning.
    if (found >= 0)
        gauge.tileState = found;
    else if (value > 0)
        gauge.tileState = 1;
    change.tileState = gauge.tileState != before;
    gauge.lastValue = value;
    return change;
}

} // namespace velmar
