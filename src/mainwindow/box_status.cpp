/*
 * Turns raw numbers reported by the box into display texts: version and error fields, bus events
 * and NFC identifiers. The functions keep no state, and all byte formatting goes through hex2.
 */
#include "mainwindow/box_status.h"

namespace velmar::box_status {

// The unsigned cast gives a negative x sixteen digits instead of a minus sign, so the callers here
// mask their value first.
QString hex2(qint64 x) {
    return QString::number(quint64(x), 16).toUpper().rightJustified(2, u'0');
}

TraceRecord boxInformationRecord(std::span<const qint64, 10> b) {
    // Each half of the byte becomes its own two-digit number: 0x12 gives "01.02".
    const auto version = [](qint64 byte) {
        return hex2((byte & 0xFF) >> 4) + QLatin1Char('.') + hex2(byte & 0x0F);
    };
    QString identifier = hex2(b[4] & 0xFF) + QLatin1Char('.') + hex2(b[5] & 0xFF) +
                         QLatin1Char('.') + hex2(b[6] & 0xFF) + QLatin1Char('.') +
                         hex2(b[7] & 0xFF);
    if (b[9] == 0)
        identifier += QLatin1Char('.') + hex2(b[8] & 0xFF);
    // The shifts bind before the masks: b[0] = 5 gives 01, 00 and 01.
    const QString errors = QStringLiteral("EEprErr:") + hex2(b[0] & 1) +
                           QStringLiteral("/ROMErr:") + hex2(b[0] >> 1 & 1) +
                           QStringLiteral("/RAMErr:") + hex2(b[0] >> 2 & 1);
    return {QLatin1String(KIND_BOX_INFORMATION),
            QStringLiteral("0"),
            QStringLiteral("0"),
            version(b[1]),
            version(b[2]),
            version(b[3]),
            identifier,
            QString::number(b[9]),
            errors};
}

QString busStatusText(std::span<const qint64, 4> status) {
    const QString channel = QString::number(status[0]);
    // The marker is tested first, so it wins over the state; a FIFO byte of 5 names FIFO 2.
    if (status[2] == 0xAB)
        return QStringLiteral("Receive channel ") + channel + QStringLiteral(" FIFO ") +
               QString::number(status[3] / 2) + QStringLiteral("  is full");
    if (status[1] == 1)
        return QStringLiteral("can bus channel ") + channel + QStringLiteral("  is stopped");
    if (status[1] == 0)
        return QStringLiteral("can bus channel ") + channel + QStringLiteral("  is recovered");
    return {};
}

QString nfcUid(quint64 flags) {
    QStringList bytes;
    for (int byte = 3; byte <= 6; ++byte)
        bytes << hex2(qint64(flags >> (8 * byte) & 0xFF));
    return bytes.join(QLatin1Char('.'));
}

} // namespace velmar::box_status
