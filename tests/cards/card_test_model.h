/*
 * Builds input for card tests without a database file or a device. One part turns short field
 * descriptions into a card message through makeCardMessage, then adds what that call is not given:
 * positions, scalings and the sender. The other part packs an identifier, a time stamp and payload
 * bytes into a raw box record, with canFrame as the short form for a received frame.
 */
#pragma once

#include "boxlink/box_record.h"
#include "cards/card_model.h"

#include <QByteArray>
#include <QString>

#include <memory>

namespace velmar::test {

struct TestField {
    QString name;
    int width = 0;
    // Left empty, the field has no position of its own from a database layout entry.
    std::optional<SignalPosition> position = std::nullopt;
    std::optional<SignalScaling> scaling = std::nullopt;
};

// A card message as the DBC reader lays it out: "TX CAN Message  <name>:  0x<id>", field lines
// "<name>  :   <width>" and initial lines "<name>  :   0".
inline CardMessage testMessage(const QString& name, qint64 id, qint64 dlc,
                               const QList<TestField>& fields, const QString& sender = {}) {
    // The three lists grow together, since entry i of each describes the same field.
    QStringList fieldLines;
    QStringList initLines;
    QList<qint64> widths;
    for (const TestField& field : fields) {
        fieldLines.append(field.name + QStringLiteral("  :   ") + QString::number(field.width));
        initLines.append(field.name + QStringLiteral("  :   0"));
        widths.append(field.width);
    }
    // At least two digits: 5 gives "05" and 0x100 gives "100".
    const QString idText = QString::number(id, 16).toUpper().rightJustified(2, QLatin1Char('0'));
    CardMessage message = makeCardMessage(QStringLiteral("TX CAN Message  ") + name +
                                              QStringLiteral(":  0x") + idText,
                                          id, dlc, idText, fieldLines, initLines, widths);
    // Relies on makeCardMessage returning one field for each line, in the same order.
    for (int i = 0; i < fields.size(); ++i) {
        message.fields[i].position = fields[i].position;
        message.fields[i].scaling = fields[i].scaling;
    }
    message.sender = sender;
    message.hasSender = !sender.isEmpty();
    return message;
}

// A box record of 84 bytes.
inline QByteArray boxRecord(quint32 id, quint64 timeStamp, const QByteArray& data, quint8 flags) {
    // Bytes that are not set below stay zero, including those after a short payload.
    QByteArray record(box_record::SIZE, '\0');
    record[0] = 0x0A;
    record[1] = 0x09;
    // Lowest byte first: 0x12345678 is stored as 78 56 34 12.
    for (int i = 0; i < 4; ++i)
        record[2 + i] = char(id >> (8 * i));
    for (int i = 0; i < 8; ++i)
        record[6 + i] = char(timeStamp >> (8 * i));
    // Both lengths stop at 64, so the record keeps its size and the bytes behind the data stay in
    // place.
    record.replace(box_record::DATA_OFFSET, std::min<qsizetype>(data.size(), 64), data.left(64));
    record[81] = char(flags);
    record[82] = 0x0D;
    record[83] = 0x09;
    return record;
}

// A received CAN frame: RX, channel 0, data-length code from the data size (up to 8).
inline QByteArray canFrame(quint32 id, quint64 timeStamp, const QByteArray& data) {
    // Eight bytes give 0x88. The size is not limited here, so the caller must keep to 8.
    return boxRecord(id, timeStamp, data, quint8(0x80 | data.size()));
}

// Takes int because 0xFF in a braced list of char would be a narrowing error where char is signed.
inline QByteArray bytes(std::initializer_list<int> values) {
    QByteArray result;
    for (int value : values)
        result.append(char(value));
    return result;
}

} // namespace velmar::test
