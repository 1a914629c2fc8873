#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace velmar {

// Where a signal really lies in the frame data, as the database gives it: the start bit in the
// DBC numbering (bit b is bit b mod 8 of byte b div 8; for big-endian signals the most
// significant bit), the length, the byte order and the sign.
struct SignalPosition {
    enum class Number { Integer, Float, Double }; // how the raw bits read

    int startBit = 0;
    int length = 0;
    bool bigEndian = false;
    bool isSigned = false;
    Number number = Number::Integer;
};

// A multiplexed signal carries a value only while its multiplexor holds `value`.
struct SignalSelection {
    SignalPosition multiplexor;
    qint64 value = 0;
};

// Scaling and range of a signal; an absent limit does not limit.
struct SignalScaling {
    double factor = 1.0;
    double offset = 0.0;
    std::optional<double> minimum;
    std::optional<double> maximum;
};

// One field line of a message card, in line order (filler lines included).
struct CardField {
    QString namePart;  // the line's text before its first ':', unchanged (row texts start with it)
    QString name;      // namePart without white space: the signal name
    int width = 0;     // bits of the field line
    int cursorBit = 0; // sum of the widths of the lines before it
    // Set when the line is a whole database signal: it is then decoded at its real position.
    std::optional<SignalPosition> position;
    // Set for a multiplexed signal whose message has a multiplexor.
    std::optional<SignalSelection> selection;
    // Set when the database has attributes for the signal.
    std::optional<SignalScaling> scaling;
    // The signal's own value table (value in decimal to its text, in stored order), when the
    // database has one. It shares the model's list: thousands of signals carry small tables.
    QList<std::pair<QString, QString>> valueTable;
};

// One message of the loaded database as the cards read it.
struct CardMessage {
    QString header;
    qint64 id = 0;
    qint64 dlc = 0;
    QString idText; // upper-case hexadecimal without "0x"
    QString sender; // sending node; empty when the database names none
    bool hasSender = false;
    QStringList fieldLines;  // "name  :   width", one per field
    QStringList initLines;   // "name  :   value", one per field
    QList<CardField> fields; // the rows of the card
    // The field lines as the bus model stores them, fillers included: the layout slots name a
    // signal by its position here. The fields differ from them where the card joins the pieces
    // of a wide signal, adds a signal that shares its start bit with another, or leaves out a
    // filler that lies on a signal's bits.
    QStringList storedLines;
    // Per stored line the position of the field that a layout slot naming the line shows; -1
    // when no field does, and for a filler line (see isFillerLine).
    QList<int> storedLineFields;

    // Whether stored line `line` is a filler the database reader added for a gap of the frame.
    // The choosers offer no filler, so a slot that names one (kept from the layout of another
    // database) shows nothing, as a slot that names no line.
    bool isFillerLine(int line) const;
    // The field that a slot naming stored line `line` shows: -1 (or nullptr) when there is none.
    int fieldIndexOfStoredLine(int line) const {
        return line >= 0 && line < storedLineFields.size() ? storedLineFields[line] : -1;
    }
    const CardField* fieldOfStoredLine(int line) const {
        const int index = fieldIndexOfStoredLine(line);
        return index >= 0 ? &fields[index] : nullptr;
    }
    // The name that a slot naming stored line `line` shows: the line's text before its first ':',
    // as it stands; nullopt when the message has no such line or it is a filler.
    std::optional<QString> slotLineName(int line) const;
};

// The read-only view of the bus model that the message cards work on, built once per model so
// that no frame needs a look-up by name.
class CardModel {
public:
    CardModel() = default;
    CardModel(QList<CardMessage> messages, bool isLin);

    int messageCount() const { return int(_messages.size()); }
    const CardMessage& message(int index) const { return _messages[index]; }
    const QList<CardMessage>& messages() const { return _messages; }
    const QList<qint64>& ids() const { return _ids; }
    bool isLin() const { return _isLin; }
    bool contains(int index) const { return index >= 0 && index < messageCount(); }
    // Position of the first message with the identifier, -1 when there is none.
    int indexOf(qint64 id) const { return _firstIndex.value(id, -1); }
    // Whether a layout slot naming stored line `line` of message `message` names a filler line of
    // the model: the slot is then unassigned.
    bool slotNamesFiller(int message, int line) const {
        return contains(message) && _messages[message].isFillerLine(line);
    }
    // The name that a layout slot naming stored line `line` of message `message` shows
    // (CardMessage::slotLineName); nullopt when the model has no such message or line, or the
    // line is a filler.
    std::optional<QString> slotLineName(int message, int line) const {
        return contains(message) ? _messages[message].slotLineName(line) : std::nullopt;
    }

private:
    QList<CardMessage> _messages;
    QList<qint64> _ids;
    QHash<qint64, int> _firstIndex;
    bool _isLin = false;
};

} // namespace velmar

namespace velmar {

// A card message from the model's texts: the fields get their names from the initial-value lines
// (the row texts), their widths from `widths` (0 where it has no entry) and their cursor bits from
// the widths before them. Positions and scalings are left for the caller to fill.
CardMessage makeCardMessage(QString header, qint64 id, qint64 dlc, QString idText,
                            QStringList fieldLines, QStringList initLines,
                            const QList<qint64>& widths);

} // namespace velmar
