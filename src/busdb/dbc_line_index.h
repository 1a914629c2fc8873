#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace velmar {

// The lines of one DBC file (indentation aside) with, from a single pass, the lines the reader
// looks up per message and per signal: bus type, bit rate, signal and message start values, message
// attributes, signal comments and value tables. Lookups are hashed, so reading a file costs time in
// proportion to its size.
class DbcLineIndex {
public:
    // Reads the file at fileName (ISO-8859-1; lines end at "\n", "\r\n" or "\r") when isPath,
    // else splits the text fileName at "\n". Throws DbcParseError when the file cannot be read.
    DbcLineIndex(const QString& fileName, bool isPath);

    // The number of characters of the text.
    qsizetype textSize() const { return _text.size(); }
    // The lines, as views into the text the index holds.
    const QList<QStringView>& lines() const { return _lines; }

    // Text after `BA_ "BusType"` / `BA_ "Baudrate"` of the first such line.
    const std::optional<QString>& busTypeText() const { return _busType; }
    const std::optional<QString>& baudrateText() const { return _baudrate; }

    // Text after `BA_ "GenSigStartValue" SG_ <id> <signal>` of the first line for that signal.
    std::optional<QStringView> signalStartValue(QStringView id, QStringView signal) const;
    // Text after `BA_ "GenMsgStartValue" BO_ <id> ` of the first line for that message.
    std::optional<QStringView> messageStartValue(QStringView id) const;
    // Lines beginning "BA_ " that contain " BO_ <rawId> ", in file order.
    QList<int> messageAttributeLines(QStringView rawId) const;
    // The first `CM_ SG_ <id> <signal>` line.
    std::optional<int> signalCommentLine(QStringView id, QStringView signal) const;
    // The text that follows the signal name in the first `VAL_ <rawId> <signal>` line.
    std::optional<QStringView> valueTableText(QStringView rawId, QStringView signal) const;
    // The characters of all value-table texts, a bound of their value descriptions.
    qsizetype valueTableTextSize() const { return _valueTableTextSize; }
    // The digit of the first `SIG_VALTYPE_ <id> <signal> :` line ('1' float, '2' double); a
    // null character when there is none.
    QChar valueType(QStringView id, QStringView signal) const;

    // A message identifier and a signal name as written in a line; views into the lines.
    struct SignalKey {
        QStringView id;
        QStringView name;
        bool operator==(const SignalKey& other) const {
            return id == other.id && name == other.name;
        }
    };

private:
    void readLines(const QString& fileName, bool isPath);
    void reserveTables();
    void index();

    // One text and views of its lines: a file of a hundred thousand lines costs two allocations,
    // not one per line.
    QString _text;
    QList<QStringView> _lines;
    std::optional<QString> _busType;
    std::optional<QString> _baudrate;
    // Keys and texts are views into _lines, which the index owns and never changes.
    QHash<SignalKey, QStringView> _signalStartValues;
    QHash<QStringView, QStringView> _messageStartValues;
    QHash<QStringView, QList<int>> _messageAttributes;
    QHash<SignalKey, int> _signalComments;
    QHash<SignalKey, QStringView> _valueTables;
    QHash<SignalKey, QChar> _valueTypes;
    qsizetype _valueTableTextSize = 0;
};

size_t qHash(const DbcLineIndex::SignalKey& key, size_t seed = 0);

} // namespace velmar
