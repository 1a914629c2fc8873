/*
 * Assembles card messages from parallel lists of lines and bit widths, and indexes them by
 * identifier for the model. Each message keeps its stored lines beside the fields made from them,
 * so that a line index from the settings can be checked for fillers and led to its field.
 */
#include "cards/card_model.h"

#include "busdb/signal_definition.h"

#include <algorithm>

namespace velmar {

CardModel::CardModel(QList<CardMessage> messages, bool isLin)
    : _messages(std::move(messages)), _isLin(isLin) {
    _ids.reserve(_messages.size());
    for (int i = 0; i < _messages.size(); ++i) {
        _ids.append(_messages[i].id);
        // Inserts the index already known for a repeated identifier, so the first message wins:
        // identifiers 0x10, 0x20, 0x10 map 0x10 to 0.
        _firstIndex.insert(_messages[i].id, _firstIndex.value(_messages[i].id, i));
    }
}

namespace {

// A stored line's text before its first ':'.
QStringView lineName(const QString& line) {
    // The view points into the line's own text and is valid only as long as that string lives
    // unchanged.
    const qsizetype colon = line.indexOf(QLatin1Char(':'));
    return colon < 0 ? QStringView(line) : QStringView(line).first(colon);
}

} // namespace

bool CardMessage::isFillerLine(int line) const {
    return line >= 0 && line < storedLines.size() &&
           isFillerName(lineName(storedLines[line]).trimmed());
}

// Gives nullopt for a filler as well as for an index outside the lines; a name is returned
// untrimmed.
std::optional<QString> CardMessage::slotLineName(int line) const {
    if (line < 0 || line >= storedLines.size() || isFillerLine(line))
        return std::nullopt;
    return lineName(storedLines[line]).toString();
}

} // namespace velmar

namespace velmar {

namespace {

QString withoutWhiteSpace(const QString& text) {
    QString result;
    result.reserve(text.size());
    for (QChar c : text)
        if (!c.isSpace())
            result.append(c);
    return result;
}

} // namespace

CardMessage makeCardMessage(QString header, qint64 id, qint64 dlc, QString idText,
                            QStringList fieldLines, QStringList initLines,
                            const QList<qint64>& widths) {
    CardMessage message;
    message.header = std::move(header);
    message.id = id;
    message.dlc = dlc;
    message.idText = std::move(idText);
    message.fieldLines = std::move(fieldLines);
    message.initLines = std::move(initLines);
    // One field per line pair: a damaged model whose lists differ in length shows the lines
    // both have.
    const qsizetype count = std::min(message.fieldLines.size(), message.initLines.size());
    message.fieldLines.resize(count);
    message.initLines.resize(count);
    // Has to be set before the loop, where isFillerLine looks the names up in it.
    message.storedLines = message.fieldLines;
    message.storedLineFields.reserve(count);
    qint64 cursor = 0;
    message.fields.reserve(count);
    for (int i = 0; i < count; ++i) {
        CardField field;
        const QString& line = message.initLines.at(i); // shared with the model: no detach
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        field.namePart = colon < 0 ? line : line.left(colon);
        field.name = withoutWhiteSpace(field.namePart);
        // A missing width counts as 0. Negative ones are raised to 0, so the cursor cannot run
        // backwards.
        field.width = i < widths.size() ? int(std::clamp<qint64>(widths[i], 0, 4096)) : 0;
        // The bit position is the sum of the widths before the field: widths 8, 4 and 12 give 0, 8
        // and 12. The sum runs in 64 bits and is capped at 1048576 before it is narrowed to int.
        field.cursorBit = int(std::min<qint64>(cursor, 1 << 20));
        cursor += field.width;
        message.fields.append(field);
        message.storedLineFields.append(message.isFillerLine(i) ? -1 : i);
    }
    return message;
}

} // namespace velmar
