#include "busdb/dbc_file_parser.h"

#include "busdb/bus_model_reader.h"
#include "busdb/can_config_message.h"
#include "busdb/dbc_line_fields.h"
#include "busdb/dbc_line_index.h"
#include "busdb/enciphered_json_file.h"
#include "busdb/json_pretty_writer.h"
#include "busdb/signal_layout_json.h"
#include "platform/heap_trim.h"
#include "platform/huge_pages.h"

#include <QDebug>
#include <QFileInfo>
#include <QVarLengthArray>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <span>
#include <tuple>

namespace velmar {

namespace {

// Longest message the reader lays out; far above CAN FD's 64 bytes and J1939's 1785, low
// enough that a mistyped length cannot make the reader produce millions of filler lines.
constexpr qint64 maxMessageLength = 4096;
constexpr qint64 initialBufferBits = 64 * 8;
constexpr qint64 bit31 = qint64(1) << 31;

const QLatin1String independentSignalsName("VECTOR__INDEPENDENT_SIG_MSG");
constexpr std::string_view separator("  :   ");
constexpr std::string_view reservedName("Reserved_bits_");
constexpr QStringView syntheticSignalName(u"Reserved");

// The text as ASCII in buffer, without a leading "+"; false when it is empty, too long for a
// number or not ASCII.
template <size_t Size>
bool numberText(QStringView text, std::array<char, Size>& buffer, size_t& length) {
    text = text.trimmed();
    if (text.startsWith(QLatin1Char('+')))
        text = text.mid(1);
    if (text.isEmpty() || size_t(text.size()) > Size)
        return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].unicode() > 0x7F)
            return false;
        buffer[size_t(i)] = char(text[i].unicode());
    }
    length = size_t(text.size());
    return true;
}

std::optional<qint64> decimalInteger(QStringView text) {
    std::array<char, 32> buffer;
    size_t length = 0;
    if (!numberText(text, buffer, length))
        return std::nullopt;
    qint64 value = 0;
    const auto [end, error] = std::from_chars(buffer.data(), buffer.data() + length, value, 10);
    if (error != std::errc() || end != buffer.data() + length)
        return std::nullopt;
    return value;
}

qint64 integerOrZero(QStringView text) {
    return decimalInteger(text).value_or(0);
}

std::optional<double> decimalDouble(QStringView text) {
    std::array<char, 64> buffer;
    size_t length = 0;
    if (!numberText(text, buffer, length))
        return std::nullopt;
    double value = 0;
    const auto [end, error] =
        std::from_chars(buffer.data(), buffer.data() + length, value, std::chars_format::general);
    if (error != std::errc() || end != buffer.data() + length || !std::isfinite(value))
        return std::nullopt;
    return value;
}

using dbc_line_fields::Words;

// The words of a line between single blanks; empty words only when keepEmpty.
Words words(QStringView line, bool keepEmpty) {
    Words out;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= line.size(); ++i) {
        if (i < line.size() && line[i] != QLatin1Char(' '))
            continue;
        if (keepEmpty || i > start)
            out.append(line.mid(start, i - start));
        start = i + 1;
    }
    return out;
}

// Truncates toward zero into a 64-bit integer, saturating outside its range; NaN gives 0.
qint64 truncated(double value) {
    if (std::isnan(value))
        return 0;
    if (value >= 9.2233720368547758e18)
        return std::numeric_limits<qint64>::max();
    if (value <= -9.2233720368547758e18)
        return std::numeric_limits<qint64>::min();
    return qint64(value);
}

// Upper-case hexadecimal, a negative value as "-" and its magnitude.
void appendHex(std::string& out, qint64 value) {
    std::array<char, 20> buffer;
    char* first = buffer.data();
    if (value < 0)
        *first++ = '-';
    const quint64 magnitude = value < 0 ? -quint64(value) : quint64(value);
    char* end = std::to_chars(first, buffer.data() + buffer.size(), magnitude, 16).ptr;
    std::transform(first, end, first, [](char c) { return c >= 'a' ? char(c - 'a' + 'A') : c; });
    out.append(buffer.data(), end);
}

// UTF-8 of a text, without Qt's intermediate byte array for the usual ASCII text.
void appendUtf8(std::string& out, QStringView text) {
    const bool ascii =
        std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
    if (!ascii) {
        const QByteArray bytes = text.toUtf8();
        out.append(bytes.constData(), size_t(bytes.size()));
        return;
    }
    for (const QChar c : text)
        out.push_back(char(c.unicode()));
}

void appendNumber(std::string& out, qint64 value) {
    std::array<char, 20> buffer;
    out.append(buffer.data(),
               std::to_chars(buffer.data(), buffer.data() + buffer.size(), value).ptr);
}

[[noreturn]] void reject(int lineNumber, const QString& problem, QStringView line) {
    throw DbcParseError(QStringLiteral("Line %1 of the DBC file %2: \"%3\"")
                            .arg(lineNumber + 1)
                            .arg(problem, line.left(120).toString())
                            .toStdString());
}

