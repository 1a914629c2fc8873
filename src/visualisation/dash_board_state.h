#pragma once

#include "visualisation/layout_slot.h"
#include "visualisation/signal_catalog.h"

#include <QString>

#include <array>

namespace velmar {

// The logic of the dashboard: the signal of each of the six gauge slots ("<variant><channel>
// GAUGE_ELEMENTS<slot>", first signal index only), its name, largest value and value table, and
// the value and shown meaning of each gauge. Gauge samples [1, slot, value] come in through
// takeSample(). Single-threaded: use it from the user-interface thread.
class DashBoardState {
public:
    static constexpr int GAUGES = 6;
    static constexpr qint64 UNASSIGNED_MAXIMUM = 250;

    struct Gauge {
        QString name = QStringLiteral("Please assign signal");
        qint64 maximum = UNASSIGNED_MAXIMUM;
        ValueTable valueTable;
        double value = 0;
        double lastValue = 0;
        int tileState = 0; // position of the shown meaning in the value table
        bool assigned = false; // an unassigned gauge takes no samples
    };

    // What a sample changed.
    struct Change {
        bool value = false;     // the gauge must redraw
        bool tileState = false; // the meaning below the gauge changed
    };

    DashBoardState(const SignalCatalog& catalog, SignalValueTables valueTables);

    const Gauge& gauge(int slot) const { return _gauges[slot]; }
    // The text below a gauge: the meaning at its tile state, or the tile state in decimal.
    QString meaningText(int slot) const;

    Change takeSample(int kind, int slot, double value);
    // Reads the slot's assignment again after the signal chooser changed it: the gauge starts
    // over with the chosen signal, as it would at the next start.
    void reloadSlot(const SignalCatalog& catalog, int slot);

    // The chooser key of a gauge slot.
    static QString gaugeKey(int slot);
    // 2^bits - 1; the largest signed 64-bit integer for 63 or 64 bits.
    static qint64 maximumForBits(qint64 bits);

private:
    void findSignalNameGauge(const SignalCatalog& catalog);
    void readSlot(const SignalCatalog& catalog, int slot);

    SignalValueTables _valueTables;
    std::array<Gauge, GAUGES> _gauges;
};

} // namespace velmar
