#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace velmar {

// Box commands of the transmit panel.
inline constexpr auto SEND_MESSAGE = "SEND_MESSAGE";
inline constexpr auto SEND_LIN_MESSAGE = "SEND_LIN_MESSAGE";
inline constexpr auto RESET_ALL_DYNAMIC_MESSAGE = "RESET_ALL_DYNAMIC_MESSAGE";

// The transmit panel's texts and the frame command built from them. The identifier and data
// texts are kept in upper case; they follow the panel's fields, and the message cards' "copy to
// Transmit message Card" sets them too.
//
// The command: "SEND_MESSAGE" + channel (CAN) or "SEND_LIN_MESSAGE" (LIN), the byte count as four
// lower-case hex digits, the identifier as eight hex digits, the data bytes, and "//" + the cycle
// time when one is given (the box then repeats the frame with that period; 0 stops it).
class BottomSheetWidgetList {
public:
    static inline const QString CHANNEL0 = QStringLiteral("channel0");
    static inline const QString CHANNEL1 = QStringLiteral("channel1");
    // Largest data of one frame: a CAN FD frame, a LIN frame.
    static constexpr int MAX_CAN_BYTES = 64;
    static constexpr int MAX_LIN_BYTES = 8;
    static constexpr int MAX_ID_DIGITS = 8;

    // A built command, or why none could be built (for the user).
    struct Command {
        QString text;
        int byteCount = 0;
        QString problem;
        bool isValid() const { return problem.isEmpty(); }
    };

    // The channel at the sheet's start: "CAN_CHANNEL", else "channel0".
    BottomSheetWidgetList();

    const QString& transmitIdText() const { return _transmitIdText; }
    const QString& transmitDataText() const { return _transmitDataText; }
    const QString& transmitCycleText() const { return _transmitCycleText; }
    const QString& transmitChannel() const { return _transmitChannel; }
    void setTransmitIdText(const QString& text) { _transmitIdText = text.toUpper(); }
    void setTransmitDataText(const QString& text) { _transmitDataText = text.toUpper(); }
    void setTransmitCycleText(const QString& text) { _transmitCycleText = text; }
    void setTransmitChannel(const QString& channel) { _transmitChannel = channel; }

    // The frame command for the bus variant, or the problem: "nothing to send" for an empty
    // identifier or data, an identifier of more than eight digits, data that is not whole bytes
    // or longer than one frame.
    Command sendBuildedMessage(bool lin) const;

    // The data bytes of a data text: bytes separated with "-" (a single digit is one byte, "1-2-3"
    // is 01 02 03), or, without "-", pairs of digits with a "0" appended to an odd count.
    static std::optional<QByteArray> dataBytes(const QString& text, QString* problem = nullptr);

private:
    QString _transmitIdText;
    QString _transmitDataText;
    QString _transmitCycleText;
    QString _transmitChannel;
};

} // namespace velmar
