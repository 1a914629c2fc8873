#pragma once

#include "busdb/can_signal_obj.h"
#include "busdb/signal_definition.h"

#include <QList>
#include <QMap>
#include <QString>

namespace velmar {

// One DBC message (a "BO_ " line) with its signals.
struct CanNodeOjc {
    bool isSender = false;       // the box sends it: its node is simulated or not in the node map
    bool isRealReceiver = false; // put into the receive list of the configuration message
    qint64 messageRawId = 0;     // as written; bit 31 marks an extended identifier
    qint64 messageId = 0;        // low 32 bits of messageRawId with bit 31 cleared
    QString messageName;         // third field of the message line, colon included
    qint64 messageDlc = 0;
    QString messageSender;
    QList<CanSignalObj> messageSignals; // sorted by start bit when the message ends
    // The message attribute map; one map when the message has attributes, else none.
    QList<QMap<QString, qint64>> dictAttributesValues;
    // Every real signal of the message in file order, also those the field lines leave out
    // (a second multiplexed signal at the same start bit).
    QList<SignalDefinition> signalDefinitions;
};

} // namespace velmar