// The position of c in text from `from`, -1 when absent. The fields searched are a few characters
// long, where a plain scan beats the library's general search.
qsizetype find(QStringView text, char16_t c, qsizetype from = 0) {
    for (qsizetype i = std::max<qsizetype>(from, 0); i < text.size(); ++i)
        if (text[i].unicode() == c)
            return i;
    return -1;
}

bool has(QStringView text, char16_t c) {
    return find(text, c) >= 0;
}

// "text before the first separator" / "text after it up to the next end mark", the way the
// signal line's bit, scaling and range fields are cut.
QStringView textBefore(QStringView text, char16_t separator) {
    const qsizetype at = find(text, separator);
    return at < 0 ? text : text.left(at);
}

QStringView between(QStringView text, char16_t separator, char16_t endMark) {
    const QStringView after = text.mid(find(text, separator) + 1);
    qsizetype end = find(after, endMark);
    const qsizetype secondSeparator = find(after, separator);
    if (end < 0 || (secondSeparator >= 0 && secondSeparator < end))
        end = secondSeparator;
    return end < 0 ? after : after.left(end);
}

// The text with every ";" and double quote left out (a start value's form), in buffer.
QStringView startValueText(QStringView text, QVarLengthArray<QChar, 64>& buffer) {
    buffer.clear();
    for (const QChar c : text)
        if (c != QLatin1Char(';') && c != QLatin1Char('"'))
            buffer.append(c);
    return QStringView(buffer.constData(), buffer.size());
}

// Bytes of a GenMsgStartValue text: successive pairs of hexadecimal digits, filled with zeros
// to a multiple of four bytes.
QByteArray startBytes(QStringView text) {
    const auto hexDigit = [](QChar c) {
        return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
               (c >= QLatin1Char('a') && c <= QLatin1Char('f')) ||
               (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
    };
    QByteArray bytes;
    for (qsizetype i = 0; i + 1 < text.size();) {
        if (hexDigit(text[i]) && hexDigit(text[i + 1])) {
            bytes.append(char(text.mid(i, 2).toInt(nullptr, 16)));
            i += 2;
        } else {
            ++i;
        }
    }
    while (bytes.size() % 4 != 0)
        bytes.append('\0');
    return bytes;
}

} // namespace

DbcFileParser::DbcFileParser(QString channel, QString storePassword)
    : _channel(std::move(channel)), _storePassword(std::move(storePassword)) {}

DbcFileParser::~DbcFileParser() = default;

DbcParseResult DbcFileParser::parseFile(const QString& fileSave, const QString& fileName,
                                        bool isStringList, const QString& stringReturned,
                                        const QMap<QString, bool>& nodeList,
                                        const QString& localPath) {
    _localSavePath = fileSave;
    _thisChannel = stringReturned;
    _nodeMap = nodeList;
    _thisLocalPath = localPath;
    DbcParseResult result;
    try {
        result = parseLocal(fileName, isStringList);
    } catch (const std::exception& error) {
        qWarning().noquote() << "DBC import failed:" << error.what();
        DbcParseResult failure;
        failure.errorText = QString::fromUtf8(error.what());
        return failure;
    }
    result.saveError = saveSignalValues(result.storedText);
    return result;
}

DbcParseResult DbcFileParser::parseLocal(const QString& fileName, bool isStringList) {
    DbcParseResult result;
    qsizetype fileTextSize = 0;
    {
        const DbcLineIndex index(fileName, isStringList);
        fileTextSize = index.textSize();
        _busType = index.busTypeText() ? index.busTypeText()
                                             ->trimmed()
                                             .section(QLatin1Char(';'), 0, 0)
                                             .remove(QLatin1Char('"'))
                                       : QStringLiteral("CAN");
        if (_thisChannel == QLatin1String("channel0") &&
            _busType.contains(QLatin1String("CAN FD"))) {
            result.canChannel = QStringLiteral("CAN FD");
            _thisChannel = QStringLiteral("channel1");
        } else {
            result.canChannel = QStringLiteral("CAN");
        }
        buildbasicData(index);
        // The file's text and its index go before the stored text, several times their size,
        // is written.
        keepRecordTexts();
    }
    releaseFreedHeapPages();
    if (_applCanNodeList.empty())
        throw DbcParseError("The DBC file holds no message: nothing to store.");
    buildIlMessages();
    result.configMessage = buildConfigMessage();
    result.messageCount = qsizetype(_applCanNodeList.size());

    // The text is a few times the file's size. The capacity is an upper bound for every usual
    // file, backed by huge pages where the kernel allows; the pages left unwritten are never
    // touched, and squeeze() gives them back.
    QByteArray& text = result.storedText;
    text.reserve(std::max<qsizetype>(fileTextSize * 8, 1 << 16));
    adviseHugePages(text.data(), size_t(text.capacity()));
    JsonPrettyWriter writer(text);
    writer.beginObject();
    writer.member("CAN_CHANNEL", QStringView(result.canChannel));
    writeParametesA(writer);
    writeParametesC(writer);
    writeParametesD(writer);
    writer.key("VelmarBoxData");
    writer.beginArray();
    for (const char byte : std::as_const(result.configMessage))
        writer.value(qint64(static_cast<unsigned char>(byte)));
    writer.endArray();
    writeSignalLayout(writer);
    writer.endObject();
    writer.finish();
    text.squeeze();
    return result;
}

