#include "busdb/dbc_file_parser.h"

#include "busdb/bus_model_reader.h"
#include "busdb/can_config_message.h"
#include "busdb/dbc_line_fields.h"
#include "busdb/dbc_line_index.h"
#include "busdb/dbc_numbers.h"
#include "busdb/enciphered_json_file.h"
#include "busdb/json_pretty_writer.h"
#include "busdb/latin1_view.h"
#include "busdb/signal_definition.h"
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
#include <future>
#include <limits>
#include <tuple>

namespace velmar {

namespace {

// Longest message the reader lays out; far above CAN FD's 64 bytes and J1939's 1785, low
// enough that a mistyped length cannot make the reader produce millions of filler lines.
constexpr qint64 maxMessageLength = 4096;
constexpr qint64 initialBufferBits = 64 * 8;
constexpr qint64 bit31 = qint64(1) << 31;

constexpr QLatin1StringView independentSignalsName("VECTOR__INDEPENDENT_SIG_MSG");
constexpr std::string_view separator("  :   ");
constexpr QLatin1StringView syntheticSignalName("Reserved");
constexpr QLatin1StringView colonField(":");
// The keys of a "CanSignalAttr" entry, which every signal name writes.
constexpr JsonKey factorKey("signaFactor");
constexpr JsonKey offsetKey("signaoffset");
constexpr JsonKey minimumKey("signalMin");
constexpr JsonKey maximumKey("signalMax");

using dbc_line_fields::Words;
using dbc_numbers::decimalDouble;
using dbc_numbers::integerOrZero;
using LineKind = DbcLineIndex::LineKind;

// The words of a line between single blanks; empty words only when keepEmpty.
Words words(QLatin1StringView line, bool keepEmpty) {
    Words out;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= line.size(); ++i) {
        if (i < line.size() && line.data()[i] != ' ')
            continue;
        if (keepEmpty || i > start)
            out.append(line.sliced(start, i - start));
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

// Upper-case hexadecimal, a negative value as "-" and its magnitude, in buffer.
std::string_view hexText(qint64 value, std::array<char, 20>& buffer) {
    char* first = buffer.data();
    if (value < 0)
        *first++ = '-';
    const quint64 magnitude = value < 0 ? -quint64(value) : quint64(value);
    char* end = std::to_chars(first, buffer.data() + buffer.size(), magnitude, 16).ptr;
    std::transform(first, end, first, [](char c) { return c >= 'a' ? char(c - 'a' + 'A') : c; });
    return std::string_view(buffer.data(), size_t(end - buffer.data()));
}

std::string_view decimalText(qint64 value, std::array<char, 20>& buffer) {
    const char* end = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value).ptr;
    return std::string_view(buffer.data(), size_t(end - buffer.data()));
}

// "text before the first separator" / "text after it up to the next end mark", the way the
// signal line's bit, scaling and range fields are cut.
QLatin1StringView textBefore(QLatin1StringView text, char separator) {
    const qsizetype at = latin1::find(text, separator);
    return at < 0 ? text : text.first(at);
}

QLatin1StringView between(QLatin1StringView text, char separator, char endMark) {
    const QLatin1StringView after = text.sliced(latin1::find(text, separator) + 1);
    qsizetype end = latin1::find(after, endMark);
    const qsizetype secondSeparator = latin1::find(after, separator);
    if (end < 0 || (secondSeparator >= 0 && secondSeparator < end))
        end = secondSeparator;
    return end < 0 ? after : after.first(end);
}

// The text with every ";" and double quote left out (a start value's form), in buffer.
QLatin1StringView startValueText(QLatin1StringView text, QVarLengthArray<char, 64>& buffer) {
    buffer.clear();
    for (const char c : text)
        if (c != ';' && c != '"')
            buffer.append(c);
    return QLatin1StringView(buffer.constData(), buffer.size());
}

// Bytes of a GenMsgStartValue text: successive pairs of hexadecimal digits, filled with zeros
// to a multiple of four bytes.
QByteArray startBytes(QLatin1StringView text) {
    const auto hexValue = [](char c) {
        return c >= '0' && c <= '9'   ? c - '0'
               : c >= 'a' && c <= 'f' ? c - 'a' + 10
               : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                      : -1;
    };
    QByteArray bytes;
    for (qsizetype i = 0; i + 1 < text.size();) {
        const int high = hexValue(text.data()[i]);
        const int low = hexValue(text.data()[i + 1]);
        if (high >= 0 && low >= 0) {
            bytes.append(char(high * 16 + low));
            i += 2;
        } else {
            ++i;
        }
    }
    while (bytes.size() % 4 != 0)
        bytes.append('\0');
    return bytes;
}

// Removes every occurrence of needle (not empty), left to right, as QString::remove does.
void removeAll(std::string& text, std::string_view needle) {
    size_t written = 0;
    size_t read = 0;
    for (size_t hit; (hit = text.find(needle, read)) != std::string::npos;
         read = hit + needle.size()) {
        std::copy(text.begin() + qsizetype(read), text.begin() + qsizetype(hit),
                  text.begin() + qsizetype(written));
        written += hit - read;
    }
    const size_t tail = text.size() - read;
    std::copy(text.begin() + qsizetype(read), text.end(), text.begin() + qsizetype(written));
    text.resize(written + tail);
}

// The attributes of a message that its interaction-layer record takes.
enum class MessageAttribute {
    CycleTime,
    CycleTimeFast,
    DelayTime,
    ILSupport,
    StartDelayTime,
    NmMessage,
    NmhMessage,
};
constexpr std::array<std::pair<std::string_view, MessageAttribute>, 7> messageAttributeNames{{
    {"GenMsgCycleTime", MessageAttribute::CycleTime},
    {"GenMsgCycleTimeFast", MessageAttribute::CycleTimeFast},
    {"GenMsgDelayTime", MessageAttribute::DelayTime},
    {"GenMsgILSupport", MessageAttribute::ILSupport},
    {"GenMsgStartDelayTime", MessageAttribute::StartDelayTime},
    {"NmMessage", MessageAttribute::NmMessage},
    {"NmhMessage", MessageAttribute::NmhMessage},
}};

// The values of one message's attribute lines ("BA_ ... BO_ <id> ..."). Its buffers serve
// message after message, so reading a line allocates nothing.
class MessageAttributes {
public:
    void clear() {
        _any = false;
        _values = {};
    }

