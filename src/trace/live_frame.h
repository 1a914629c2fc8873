#pragma once

#include <QByteArray>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVarLengthArray>

namespace velmar {

// A live frame as the frame dispatcher hands it to the trace sheet and the relay: numbers and
// bytes. The trace keeps it as numbers (StoredRecordBuilder::frame) and the relay batch gets its
// line written in place, so a saturated bus costs no text of its own per frame.
struct LiveFrame {
    qint64 timeOfDayMicros = 0; // after midnight; whole days are dropped when written
    qint64 deltaMicros = 0;     // since the previous frame of the same identifier
    qint64 timeStamp = 0;       // the box's time stamp in microseconds
    qint64 identifier = 0;
    bool received = false;
    int channel = 0;
    qint64 messageIndex = -1; // -1: not in the loaded database
    // False for a frame received in error: its data texts stay empty.
    bool dataShown = true;
    QVarLengthArray<quint8, 64> data;
    // The five LIN texts (break, baud rate, header time, response time, checksum); none for CAN.
    QStringList linTexts;
    // Read from a trace file, which keeps neither direction nor channel: the record's kind is
    // "TRACEDATALOCAL" and its key the identifier alone ("0x1A0").
    bool fromFile = false;
    // Read from a line that wrote the identifier in lower-case hex: its key keeps that case
    // ("0x1a0"), a key apart from the upper-case one's.
    bool lowerCaseIdentifier = false;
};

namespace live_frame {

// Appends the frame's relay line to `text`: record key "/" time of day "/" data bytes in hex
// separated by blanks, line feed.
void appendRelayLine(const LiveFrame& frame, QByteArray& text);

} // namespace live_frame
} // namespace velmar

Q_DECLARE_METATYPE(velmar::LiveFrame)
