#include "busdb/dbc_file_parser.h"

#include "busdb/bus_model_reader.h"
#include "busdb/can_config_message.h"
#include "busdb/dbc_line_fields.h"
#include "busdb/dbc_line_index.h"
#include "busdb/enciphered_json_file.h"
#include "busdb/signal_layout_json.h"

#include <QDebug>
#include <QFileInfo>
#include <QVarLengthArray>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>

namespace velmar {

namespace {

using Json = nlohmann::ordered_json;

// Longest message the reader lays out; far above CAN FD's 64 bytes and J1939's 1785, low
// enough that a mistyped length cannot make the reader produce millions of filler lines.
constexpr qint64 maxMessageLength = 4096;
constexpr qint64 initialBufferBits = 64 * 8;
constexpr qint64 bit31 = qint64(1) << 31;

const QLatin1String independentSignalsName("VECTOR__INDEPENDENT_SIG_MSG");
const std::string separator("  :   ");
const std::string reservedName("Reserved_bits_");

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

QString hexText(qint64 value) {
    return value < 0 ? QLatin1Char('-') + QString::number(-quint64(value), 16).toUpper()
                     : QString::number(value, 16).toUpper();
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

// A value table: pairs of a whole number (sign kept) and its quoted description, up to ";" or
// the line end. Nullopt when the pairs do not line up (a number without a description, text
// that is not a number, an unterminated quote).
std::optional<QList<QPair<QString, QString>>> valueTable(QStringView text) {
    QList<QPair<QString, QString>> table;
    qsizetype i = 0;
    const auto skipBlanks = [&] {
        while (i < text.size() && text[i].isSpace())
            ++i;
    };
    for (;;) {
        skipBlanks();
        if (i >= text.size() || text[i] == QLatin1Char(';'))
            return table;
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
            return std::nullopt;
        skipBlanks();
        if (i >= text.size() || text[i] != QLatin1Char('"'))
            return std::nullopt;
        const qsizetype close = text.indexOf(QLatin1Char('"'), i + 1);
        if (close < 0)
            return std::nullopt;
        const QString key = number.toString();
        const QString description = text.mid(i + 1, close - i - 1).trimmed().toString();
        const auto existing = std::find_if(table.begin(), table.end(),
                                           [&](const auto& pair) { return pair.first == key; });
        if (existing != table.end())
            existing->second = description;
        else
            table.append({key, description});
        i = close + 1;
    }
}

Json tableToJson(const QList<QPair<QString, QString>>& table) {
    Json object = Json::object();
    // Reserved: a growing ordered map copies its entries, since their keys are const.
    object.get_ref<Json::object_t&>().reserve(size_t(table.size()));
    // valueTable() has merged repeated values, so every key is new.
    for (const auto& [value, description] : table)
        appendMember(object, utf8(value), utf8(description));
    return object;
}

// The text after a start-value prefix, with every ";" and double quote removed.
QString startValueText(QStringView text) {
    return text.toString().remove(QLatin1Char(';')).remove(QLatin1Char('"'));
}

// Bytes of a GenMsgStartValue text: successive pairs of hexadecimal digits, filled with zeros
// to a multiple of four bytes.
QByteArray startBytes(const QString& text) {
    const auto hexDigit = [](QChar c) {
        return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
               (c >= QLatin1Char('a') && c <= QLatin1Char('f')) ||
               (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
    };
    QByteArray bytes;
    for (qsizetype i = 0; i + 1 < text.size();) {
        if (hexDigit(text[i]) && hexDigit(text[i + 1])) {
            bytes.append(char(QStringView(text).mid(i, 2).toInt(nullptr, 16)));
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

bool DbcParseResult::isError() const {
    return !map.contains("VelmarBoxData");
}

QString DbcParseResult::errorText() const {
    if (!isError() || map.empty())
        return QString();
    return QString::fromStdString(map.begin().key());
}

QByteArray DbcParseResult::configMessage() const {
    QByteArray bytes;
    if (isError())
        return bytes;
    for (const Json& value : map.at("VelmarBoxData"))
        bytes.append(char(value.get<int>()));
    return bytes;
}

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
        result.map = parseLocal(fileName, isStringList);
    } catch (const std::exception& error) {
        qWarning().noquote() << "DBC import failed:" << error.what();
        result.map = Json::object();
        result.map[error.what()] = -1;
        return result;
    }
    result.saveError = saveSignalValues(result.map);
    return result;
}

Json DbcFileParser::parseLocal(const QString& fileName, bool isStringList) {
    const DbcLineIndex index(fileName, isStringList);
    _result = Json::object();
    // Growing the top-level object would copy the large lists already in it.
    _result.get_ref<Json::object_t&>().reserve(12);
    _busType = index.busTypeText() ? index.busTypeText()
                                         ->trimmed()
                                         .section(QLatin1Char(';'), 0, 0)
                                         .remove(QLatin1Char('"'))
                                   : QStringLiteral("CAN");
    if (_thisChannel == QLatin1String("channel0") && _busType.contains(QLatin1String("CAN FD"))) {
        _result["CAN_CHANNEL"] = "CAN FD";
        _thisChannel = QStringLiteral("channel1");
    } else {
        _result["CAN_CHANNEL"] = "CAN";
    }
    buildbasicData(index);
    if (_applCanNodeList.isEmpty())
        throw DbcParseError("The DBC file holds no message: nothing to store.");
    buildIlMessages();
    writeParametesA();
    writeParametesC();
    writeParametesD();
    const QByteArray config = buildConfigMessage();
    Json bytes = Json::array();
    for (const char byte : config)
        bytes.push_back(static_cast<unsigned char>(byte));
    _result["VelmarBoxData"] = std::move(bytes);
    writeSignalLayout();
    return std::exchange(_result, Json::object());
}

void DbcFileParser::buildbasicData(const DbcLineIndex& index) {
    _applCanNodeList.clear();
    _canObjId.clear();
    _canObjDlc.clear();
    _headerList = Json::array();
    _fieldLines = Json::array();
    _initLines = Json::array();
    _valueTables = {};
    _baudrate = index.baudrateText()
                    ? index.baudrateText()->trimmed().section(QLatin1Char(';'), 0, 0)
                    : QStringLiteral("500000");

    const QList<QStringView>& lines = index.lines();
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
        const QString rawIdText = fields.id.toString();
        message.messageRawId = integerOrZero(rawIdText);
        message.messageId = message.messageRawId & 0xFFFFFFFF & ~bit31;
        message.messageName =
            fields.hasColon ? fields.name.toString() + QLatin1Char(':') : fields.name.toString();
        message.messageDlc = integerOrZero(fields.length);
        message.messageSender = fields.sender.toString();
        message.isSender = _nodeMap.value(message.messageSender, true);
        if (message.messageDlc > maxMessageLength)
            reject(current,
                   QStringLiteral("the message length is above %1 bytes").arg(maxMessageLength),
                   messageLine);
        // The pseudo-message that holds signals bound to no message is no message of the bus.
        const bool independentSignals = fields.name == independentSignalsName;
        const QString idNumber = QString::number(message.messageRawId);
        QMap<QString, qint64> attributes;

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
                syntheticLine =
                    QStringLiteral("SG_ Reserved : 0|") + QString::number(message.messageDlc * 8) +
                    QStringLiteral("@1+ (1,0) [0|0] ") + QLatin1Char(' ') + message.messageSender;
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
            QString multiplexIndicator;
            if (f.at(2) != u":") {
                multiplexIndicator = f.at(2).toString();
                f.remove(2);
            }
            if (f.size() <= 6) {
                firstLine = false;
                continue;
            }
            CanSignalObj signal;
            signal.signalName = f.at(1).toString();
            if (signal.signalName.contains(QLatin1Char(':')))
                signal.signalName.remove(QLatin1Char(':'));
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
                signal.startRaw = integerOrZero(startValueText(*text));
            } else if (const auto messageText = index.messageStartValue(idNumber)) {
                SignalDefinition placement;
                placement.startBit = signal.startBit;
                placement.length = signal.signalLength;
                placement.byteOrder = signal.bigEndian ? SignalDefinition::ByteOrder::BigEndian
                                                       : SignalDefinition::ByteOrder::LittleEndian;
                signal.startRaw =
                    qint64(placement.rawBits(startBytes(startValueText(*messageText))));
            }
            if (signal.startRaw)
                signal.startValue =
                    truncated(double(*signal.startRaw) * signal.signaFactor + signal.signaoffset);

            std::optional<QList<QPair<QString, QString>>> table;
            if (!synthetic) {
                if (const auto text = index.valueTableText(rawIdText, signal.signalName))
                    table = valueTable(*text);
                SignalDefinition definition;
                definition.name = signal.signalName;
                definition.startBit = signal.startBit;
                definition.length = signal.signalLength;
                if (signal.bigEndian)
                    definition.byteOrder = SignalDefinition::ByteOrder::BigEndian;
                definition.isSigned = orderAt >= 0 && find(bitField, u'-', orderAt) >= 0;
                const QChar valueType = index.valueType(rawIdText, signal.signalName);
                if (valueType == QLatin1Char('1') && signal.signalLength == 32)
                    definition.valueType = SignalDefinition::ValueType::Float;
                else if (valueType == QLatin1Char('2') && signal.signalLength == 64)
                    definition.valueType = SignalDefinition::ValueType::Double;
                definition.factor = signal.signaFactor;
                definition.offset = signal.signaoffset;
                definition.minimum = signal.signalMin;
                definition.maximum = signal.signalMax;
                definition.unit = f.at(6).toString().remove(QLatin1Char('"'));
                definition.multiplexIndicator = multiplexIndicator;
                definition.valueDescriptions = table.value_or(QList<QPair<QString, QString>>());
                message.signalDefinitions.append(std::move(definition));
            }

            // Two signals at the same start bit in a row (multiplexed alternatives): the field
            // lines keep the first.
            if (previousStartBit != signal.startBit) {
                if (const auto comment = index.signalCommentLine(idNumber, signal.signalName)) {
                    const QStringView commentLine = lines.at(*comment);
                    const qsizetype open = commentLine.indexOf(QLatin1Char('"'));
                    if (open < 0)
                        reject(*comment, QStringLiteral("the signal comment has no text in quotes"),
                               commentLine);
                    const qsizetype close = commentLine.indexOf(QLatin1Char('"'), open + 1);
                    signal.comment =
                        commentLine.mid(open + 1, close < 0 ? -1 : close - open - 1).toString();
                }
                if (table && !_valueTables.contains(signal.signalName))
                    _valueTables.insertOrAssign(signal.signalName, tableToJson(*table));
                previousStartBit = signal.startBit;
                message.messageSignals.append(std::move(signal));
            }
            if (!recorded) {
                for (const int attributeLine : index.messageAttributeLines(rawIdText)) {
                    const QString text = lines.at(attributeLine).toString();
                    QString valueText = text.section(QLatin1Char(' '), -1);
                    valueText.remove(QLatin1Char(';'));
                    QString rest = text;
                    rest.remove(QLatin1String("BA_ "))
                        .remove(QLatin1String("BO_ ") + rawIdText)
                        .remove(QLatin1Char(';'))
                        .remove(QLatin1Char('"'));
                    const QString name = rest.section(QLatin1Char(' '), 0, 0);
                    if (valueText.size() < 10 && !attributes.contains(name))
                        attributes.insert(name, integerOrZero(valueText));
                }
                _canObjId.append(message.messageId);
                _canObjDlc.append(message.messageDlc);
                recorded = true;
            }
            firstLine = false;
        }

        if (!attributes.isEmpty())
            message.dictAttributesValues.append(attributes);
        std::stable_sort(
            message.messageSignals.begin(), message.messageSignals.end(),
            [](const CanSignalObj& a, const CanSignalObj& b) { return a.startBit < b.startBit; });
        if (!message.messageSignals.isEmpty()) {
            parseCanStruct(message, message.isSender ? QStringLiteral("TX") : QStringLiteral("RX"));
            _applCanNodeList.append(std::move(message));
        }
        current = line;
    }
}

void DbcFileParser::parseCanStruct(const CanNodeOjc& message, const QString& direction) {
    _headerList.push_back((direction + QStringLiteral(" CAN Message  ") + message.messageName +
                           QStringLiteral("  0x") +
                           QString::number(message.messageId, 16).toUpper())
                              .toStdString());
    // The lines go straight into the result's JSON text form (UTF-8), the way they are stored.
    Json fields = Json::array();
    Json inits = Json::array();
    const auto addLine = [&](const std::string& name, qint64 width, const std::string& value) {
        fields.push_back(name + separator + std::to_string(width));
        inits.push_back(name + separator + value);
    };
    qint64 cursor = 0;
    int reserve = 0;
    const auto fillGap = [&](qint64 gap) {
        while (gap > 32) {
            addLine(reservedName + std::to_string(reserve++), 32, "0");
            gap -= 32;
        }
        addLine(reservedName + std::to_string(reserve++), gap, "0");
    };
    for (const CanSignalObj& signal : message.messageSignals) {
        // Start bit and length are non-negative and the length is bounded, so the end fits.
        const qint64 end =
            signal.startBit > std::numeric_limits<qint64>::max() - signal.signalLength
                ? std::numeric_limits<qint64>::max()
                : signal.startBit + signal.signalLength;
        if (message.messageDlc < end / 8)
            break;
        if (signal.startBit > cursor)
            fillGap(signal.startBit - cursor);
        const std::string name = utf8(signal.signalName);
        if (signal.signalLength <= 32) {
            addLine(name, signal.signalLength,
                    signal.startValue ? hexText(*signal.startValue)
                                            .rightJustified(signal.signalLength, QLatin1Char('0'))
                                            .toStdString()
                                      : std::string("0"));
        } else {
            qint64 remaining = signal.signalLength;
            int piece = 0;
            while (remaining > 32) {
                addLine(name + std::to_string(piece++), 32, "0");
                remaining -= 32;
            }
            addLine(name + std::to_string(piece), remaining, "0");
        }
        cursor = end;
    }
    const qint64 total = std::max<qint64>(message.messageDlc, 4) * 8;
    if (cursor < total)
        fillGap(total - cursor);
    _fieldLines.push_back(std::move(fields));
    _initLines.push_back(std::move(inits));
}

// Puts a signal's raw start value into a message's initial data at the signal's place: from the
// start bit upwards for Intel order, from the most significant bit at the start bit in Motorola
// order. A negative value fills the signal's bits above the 64th with ones.
void DbcFileParser::placeStartValue(const CanSignalObj& signal, const CanNodeOjc& message,
                                    std::array<quint8, 64>& buffer) {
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
                throw DbcParseError(QStringLiteral("The start value of signal %1 in message %2 "
                                                   "reaches past the 64 data bytes.")
                                        .arg(signal.signalName, message.messageName)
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
    for (const CanNodeOjc& message : std::as_const(_applCanNodeList)) {
        if (message.dictAttributesValues.isEmpty() || !message.isSender)
            continue;
        const QMap<QString, qint64>& attributes = message.dictAttributesValues.first();
        CanIlMessageClass record;
        for (const CanSignalObj& signal : message.messageSignals)
            placeStartValue(signal, message, record.initValuesBuffer);
        if (!attributes.contains(QStringLiteral("GenMsgCycleTimeFast")) &&
            !attributes.contains(QStringLiteral("GenMsgCycleTime")))
            continue;
        record.canIdIl = message.messageId;
        record.dlc = message.messageDlc;
        record.genMsgCycleTime = attributes.value(QStringLiteral("GenMsgCycleTime"));
        record.genMsgCycleTimeFast = attributes.value(QStringLiteral("GenMsgCycleTimeFast"));
        record.genMsgDelayTime = attributes.value(QStringLiteral("GenMsgDelayTime"));
        record.genMsgILSupport = attributes.value(QStringLiteral("GenMsgILSupport"));
        record.genMsgStartDelayTime = attributes.value(QStringLiteral("GenMsgStartDelayTime"));
        record.nmMessage = attributes.value(QStringLiteral("NmMessage"));
        record.nmhMessage = attributes.value(QStringLiteral("NmhMessage"));
        if (record.genMsgILSupport > 0 || record.nmMessage > 0 || record.nmhMessage > 0 ||
            record.genMsgCycleTime > 0 || record.genMsgCycleTimeFast > 0)
            _ilMessages.append(record);
    }
}

void DbcFileParser::writeParametesA() {
    _result["obj_id"] = Json(std::vector<qint64>(_canObjId.begin(), _canObjId.end()));
    _result["obj_dlc"] = Json(std::vector<qint64>(_canObjDlc.begin(), _canObjDlc.end()));
    JsonObjectBuilder attributes;
    JsonObjectBuilder senders;
    for (const CanNodeOjc& message : std::as_const(_applCanNodeList)) {
        for (const CanSignalObj& signal : message.messageSignals) {
            Json values = Json::object();
            values.get_ref<Json::object_t&>().reserve(4);
            appendMember(values, "signaFactor", signal.signaFactor);
            appendMember(values, "signaoffset", signal.signaoffset);
            appendMember(values, "signalMin", signal.signalMin);
            appendMember(values, "signalMax", signal.signalMax);
            attributes.insertOrAssign(signal.signalName, std::move(values));
        }
        senders.insertOrAssign(QString::number(message.messageId),
                               message.messageSender.toStdString());
    }
    _result["CanSignalAttr"] = attributes.take();
    _result["node_sender"] = senders.take();
}

void DbcFileParser::writeParametesC() {
    _result["Header_Map"] = std::move(_headerList);
}

void DbcFileParser::writeParametesD() {
    _result["Data_Map"] = std::move(_fieldLines);
    _result["Init_Data_Map"] = std::move(_initLines);
    _result["Signals_Values_Map"] = _valueTables.take();
}

void DbcFileParser::writeSignalLayout() {
    Json layout = Json::array();
    for (const CanNodeOjc& message : std::as_const(_applCanNodeList)) {
        Json signalList = Json::array();
        for (const SignalDefinition& definition : message.signalDefinitions)
            signalList.push_back(signalDefinitionToJson(definition));
        layout.push_back(std::move(signalList));
    }
    _result[CAN_SIGNAL_LAYOUT] = std::move(layout);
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

std::optional<QString> DbcFileParser::saveSignalValues(const Json& result) const {
    if (_thisLocalPath.isEmpty())
        return std::nullopt;
    try {
        const QString createdBy = QStringLiteral("Velmar DBC import");
        if (_storePassword.isEmpty())
            EncipheredJsonFile::write(_localSavePath, result, createdBy);
        else
            EncipheredJsonFile::write(_localSavePath, result, createdBy, _storePassword);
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