void DbcFileParser::buildbasicData(const DbcLineIndex& index) {
    _applCanNodeList.clear();
    _signals.clear();
    _fieldSignals.clear();
    _valueDescriptions.clear();
    _ownedTexts.clear();
    _signalAttributes.clear();
    _signalAttributePlaces.clear();
    _valueTableSignals.clear();
    _valueTableNames.clear();
    _senders.clear();
    _senderPlaces.clear();
    _baudrate = index.baudrateText()
                    ? index.baudrateText()->trimmed().section(QLatin1Char(';'), 0, 0)
                    : QStringLiteral("500000");

    const QList<QStringView>& lines = index.lines();
    // Every signal comes from a line of its own or stands for a message line: the lines bound
    // the records, and the capacity left unused is never touched.
    _signals.reserve(size_t(lines.size()));
    adviseHugePages(_signals.data(), _signals.capacity() * sizeof(CanSignalObj));
    _fieldSignals.reserve(size_t(lines.size()));
    _signalAttributePlaces.reserve(lines.size());
    _valueTableNames.reserve(lines.size());
    _senderPlaces.reserve(lines.size());
    // A value description takes at least three characters: a digit and two quotes.
    _valueDescriptions.reserve(size_t(index.valueTableTextSize() / 3));
    QVarLengthArray<QChar, 64> startValueBuffer;
    std::vector<qint32> fieldSignals;
    int current = 0;
    while (current < lines.size()) {
        const QStringView messageLine = lines.at(current);
        if (!dbc_line_fields::isMessageLine(messageLine)) {
            ++current;
            continue;
        }
        const dbc_line_fields::MessageLine fields = dbc_line_fields::messageLine(messageLine);
        if (fields.fieldCount < 5)
            reject(current, QStringLiteral("the message line has fewer than five fields"),
                   messageLine);
        CanNodeOjc message;
        const QStringView rawIdText = fields.id;
        message.messageRawId = integerOrZero(rawIdText);
        message.messageId = message.messageRawId & 0xFFFFFFFF & ~bit31;
        message.messageName = fields.name;
        message.nameHasColon = fields.hasColon;
        message.messageDlc = integerOrZero(fields.length);
        message.messageSender = fields.sender;
        message.isSender = _nodeMap.value(fields.sender.toString(), true);
        if (message.messageDlc > maxMessageLength)
            reject(current,
                   QStringLiteral("the message length is above %1 bytes").arg(maxMessageLength),
                   messageLine);
        message.firstSignal = qsizetype(_signals.size());
        // The pseudo-message that holds signals bound to no message is no message of the bus.
        const bool independentSignals = fields.name == independentSignalsName;
        const QString idNumber = QString::number(message.messageRawId);
        QMap<QString, qint64> attributes;
        fieldSignals.clear();

        bool firstLine = true;
        std::optional<qint64> previousStartBit;
        bool recorded = false;
        int line = current + 1;
        for (;;) {
            Words f;
            QString syntheticLine;
            bool synthetic = false;
            while (line < lines.size() && dbc_line_fields::isBlank(lines.at(line)))
                ++line; // blank lines inside a message
            const int signalLineNumber = line < lines.size() ? line : current;
            if (line < lines.size() && dbc_line_fields::isSignalLine(lines.at(line))) {
                f = dbc_line_fields::signalFields(lines.at(line));
                ++line;
            } else if (firstLine) {
                // A message without signal lines is one signal "Reserved" over all its bytes.
                syntheticLine = QStringLiteral("SG_ Reserved : 0|") +
                                QString::number(message.messageDlc * 8) +
                                QStringLiteral("@1+ (1,0) [0|0] ") + QLatin1Char(' ') +
                                fields.sender.toString();
                f = words(syntheticLine, true);
                synthetic = true;
            } else {
                break;
            }
            if (independentSignals) {
                firstLine = false;
                continue;
            }
            const QStringView sourceLine = synthetic ? messageLine : lines.at(signalLineNumber);
            if (f.size() < 3)
                reject(signalLineNumber, QStringLiteral("the signal line lacks fields"),
                       sourceLine);
            QStringView multiplexIndicator;
            if (f.at(2) != u":") {
                multiplexIndicator = f.at(2);
                f.remove(2);
            }
            if (f.size() <= 6) {
                firstLine = false;
                continue;
            }
            CanSignalObj signal;
            signal.synthetic = synthetic;
            // The synthetic line is gone with this round; its name is the same constant text.
            signal.signalName =
                synthetic ? syntheticSignalName : ownedWithout(f.at(1), QLatin1Char(':'));
            const QStringView bitField = f.at(3);
            const QStringView scaling = f.at(4);
            const QStringView range = f.at(5);
            if (!has(bitField, u'|'))
                reject(signalLineNumber, QStringLiteral("the signal's bit field lacks \"|\""),
                       sourceLine);
            if (!has(scaling, u',') || !has(scaling, u'('))
                reject(signalLineNumber,
                       QStringLiteral("the signal's scaling lacks \"(\" or \",\""), sourceLine);
            if (!has(range, u'|') || !has(range, u'['))
                reject(signalLineNumber, QStringLiteral("the signal's range lacks \"[\" or \"|\""),
                       sourceLine);
            signal.startBit = integerOrZero(textBefore(textBefore(bitField, u'|'), u'@'));
            signal.signalLength = integerOrZero(between(bitField, u'|', u'@'));
            if (signal.startBit < 0 || signal.signalLength < 0)
                reject(signalLineNumber,
                       QStringLiteral("the signal's start bit or length is negative"), sourceLine);
            QStringView factorText = textBefore(scaling, u',');
            while (factorText.startsWith(u'('))
                factorText = factorText.mid(1);
            signal.signaFactor = decimalDouble(factorText).value_or(1.0);
            signal.signaoffset = decimalDouble(between(scaling, u',', u')')).value_or(0.0);
            const QStringView lowPart = textBefore(range, u'|');
            const qsizetype bracket = find(lowPart, u'[');
            signal.signalMin =
                bracket < 0
                    ? 0.0
                    : decimalDouble(textBefore(lowPart.mid(bracket + 1), u'[')).value_or(0.0);
            signal.signalMax = decimalDouble(between(range, u'|', u']')).value_or(0.0);

            const qsizetype orderAt = find(bitField, u'@');
            signal.bigEndian = orderAt >= 0 && orderAt + 1 < bitField.size() &&
                               bitField[orderAt + 1] == QLatin1Char('0');

            // Start value: the signal's own raw attribute, else the message's start bytes.
            if (const auto text = index.signalStartValue(idNumber, signal.signalName)) {
                signal.startRaw = integerOrZero(startValueText(*text, startValueBuffer));
            } else if (const auto messageText = index.messageStartValue(idNumber)) {
                SignalDefinition placement;
                placement.startBit = signal.startBit;
                placement.length = signal.signalLength;
                placement.byteOrder = signal.bigEndian ? SignalDefinition::ByteOrder::BigEndian
                                                       : SignalDefinition::ByteOrder::LittleEndian;
                signal.startRaw = qint64(
                    placement.rawBits(startBytes(startValueText(*messageText, startValueBuffer))));
            }

            bool hasTable = false;
            if (!synthetic) {
                if (const auto text = index.valueTableText(rawIdText, signal.signalName)) {
                    if (const auto table = buildSignalValues(*text)) {
                        std::tie(signal.firstValueDescription, signal.valueDescriptionCount) =
                            *table;
                        hasTable = true;
                    }
                }
                signal.isSigned = orderAt >= 0 && find(bitField, u'-', orderAt) >= 0;
                const QChar valueType = index.valueType(rawIdText, signal.signalName);
                if (valueType == QLatin1Char('1') && signal.signalLength == 32)
                    signal.valueType = SignalDefinition::ValueType::Float;
                else if (valueType == QLatin1Char('2') && signal.signalLength == 64)
                    signal.valueType = SignalDefinition::ValueType::Double;
                signal.unit = ownedWithout(f.at(6), QLatin1Char('"'));
                signal.multiplexIndicator = multiplexIndicator;
            }

            // Two signals at the same start bit in a row (multiplexed alternatives): the field
            // lines keep the first.
            const qint32 signalIndex = qint32(_signals.size());
            if (previousStartBit != signal.startBit) {
                if (const auto comment = index.signalCommentLine(idNumber, signal.signalName)) {
                    const QStringView commentLine = lines.at(*comment);
                    if (commentLine.indexOf(QLatin1Char('"')) < 0)
                        reject(*comment, QStringLiteral("the signal comment has no text in quotes"),
                               commentLine);
                }
                if (hasTable && !_valueTableNames.contains(signal.signalName)) {
                    _valueTableNames.insert(signal.signalName);
                    _valueTableSignals.push_back(signalIndex);
                }
                previousStartBit = signal.startBit;
                fieldSignals.push_back(signalIndex);
            }
            _signals.push_back(signal);
            if (!recorded) {
                for (const int attributeLine : index.messageAttributeLines(rawIdText)) {
                    const QString text = lines.at(attributeLine).toString();
                    QString valueText = text.section(QLatin1Char(' '), -1);
                    valueText.remove(QLatin1Char(';'));
                    QString rest = text;
                    rest.remove(QLatin1String("BA_ "))
                        .remove(QLatin1String("BO_ ") + rawIdText.toString())
                        .remove(QLatin1Char(';'))
                        .remove(QLatin1Char('"'));
                    const QString name = rest.section(QLatin1Char(' '), 0, 0);
                    if (valueText.size() < 10 && !attributes.contains(name))
                        attributes.insert(name, integerOrZero(valueText));
                }
                recorded = true;
            }
            firstLine = false;
        }

        message.signalCount = qsizetype(_signals.size()) - message.firstSignal;
        if (!attributes.isEmpty()) {
            message.hasAttributes = true;
            message.hasCycleTime = attributes.contains(QStringLiteral("GenMsgCycleTimeFast")) ||
                                   attributes.contains(QStringLiteral("GenMsgCycleTime"));
            CanIlMessageClass& record = message.ilRecord;
            record.canIdIl = message.messageId;
            record.dlc = message.messageDlc;
            record.genMsgCycleTime = attributes.value(QStringLiteral("GenMsgCycleTime"));
            record.genMsgCycleTimeFast = attributes.value(QStringLiteral("GenMsgCycleTimeFast"));
            record.genMsgDelayTime = attributes.value(QStringLiteral("GenMsgDelayTime"));
            record.genMsgILSupport = attributes.value(QStringLiteral("GenMsgILSupport"));
            record.genMsgStartDelayTime = attributes.value(QStringLiteral("GenMsgStartDelayTime"));
            record.nmMessage = attributes.value(QStringLiteral("NmMessage"));
            record.nmhMessage = attributes.value(QStringLiteral("NmhMessage"));
        }
        if (!fieldSignals.empty()) {
            std::stable_sort(fieldSignals.begin(), fieldSignals.end(), [this](qint32 a, qint32 b) {
                return _signals[size_t(a)].startBit < _signals[size_t(b)].startBit;
            });
            message.firstFieldSignal = qsizetype(_fieldSignals.size());
            message.fieldSignalCount = qsizetype(fieldSignals.size());
            _fieldSignals.insert(_fieldSignals.end(), fieldSignals.begin(), fieldSignals.end());
            finishMessage(message);
        }
        current = line;
    }
    // The look-ups served the reading only.
    _signalAttributePlaces = {};
    _valueTableNames = {};
    _senderPlaces = {};
}

