// LdfParserClass: the "Signals", "Signal_representation" and "Signal_encoding_types" sections.
#include "busdb/ldf_parser_class.h"

#include "busdb/ldf_text.h"
#include "busdb/signal_definition.h"

#include <algorithm>

namespace velmar {

using namespace ldf;

namespace {
// Stands for "no encoding type". Names in the index are trimmed, so none of them can equal this
// text with its leading blank.
const QString noRepresentation = QStringLiteral(" {");
} // namespace

// Reads the first "Signals" section and hands each line with a colon to parseSignalLine, which
// appends to _signals. Only a closing brace in the first column ends the section, because an array
// initial value puts braces inside a signal line.
void LdfParserClass::signalParser(const QStringList& lines) {
    useLines(lines);
    const int start = sectionStart(lines, QStringLiteral("Signals"));
    if (start < 0)
        return;
    for (int i = start + 1; i < lines.size(); ++i) {
        if (lines[i].startsWith(u'}'))
            break;
        if (lines[i] == u"{")
            i = skipLoneBrace(lines, i);
        if (lines[i].contains(u':'))
            parseSignalLine(lines, i);
    }
}

// Resolves the encoding type and its values before the fields, so that each appended signal
// already carries its own encoding. The signal's place in _signals follows the order of the lines.
void LdfParserClass::parseSignalLine(const QStringList& lines, int index) {
    const QString& line = lines[index];
    LinSignalsElements signal;
    signal.signalName = stripped(before(line, QStringLiteral(":")));
    signal.encodingName = signalrepresentationSearch(signal.signalName, lines);
    signal.dictLogic = signalEncoding(signal.signalName, lines, signal.encodingName);

    const QStringList fields = fieldText(line).split(u',');
    if (fields.size() < 3)
        fail(index, QStringLiteral("a signal needs a size, an initial value and a publisher"));
    // A size that is no integer becomes 0, passes the range check and sends the signal through the
    // scalar branch below, even if its initial value is written in braces.
    signal.size = integerText(stripped(fields[0])).value_or(0);
    if (*signal.size < 0 || *signal.size > linFrameBits)
        fail(index, QStringLiteral("the signal size %1 does not fit a frame of %2 bits")
                        .arg(*signal.size)
                        .arg(linFrameBits));

    const qsizetype open = line.indexOf(u'{');
    const qsizetype close = line.indexOf(u'}');
    if (*signal.size > 0 && open >= 0 && close >= 0) {
        if (close < open)
            fail(index, QStringLiteral("the array initial value closes before it opens"));
        // Packs the array with the first byte lowest: {0x12, 0x34} gives 0x12 | 0x34 << 8 =
        // 0x3412, which is 13330. The text between the braces is cut from the line itself, since
        // the split at commas above has torn the array apart.
        const QStringList elements = line.mid(open + 1, close - open - 1).split(u',');
        quint64 value = 0;
        // Eight bytes fill the 64-bit value; further elements add nothing.
        for (qsizetype k = 0; k < elements.size() && k < 8; ++k) {
            QString element = elements[k];
            // hexText accepts no prefix, so it has to go first. An element written without one is
            // still read as hexadecimal: 10 counts as 16.
            element.remove(QStringLiteral("0x"));
            value |= quint64(hexText(element).value_or(0)) << (8 * k);
        }
        // The bits are kept as they are, so eight elements of 0xFF come out as -1.
        signal.signalInitValue = qint64(value);
    } else {
        signal.signalInitValue = integerText(stripped(fields[1])).value_or(0);
    }
    signal.signalSubsriber = fields.size() >= 4 ? fields[3] : QStringLiteral("noSubsriber");

    // The size before the append is the new signal's index. When a name occurs twice, both signals
    // are kept in _signals but the name keeps pointing to the first.
    if (!_signalPositions.contains(signal.signalName))
        _signalPositions.insert(signal.signalName, _signals.size());
    _signals.append(signal);
}

// The first lookup builds an index of all representations; later ones only read it, so the
// sections are not scanned again for each signal.
QString LdfParserClass::signalrepresentationSearch(const QString& signalName,
                                                   const QStringList& lines) {
    useLines(lines);
    if (!_representations)
        buildRepresentationIndex(lines);
    return _representations->value(signalName, noRepresentation);
}

void LdfParserClass::buildRepresentationIndex(const QStringList& lines) {
    QHash<QString, QString> index;
    const QString keyword = QStringLiteral("Signal_representation");
    // Sections may repeat, so the search resumes on the line after each header found. A line
    // "Enc1: SigA, SigB;" enters both SigA and SigB with the value Enc1.
    for (int start = sectionStart(lines, keyword); start >= 0;
         start = sectionStart(lines, keyword, start + 1)) {
        for (int i = start + 1; i < lines.size(); ++i) {
            if (lines[i].contains(u'}'))
                break;
            if (isLoneBrace(lines[i]))
                i = skipLoneBrace(lines, i);
            const QString& line = lines[i];
            if (!line.contains(u':'))
                fail(i, QStringLiteral("a signal representation needs \"encoding: signals\""));
            const QString typeName = before(line, QStringLiteral(":")).trimmed();
            // The last representation that names a signal wins.
            for (const QString& entry : after(line, QStringLiteral(":")).split(u','))
                index.insert(stripped(entry), typeName);
        }
    }
    // Set only once all sections are read. An empty index also counts as built, so a text without
    // representations is scanned just once.
    _representations = index;
}

// Signals that share an encoding type share one cached result, so its block is read once. An
// encoding without a block is cached too, as an empty one.
LinSignalEncoding LdfParserClass::signalEncoding(const QString& /*signalName*/,
                                                 const QStringList& lines,
                                                 const QString& encodingName) {
    useLines(lines);
    // A signal without a representation has no encoding (it does not borrow another one's).
    if (encodingName == noRepresentation)
        return {};
    const auto cached = _encodings.constFind(encodingName);
    if (cached != _encodings.cend())
        return *cached;
    const LinSignalEncoding encoding = readEncodingBlock(lines, encodingName);
    _encodings.insert(encodingName, encoding);
    return encoding;
}

LinSignalEncoding LdfParserClass::readEncodingBlock(const QStringList& lines,
                                                    const QString& encodingName) {
    LinSignalEncoding encoding;
    if (!_encodingHeaders) {
        // The header of an encoding block is the first line after the section start whose text
        // before "{" is the encoding's name (a name that merely contains it does not count).
        _encodingHeaders.emplace();
        const int start = sectionStart(lines, QStringLiteral("Signal_encoding_types"));
        // Without the section the loop starts at the end and leaves an empty index, which spares
        // later calls the search. The scan runs past closing braces to the last line, so keeping
        // the first line for a name stops later text from displacing a header.
        for (int i = start < 0 ? int(lines.size()) : start + 1; i < lines.size(); ++i) {
            const QString name = stripped(before(lines[i], QStringLiteral("{")));
            if (!_encodingHeaders->contains(name))
                _encodingHeaders->insert(name, i);
        }
    }
    // An encoding type that is named but not defined yields an empty encoding instead of a
    // failure.
    const int header = _encodingHeaders->value(encodingName, -1);
    if (header < 0)
        return encoding;
    for (int i = header + 1; i < lines.size(); ++i) {
        if (lines[i].contains(u'}'))
            break;
        if (isLoneBrace(lines[i]))
            i = skipLoneBrace(lines, i);
        const QStringList fields = lines[i].split(u',');
        const QString kind = fields[0].trimmed();
        if (kind == u"logical_value") {
            if (fields.size() < 3)
                fail(i, QStringLiteral("a logical value needs a value and a label"));
            QString label = fields[2];
            // Stripping also removes blanks inside the label, while its quotes stay: "On Off" is
            // stored as "OnOff", quotes included.
            label.remove(u';');
            encoding.logicalValue.put(fields[1].trimmed(), stripped(label));
        } else if (kind == u"physical_value") {
            if (fields.size() < 5)
                fail(i,
                     QStringLiteral("a physical value needs minimum, maximum, scale and offset"));
            // Logical values of a block add up, but each physical value line replaces the one
            // before, so the last one counts.
            LdfTextMap physical;
            physical.put(QStringLiteral("Scaling"), fields[3]);
            physical.put(QStringLiteral("Offset"), stripped(fields[4]));
            const QString unit = fields.size() > 5 ? stripped(fields[5]) : QString();
            physical.put(QStringLiteral("Unit"), unit);
            const QList<double> range =
                MaxValueConversion(stringTodouble(fields[1]), stringTodouble(fields[2]),
                                   stringTodouble(fields[3]), stringTodouble(fields[4]));
            physical.put(QStringLiteral("MinRange"), doubleText(range[0]));
            physical.put(QStringLiteral("MaxRange"), doubleText(range[1]));
            encoding.physicalValue = physical;
        }
    }
    return encoding;
}

// Returns the smaller bound first, and the caller relies on that order for MinRange and MaxRange.
// Raw 0 to 100 with scale -1 and offset 50 gives 50 and -50, returned as -50 and 50.
QList<double> LdfParserClass::MaxValueConversion(double minimum, double maximum, double scale,
                                                 double offset) {
    // The physical range is the raw range through the encoding; a negative scale turns it round.
    const double low = minimum * scale + offset;
    const double high = maximum * scale + offset;
    return {std::min(low, high), std::max(low, high)};
}

// Text that is no number counts as 0; an unreadable scale therefore shrinks the physical range to
// the offset alone.
double LdfParserClass::stringTodouble(const QString& text) {
    return realText(text).value_or(0);
}

} // namespace velmar
