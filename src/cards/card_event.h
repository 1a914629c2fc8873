#pragma once

#include <QList>
#include <QMetaType>

namespace velmar {

// One report of the message cards to the main window's frame dispatcher: element 0 is the kind,
// the elements after it depend on the kind (see CardEventKind). Bytes are 0..255, identifiers
// unsigned 32-bit, time stamps microseconds, message indexes -1 for an unknown identifier.
using CardEvent = QList<qint64>;

enum CardEventKind : qint64 {
    GridStatus = 0,     // message index, signal index, time stamp, padded data
    TraceData = 1,      // six LIN timing words, time stamp, identifier, n, data(n), flags, index
    RelayedTrace = 3,   // t, time text bytes(t), identifier, n, data(n), channel, index
    BoxVersion = 4,     // version bytes
    BottomBarValue = 5, // message index, padded data
    BoxInformation = 6, // 64 data bytes
    StatusFlags = 7,    // reserved for the main window; not posted by the cards
    DiagnosticData = 8, // identifier, n, data(n)
    NoData = 10,
    BusStatus = 11,    // 4 status bytes
    FirmwareData = 12, // record identifier, 64 data bytes
    BoxReset = 14,
    MessageBuilt = 15, // 1
    ConfigurationRequest = 16,
    ProtocolData = 17, // 64 data bytes
};

// A sample for the plot page ([0, plot number, value]) or the dashboard ([1, gauge slot, value]).
// The value is a real number so that scaled values keep their fraction on the plots.
struct ChartSample {
    enum Kind { Plot = 0, Gauge = 1 };
    int kind = Plot;
    int slot = 0;
    double value = 0;

    friend bool operator==(const ChartSample&, const ChartSample&) = default;
};

} // namespace velmar

Q_DECLARE_METATYPE(velmar::ChartSample)