// Copies the texts the records point at out of the file's text into one text of their own.
void DbcFileParser::keepRecordTexts() {
    qsizetype size = 0;
    const auto count = [&size](QStringView text) { size += text.size(); };
    for (const CanNodeOjc& message : _applCanNodeList) {
        count(message.messageName);
        count(message.messageSender);
    }
    for (const CanSignalObj& signal : _signals) {
        count(signal.signalName);
        count(signal.unit);
        count(signal.multiplexIndicator);
    }
    for (const auto& [value, description] : _valueDescriptions) {
        count(value);
        count(description);
    }
    QString kept(size, Qt::Uninitialized);
    QChar* out = kept.data();
    const auto keep = [&out](QStringView& text) {
        const QStringView copy(out, text.size());
        out = std::copy(text.begin(), text.end(), out);
        text = copy;
    };
    for (CanNodeOjc& message : _applCanNodeList) {
        keep(message.messageName);
        keep(message.messageSender);
    }
    for (CanSignalObj& signal : _signals) {
        keep(signal.signalName);
        keep(signal.unit);
        keep(signal.multiplexIndicator);
    }
    for (auto& [value, description] : _valueDescriptions) {
        keep(value);
        keep(description);
    }
    // A moved text keeps its characters where they are, so the views stay valid.
    _recordTexts = std::move(kept);
    _ownedTexts.clear();
}

