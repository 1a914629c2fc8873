/*
 * Serialises one CAN configuration into a single byte array. The length stands near the front, so
 * build() works it out from the counts first and then appends the parts in a fixed order. A change
 * to any part's size has to reach that sum as well, or the written length no longer matches the
 * bytes.
 */
#include "busdb/can_config_message.h"

#include <algorithm>

namespace velmar {

namespace {

void appendInt32(QByteArray& out, qint64 value) {
    const auto bits = quint32(quint64(value)); // a wider value keeps its low 32 bits
    // Lowest byte first: 500000 is 0x0007A120 and goes out as 20 A1 07 00.
    for (int shift = 0; shift < 32; shift += 8)
        out.append(char((bits >> shift) & 0xFF));
}

} // namespace

QByteArray CanConfigMessage::build() const {
    const QByteArray tag = QByteArrayLiteral("CONFIG_CAN_ID") + channel.toUtf8();
    const QByteArray namePart = QByteArrayLiteral("FILE_NAME") + databaseName.toUtf8();
    constexpr int recordSize = 100;
    // The 20 are five numbers: length, bit rate, CAN FD flag and both end marks. With "channel0",
    // two receive and one send identifier, one record and the name "demo" this gives 21 + 8 + 4 +
    // 20 + 100 + 13 = 166.
    const qsizetype total = tag.size() + 4 * receiveIds.size() + 4 * sendIds.size() + 20 +
                            recordSize * ilMessages.size() + namePart.size();

    bool isNumber = false;
    const qint64 rate = baudrate.toLongLong(&isNumber);

    // By identifier, in their order for equal ones; a list already in order, the usual one, is
    // taken as it is rather than copied.
    const auto byIdentifier = [](const CanIlMessageClass& a, const CanIlMessageClass& b) {
        return a.canIdIl < b.canIdIl;
    };
    QList<CanIlMessageClass> sorted;
    const bool inOrder = std::is_sorted(ilMessages.begin(), ilMessages.end(), byIdentifier);
    if (!inOrder) {
        sorted = ilMessages;
        std::stable_sort(sorted.begin(), sorted.end(), byIdentifier);
    }
    const QList<CanIlMessageClass>& records = inOrder ? ilMessages : sorted;

    QByteArray out;
    out.reserve(total);
    out.append(tag);
    appendInt32(out, total);
    // Empty, non-decimal or overflowing text leaves isNumber false and so gives 500000.
    appendInt32(out, isNumber ? rate : 500000);
    appendInt32(out, busType.contains(QLatin1String("CAN FD")) ? 1 : 0);
    for (const qint64 id : receiveIds)
        appendInt32(out, id);
    // The lists carry no count, so the mark is written even after an empty one.
    appendInt32(out, -1);
    for (const qint64 id : sendIds)
        appendInt32(out, id);
    appendInt32(out, -1);
    for (const CanIlMessageClass& record : records) {
        // Nine numbers of 4 bytes and 64 data bytes make up recordSize; a further field here
        // changes that constant too.
        for (const qint64 value :
             {record.canIdIl, record.genMsgCycleTime, record.genMsgCycleTimeFast,
              record.genMsgDelayTime, record.genMsgILSupport, record.genMsgStartDelayTime,
              record.nmMessage, record.nmhMessage, record.dlc})
            appendInt32(out, value);
        out.append(reinterpret_cast<const char*>(record.initValuesBuffer.data()),
                   qsizetype(record.initValuesBuffer.size()));
    }
    out.append(namePart);
    return out;
}

} // namespace velmar
