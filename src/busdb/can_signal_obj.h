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
    std::optional<qint64> startValue;
    std::optional<QString> comment;
};

} // namespace velmar