    // One attribute line of the message with identifier rawId (as written). The name is what
    // stays of the line's first word once every "BA_ ", "BO_ <rawId>", ";" and double quote is
    // removed; the value is the text after the last blank, without ";", taken when shorter than
    // ten characters. The first line of a name gives its value.
    void read(QLatin1StringView line, QLatin1StringView rawId) {
        const auto afterLastBlank = std::find(std::make_reverse_iterator(line.end()),
                                              std::make_reverse_iterator(line.begin()), ' ')
                                        .base();
        _text.assign(afterLastBlank, line.end());
        std::erase(_text, ';');
        if (_text.size() >= 10)
            return;
        const qint64 value =
            integerOrZero(QLatin1StringView(_text.data(), qsizetype(_text.size())));
        _text.assign(line.begin(), line.end());
        removeAll(_text, "BA_ ");
        _messageMark.assign("BO_ ");
        _messageMark.append(rawId.begin(), rawId.end());
        removeAll(_text, _messageMark);
        std::erase_if(_text, [](char c) { return c == ';' || c == '"'; });
        const std::string_view name = std::string_view(_text).substr(0, _text.find(' '));
        _any = true;
        for (const auto& [known, attribute] : messageAttributeNames)
            if (name == known && !_values[size_t(attribute)])
                _values[size_t(attribute)] = value;
    }