// Records a message that has field lines: its place among the senders and its signals' places
// among the signal attributes.
void DbcFileParser::finishMessage(CanNodeOjc& message) {
    const qsizetype messageIndex = qsizetype(_applCanNodeList.size());
    const auto sender = _senderPlaces.constFind(message.messageId);
    if (sender == _senderPlaces.cend()) {
        _senderPlaces.insert(message.messageId, qsizetype(_senders.size()));
        _senders.push_back(messageIndex);
    } else {
        _senders[size_t(*sender)] = messageIndex;
    }
    for (qsizetype i = 0; i < message.fieldSignalCount; ++i) {
        const qint32 signalIndex = _fieldSignals[size_t(message.firstFieldSignal + i)];
        const QStringView name = _signals[size_t(signalIndex)].signalName;
        const auto place = _signalAttributePlaces.constFind(name);
        if (place == _signalAttributePlaces.cend()) {
            _signalAttributePlaces.insert(name, qsizetype(_signalAttributes.size()));
            _signalAttributes.push_back(signalIndex);
        } else {
            _signalAttributes[size_t(*place)] = signalIndex;
        }
    }
    _applCanNodeList.push_back(message);
}

// A value table: pairs of a whole number (sign kept) and its quoted description, up to ";" or
// the line end, put into the value-description list; a repeated number keeps its first place
// and takes the last description. The table's first entry and size, or nullopt when the pairs
// do not line up (a number without a description, text that is not a number, an unterminated
// quote); nothing is kept then.
std::optional<std::pair<qint32, qint32>> DbcFileParser::buildSignalValues(QStringView text) {
    const size_t first = _valueDescriptions.size();
    const auto refuse = [&] {
        _valueDescriptions.resize(first);
        return std::nullopt;
    };
    qsizetype i = 0;
    const auto skipBlanks = [&] {
        while (i < text.size() && text[i].isSpace())
            ++i;
    };
    for (;;) {
        skipBlanks();
        if (i >= text.size() || text[i] == QLatin1Char(';'))
            return std::pair(qint32(first), qint32(_valueDescriptions.size() - first));
        const qsizetype numberStart = i;
        while (i < text.size() && !text[i].isSpace() && text[i] != QLatin1Char('"'))
            ++i;
        const QStringView number = text.mid(numberStart, i - numberStart);
        const QStringView digits =
            number.startsWith(QLatin1Char('-')) || number.startsWith(QLatin1Char('+'))
                ? number.mid(1)
                : number;
        if (digits.isEmpty() ||
            !std::all_of(digits.begin(), digits.end(), [](QChar c) { return c.isDigit(); }))
            return refuse();
        skipBlanks();
        if (i >= text.size() || text[i] != QLatin1Char('"'))
            return refuse();
        const qsizetype close = text.indexOf(QLatin1Char('"'), i + 1);
        if (close < 0)
            return refuse();
        const QStringView description = text.mid(i + 1, close - i - 1).trimmed();
        const auto existing =
            std::find_if(_valueDescriptions.begin() + qsizetype(first), _valueDescriptions.end(),
                         [&](const ValueDescription& pair) { return pair.first == number; });
        if (existing != _valueDescriptions.end())
            existing->second = description;
        else
            _valueDescriptions.emplace_back(number, description);
        i = close + 1;
    }
}

