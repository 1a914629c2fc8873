/*
 * Turns the texts of the transmit panel into one command string for a CAN or LIN frame, or into a
 * message saying why none can be built. sendBuildedMessage checks the identifier first, then has
 * dataBytes turn the data text into bytes, compares their number with the frame's limit and only
 * then joins the command. Building changes no state, so a refused text stays as it was.
 */
#include "trace/bottom_sheet_widget_list.h"

#include "busdb/busdb_keys.h"
#include "shell/number_texts.h"
#include "shell/pref_service.h"

#include <QStringList>

#include <algorithm>

namespace velmar {

namespace {

const QString NOTHING_TO_SEND = QStringLiteral("nothing to send");

// True for an empty text as well, so a caller that needs at least one digit must test for that
// itself.
bool isHex(QStringView text) {
    return std::all_of(text.begin(), text.end(), [](QChar c) {
        return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f');
    });
}

} // namespace

BottomSheetWidgetList::BottomSheetWidgetList()
    : _transmitChannel(
          PrefService::getString(QString::fromLatin1(CAN_CHANNEL)).value_or(CHANNEL0)) {}

std::optional<QByteArray> BottomSheetWidgetList::dataBytes(const QString& text, QString* problem) {
    auto refuse = [problem](const QString& why) -> std::optional<QByteArray> {
        if (problem)
            *problem = why;
        return std::nullopt;
    };
    QString digits;
    if (text.contains(QLatin1Char('-'))) {
        for (const QString& group : text.split(QLatin1Char('-'), Qt::SkipEmptyParts)) {
            if (group.size() > 1 && group.size() % 2 != 0)
                return refuse(QStringLiteral("\"%1\" is not whole bytes: separate the data "
                                             "bytes with -")
                                  .arg(group));
            digits += group.size() == 1 ? QLatin1Char('0') + group : group;
        }
    } else {
        digits = text;
        // The zero goes behind the last digit, not before it: "ABC" becomes AB C0, while "AB-C"
        // becomes AB 0C.
        if (digits.size() % 2 != 0)
            digits += QLatin1Char('0');
    }
    // Must come before fromHex, which skips characters that are not hex digits and would return
    // fewer bytes instead of failing.
    if (!isHex(digits))
        return refuse(QStringLiteral("Enter Valid Hex bytes separated with -"));
    return QByteArray::fromHex(digits.toLatin1());
}

BottomSheetWidgetList::Command BottomSheetWidgetList::sendBuildedMessage(bool lin) const {
    if (_transmitIdText.isEmpty() || _transmitDataText.isEmpty())
        return {{}, 0, NOTHING_TO_SEND};

    QString identifier = _transmitIdText;
    // The setter's upper-casing turns a typed "0x" into "0X", so one spelling is enough here.
    identifier.remove(QLatin1Char('-')).remove(QStringLiteral("0X"));
    if (identifier.size() > MAX_ID_DIGITS)
        return {{},
                0,
                QStringLiteral("Message ID %1 has more than %2 hex digits")
                    .arg(identifier)
                    .arg(MAX_ID_DIGITS)};
    // A bare "0x" is empty by now, and isHex alone would accept it.
    if (identifier.isEmpty() || !isHex(identifier))
        return {{}, 0, QStringLiteral("Enter Valid Hex Number")};

    QString problem;
    const std::optional<QByteArray> data = dataBytes(_transmitDataText, &problem);
    if (!data)
        return {{}, 0, problem};
    const int maximum = lin ? MAX_LIN_BYTES : MAX_CAN_BYTES;
    if (data->size() > maximum)
        return {{},
                0,
                QStringLiteral("%1 data bytes do not fit into one %2 frame (at most %3)")
                    .arg(number_texts::count(data->size()),
                         lin ? QStringLiteral("LIN") : QStringLiteral("CAN"),
                         number_texts::count(maximum))};

    // Identifier "0x1a" and data "1-2-3" on channel0 give "SEND_MESSAGE" "channel0" "0003"
    // "0000001A" "010203", joined without separators. A LIN command carries no channel.
    QString command = lin ? QString::fromLatin1(SEND_LIN_MESSAGE)
                          : QString::fromLatin1(SEND_MESSAGE) + _transmitChannel;
    command += QString::number(data->size(), 16).rightJustified(4, QLatin1Char('0'));
    command += identifier.rightJustified(MAX_ID_DIGITS, QLatin1Char('0'));
    command += QString::fromLatin1(data->toHex().toUpper());
    if (!_transmitCycleText.isEmpty())
        command += QStringLiteral("//") + QString(_transmitCycleText).remove(QLatin1Char('-'));
    return {command, int(data->size()), {}};
}

} // namespace velmar
