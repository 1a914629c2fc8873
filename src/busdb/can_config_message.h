#pragma once

#include "busdb/can_il_message_class.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace velmar {

// The binary CAN configuration message "CONFIG_CAN_ID" that loads a database into the box:
// tag and channel, total length, bit rate, CAN FD flag, receive identifiers and -1, send
// identifiers and -1, one 100-byte interaction-layer record per cyclic message (sorted by
// identifier) and "FILE_NAME" with the database name. Numbers are 32-bit little-endian.
struct CanConfigMessage {
    QString channel;  // "channel0" or "channel1"
    QString baudrate; // decimal text; 500000 when it is not one
    QString busType;  // contains "CAN FD" for a CAN FD database
    QList<qint64> receiveIds;
    QList<qint64> sendIds;
    QList<CanIlMessageClass> ilMessages;
    QString databaseName;

    QByteArray build() const;
};

} // namespace velmar