// The text without any `removed`: a view of it when only its ends are cut, else an owned copy.
QStringView DbcFileParser::ownedWithout(QStringView text, QChar removed) {
    QStringView inner = text;
    if (inner.startsWith(removed))
        inner = inner.mid(1);
    if (inner.endsWith(removed))
        inner.chop(1);
    if (!inner.contains(removed))
        return inner;
    _ownedTexts.append(inner.toString().remove(removed));
    return _ownedTexts.constLast();
}

// Puts a signal's raw start value into a message's initial data at the signal's place: from the
// start bit upwards for Intel order, from the most significant bit at the start bit in Motorola
// order. A negative value fills the signal's bits above the 64th with ones.
void DbcFileParser::placeStartValue(const CanSignalObj& signal, const CanNodeOjc& message,
                                    std::array<quint8, 64>& buffer) const {
    const qint64 raw = signal.startRaw.value_or(0);
    if (raw == 0)
        return;
    const auto bitOfValue = [raw](qint64 k) {
        return k < 64 ? (quint64(raw) >> k) & 1 : quint64(raw < 0);
    };
    qint64 position = signal.startBit;
    for (qint64 step = 0; step < signal.signalLength; ++step) {
        // Intel takes the value's bits from the lowest, Motorola from the highest.
        const qint64 k = signal.bigEndian ? signal.signalLength - 1 - step : step;
        if (bitOfValue(k)) {
            if (position >= initialBufferBits)
                throw DbcParseError(
                    QStringLiteral("The start value of signal %1 in message %2 "
                                   "reaches past the 64 data bytes.")
                        .arg(signal.signalName.toString(),
                             message.messageName.toString() +
                                 (message.nameHasColon ? QStringLiteral(":") : QString()))
                        .toStdString());
            buffer[size_t(position / 8)] |= quint8(1 << (position % 8));
        }
        if (!signal.bigEndian)
            ++position;
        else
            position = position % 8 == 0 ? position + 15 : position - 1;
    }
}

void DbcFileParser::buildIlMessages() {
    _ilMessages.clear();
    for (const CanNodeOjc& message : _applCanNodeList) {
        if (!message.hasAttributes || !message.isSender)
            continue;
        CanIlMessageClass record = message.ilRecord;
        for (qsizetype i = 0; i < message.fieldSignalCount; ++i)
            placeStartValue(_signals[size_t(_fieldSignals[size_t(message.firstFieldSignal + i)])],
                            message, record.initValuesBuffer);
        if (!message.hasCycleTime)
            continue;
        if (record.genMsgILSupport > 0 || record.nmMessage > 0 || record.nmhMessage > 0 ||
            record.genMsgCycleTime > 0 || record.genMsgCycleTimeFast > 0)
            _ilMessages.append(record);
    }
}

