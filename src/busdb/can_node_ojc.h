#pragma once

#include "busdb/can_il_message_class.h"

#include <QLatin1StringView>

namespace velmar {

// One DBC message (a "BO_ " line) as the reader keeps it until it has written the stored text.
// Texts are views into the DBC text (ISO-8859-1); the signals are ranges of the reader's signal
// lists.
struct CanNodeOjc {
    bool isSender = false;         // the box sends it: its node is simulated or not in the node map
    bool isRealReceiver = false;   // put into the receive list of the configuration message
    qint64 messageRawId = 0;       // as written; bit 31 marks an extended identifier
    qint64 messageId = 0;          // low 32 bits of messageRawId with bit 31 cleared
    QLatin1StringView messageName; // third field of the message line, without its colon
    bool nameHasColon = false;     // the stored name keeps the colon written after it
    qint64 messageDlc = 0;
    QLatin1StringView messageSender;
    // Every signal line read, in file order, in the reader's signal list.
    qsizetype firstSignal = 0;
    qsizetype signalCount = 0;
    // The signals of the field lines (the first of several in a row at one start bit), sorted
    // by start bit: positions in the reader's field-signal list.
    qsizetype firstFieldSignal = 0;
    qsizetype fieldSignalCount = 0;

    // The message's attribute lines ("BA_ ... BO_"): whether there is any, whether one gives a
    // cycle time ("GenMsgCycleTime" or "GenMsgCycleTimeFast"), and the interaction-layer record
    // with the values they give, its initial data not yet placed.
    bool hasAttributes = false;
    bool hasCycleTime = false;
    CanIlMessageClass ilRecord;
};

} // namespace velmar
