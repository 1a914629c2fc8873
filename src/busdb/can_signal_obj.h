#pragma once

#include "busdb/signal_definition.h"

#include <QLatin1StringView>

#include <optional>

namespace velmar {

// One signal of a DBC message (a " SG_" line) as the reader keeps it until it has written the
// stored text. Its texts are views into the DBC text (ISO-8859-1) or into texts the reader owns,
// valid while the reader's job runs; so a signal costs no allocation of its own.
struct CanSignalObj {
    QLatin1StringView signalName;
    QLatin1StringView unit;               // without double quotes
    QLatin1StringView multiplexIndicator; // empty when the signal is not multiplexed
    qint64 startBit = 0;
    qint64 signalLength = 0;
    double signaFactor = 1.0;
    double signaoffset = 0.0;
    double signalMin = 0.0;
    double signalMax = 0.0;
    // The raw start value, as the box puts it into the message's initial data; null when the
    // file gives none.
    std::optional<qint64> startRaw;
    // The signal's value descriptions in the reader's list; a count of -1 when it has no table.
    qint32 firstValueDescription = 0;
    qint32 valueDescriptionCount = -1;
    bool bigEndian = false; // Motorola order: startBit is the most significant bit
    bool isSigned = false;
    // The one "Reserved" signal of a message without signal lines: a field line, not a real
    // signal of the database.
    bool synthetic = false;
    SignalDefinition::ValueType valueType = SignalDefinition::ValueType::Integer;
};

} // namespace velmar