// "obj_id", "obj_dlc", "CanSignalAttr" and "node_sender".
void DbcFileParser::writeParametesA(JsonPrettyWriter& writer) const {
    writer.key("obj_id");
    writer.beginArray();
    for (const CanNodeOjc& message : _applCanNodeList)
        writer.value(message.messageId);
    writer.endArray();
    writer.key("obj_dlc");
    writer.beginArray();
    for (const CanNodeOjc& message : _applCanNodeList)
        writer.value(message.messageDlc);
    writer.endArray();
    writer.key("CanSignalAttr");
    writer.beginObject();
    for (const qint32 index : _signalAttributes) {
        const CanSignalObj& signal = _signals[size_t(index)];
        writer.key(signal.signalName);
        writer.beginObject();
        writer.member("signaFactor", signal.signaFactor);
        writer.member("signaoffset", signal.signaoffset);
        writer.member("signalMin", signal.signalMin);
        writer.member("signalMax", signal.signalMax);
        writer.endObject();
    }
    writer.endObject();
    writer.key("node_sender");
    writer.beginObject();
    std::array<char, 20> idText;
    for (const qsizetype index : _senders) {
        const CanNodeOjc& message = _applCanNodeList[size_t(index)];
        const char* end =
            std::to_chars(idText.data(), idText.data() + idText.size(), message.messageId).ptr;
        writer.key(std::string_view(idText.data(), size_t(end - idText.data())));
        writer.value(message.messageSender);
    }
    writer.endObject();
}

// "Header_Map": one line per message.
void DbcFileParser::writeParametesC(JsonPrettyWriter& writer) const {
    writer.key("Header_Map");
    writer.beginArray();
    std::string line;
    for (const CanNodeOjc& message : _applCanNodeList) {
        line.assign(message.isSender ? "TX" : "RX");
        line.append(" CAN Message  ");
        appendUtf8(line, message.messageName);
        if (message.nameHasColon)
            line.push_back(':');
        line.append("  0x");
        appendHex(line, message.messageId);
        writer.value(std::string_view(line));
    }
    writer.endArray();
}

// "Data_Map" and "Init_Data_Map": per message its field lines "<name>  :   <width>" and initial
// values "<name>  :   <value>", the signals by start bit, the gaps between them and after the
// last as "Reserved_bits_<n>" of up to 32 bits, a signal longer than 32 bits cut likewise; then
// "Signals_Values_Map".
void DbcFileParser::writeParametesD(JsonPrettyWriter& writer) const {
    for (const bool initialValues : {false, true}) {
        writer.key(initialValues ? "Init_Data_Map" : "Data_Map");
        writer.beginArray();
        std::string line;
        for (const CanNodeOjc& message : _applCanNodeList) {
            writer.beginArray();
            const auto addLine = [&](const auto& appendName, qint64 width,
                                     const auto& appendValue) {
                line.clear();
                appendName(line);
                line.append(separator);
                if (initialValues)
                    appendValue(line);
                else
                    appendNumber(line, width);
                writer.value(std::string_view(line));
            };
            const auto zero = [](std::string& out) { out.push_back('0'); };
            qint64 cursor = 0;
            qint64 reserve = 0;
            const auto fillGap = [&](qint64 gap) {
                const auto reservedLine = [&](qint64 width) {
                    addLine(
                        [&](std::string& out) {
                            out.append(reservedName);
                            appendNumber(out, reserve++);
                        },
                        width, zero);
                };
                while (gap > 32) {
                    reservedLine(32);
                    gap -= 32;
                }
                reservedLine(gap);
            };
            for (qsizetype i = 0; i < message.fieldSignalCount; ++i) {
                const CanSignalObj& signal =
                    _signals[size_t(_fieldSignals[size_t(message.firstFieldSignal + i)])];
                // Start bit and length are non-negative and the length is bounded, so the end
                // fits.
                const qint64 end =
                    signal.startBit > std::numeric_limits<qint64>::max() - signal.signalLength
                        ? std::numeric_limits<qint64>::max()
                        : signal.startBit + signal.signalLength;
                if (message.messageDlc < end / 8)
                    break;
                if (signal.startBit > cursor)
                    fillGap(signal.startBit - cursor);
                const auto name = [&](std::string& out) { appendUtf8(out, signal.signalName); };
                if (signal.signalLength <= 32) {
                    addLine(name, signal.signalLength, [&](std::string& out) {
                        if (!signal.startRaw)
                            return zero(out);
                        // The start value on the signal's own scale, as hexadecimal digits
                        // filled with zeros to the signal's length.
                        std::string digits;
                        appendHex(digits, truncated(double(*signal.startRaw) * signal.signaFactor +
                                                    signal.signaoffset));
                        out.append(size_t(std::max<qint64>(
                                       signal.signalLength - qint64(digits.size()), 0)),
                                   '0');
                        out.append(digits);
                    });
                } else {
                    qint64 remaining = signal.signalLength;
                    int piece = 0;
                    const auto pieceName = [&](std::string& out) {
                        name(out);
                        appendNumber(out, piece++);
                    };
                    while (remaining > 32) {
                        addLine(pieceName, 32, zero);
                        remaining -= 32;
                    }
                    addLine(pieceName, remaining, zero);
                }
                cursor = end;
            }
            const qint64 total = std::max<qint64>(message.messageDlc, 4) * 8;
            if (cursor < total)
                fillGap(total - cursor);
            writer.endArray();
        }
        writer.endArray();
    }
    writer.key("Signals_Values_Map");
    writer.beginObject();
    for (const qint32 index : _valueTableSignals) {
        const CanSignalObj& signal = _signals[size_t(index)];
        writer.key(signal.signalName);
        writer.beginObject();
        for (qint32 i = 0; i < signal.valueDescriptionCount; ++i) {
            const ValueDescription& pair =
                _valueDescriptions[size_t(signal.firstValueDescription + i)];
            writer.key(pair.first);
            writer.value(pair.second);
        }
        writer.endObject();
    }
    writer.endObject();
}

