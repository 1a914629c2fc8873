/*
 * Reads prepared LDF lines into a LIN database, builds the box's configuration message from it,
 * and then stores the database and updates the settings. getLinNodes() comes first and supplies
 * the names that are passed back to getSignals(), which runs the section parsers in a fixed order.
 * Settings are only queued during parsing and written at the end, so a failed reading leaves them
 * alone. Errors are thrown as LdfParseError with a label built from the current lines and their
 * file numbers. Frames are kept in parallel lists beside a map from name to position.
 */
#include "busdb/ldf_parser_class.h"

#include "busdb/database_registry.h"
#include "busdb/ldf_database_writer.h"
#include "busdb/ldf_parse_error.h"
#include "busdb/ldf_text.h"
#include "busdb/lin_keys.h"
#include "shell/pref_service.h"

#include <cmath>

namespace velmar {

using namespace ldf;

LdfParserClass::LdfParserClass() : _writer(&_storedDatabaseWriter) {}

// Only the address is kept, so the writer passed in must outlive this object.
LdfParserClass::LdfParserClass(LdfDatabaseWriter& writer) : _writer(&writer) {}

QByteArray LdfParserClass::getSignals(const QStringList& lines, const QString& firstSlaveName,
                                      const QString& masterName, const LinNodeMap& nodeMap) {
    const QByteArray message = readLinDatabase(lines, firstSlaveName, masterName, nodeMap);
    // Only a complete reading reaches the store, and the settings follow a stored database.
    const QString name =
        DatabaseRegistry::databaseName(PrefService::getString(LDF_FILE_PATH).value_or(QString()));
    // Without a name nothing is stored, yet the settings are still written and the message is
    // still returned.
    if (!name.isEmpty())
        _writer->storeLinDatabase(name, buildMap(message));
    // updateLINPreference() has queued this key already; the entry is overwritten, so it is
    // written once.
    deferPreference(CAN_LIN, QString::fromLatin1(LIN_VARIANT));
    // An exception from the parsers or from the writer skips this line, which is what keeps the
    // old bus variant in place.
    commitPreferences();
    return message;
}

QByteArray LdfParserClass::readLinDatabase(const QStringList& lines, const QString& firstSlaveName,
                                           const QString& masterName, const LinNodeMap& nodeMap) {
    _this_nodeList = nodeMap;
    _lines = lines;
    // The diagnostic frames address the last node the tool does not simulate.
    _diagSlaveNode = firstSlaveName;
    // The last node flagged false wins; if all are simulated, the first slave stays.
    for (const auto& [name, simulated] : _this_nodeList) {
        if (!simulated)
            _diagSlaveNode = name;
    }
    signalParser(lines);
    framesParser(lines);
    framesDiagParser(*_diagSlaveNode, masterName, lines);
    // Has to follow the frame parsers, because it queues the current size of _frames as the frame
    // count.
    updateLINPreference();
    linScheduleTablesParser(lines);
    // The default applies only when the LIN_speed line has an "=" but names neither unit. A
    // missing line or an unreadable number throws instead.
    _busSpeed = getBusSpeed(lines).value_or(19200);

    const NadLookup nad = nadLookup(*_diagSlaveNode, lines);
    _valueNad = nad.text.isEmpty() ? std::nullopt : hexText(nad.text);
    // Covers both a node without a NAD and a text that hexText() cannot convert. The default
    // passes the range check below, so only a NAD from the file can fail it.
    if (!_valueNad)
        _valueNad = 0x0A;
    requireRange(*_valueNad, 0xFF, nad.line,
                 QStringLiteral("the configured NAD of %1").arg(*_diagSlaveNode));

    getIdu16(lines);
    getallnad(lines, *_diagSlaveNode);
    return buildLinConfigMessage();
}

QStringList LdfParserClass::getLinNodes(const QStringList& lines) {
    // Kept for fail(), which looks up the text of the offending line by its index.
    _lines = lines;
    QStringList result;
    const int start = sectionStart(lines, QStringLiteral("Nodes"));
    if (start < 0)
        return result;
    int master = -1;
    for (int i = start + 1; i < lines.size(); ++i) {
        if (lines[i].contains(u"Master")) {
            master = i;
            break;
        }
    }
    if (master < 0)
        return result;

    // In "Master: M1, 5 ms, 0.1 ms;" the part after the colon, cut at the first comma, gives M1.
    // If nothing follows the colon, only one part is left and the name is taken from the next
    // line.
    QStringList parts = stripped(lines[master]).split(u':');
    parts.removeIf([](const QString& part) { return part.trimmed().isEmpty(); });
    QString value;
    int next = master + 1;
    if (parts.size() >= 2) {
        value = parts[1];
    } else {
        if (next >= lines.size())
            fail(master, QStringLiteral("the master node has no name"));
        value = lines[next];
        ++next;
    }
    result.append(stripped(before(before(value, QStringLiteral(";")), QStringLiteral(","))));

    for (int i = next; i < lines.size(); ++i) {
        if (!lines[i].contains(u"Slaves"))
            continue;
        QString text = lines[i];
        text.remove(u' ').remove(u'\t').remove(u'{');
        QStringList slaveParts = text.split(u':');
        // "Slaves:" splits into "Slaves" and an empty text. Removing the empty one leaves a single
        // part, which sends the code to the following line for the names.
        const auto firstEmpty = slaveParts.indexOf(QString());
        if (firstEmpty >= 0)
            slaveParts.removeAt(firstEmpty);
        int last = i;
        QString list;
        if (slaveParts.size() >= 2) {
            list = slaveParts[1];
        } else {
            if (i + 1 >= lines.size())
                fail(i, QStringLiteral("the slave list has no names"));
            last = i + 1;
            list = lines[last];
        }
        // Names may run over several lines, which are joined until a semicolon turns up: "S1," and
        // "S2;" become "S1,S2;". Reaching the end of the lines first is an error.
        while (!list.contains(u';')) {
            if (last + 1 >= lines.size())
                fail(i, QStringLiteral("the slave list does not end with \";\""));
            ++last;
            list += lines[last];
        }
        for (const QString& slave : before(list, QStringLiteral(";")).split(u','))
            result.append(stripped(slave.trimmed()));
    }
    // A comma before the semicolon, as in "S1,S2,;", produces an empty name, which is dropped
    // here.
    const auto firstEmptyName = result.indexOf(QString());
    if (firstEmptyName >= 0)
        result.removeAt(firstEmptyName);
    return result;
}

std::optional<qint64> LdfParserClass::getBusSpeed(const QStringList& lines) {
    _lines = lines;
    const int index = sectionStart(lines, QStringLiteral("LIN_speed"));
    if (index < 0)
        failWithoutLine(QStringLiteral("The LDF has no LIN_speed line."));
    if (!lines[index].contains(u'='))
        fail(index, QStringLiteral("LIN_speed has no \"=\""));
    const QString value = after(lines[index], QStringLiteral("="));
    // The order matters: "kbps" contains "bps", so testing "bps" first would leave "19.2 k" as the
    // number.
    for (const auto& [unit, factor] :
         {std::pair{QStringLiteral("kbps"), 1000.0}, std::pair{QStringLiteral("bps"), 1.0}}) {
        if (!value.contains(unit))
            continue;
        const auto number = realText(before(value, unit));
        if (!number)
            fail(index, QStringLiteral("the bit rate is not a number"));
        // "19.2 kbps" becomes 19.2 * 1000 = 19200; a fraction of a bit per second is cut off, so
        // "9600.7 bps" gives 9600.
        const double bitRate = std::trunc(*number * factor);
        // Written as a negation so that NaN, for which both comparisons are false, is rejected too
        // and never reaches the integer conversion.
        if (!(bitRate >= 0 && bitRate <= 0xFFFFFFFF))
            fail(index, QStringLiteral("the bit rate does not fit in 32 bits"));
        return qint64(bitRate);
    }
    return std::nullopt;
}

QList<qint64> LdfParserClass::getLinVersion() const {
    QList<qint64> flags;
    for (const QString& keyword :
         {QStringLiteral("LIN_protocol_version"), QStringLiteral("LIN_language_version")}) {
        const int index = sectionStart(_lines, keyword);
        if (index < 0)
            failWithoutLine(QStringLiteral("The LDF has no %1 line.").arg(keyword));
        if (!_lines[index].contains(u'='))
            fail(index, QStringLiteral("%1 has no \"=\"").arg(keyword));
        QString value = before(after(_lines[index], QStringLiteral("=")), QStringLiteral(";"));
        value = value.trimmed().remove(u'"');
        // "2.1" gives 0 and "2.0" gives 1; a text that is no number counts as 2.1 and gives 0. The
        // protocol flag comes first, the language flag second.
        flags.append(realText(value).value_or(2.1) == 2.1 ? 0 : 1);
    }
    return flags;
}

void LdfParserClass::updateLINPreference() {
    deferPreference(LIN_LIST_COUNT, qint64(_frames.size()));
    deferPreference(CAN_LIN, QString::fromLatin1(LIN_VARIANT));
    deferPreference(CAN_LIN_SW, true);
}

void LdfParserClass::fail(int lineIndex, const QString& reason) const {
    throw LdfParseError(QStringLiteral("%1: %2").arg(lineLabel(lineIndex), reason));
}

void LdfParserClass::failWithoutLine(const QString& reason) {
    throw LdfParseError(reason);
}

QString LdfParserClass::lineLabel(int lineIndex) const {
    // Without a file number for the index, the position in the list plus one is used.
    const int number = lineIndex >= 0 && lineIndex < _fileLineNumbers.size()
                           ? _fileLineNumbers[lineIndex]
                           : lineIndex + 1;
    QString text =
        lineIndex >= 0 && lineIndex < _lines.size() ? _lines[lineIndex].trimmed() : QString();
    // 77 characters and three dots keep the quoted text within 80.
    if (text.size() > 80)
        text = text.left(77) + QStringLiteral("...");
    return QStringLiteral("Line %1 (\"%2\")").arg(number).arg(text);
}

int LdfParserClass::skipLoneBrace(const QStringList& lines, int index) const {
    if (index + 1 >= lines.size())
        fail(index, QStringLiteral("the file ends after an opening brace"));
    return index + 1;
}

// parse gets the index of a line containing a colon and returns the index of the last line it
// consumed; the loop goes on after that one. This lets a definition span several lines without
// being read twice.
void LdfParserClass::readDefinitions(const QStringList& lines, int start,
                                     const std::function<int(int)>& parse) const {
    for (int i = start + 1; i < lines.size(); ++i) {
        if (lines[i].startsWith(u'}'))
            break;
        if (isLoneBrace(lines[i]))
            i = skipLoneBrace(lines, i);
        if (lines[i].contains(u':'))
            i = parse(i);
    }
}

void LdfParserClass::readDefinitionsOfEveryBlock(const QStringList& lines, const QString& keyword,
                                                 const std::function<void(int)>& parse) const {
    // Each search starts below the header found last, so a repeated section is visited once per
    // block until none is left.
    for (int start = sectionStart(lines, keyword); start >= 0;
         start = sectionStart(lines, keyword, start + 1)) {
        readDefinitions(lines, start, [&](int i) {
            parse(i);
            return i;
        });
    }
}

void LdfParserClass::requireRange(qint64 value, qint64 maximum, int lineIndex,
                                  const QString& what) const {
    // The bit width in the message is derived from maximum: 0xFF gives 8, 0xFFFF gives 16 and
    // anything else 32, so callers should pass the limit of one of these widths.
    if (value < 0 || value > maximum)
        fail(lineIndex, QStringLiteral("%1 is %2, which does not fit the box's %3-bit field")
                            .arg(what)
                            .arg(value)
                            .arg(maximum == 0xFF     ? 8
                                 : maximum == 0xFFFF ? 16
                                                     : 32));
}

void LdfParserClass::deferPreference(const QString& key, const QVariant& value) {
    for (auto& entry : _preferences) {
        if (entry.first == key) {
            entry.second = value;
            return;
        }
    }
    _preferences.append({key, value});
}

void LdfParserClass::commitPreferences() const {
    for (const auto& [key, value] : _preferences) {
        // The stored type selects the setter. Integers must be queued as qint64: a plain int would
        // reach the default branch and be saved as text.
        switch (value.typeId()) {
        case QMetaType::Bool:
            PrefService::setBool(key, value.toBool());
            break;
        case QMetaType::LongLong:
            PrefService::setInt(key, value.toLongLong());
            break;
        case QMetaType::QStringList:
            PrefService::setStringList(key, value.toStringList());
            break;
        default:
            PrefService::setString(key, value.toString());
        }
    }
}

void LdfParserClass::useLines(const QStringList& lines) {
    // Compares the shared buffer's address and the length, not the contents, so passing the same
    // list again costs nothing. _indexedLines shares that buffer and thereby keeps it alive, so
    // another list cannot turn up at the same address.
    if (_indexed && lines.constData() == _indexedLines.constData() &&
        lines.size() == _indexedLines.size())
        return;
    _indexed = true;
    _indexedLines = lines;
    _representations.reset();
    _encodings.clear();
    _encodingHeaders.reset();
    _scheduleLineOfName.reset();
    _nodeIndexBuilt = false;
    _nodeHeaders.clear();
    _nextClosingBrace.clear();
    _definitionLineOfWord.clear();
}

void LdfParserClass::appendFrame(const LinFramesElements& frame, const lin_frame_struct& descriptor,
                                 qint64 identifier) {
    // A name binds to its first frame, as every lookup of the reader expects.
    if (!_framePositions.contains(frame.name))
        _framePositions.insert(frame.name, _frames.size());
    // The lists must grow together, since a position from _framePositions is the index of a frame
    // and of its descriptor alike.
    _frames.append(frame);
    _frameDescriptors.append(descriptor);
    _frameIds.append(identifier);
}

qsizetype LdfParserClass::framePosition(const QString& name) const {
    return _framePositions.value(name, -1);
}

const LinSignalsElements* LdfParserClass::findSignal(const QString& name) const {
    const qsizetype i = _signalPositions.value(name, -1);
    // The pointer refers into _signals and becomes invalid once that list grows or is cleared.
    return i < 0 ? nullptr : &_signals[i];
}

void LdfParserClass::resetFrameLists() {
    _signals.clear();
    _signalPositions.clear();
    _frames.clear();
    _framePositions.clear();
    _frameDescriptors.clear();
    // Starts with one 0, so after a reset the identifier of frame i is at index i + 1, while
    // _frames and _frameDescriptors hold that frame at i.
    _frameIds = {0};
}

} // namespace velmar
