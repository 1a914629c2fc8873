#pragma once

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
    bool bigEndian = false; // Motorola order: startBit is the most significant bit
    // The start value on the signal's own scale (raw × factor + offset), for the initial-value
    // lines; null when the file gives none.
    std::optional<qint64> startValue;
    // The raw start value, as the box puts it into the message's initial data.
    std::optional<qint64> startRaw;
    std::optional<QString> comment;
};

} // namespace velmar