void DbcFileParser::writeSignalLayout(JsonPrettyWriter& writer) const {
    writer.key(CAN_SIGNAL_LAYOUT);
    writer.beginArray();
    for (const CanNodeOjc& message : _applCanNodeList) {
        writer.beginArray();
        for (qsizetype i = 0; i < message.signalCount; ++i) {
            const CanSignalObj& signal = _signals[size_t(message.firstSignal + i)];
            if (signal.synthetic)
                continue;
            SignalLayoutEntry entry;
            entry.name = signal.signalName;
            entry.startBit = signal.startBit;
            entry.length = signal.signalLength;
            entry.byteOrder = signal.bigEndian ? SignalDefinition::ByteOrder::BigEndian
                                               : SignalDefinition::ByteOrder::LittleEndian;
            entry.isSigned = signal.isSigned;
            entry.valueType = signal.valueType;
            entry.factor = signal.signaFactor;
            entry.offset = signal.signaoffset;
            entry.minimum = signal.signalMin;
            entry.maximum = signal.signalMax;
            entry.unit = signal.unit;
            entry.multiplexIndicator = signal.multiplexIndicator;
            if (signal.valueDescriptionCount > 0)
                entry.valueDescriptions =
                    std::span(_valueDescriptions.data() + signal.firstValueDescription,
                              size_t(signal.valueDescriptionCount));
            writeSignalLayoutEntry(writer, entry);
        }
        writer.endArray();
    }
    writer.endArray();
}

QByteArray DbcFileParser::buildConfigMessage() const {
    const QString fileName = QFileInfo(_localSavePath).fileName();
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        throw DbcParseError(QStringLiteral("The stored database path \"%1\" has no extension.")
                                .arg(_localSavePath)
                                .toStdString());
    CanConfigMessage config;
    config.channel = _thisChannel;
    config.baudrate = _baudrate;
    config.busType = _busType;
    for (const CanNodeOjc& message : _applCanNodeList) {
        if (message.isRealReceiver)
            config.receiveIds.append(message.messageId);
        if (message.isSender)
            config.sendIds.append(message.messageId);
    }
    config.ilMessages = _ilMessages;
    config.databaseName = fileName.left(dot);
    return config.build();
}

std::optional<QString> DbcFileParser::saveSignalValues(const QByteArray& storedText) const {
    if (_thisLocalPath.isEmpty())
        return std::nullopt;
    try {
        const QString createdBy = QStringLiteral("Velmar DBC import");
        if (_storePassword.isEmpty())
            EncipheredJsonFile::writeText(_localSavePath, storedText, createdBy);
        else
            EncipheredJsonFile::writeText(_localSavePath, storedText, createdBy, _storePassword);
    } catch (const StoredFileError& error) {
        qWarning().noquote() << "Storing the database failed:" << error.what();
        return QString::fromUtf8(error.what());
    }
    return std::nullopt;
}

QStringList DbcFileParser::readNodes(const QString& fileName, bool isStringList) {
    const DbcLineIndex index(fileName, isStringList);
    const QList<QStringView>& lines = index.lines();
    const auto nodeLine = std::find_if(lines.begin(), lines.end(), [](QStringView line) {
        return line.contains(QLatin1String("BU_:"));
    });
    if (nodeLine == lines.end())
        throw DbcParseError("The DBC file has no node list (no \"BU_:\" line).");
    QStringList nodes;
    for (const QStringView word : dbc_line_fields::words(*nodeLine))
        nodes.append(word.toString());
    for (const QStringView line : lines) {
        if (!dbc_line_fields::isMessageLine(line))
            continue;
        const dbc_line_fields::MessageLine message = dbc_line_fields::messageLine(line);
        const QString sender = message.sender.toString();
        if (message.name != independentSignalsName && !sender.isEmpty() && !nodes.contains(sender))
            nodes.prepend(sender);
    }
    return nodes;
}

std::unique_ptr<ParameterCanObj> DbcFileParser::fnGetListData() {
    return BusModelReader::read();
}

} // namespace velmar
