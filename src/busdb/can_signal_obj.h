#pragma once

#include "busdb/signal_definition.h"

#include <QString>

#include <optional>

namespace velmar {

// One signal of a DBC message (a " SG_" line) as the reader builds it.
struct CanSignalObj {
    QString signalName;
    qint64 startBit = 0;
    qint64 signalLength = 0;
    double signaFactor = 1.0;
    double signaoffset = 0.0;
    double signalMin = 0.0;
    double signalMax = 0.0;
    std::optional<qint64> startValue;
    std::optional<QString> comment;
    // The signal as the file defines it (byte order, sign, unit, multiplexing, value table):
    // what the layout lists leave out. Empty name for the synthetic "Reserved" signal of a
    // message without signal lines.
    SignalDefinition definition;
};

} // namespace velmar