    bool isEmpty() const { return !_any; }
    bool contains(MessageAttribute attribute) const {
        return _values[size_t(attribute)].has_value();
    }
    qint64 value(MessageAttribute attribute) const {
        return _values[size_t(attribute)].value_or(0);
    }

private:
    bool _any = false;
    std::array<std::optional<qint64>, messageAttributeNames.size()> _values;
    std::string _text;
    std::string _messageMark;
};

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
    // The stored text is a few times the file's size. The capacity is an upper bound for every
    // usual file, backed by huge pages where the kernel allows; the pages left unwritten are never
    // touched, and squeeze() gives them back. Until the text is written the capacity is the
    // reading's scratch memory: the index's lines and tables fill its first pages, which the text
    // then takes over instead of fresh ones.
    const qint64 inputSize = isStringList ? QFileInfo(fileName).size() : fileName.size();
    QByteArray& text = result.storedText;
    text.reserve(qsizetype(
        hugePageBufferCapacity(size_t(std::max<qsizetype>(qsizetype(inputSize) * 8, 1 << 16)))));
    adviseHugePages(text.data(), size_t(text.capacity()));
    text.resize(text.capacity());
    {
        std::pmr::monotonic_buffer_resource scratch(text.data(), size_t(text.size()));
        const DbcLineIndex index(fileName, isStringList, &scratch);
        _encoding = index.encoding();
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
        buildbasicData(index, &scratch);
        // The file's text goes before the stored text, several times its size, is written.
        keepRecordTexts();
    }
    text.resize(0);
    releaseFreedHeapPages();
    if (_applCanNodeList.empty())
        throw DbcParseError("The DBC file holds no message: nothing to store.");
    result.messageCount = qsizetype(_applCanNodeList.size());
    // The interaction-layer records and the configuration message read the records only, and the
    // text takes the message after its first sections: it is built beside them.
    std::future<QByteArray> configMessage = std::async([this] {
        buildIlMessages();
        return buildConfigMessage();
    });
    writeStoredText(result, configMessage);
    if (_encoding == DbcTextEncoding::Utf8) {
        // The writer took the UTF-8 bytes for ISO-8859-1 characters and wrote each as the
        // character of that code; decoding gives the bytes back.
        text = QString::fromUtf8(text).toLatin1();
    }
    text.squeeze();
    return result;
}

void DbcFileParser::writeStoredText(DbcParseResult& result,
                                    std::future<QByteArray>& configMessage) {
    JsonPrettyWriter writer(result.storedText);
    writer.beginObject();
    writer.member("CAN_CHANNEL", QStringView(result.canChannel));
    writeParametesA(writer);
    writeParametesC(writer);
    writeParametesD(writer);
    result.configMessage = configMessage.get();
    writer.key("VelmarBoxData");
    writer.beginArray();
    for (const char byte : std::as_const(result.configMessage))
        writer.value(qint64(static_cast<unsigned char>(byte)));
    writer.endArray();
    writeSignalLayout(writer);
    writer.endObject();
}

DbcFileParser::ReadingTables::ReadingTables(std::pmr::memory_resource* memory)
    : signalNames(memory), senderPlaces(memory) {}

void DbcFileParser::buildbasicData(const DbcLineIndex& index, std::pmr::memory_resource* scratch) {
    _applCanNodeList.clear();
    _signals.clear();
    _fieldSignals.clear();
    _valueDescriptions.clear();
    _ownedTexts.clear();
    _signalAttributes.clear();
    _valueTableSignals.clear();
    _senders.clear();
    _baudrate = index.baudrateText()
                    ? index.baudrateText()->trimmed().section(QLatin1Char(';'), 0, 0)
                    : QStringLiteral("500000");

    const DbcLineIndex::Lines& lines = index.lines();
    const int lineCount = int(lines.size());
    _applCanNodeList.reserve(size_t(index.messageLineCount()));
    _senders.reserve(size_t(index.messageLineCount()));
    // Every signal comes from a signal line or stands for a message line: their counts bound the
    // records and the lists of them, and the capacity left unused is never touched. A list that
    // grew instead would be copied to fresh memory again and again.
    const size_t signalBound = size_t(index.signalLineCount() + index.messageLineCount());
    _signals.reserve(signalBound);
    _fieldSignals.reserve(signalBound);
    _signalAttributes.reserve(signalBound);
    _valueTableSignals.reserve(signalBound);
    ReadingTables tables(scratch);
    tables.signalNames.reserve(qsizetype(signalBound));
    tables.senderPlaces.reserve(index.messageLineCount());
    // A value description takes at least three characters: a digit and two quotes.
    _valueDescriptions.reserve(size_t(index.valueTableTextSize() / 3));
    QVarLengthArray<char, 64> startValueBuffer;
    std::vector<FieldSignal> fieldSignals;
    MessageAttributes attributes;
    QByteArray syntheticLine;
    int current = 0;
    while (current < lineCount) {
        if (index.kindOf(current) != LineKind::Message) {
            ++current;
            continue;
        }
        const QLatin1StringView messageLine = lines.at(current);
        const dbc_line_fields::MessageLine fields = dbc_line_fields::messageLine(messageLine);
        if (fields.fieldCount < 5)
            reject(current, QStringLiteral("the message line has fewer than five fields"),
                   messageLine);
        CanNodeOjc message;
        const QLatin1StringView rawIdText = fields.id;
        message.messageRawId = integerOrZero(rawIdText);
        message.messageId = message.messageRawId & 0xFFFFFFFF & ~bit31;
        message.messageName = fields.name;
        message.nameHasColon = fields.hasColon;
        message.messageDlc = integerOrZero(fields.length);
        message.messageSender = fields.sender;
        message.isSender = isSimulated(fields.sender);
        if (message.messageDlc > maxMessageLength)
            reject(current,
                   QStringLiteral("the message length is above %1 bytes").arg(maxMessageLength),
                   messageLine);
        message.firstSignal = qsizetype(_signals.size());
        // The pseudo-message that holds signals bound to no message is no message of the bus.
        const bool independentSignals = fields.name == independentSignalsName;
        // Start values and comments name the message by its number, value tables and attributes
        // by its identifier as written; the two differ only for an unusual spelling ("+5", "05").
        std::array<char, 24> idDigits;
        const QLatin1StringView idNumber(
            idDigits.data(),
            std::to_chars(idDigits.data(), idDigits.data() + idDigits.size(), message.messageRawId)
                .ptr);
        const bool idAsWritten = idNumber == rawIdText;
        const DbcLineIndex::MessageLines* const messageLines = index.messageLines(idNumber);
        const DbcLineIndex::MessageLines* const writtenMessageLines =
            idAsWritten ? messageLines : index.messageLines(rawIdText);
        attributes.clear();
        fieldSignals.clear();

        bool firstLine = true;
        std::optional<qint64> previousStartBit;
        bool recorded = false;
        int line = current + 1;
        for (;;) {
            Words f;
            bool synthetic = false;
            while (line < lineCount && index.kindOf(line) == LineKind::Blank)
                ++line; // blank lines inside a message
            const int signalLineNumber = line < lineCount ? line : current;
            if (line < lineCount && index.kindOf(line) == LineKind::Signal) {
                f = dbc_line_fields::signalFields(lines.at(line));
                ++line;
            } else if (firstLine) {
                // A message without signal lines is one signal "Reserved" over all its bytes.
                syntheticLine = "SG_ Reserved : 0|" + QByteArray::number(message.messageDlc * 8) +
                                "@1+ (1,0) [0|0]  ";
                syntheticLine.append(fields.sender.data(), fields.sender.size());
                f = words(QLatin1StringView(syntheticLine), true);
                synthetic = true;
            } else {
                break;
            }
            if (independentSignals) {
                firstLine = false;
                continue;
            }
            const QLatin1StringView sourceLine =
                synthetic ? messageLine : lines.at(signalLineNumber);
            if (f.size() < 3)
                reject(signalLineNumber, QStringLiteral("the signal line lacks fields"),
                       sourceLine);
            QLatin1StringView multiplexIndicator;
            if (f.at(2) != colonField) {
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
            signal.signalName = synthetic ? syntheticSignalName : ownedWithout(f.at(1), ':');
            const QLatin1StringView bitField = f.at(3);
            const QLatin1StringView scaling = f.at(4);
            const QLatin1StringView range = f.at(5);
            if (!latin1::contains(bitField, '|'))
                reject(signalLineNumber, QStringLiteral("the signal's bit field lacks \"|\""),
                       sourceLine);
            if (!latin1::contains(scaling, ',') || !latin1::contains(scaling, '('))
                reject(signalLineNumber,
                       QStringLiteral("the signal's scaling lacks \"(\" or \",\""), sourceLine);
            if (!latin1::contains(range, '|') || !latin1::contains(range, '['))
                reject(signalLineNumber, QStringLiteral("the signal's range lacks \"[\" or \"|\""),
                       sourceLine);
            signal.startBit = integerOrZero(textBefore(textBefore(bitField, '|'), '@'));
            signal.signalLength = integerOrZero(between(bitField, '|', '@'));
            if (signal.startBit < 0 || signal.signalLength < 0)
                reject(signalLineNumber,
                       QStringLiteral("the signal's start bit or length is negative"), sourceLine);
            QLatin1StringView factorText = textBefore(scaling, ',');
            while (latin1::startsWith(factorText, '('))
                factorText = factorText.sliced(1);
            signal.signaFactor = decimalDouble(factorText).value_or(1.0);
            signal.signaoffset = decimalDouble(between(scaling, ',', ')')).value_or(0.0);
            const QLatin1StringView lowPart = textBefore(range, '|');
            const qsizetype bracket = latin1::find(lowPart, '[');
            signal.signalMin =
                bracket < 0
                    ? 0.0
                    : decimalDouble(textBefore(lowPart.sliced(bracket + 1), '[')).value_or(0.0);
            signal.signalMax = decimalDouble(between(range, '|', ']')).value_or(0.0);

            const qsizetype orderAt = latin1::find(bitField, '@');
            signal.bigEndian = orderAt >= 0 && orderAt + 1 < bitField.size() &&
                               bitField.data()[orderAt + 1] == '0';
            // The signal stands for the bits it names in a frame; the stand-in of a message
            // without signal lines covers the message's length, which is bounded above.
            if (!synthetic &&
                !fitsFrame(signal.startBit, signal.signalLength, signal.bigEndian, canFrameBits))
                reject(signalLineNumber,
                       QStringLiteral("the signal's start bit and length do not fit a frame of "
                                      "%1 bits")
                           .arg(canFrameBits),
                       sourceLine);

            const DbcLineIndex::SignalLines* const signalLines =
                index.signalLines(idNumber, signal.signalName);
            // Start value: the signal's own raw attribute, else the message's start bytes.
            if (signalLines && signalLines->startValue) {
                signal.startRaw =
                    integerOrZero(startValueText(*signalLines->startValue, startValueBuffer));
            } else if (messageLines && messageLines->startValue) {
                SignalDefinition placement;
                placement.startBit = signal.startBit;
                placement.length = signal.signalLength;
                placement.byteOrder = signal.bigEndian ? SignalDefinition::ByteOrder::BigEndian
                                                       : SignalDefinition::ByteOrder::LittleEndian;
                signal.startRaw = qint64(placement.rawBits(
                    startBytes(startValueText(*messageLines->startValue, startValueBuffer))));
            }

            bool hasTable = false;
            if (!synthetic) {
                const DbcLineIndex::SignalLines* const writtenLines =
                    idAsWritten ? signalLines : index.signalLines(rawIdText, signal.signalName);
                if (writtenLines && writtenLines->valueTable) {
                    if (const auto table = buildSignalValues(*writtenLines->valueTable)) {
                        std::tie(signal.firstValueDescription, signal.valueDescriptionCount) =
                            *table;
                        hasTable = true;
                    }
                }
                signal.isSigned = orderAt >= 0 && latin1::find(bitField, '-', orderAt) >= 0;
                const char valueType = writtenLines ? writtenLines->valueType.value_or('\0') : '\0';
                if (valueType == '1' && signal.signalLength == 32)
                    signal.valueType = SignalDefinition::ValueType::Float;
                else if (valueType == '2' && signal.signalLength == 64)
                    signal.valueType = SignalDefinition::ValueType::Double;
                signal.unit = ownedWithout(f.at(6), '"');
                signal.multiplexIndicator = multiplexIndicator;
            }

            // Two signals at the same start bit in a row (multiplexed alternatives): the field
            // lines keep the first.
            const qint32 signalIndex = qint32(_signals.size());
            if (previousStartBit != signal.startBit) {
                if (signalLines && signalLines->commentLine) {
                    const int comment = *signalLines->commentLine;
                    const QLatin1StringView commentLine = lines.at(comment);
                    if (!latin1::contains(commentLine, '"'))
                        reject(comment, QStringLiteral("the signal comment has no text in quotes"),
                               commentLine);
                }
                NamePlaces& names = tables.signalNames[signal.signalName];
                if (hasTable && !names.valueTableListed) {
                    _valueTableSignals.push_back(signalIndex);
                    names.valueTableListed = true;
                }
                previousStartBit = signal.startBit;
                fieldSignals.push_back({signalIndex, &names});
            }
            _signals.push_back(signal);
            if (!recorded) {
                if (writtenMessageLines)
                    index.forEachAttributeLine(*writtenMessageLines, [&](int attributeLine) {
                        attributes.read(lines.at(attributeLine), rawIdText);
                    });
                recorded = true;
            }
            firstLine = false;
        }

        message.signalCount = qsizetype(_signals.size()) - message.firstSignal;
        if (!attributes.isEmpty()) {
            message.hasAttributes = true;
            message.hasCycleTime = attributes.contains(MessageAttribute::CycleTimeFast) ||
                                   attributes.contains(MessageAttribute::CycleTime);
            CanIlMessageClass& record = message.ilRecord;
            record.canIdIl = message.messageId;
            record.dlc = message.messageDlc;
            record.genMsgCycleTime = attributes.value(MessageAttribute::CycleTime);
            record.genMsgCycleTimeFast = attributes.value(MessageAttribute::CycleTimeFast);
            record.genMsgDelayTime = attributes.value(MessageAttribute::DelayTime);
            record.genMsgILSupport = attributes.value(MessageAttribute::ILSupport);
            record.genMsgStartDelayTime = attributes.value(MessageAttribute::StartDelayTime);
            record.nmMessage = attributes.value(MessageAttribute::NmMessage);
            record.nmhMessage = attributes.value(MessageAttribute::NmhMessage);
        }
        if (!fieldSignals.empty())
            finishMessage(message, fieldSignals, tables);
        current = line;
    }
}

[[noreturn]] void DbcFileParser::reject(int lineNumber, const QString& problem,
                                        QLatin1StringView line) const {
    throw DbcParseError(QStringLiteral("Line %1 of the DBC file %2: \"%3\"")
                            .arg(lineNumber + 1)
                            .arg(problem, decodedText(line, _encoding).left(120))
                            .toStdString());
}

// Whether the box simulates a message's sending node: the node map says so, or has no word of
// the node.
bool DbcFileParser::isSimulated(QLatin1StringView sender) const {
    if (_encoding != DbcTextEncoding::Latin1)
        return _nodeMap.value(decodedText(sender, _encoding), true);
    for (auto it = _nodeMap.cbegin(); it != _nodeMap.cend(); ++it)
        if (it.key() == sender)
            return it.value();
    return true;
}

// Copies the texts the records point at out of the file's text into one text of their own.
void DbcFileParser::keepRecordTexts() {
    qsizetype size = 0;
    const auto count = [&size](QLatin1StringView text) { size += text.size(); };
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
    QByteArray kept(size, Qt::Uninitialized);
    char* out = kept.data();
    const auto keep = [&out](QLatin1StringView& text) {
        const QLatin1StringView copy(out, text.size());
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
    // A moved array keeps its bytes where they are, so the views stay valid.
    _recordTexts = std::move(kept);
    _ownedTexts.clear();
}

// Records a message that has field lines: its field signals by start bit, its place among the
// senders and its signals' places among the signal attributes.
void DbcFileParser::finishMessage(CanNodeOjc& message, std::vector<FieldSignal>& fieldSignals,
                                  ReadingTables& tables) {
    std::stable_sort(fieldSignals.begin(), fieldSignals.end(),
                     [this](const FieldSignal& a, const FieldSignal& b) {
                         return _signals[size_t(a.signal)].startBit <
                                _signals[size_t(b.signal)].startBit;
                     });
    message.firstFieldSignal = qsizetype(_fieldSignals.size());
    message.fieldSignalCount = qsizetype(fieldSignals.size());
    const qsizetype messageIndex = qsizetype(_applCanNodeList.size());
    ListPlace& sender = tables.senderPlaces[message.messageId];
    if (sender.at >= 0) {
        _senders[size_t(sender.at)] = messageIndex;
    } else {
        sender.at = qsizetype(_senders.size());
        _senders.push_back(messageIndex);
    }
    for (const auto& [signalIndex, names] : fieldSignals) {
        _fieldSignals.push_back(signalIndex);
        ListPlace& place = names->attribute;
        if (place.at >= 0) {
            _signalAttributes[size_t(place.at)] = signalIndex;
        } else {
            place.at = qsizetype(_signalAttributes.size());
            _signalAttributes.push_back(signalIndex);
        }
    }
    _applCanNodeList.push_back(message);
}

// A value table: pairs of a whole number (sign kept) and its quoted description, up to ";" or
// the line end, put into the value-description list; a repeated number keeps its first place
// and takes the last description. The table's first entry and size, or nullopt when the pairs
// do not line up (a number without a description, text that is not a number, an unterminated
// quote); nothing is kept then.
std::optional<std::pair<qint32, qint32>> DbcFileParser::buildSignalValues(QLatin1StringView text) {
    const size_t first = _valueDescriptions.size();
    const auto refuse = [&] {
        _valueDescriptions.resize(first);
        return std::nullopt;
    };
    const char* const data = text.data();
    qsizetype i = 0;
    const auto skipBlanks = [&] {
        while (i < text.size() && latin1::isSpace(data[i]))
            ++i;
    };
    for (;;) {
        skipBlanks();
        if (i >= text.size() || data[i] == ';')
            return std::pair(qint32(first), qint32(_valueDescriptions.size() - first));
        const qsizetype numberStart = i;
        while (i < text.size() && !latin1::isSpace(data[i]) && data[i] != '"')
            ++i;
        const QLatin1StringView number = text.sliced(numberStart, i - numberStart);
        const QLatin1StringView digits =
            latin1::startsWith(number, '-') || latin1::startsWith(number, '+') ? number.sliced(1)
                                                                               : number;
        if (digits.isEmpty() || !std::all_of(digits.begin(), digits.end(), latin1::isDigit))
            return refuse();
        skipBlanks();
        if (i >= text.size() || data[i] != '"')
            return refuse();
        const qsizetype close = latin1::find(text, '"', i + 1);
        if (close < 0)
            return refuse();
        const QLatin1StringView description = trimmedText(text.sliced(i + 1, close - i - 1));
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

// Without white space at its ends. In UTF-8 only ASCII white space is cut: the bytes 0x85 and
// 0xA0 are parts of other characters there.
QLatin1StringView DbcFileParser::trimmedText(QLatin1StringView text) const {
    if (_encoding == DbcTextEncoding::Latin1)
        return latin1::trimmed(text);
    const auto isAsciiSpace = [](char c) { return uchar(c) < 0x80 && latin1::isSpace(c); };
    while (!text.isEmpty() && isAsciiSpace(text.front().toLatin1()))
        text = text.sliced(1);
    while (!text.isEmpty() && isAsciiSpace(text.back().toLatin1()))
        text.chop(1);
    return text;
}

// The text without any `removed`: a view of it when only its ends are cut, else an owned copy.
QLatin1StringView DbcFileParser::ownedWithout(QLatin1StringView text, char removed) {
    QLatin1StringView inner = text;
    if (latin1::startsWith(inner, removed))
        inner = inner.sliced(1);
    if (latin1::endsWith(inner, removed))
        inner.chop(1);
    if (!latin1::contains(inner, removed))
        return inner;
    QByteArray owned;
    std::copy_if(inner.begin(), inner.end(), std::back_inserter(owned),
                 [removed](char c) { return c != removed; });
    _ownedTexts.append(owned);
    return QLatin1StringView(_ownedTexts.constLast());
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
                        .arg(decodedText(signal.signalName, _encoding),
                             decodedText(message.messageName, _encoding) +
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
    _ilMessages.reserve(qsizetype(_applCanNodeList.size()));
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
        writer.member(factorKey, signal.signaFactor);
        writer.member(offsetKey, signal.signaoffset);
        writer.member(minimumKey, signal.signalMin);
        writer.member(maximumKey, signal.signalMax);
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
    std::array<char, 20> digits;
    for (const CanNodeOjc& message : _applCanNodeList) {
        writer.beginString();
        writer.stringPart(message.isSender ? "TX" : "RX");
        writer.stringPart(" CAN Message  ");
        writer.stringPart(message.messageName);
        if (message.nameHasColon)
            writer.stringPart(":");
        writer.stringPart("  0x");
        writer.stringPart(hexText(message.messageId, digits));
        writer.endString();
    }
    writer.endArray();
}

// "Data_Map" and "Init_Data_Map": per message its field lines "<name>  :   <width>" and initial
// values "<name>  :   <value>", the signals by start bit, the gaps between them and after the
// last as "Reserved_bits_<n>" of up to 32 bits, a signal longer than 32 bits cut likewise; then
// "Signals_Values_Map".
void DbcFileParser::writeParametesD(JsonPrettyWriter& writer) const {
    std::array<char, 20> digits;
    for (const bool initialValues : {false, true}) {
        writer.key(initialValues ? "Init_Data_Map" : "Data_Map");
        writer.beginArray();
        for (const CanNodeOjc& message : _applCanNodeList) {
            writer.beginArray();
            const auto addLine = [&](const auto& writeName, qint64 width, const auto& writeValue) {
                writer.beginString();
                writeName();
                writer.stringPart(separator);
                if (initialValues)
                    writeValue();
                else
                    writer.stringPart(decimalText(width, digits));
                writer.endString();
            };
            const auto zero = [&] { writer.stringPart("0"); };
            qint64 cursor = 0;
            qint64 reserve = 0;
            const auto fillGap = [&](qint64 gap) {
                const auto reservedLine = [&](qint64 width) {
                    addLine(
                        [&] {
                            writer.stringPart(dbcFillerName);
                            writer.stringPart(decimalText(reserve++, digits));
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
                const auto name = [&] { writer.stringPart(signal.signalName); };
                if (signal.signalLength <= 32) {
                    addLine(name, signal.signalLength, [&] {
                        if (!signal.startRaw)
                            return zero();
                        // The start value on the signal's own scale, as hexadecimal digits
                        // filled with zeros to the signal's length.
                        const std::string_view value =
                            hexText(truncated(double(*signal.startRaw) * signal.signaFactor +
                                              signal.signaoffset),
                                    digits);
                        // As many as the longest signal of this kind takes.
                        constexpr std::string_view zeros("00000000000000000000000000000000");
                        writer.stringPart(
                            zeros.substr(0, size_t(std::max<qint64>(
                                                signal.signalLength - qint64(value.size()), 0))));
                        writer.stringPart(value);
                    });
                } else {
                    qint64 remaining = signal.signalLength;
                    int piece = 0;
                    const auto pieceName = [&] {
                        name();
                        writer.stringPart(decimalText(piece++, digits));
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
        writeValueDescriptions(writer, valueDescriptionsOf(signal));
    }
    writer.endObject();
}

ValueDescriptionSpan DbcFileParser::valueDescriptionsOf(const CanSignalObj& signal) const {
    if (signal.valueDescriptionCount <= 0)
        return {};
    return ValueDescriptionSpan(_valueDescriptions.data() + signal.firstValueDescription,
                                size_t(signal.valueDescriptionCount));
}

// The layout is the last use of the signal records, and half the stored text: their pages go back
// as the writer passes them, so that the records and the whole text are not held at once.
void DbcFileParser::writeSignalLayout(JsonPrettyWriter& writer) {
    PassedElementsRelease release(_signals);
    writer.key(CAN_SIGNAL_LAYOUT);
    writer.beginArray();
    for (const CanNodeOjc& message : _applCanNodeList) {
        writer.beginArray();
        for (qsizetype i = 0; i < message.signalCount; ++i) {
            const CanSignalObj& signal = _signals[size_t(message.firstSignal + i)];
            if (signal.synthetic)
                continue;
            writeSignalLayoutEntry(writer, signal, valueDescriptionsOf(signal));
        }
        writer.endArray();
        // Messages keep their signals in the order of the file, one after the other.
        release.passed(size_t(message.firstSignal + message.signalCount));
    }
    writer.endArray();
    HugePageVector<CanSignalObj>().swap(_signals);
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
    const DbcLineIndex::Lines& lines = index.lines();
    const auto nodeLine = std::find_if(lines.begin(), lines.end(), [](QLatin1StringView line) {
        return latin1::find(line, QLatin1StringView("BU_:")) >= 0;
    });
    if (nodeLine == lines.end())
        throw DbcParseError("The DBC file has no node list (no \"BU_:\" line).");
    QStringList nodes;
    for (const QLatin1StringView word : dbc_line_fields::words(*nodeLine))
        nodes.append(decodedText(word, index.encoding()));
    for (const QLatin1StringView line : lines) {
        if (!dbc_line_fields::isMessageLine(line))
            continue;
        const dbc_line_fields::MessageLine message = dbc_line_fields::messageLine(line);
        const QString sender = decodedText(message.sender, index.encoding());
        if (message.name != independentSignalsName && !sender.isEmpty() && !nodes.contains(sender))
            nodes.prepend(sender);
    }
    return nodes;
}

std::unique_ptr<ParameterCanObj> DbcFileParser::fnGetListData() {
    return BusModelReader::read();
}

} // namespace velmar
