// LdfParserClass: the "Node_attributes" section, the NAD list and the 16-bit identifier list.
#include "busdb/ldf_parser_class.h"

#include "busdb/ldf_text.h"
#include "busdb/lin_keys.h"

#include <QSet>

namespace velmar {

using namespace ldf;

namespace {

// Reduces a value such as "{ 0x7F" to bare hex digits such as "7F", the form hexText is given
// later. Both removals act on the whole text, not just its start, and only the lower-case "0x" is
// recognised.
QString attributeDigits(QString value) {
    value = stripped(value);
    value.remove(u'{');
    value.remove(QStringLiteral("0x"));
    return value;
}

} // namespace

// Prepares two lookups so that nodeBlocks need not rescan the file for each node: header text to
// line numbers in ascending order, and for each line the next line that begins with "}". The flag
// is set first, so a file without the section is not searched again.
void LdfParserClass::buildNodeAttributeIndex(const QStringList& lines) {
    _nodeIndexBuilt = true;
    _nodeHeaders.clear();
    // The extra last element lets header + 1 be looked up even when the header is the file's last
    // line. It holds lines.size(), which also stands for "no closing brace follows".
    _nextClosingBrace = QList<int>(lines.size() + 1, int(lines.size()));
    // Filled from the back, so each line takes over the answer of the line below it. Five lines
    // with a "}" only at index 2 give 2, 2, 2, 5, 5, 5.
    for (int i = int(lines.size()) - 1; i >= 0; --i)
        _nextClosingBrace[i] = lines[i].startsWith(u'}') ? i : _nextClosingBrace[i + 1];
    const int start = sectionStart(lines, QStringLiteral("Node_attributes"));
    if (start < 0)
        return;
    // Each line down to the end of the file is indexed, attribute lines too, because nothing here
    // tells a node header from other text. Only lookups by node name give the entries a meaning.
    for (int i = start + 1; i < lines.size(); ++i)
        _nodeHeaders[before(stripped(lines[i]), QStringLiteral("//"))].append(i);
}

QList<LdfParserClass::LineRange> LdfParserClass::nodeBlocks(const QString& nodeName,
                                                            const QStringList& lines) {
    useLines(lines);
    if (!_nodeIndexBuilt)
        buildNodeAttributeIndex(lines);
    // A header's block runs to the next line that begins with "}"; when the wanted attribute is
    // not in it, the search goes on with the next header of the node behind that line.
    QList<LineRange> blocks;
    int searchFrom = 0;
    for (const int header : _nodeHeaders.value(nodeName)) {
        // A line with the node's name inside a block already taken is part of that block and must
        // not open a second one.
        if (header < searchFrom)
            continue;
        const LineRange block{header + 1, _nextClosingBrace[header + 1]};
        blocks.append(block);
        searchFrom = block.end + 1;
    }
    return blocks;
}

// Returns the raw text between "=" and ";", with its spaces and any "0x" still in it. Callers
// clean it themselves, as attributeDigits does.
QString LdfParserClass::attributeValue(const QStringList& lines, int index) const {
    if (!lines[index].contains(u'='))
        fail(index, QStringLiteral("the attribute has no \"=\""));
    return before(after(lines[index], QStringLiteral("=")), QStringLiteral(";"));
}

// Takes the first configured_NAD in the node's blocks and returns its line with it, so that
// nadByte can report a bad value where it is written. A node without one gives an empty text.
LdfParserClass::NadLookup LdfParserClass::nadLookup(const QString& nodeName,
                                                    const QStringList& lines) {
    for (const LineRange& block : nodeBlocks(nodeName, lines)) {
        for (int i = block.first; i < block.end; ++i) {
            if (lines[i].contains(QStringLiteral("configured_NAD")))
                return {attributeDigits(attributeValue(lines, i)), i};
        }
    }
    return {};
}

QString LdfParserClass::getNAD(const QString& nodeName, const QStringList& lines) {
    return nadLookup(nodeName, lines).text;
}

// Drops the line numbers of nadDataLookup but keeps its distinction between a node with no
// product_id, which gives nullopt, and a list of values.
std::optional<QStringList> LdfParserClass::getNADdata(const QString& nodeName,
                                                      const QStringList& lines) {
    const auto values = nadDataLookup(nodeName, lines);
    if (!values)
        return std::nullopt;
    QStringList texts;
    for (const auto& [text, line] : *values)
        texts.append(text);
    return texts;
}

std::optional<QList<std::pair<QString, int>>>
LdfParserClass::nadDataLookup(const QString& nodeName, const QStringList& lines) {
    // Declared outside the block loop, so NAD values found in one block are kept when product_id
    // only appears in a later block of the same node.
    QList<std::pair<QString, int>> values;
    for (const LineRange& block : nodeBlocks(nodeName, lines)) {
        for (int i = block.first; i < block.end; ++i) {
            const QString& line = lines[i];
            if (line.contains(QStringLiteral("configured_NAD")) ||
                line.contains(QStringLiteral("initial_NAD"))) {
                values.append({attributeDigits(attributeValue(lines, i)), i});
            } else if (line.contains(QStringLiteral("product_id"))) {
                // product_id ends the list, and callers rely on the positions. NADs 0x05 and 0x01
                // followed by "product_id = 0x1234, 0x0002, 0" give "05", "01", "1234", "0002".
                // The NADs stand in file order, and fields after the second are ignored.
                const QStringList fields = attributeValue(lines, i).split(u',');
                if (fields.size() < 2)
                    fail(i, QStringLiteral("product_id needs a supplier and a function id"));
                values.append({attributeDigits(fields[0]), i});
                values.append({attributeDigits(fields[1]), i});
                return values;
            }
        }
    }
    return std::nullopt;
}

QList<std::pair<QString, int>> LdfParserClass::configurableFrameLines(const QString& nodeName,
                                                                      const QStringList& lines) {
    for (const LineRange& block : nodeBlocks(nodeName, lines)) {
        for (int i = block.first; i < block.end; ++i) {
            if (!lines[i].contains(QStringLiteral("configurable_frames")))
                continue;
            QList<std::pair<QString, int>> result;
            // Takes one frame per line, starting below the keyword's line. The list ends at the
            // first "}" anywhere in a line, and text in that same line is not collected.
            for (int k = i + 1; k < lines.size() && !lines[k].contains(u'}'); ++k)
                result.append({lines[k], k});
            return result;
        }
    }
    return {};
}

QStringList LdfParserClass::configurable_frames(const QString& nodeName, const QStringList& lines) {
    QStringList result;
    for (const auto& [line, index] : configurableFrameLines(nodeName, lines))
        result.append(line);
    return result;
}

QStringList LdfParserClass::configurable_frames2_0(const QString& nodeName,
                                                   const QStringList& lines) {
    QStringList result;
    for (const auto& [line, index] : configurableFrameLines(nodeName, lines)) {
        if (!line.contains(u'=')) {
            // The placeholder keeps the result in step with configurable_frames, so the same index
            // means the same frame in both lists.
            result.append(QStringLiteral("0"));
            continue;
        }
        result.append(
            attributeDigits(before(after(line, QStringLiteral("=")), QStringLiteral("="))));
    }
    return result;
}

void LdfParserClass::getallnad(const QStringList& lines, const QString& diagSlave) {
    // The first node is the master, so mid(1) leaves the slaves. A slave without a configured NAD
    // still gets an entry, with nothing after the colon.
    const QStringList slaves = getLinNodes(lines).mid(1);
    for (const QString& slave : slaves)
        _nadEntries.append(slave + QStringLiteral(": ") + getNAD(slave, lines));
    // The entry of the diagnostic slave node itself, not of a node whose name begins with it.
    _nadSelected = -1;
    for (qsizetype i = 0; i < _nadEntries.size(); ++i) {
        if (_nadEntries[i].startsWith(diagSlave + QStringLiteral(": "))) {
            _nadSelected = i;
            break;
        }
    }
    deferPreference(NAD_LIST, _nadEntries);
    deferPreference(NAD_SELECTED, _nadSelected);
}

void LdfParserClass::getIdu16(const QStringList& lines) {
    const int versionLine = sectionStart(lines, QStringLiteral("LIN_protocol_version"));
    if (versionLine < 0)
        failWithoutLine(QStringLiteral("The LDF has no LIN_protocol_version line."));
    const QString versionText = attributeValue(lines, versionLine).trimmed().remove(u'"');
    // A version that cannot be read as a number counts as 2.1 and so takes the branch that copies
    // the frame identifiers.
    const double version = realText(versionText).value_or(2.1);
    if (version >= 2.1) {
        _ids16 = _frameIds;
    } else {
        // Before LIN 2.1 the box takes the message identifiers of the configurable frames.
        QSet<qint64> known(_ids16.cbegin(), _ids16.cend());
        for (const QString& slave : getLinNodes(lines).mid(1)) {
            for (const auto& [line, index] : configurableFrameLines(slave, lines)) {
                const qint64 id =
                    line.contains(u'=')
                        ? hexText(attributeDigits(before(after(line, QStringLiteral("=")),
                                                         QStringLiteral("="))))
                              .value_or(0)
                        : 0;
                requireRange(id, 0xFFFF, index, QStringLiteral("the message identifier"));
                if (!known.contains(id)) {
                    known.insert(id);
                    _ids16.append(id);
                }
            }
        }
    }
    // The end values must be added after the copy above, or 255 would land among the 16-bit
    // identifiers. Frame identifiers 16 and 17 end as 16, 17, 255 in one list and 16, 17, 65535 in
    // the other.
    _frameIds.append(255);
    _ids16.append(0xFFFF);
}

} // namespace velmar
