#include "busdb/dbc_file_parser.h"

#include "busdb/bus_model_reader.h"
#include "busdb/can_config_message.h"
#include "busdb/dbc_line_fields.h"
#include "busdb/dbc_line_index.h"
#include "busdb/dbc_numbers.h"
#include "busdb/enciphered_json_file.h"
#include "busdb/json_pretty_writer.h"
#include "busdb/latin1_view.h"
#include "busdb/part_workers.h"
#include "busdb/room_population.h"
#include "busdb/saturated_integer.h"
#include "busdb/signal_definition.h"
#include "busdb/signal_layout_json.h"
#include "platform/heap_trim.h"
#include "platform/huge_pages.h"
#include "platform/idle_processors.h"

#include <QDebug>
#include <QFileInfo>
#include <QVarLengthArray>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <exception>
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
// A file from which size on its reading gains from workers and from giving memory back.
constexpr qint64 largeFileSize = qint64(2) << 20;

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

} // namespace

// The attributes of a message that its interaction-layer record takes. Not in the unnamed
// namespace: the reading state of the parser holds them.
namespace dbc_message_attributes {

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

// The message's interaction-layer record from its attribute lines (step 9).
void takeAttributes(CanNodeOjc& message, const MessageAttributes& attributes) {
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

} // namespace dbc_message_attributes

using dbc_message_attributes::MessageAttributes;

namespace {

// The field lines of one message, "<name>  :   <width>", or its initial-value lines, "<name>  :
// <value>", one per call, as strings of the array being written.
class MessageFieldLines {
public:
    MessageFieldLines(JsonPrettyWriter& writer, bool initialValues)
        : _writer(writer), _initialValues(initialValues) {}

    // A gap of `width` bits: "Reserved_bits_<n>" lines of up to 32 bits, value 0.
    void reserved(qint64 width) {
        const auto name = [this] {
            _writer.stringPart(dbcFillerName);
            _writer.stringPart(decimalText(_reserveCount++, _digits));
        };
        for (; width > 32; width -= 32)
            line(name, 32);
        line(name, width);
    }

    // A signal of up to 32 bits with its start value; a longer one as pieces "<name><k>" of up to
    // 32 bits, value 0.
    void signal(const CanSignalObj& signal) {
        if (signal.signalLength <= 32) {
            line([&] { _writer.stringPart(signal.signalName); }, signal.signalLength, &signal);
            return;
        }
        int piece = 0;
        const auto name = [&] {
            _writer.stringPart(signal.signalName);
            _writer.stringPart(decimalText(piece++, _digits));
        };
        qint64 remaining = signal.signalLength;
        for (; remaining > 32; remaining -= 32)
            line(name, 32);
        line(name, remaining);
    }

private:
    // A line of the name that writeName writes; its initial value is the start value of
    // `valued`, else 0.
    template <typename Name>
    void line(const Name& writeName, qint64 width, const CanSignalObj* valued = nullptr) {
        _writer.beginString();
        writeName();
        _writer.stringPart(separator);
        if (!_initialValues)
            _writer.stringPart(decimalText(width, _digits));
        else if (valued)
            startValue(*valued);
        else
            _writer.stringPart("0");
        _writer.endString();
    }

    // The start value on the signal's own scale, as hexadecimal digits filled with zeros to the
    // signal's length; "0" without one.
    void startValue(const CanSignalObj& signal) {
        if (!signal.startRaw) {
            _writer.stringPart("0");
            return;
        }
        const std::string_view value = hexText(
            saturatedInt64(double(*signal.startRaw) * signal.signaFactor + signal.signaoffset),
            _digits);
        // As many as the longest signal of this kind takes.
        constexpr std::string_view zeros("00000000000000000000000000000000");
        _writer.stringPart(zeros.substr(
            0, size_t(std::max<qint64>(signal.signalLength - qint64(value.size()), 0))));
        _writer.stringPart(value);
    }

    JsonPrettyWriter& _writer;
    const bool _initialValues;
    qint64 _reserveCount = 0;
    std::array<char, 20> _digits;
};

// Memory for a file's reading, lent from the room of an empty byte array: the room is reserved
// with huge pages where it is large, or mapped at once where it is small, since each fresh page
// costs a fault and its clearing, the more so in a virtual machine. The reading's file bytes,
// lines and tables fill the first pages, and what the room cannot hold comes from the heap. Once
// the reading has ended the array is empty again, its room and pages kept for what is written
// into it next.
class ReadingRoom {
public:
    ReadingRoom(QByteArray& room, qint64 size)
        : _room(reserved(room, size)), _resource(_room.data(), size_t(_room.size())) {}
    ~ReadingRoom() {
        _resource.release();
        _room.resize(0);
    }
    ReadingRoom(const ReadingRoom&) = delete;
    ReadingRoom& operator=(const ReadingRoom&) = delete;

    std::pmr::memory_resource* resource() { return &_resource; }

private:
    static QByteArray& reserved(QByteArray& room, qint64 size) {
        reserveHugePages(room, size);
        populateSmallBuffer(room.data(), size_t(room.capacity()));
        room.resize(room.capacity());
        return room;
    }

    QByteArray& _room;
    std::pmr::monotonic_buffer_resource _resource;
};

// Adds a part's list to the end of the file's. A part that read into the file's room, or into one
// as large, gives its list over while the file's is still empty.
template <typename List> void appendPart(List& file, List& part) {
    if (file.empty() && part.capacity() >= file.capacity())
        file.swap(part);
    else
        file.insert(file.end(), part.begin(), part.end());
}

// The workers that read a large file's parts while the parser's thread records them: one per idle
// processor beside the recording's own, up to four. With fewer than two the parts are read in
// turn rather than side by side, and copying their records into the file's costs more than the
// recording beside them gains.
int partWorkers(int idleProcessors) {
    constexpr int maximumWorkers = 4;
    const int workers = std::min(idleProcessors - 1, maximumWorkers);
    return workers >= 2 ? workers : 0;
}

// The size of the DBC text: the file's, or the given text's.
qint64 textSize(const QString& fileName, bool isPath) {
    return std::max<qint64>(isPath ? QFileInfo(fileName).size() : fileName.size(), 0);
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
    const qint64 inputSize = textSize(fileName, isStringList);
    // The stored text is a few times the file's size, and as many times more as its signals'
    // lines are short. The capacity is an upper bound for every usual file; the pages left
    // unwritten are never touched, and squeeze() gives them back. A text that needs more grows in
    // place. Until the text is written its room holds the reading, whose pages the text then
    // takes over.
    QByteArray& text = result.storedText;
    {
        ReadingRoom room(text, std::max<qint64>(inputSize * 8, 1 << 16));
        const DbcLineIndex index(fileName, isStringList, room.resource());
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
        buildbasicData(index, room.resource());
        // The file's text goes before the stored text, several times its size, is written.
        keepRecordTexts();
    }
    // A small file's reading frees little, which the next reading reuses; a worker would take
    // longer to start than the configuration message takes to build.
    const bool largeFile = inputSize >= largeFileSize;
    if (largeFile)
        releaseFreedHeapPages();
    if (_applCanNodeList.empty())
        throw DbcParseError("The DBC file holds no message: nothing to store.");
    result.messageCount = qsizetype(_applCanNodeList.size());
    // The interaction-layer records and the configuration message read the records only, and the
    // text takes the message after its first sections: it is built beside them.
    std::future<QByteArray> configMessage =
        std::async(largeFile ? std::launch::async : std::launch::deferred, [this] {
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

// What one worker reads of the file: the messages whose lines lie in its stretch of lines, with
// their signals and value descriptions, which count from the part's own first. The recording of
// the whole file takes the parts in the order of the file.
struct DbcFileParser::ReadPart {
    int firstLine = 0;
    int endLine = 0;
    // Its signal and message lines, which bound its records.
    qsizetype signalLineCount = 0;
    qsizetype messageLineCount = 0;
    // The messages that have field lines.
    std::vector<CanNodeOjc> messages;
    HugePageVector<CanSignalObj> signalRecords;
    // The field signals of message after message, each message's by start bit.
    std::vector<qint32> fieldSignals;
    // The field signals that have a value table, in the order of their lines, and every signal
    // that has value descriptions.
    std::vector<qint32> valueTableSignals;
    std::vector<qint32> describedSignals;
    HugePageVector<ValueDescription> valueDescriptions;
    QList<QByteArray> ownedTexts;
    // What stopped the reading of the part.
    std::exception_ptr error;
};

// The state of the message whose signal lines are being read. Its buffers serve message after
// message, so that reading a message allocates nothing.
struct DbcFileParser::Reading {
    Reading(const DbcLineIndex& index, ReadPart& part) : index(index), part(part) {}

    const DbcLineIndex& index;
    ReadPart& part;
    // The message's identifier as written (value tables and attributes name it so) and as its
    // number in decimal (start values and comments); the two differ only for an unusual spelling
    // ("+5", "05").
    QLatin1StringView rawIdText;
    std::array<char, 24> idDigits;
    QLatin1StringView idNumber;
    bool idAsWritten = true;
    const DbcLineIndex::MessageLines* messageLines = nullptr;
    const DbcLineIndex::MessageLines* writtenMessageLines = nullptr;
    // The pseudo-message that holds signals bound to no message is no message of the bus.
    bool independentSignals = false;
    // No signal line of the message read yet; the start bit of its last signal in the field
    // lines; whether its attribute lines were read.
    bool firstLine = true;
    std::optional<qint64> previousStartBit;
    bool recorded = false;
    MessageAttributes attributes;
    std::vector<qint32> fieldSignals;
    QByteArray syntheticLine;
    QVarLengthArray<char, 64> startValueBuffer;

    void startMessage(const dbc_line_fields::MessageLine& fields, qint64 rawId) {
        rawIdText = fields.id;
        idNumber = QLatin1StringView(
            idDigits.data(),
            std::to_chars(idDigits.data(), idDigits.data() + idDigits.size(), rawId).ptr);
        idAsWritten = idNumber == rawIdText;
        messageLines = index.messageLines(idNumber);
        writtenMessageLines = idAsWritten ? messageLines : index.messageLines(rawIdText);
        independentSignals = fields.name == independentSignalsName;
        firstLine = true;
        previousStartBit.reset();
        recorded = false;
        attributes.clear();
        fieldSignals.clear();
    }

    // The lines that name the signal under the message's number or its identifier as written.
    const DbcLineIndex::SignalLines* signalLines(QLatin1StringView name) const {
        return index.signalLines(idNumber, name);
    }
    const DbcLineIndex::SignalLines*
    writtenSignalLines(QLatin1StringView name, const DbcLineIndex::SignalLines* byNumber) const {
        return idAsWritten ? byNumber : index.signalLines(rawIdText, name);
    }
};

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

    RoomPopulation rooms;
    rooms.reserve(_applCanNodeList, size_t(index.messageLineCount()));
    rooms.reserve(_senders, size_t(index.messageLineCount()));
    // Every signal comes from a signal line or stands for a message line: their counts bound the
    // records and the lists of them. A list that grew instead would be copied to fresh memory
    // again and again. Few signals have value tables: that list's unused room is never touched.
    const size_t signalBound = size_t(index.signalLineCount() + index.messageLineCount());
    rooms.reserve(_signals, signalBound);
    rooms.reserve(_fieldSignals, signalBound);
    rooms.reserve(_signalAttributes, signalBound);
    rooms.start();
    _valueTableSignals.reserve(signalBound);
    // A value description takes at least three characters: a digit and two quotes.
    _valueDescriptions.reserve(size_t(index.valueTableTextSize() / 3));

    ReadingTables tables(scratch);
    tables.signalNames.reserve(qsizetype(signalBound));
    tables.senderPlaces.reserve(index.messageLineCount());
    const int workerCount = _readingWorkers.value_or(partWorkers(idleProcessors()));
    std::vector<ReadPart> parts = splitIntoParts(index, workerCount);
    if (parts.size() == 1) {
        // One part reads its records and lists straight into their room, mapped above.
        ReadPart& part = parts.front();
        part.signalRecords.swap(_signals);
        part.valueDescriptions.swap(_valueDescriptions);
        part.messages.swap(_applCanNodeList);
        part.fieldSignals.swap(_fieldSignals);
        readPart(index, part);
        recordPart(part, tables);
        return;
    }
    // The parts are read side by side, since a message's reading needs nothing of another
    // message, and recorded one after the other as they come.
    const PartWorkers workers(parts.size(), workerCount,
                              [&](size_t part) { readPart(index, parts[part]); });
    for (size_t part = 0; part < parts.size(); ++part) {
        workers.waitFor(part);
        recordPart(parts[part], tables);
    }
}

// The file's lines in stretches of about equal size, each starting at a message line (the first at
// the file's start): enough for the workers to take turns and for the recording to follow them
// closely. A small file, or one read without workers, is one stretch.
std::vector<DbcFileParser::ReadPart> DbcFileParser::splitIntoParts(const DbcLineIndex& index,
                                                                   int workers) const {
    constexpr int minimumPartLines = 8 * 1024;
    constexpr int maximumParts = 16;
    const int lineCount = int(index.lines().size());
    const int partCount =
        workers > 0 ? std::clamp(lineCount / minimumPartLines, 1, maximumParts) : 1;
    std::vector<ReadPart> parts(static_cast<size_t>(partCount));
    int line = 0;
    for (int i = 0; i < partCount; ++i) {
        ReadPart& part = parts[size_t(i)];
        part.firstLine = line;
        const int end = i + 1 == partCount
                            ? lineCount
                            : std::max(line, int(qint64(lineCount) * (i + 1) / partCount));
        for (; line < lineCount && (line < end || index.kindOf(line) != LineKind::Message);
             ++line) {
            part.signalLineCount += index.kindOf(line) == LineKind::Signal;
            part.messageLineCount += index.kindOf(line) == LineKind::Message;
        }
        part.endLine = line;
    }
    return parts;
}

// Reads the messages of one part; a problem found stops it and is kept.
void DbcFileParser::readPart(const DbcLineIndex& index, ReadPart& part) const {
    try {
        // Room enough from the start: a list that grew would be copied again and again. A part's
        // own room is mapped at once; the file's was mapped where it was reserved.
        const size_t signalBound = size_t(part.signalLineCount + part.messageLineCount);
        if (part.signalRecords.capacity() < signalBound) {
            part.signalRecords.reserve(signalBound);
            populatePages(part.signalRecords.data(), signalBound * sizeof(CanSignalObj));
        }
        part.messages.reserve(size_t(part.messageLineCount));
        part.fieldSignals.reserve(signalBound);
        Reading reading(index, part);
        for (int current = part.firstLine; current < part.endLine;) {
            if (index.kindOf(current) == LineKind::Message)
                current = readMessage(reading, current);
            else
                ++current;
        }
    } catch (...) {
        part.error = std::current_exception();
    }
}

// A message line and the signal lines after it; returns the line that ended the message.
int DbcFileParser::readMessage(Reading& reading, int messageLine) const {
    const DbcLineIndex& index = reading.index;
    const DbcLineIndex::Lines& lines = index.lines();
    const int lineCount = int(lines.size());
    const QLatin1StringView line = lines.at(messageLine);
    const dbc_line_fields::MessageLine fields = dbc_line_fields::messageLine(line);
    if (fields.fieldCount < 5)
        reject(messageLine, QStringLiteral("the message line has fewer than five fields"), line);
    CanNodeOjc message;
    message.messageRawId = integerOrZero(fields.id);
    message.messageId = message.messageRawId & 0xFFFFFFFF & ~bit31;
    message.messageName = fields.name;
    message.nameHasColon = fields.hasColon;
    message.messageDlc = integerOrZero(fields.length);
    message.messageSender = fields.sender;
    message.isSender = isSimulated(fields.sender);
    if (message.messageDlc > maxMessageLength)
        reject(messageLine,
               QStringLiteral("the message length is above %1 bytes").arg(maxMessageLength), line);
    const HugePageVector<CanSignalObj>& signalRecords = reading.part.signalRecords;
    message.firstSignal = qsizetype(signalRecords.size());
    reading.startMessage(fields, message.messageRawId);

    int next = messageLine + 1;
    for (;;) {
        while (next < lineCount && index.kindOf(next) == LineKind::Blank)
            ++next; // blank lines inside a message
        if (next < lineCount && index.kindOf(next) == LineKind::Signal) {
            readSignalLine(reading, dbc_line_fields::signalFields(lines.at(next)), next, false);
            ++next;
        } else if (reading.firstLine) {
            // A message without signal lines is one signal "Reserved" over all its bytes.
            reading.syntheticLine = "SG_ Reserved : 0|" +
                                    QByteArray::number(message.messageDlc * 8) +
                                    "@1+ (1,0) [0|0]  ";
            reading.syntheticLine.append(fields.sender.data(), fields.sender.size());
            readSignalLine(reading, words(QLatin1StringView(reading.syntheticLine), true),
                           messageLine, true);
        } else {
            break;
        }
    }

    message.signalCount = qsizetype(signalRecords.size()) - message.firstSignal;
    if (!reading.attributes.isEmpty())
        dbc_message_attributes::takeAttributes(message, reading.attributes);
    if (!reading.fieldSignals.empty())
        keepMessage(reading, message);
    return next;
}

// One signal line's fields f, from line `lineNumber` (the message line for the synthetic stand-in
// of a message without signal lines).
void DbcFileParser::readSignalLine(Reading& reading, Words f, int lineNumber,
                                   bool synthetic) const {
    const DbcLineIndex& index = reading.index;
    const QLatin1StringView sourceLine = index.lines().at(lineNumber);
    if (reading.independentSignals) {
        reading.firstLine = false;
        return;
    }
    if (f.size() < 3)
        reject(lineNumber, QStringLiteral("the signal line lacks fields"), sourceLine);
    QLatin1StringView multiplexIndicator;
    if (f.at(2) != colonField) {
        multiplexIndicator = f.at(2);
        f.remove(2);
    }
    if (f.size() <= 6) {
        reading.firstLine = false;
        return;
    }
    ReadPart& part = reading.part;
    CanSignalObj signal = signalOfFields(f, lineNumber, sourceLine, synthetic, part.ownedTexts);
    const DbcLineIndex::SignalLines* const signalLines = reading.signalLines(signal.signalName);
    readStartValue(signal, signalLines, reading);
    bool hasTable = false;
    if (!synthetic) {
        const DbcLineIndex::SignalLines* const writtenLines =
            reading.writtenSignalLines(signal.signalName, signalLines);
        hasTable = readValueTable(signal, writtenLines, part.valueDescriptions);
        if (hasTable)
            part.describedSignals.push_back(qint32(part.signalRecords.size()));
        readValueType(signal, writtenLines);
        signal.unit = ownedWithout(f.at(6), '"', part.ownedTexts);
        signal.multiplexIndicator = multiplexIndicator;
    }
    // Two signals at the same start bit in a row (multiplexed alternatives): the field lines keep
    // the first.
    if (reading.previousStartBit != signal.startBit) {
        if (signalLines && signalLines->commentLine) {
            const int comment = *signalLines->commentLine;
            const QLatin1StringView commentLine = index.lines().at(comment);
            if (!latin1::contains(commentLine, '"'))
                reject(comment, QStringLiteral("the signal comment has no text in quotes"),
                       commentLine);
        }
        const qint32 signalIndex = qint32(part.signalRecords.size());
        reading.previousStartBit = signal.startBit;
        reading.fieldSignals.push_back(signalIndex);
        if (hasTable)
            part.valueTableSignals.push_back(signalIndex);
    }
    part.signalRecords.push_back(signal);
    if (!reading.recorded) {
        if (reading.writtenMessageLines)
            index.forEachAttributeLine(*reading.writtenMessageLines, [&](int attributeLine) {
                reading.attributes.read(index.lines().at(attributeLine), reading.rawIdText);
            });
        reading.recorded = true;
    }
    reading.firstLine = false;
}

// The signal of a line's fields: its name, bit field, scaling and range (step 6).
CanSignalObj DbcFileParser::signalOfFields(const Words& f, int lineNumber,
                                           QLatin1StringView sourceLine, bool synthetic,
                                           QList<QByteArray>& ownedTexts) const {
    CanSignalObj signal;
    signal.synthetic = synthetic;
    // The synthetic line is gone with this round; its name is the same constant text.
    signal.signalName = synthetic ? syntheticSignalName : ownedWithout(f.at(1), ':', ownedTexts);
    const QLatin1StringView bitField = f.at(3);
    const QLatin1StringView scaling = f.at(4);
    const QLatin1StringView range = f.at(5);
    if (!latin1::contains(bitField, '|'))
        reject(lineNumber, QStringLiteral("the signal's bit field lacks \"|\""), sourceLine);
    if (!latin1::contains(scaling, ',') || !latin1::contains(scaling, '('))
        reject(lineNumber, QStringLiteral("the signal's scaling lacks \"(\" or \",\""), sourceLine);
    if (!latin1::contains(range, '|') || !latin1::contains(range, '['))
        reject(lineNumber, QStringLiteral("the signal's range lacks \"[\" or \"|\""), sourceLine);
    signal.startBit = integerOrZero(textBefore(textBefore(bitField, '|'), '@'));
    signal.signalLength = integerOrZero(between(bitField, '|', '@'));
    if (signal.startBit < 0 || signal.signalLength < 0)
        reject(lineNumber, QStringLiteral("the signal's start bit or length is negative"),
               sourceLine);
    QLatin1StringView factorText = textBefore(scaling, ',');
    while (latin1::startsWith(factorText, '('))
        factorText = factorText.sliced(1);
    signal.signaFactor = decimalDouble(factorText).value_or(1.0);
    signal.signaoffset = decimalDouble(between(scaling, ',', ')')).value_or(0.0);
    const QLatin1StringView lowPart = textBefore(range, '|');
    const qsizetype bracket = latin1::find(lowPart, '[');
    signal.signalMin =
        bracket < 0 ? 0.0
                    : decimalDouble(textBefore(lowPart.sliced(bracket + 1), '[')).value_or(0.0);
    signal.signalMax = decimalDouble(between(range, '|', ']')).value_or(0.0);

    const qsizetype orderAt = latin1::find(bitField, '@');
    signal.bigEndian =
        orderAt >= 0 && orderAt + 1 < bitField.size() && bitField.data()[orderAt + 1] == '0';
    signal.isSigned = orderAt >= 0 && latin1::find(bitField, '-', orderAt) >= 0;
    // The signal stands for the bits it names in a frame; the stand-in of a message without
    // signal lines covers the message's length, which is bounded above.
    if (!synthetic &&
        !fitsFrame(signal.startBit, signal.signalLength, signal.bigEndian, canFrameBits))
        reject(lineNumber,
               QStringLiteral("the signal's start bit and length do not fit a frame of %1 bits")
                   .arg(canFrameBits),
               sourceLine);
    return signal;
}

// The signal's start value: its own raw attribute, else its bits of the message's start bytes
// (step 7).
void DbcFileParser::readStartValue(CanSignalObj& signal,
                                   const DbcLineIndex::SignalLines* signalLines,
                                   Reading& reading) const {
    if (signalLines && signalLines->startValue) {
        signal.startRaw =
            integerOrZero(startValueText(*signalLines->startValue, reading.startValueBuffer));
    } else if (reading.messageLines && reading.messageLines->startValue) {
        SignalDefinition placement;
        placement.startBit = signal.startBit;
        placement.length = signal.signalLength;
        placement.byteOrder = signal.bigEndian ? SignalDefinition::ByteOrder::BigEndian
                                               : SignalDefinition::ByteOrder::LittleEndian;
        signal.startRaw = qint64(placement.rawBits(startBytes(
            startValueText(*reading.messageLines->startValue, reading.startValueBuffer))));
    }
}

// The signal's value table from its "VAL_" line; whether it has one.
bool DbcFileParser::readValueTable(CanSignalObj& signal,
                                   const DbcLineIndex::SignalLines* writtenLines,
                                   HugePageVector<ValueDescription>& descriptions) const {
    if (!writtenLines || !writtenLines->valueTable)
        return false;
    const auto table = buildSignalValues(*writtenLines->valueTable, descriptions);
    if (!table)
        return false;
    std::tie(signal.firstValueDescription, signal.valueDescriptionCount) = *table;
    return true;
}

// A float or double value as its "SIG_VALTYPE_" line says, when the length fits.
void DbcFileParser::readValueType(CanSignalObj& signal,
                                  const DbcLineIndex::SignalLines* writtenLines) {
    const char valueType = writtenLines ? writtenLines->valueType.value_or('\0') : '\0';
    if (valueType == '1' && signal.signalLength == 32)
        signal.valueType = SignalDefinition::ValueType::Float;
    else if (valueType == '2' && signal.signalLength == 64)
        signal.valueType = SignalDefinition::ValueType::Double;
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
    // Filled whole right away: its pages are mapped in one call.
    populatePages(kept.data(), size_t(size));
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

// Keeps a message that has field lines in its part, with its field signals by start bit.
void DbcFileParser::keepMessage(Reading& reading, CanNodeOjc& message) {
    ReadPart& part = reading.part;
    std::stable_sort(
        reading.fieldSignals.begin(), reading.fieldSignals.end(), [&part](qint32 a, qint32 b) {
            return part.signalRecords[size_t(a)].startBit < part.signalRecords[size_t(b)].startBit;
        });
    message.firstFieldSignal = qsizetype(part.fieldSignals.size());
    message.fieldSignalCount = qsizetype(reading.fieldSignals.size());
    part.fieldSignals.insert(part.fieldSignals.end(), reading.fieldSignals.begin(),
                             reading.fieldSignals.end());
    part.messages.push_back(message);
}

// Adds a part's records to the file's, and records its messages: their places among the senders,
// their field signals, and the places of their signals' names among the signal attributes and
// value tables.
void DbcFileParser::recordPart(ReadPart& part, ReadingTables& tables) {
    // The parts come in the order of the file, so the first problem in the file is the one
    // reported, as a reading line by line would.
    if (part.error)
        std::rethrow_exception(part.error);
    const qint32 signalBase = qint32(_signals.size());
    const qint32 descriptionBase = qint32(_valueDescriptions.size());
    const qsizetype messageBase = qsizetype(_applCanNodeList.size());
    const qsizetype fieldBase = qsizetype(_fieldSignals.size());
    appendPart(_signals, part.signalRecords);
    HugePageVector<CanSignalObj>().swap(part.signalRecords);
    for (const qint32 described : part.describedSignals)
        _signals[size_t(signalBase + described)].firstValueDescription += descriptionBase;
    appendPart(_valueDescriptions, part.valueDescriptions);
    appendPart(_applCanNodeList, part.messages);
    appendPart(_fieldSignals, part.fieldSignals);
    for (QByteArray& text : part.ownedTexts)
        _ownedTexts.append(std::move(text));

    // A large table's slots are cache misses: each is asked for a few look-ups ahead, so that
    // several arrive at once.
    constexpr size_t lookAhead = 16;
    const auto namePlaces = [&](const auto& signalList, size_t i, qint32 base) -> NamePlaces& {
        if (i + lookAhead < signalList.size())
            tables.signalNames.prefetch(
                _signals[size_t(base + signalList[i + lookAhead])].signalName);
        return tables.signalNames[_signals[size_t(base + signalList[i])].signalName];
    };
    for (size_t i = 0; i < part.valueTableSignals.size(); ++i) {
        NamePlaces& names = namePlaces(part.valueTableSignals, i, signalBase);
        if (!names.valueTableListed) {
            _valueTableSignals.push_back(signalBase + part.valueTableSignals[i]);
            names.valueTableListed = true;
        }
    }
    // The part's messages and field signals count from its own first: they now count from the
    // file's.
    for (auto field = _fieldSignals.begin() + fieldBase; field != _fieldSignals.end(); ++field)
        *field += signalBase;
    for (qsizetype m = messageBase; m < qsizetype(_applCanNodeList.size()); ++m) {
        CanNodeOjc& message = _applCanNodeList[size_t(m)];
        message.firstSignal += signalBase;
        message.firstFieldSignal += fieldBase;
        ListPlace& sender = tables.senderPlaces[message.messageId];
        if (sender.at >= 0) {
            _senders[size_t(sender.at)] = m;
        } else {
            sender.at = qsizetype(_senders.size());
            _senders.push_back(m);
        }
        const size_t end = size_t(message.firstFieldSignal + message.fieldSignalCount);
        for (size_t field = size_t(message.firstFieldSignal); field < end; ++field) {
            const qint32 signal = _fieldSignals[field];
            ListPlace& place = namePlaces(_fieldSignals, field, 0).attribute;
            if (place.at >= 0) {
                _signalAttributes[size_t(place.at)] = signal;
            } else {
                place.at = qsizetype(_signalAttributes.size());
                _signalAttributes.push_back(signal);
            }
        }
    }
}

// A value table: pairs of a whole number (sign kept) and its quoted description, up to ";" or
// the line end, put into the value-description list; a repeated number keeps its first place
// and takes the last description. The table's first entry and size, or nullopt when the pairs
// do not line up (a number without a description, text that is not a number, an unterminated
// quote); nothing is kept then.
std::optional<std::pair<qint32, qint32>>
DbcFileParser::buildSignalValues(QLatin1StringView text,
                                 HugePageVector<ValueDescription>& descriptions) const {
    const size_t first = descriptions.size();
    const auto refuse = [&] {
        descriptions.resize(first);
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
            return std::pair(qint32(first), qint32(descriptions.size() - first));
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
            std::find_if(descriptions.begin() + qsizetype(first), descriptions.end(),
                         [&](const ValueDescription& pair) { return pair.first == number; });
        if (existing != descriptions.end())
            existing->second = description;
        else
            descriptions.emplace_back(number, description);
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
QLatin1StringView DbcFileParser::ownedWithout(QLatin1StringView text, char removed,
                                              QList<QByteArray>& ownedTexts) {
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
    ownedTexts.append(owned);
    return QLatin1StringView(ownedTexts.constLast());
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

// "Data_Map", "Init_Data_Map" and "Signals_Values_Map".
void DbcFileParser::writeParametesD(JsonPrettyWriter& writer) const {
    writer.key("Data_Map");
    writeFieldLines(writer, false);
    writer.key("Init_Data_Map");
    writeFieldLines(writer, true);
    writer.key("Signals_Values_Map");
    writer.beginObject();
    for (const qint32 index : _valueTableSignals) {
        const CanSignalObj& signal = _signals[size_t(index)];
        writer.key(signal.signalName);
        writeValueDescriptions(writer, valueDescriptionsOf(signal));
    }
    writer.endObject();
}

// Per message its field lines "<name>  :   <width>", or its initial-value lines "<name>  :
// <value>": the signals by start bit, the gaps between them and after the last as
// "Reserved_bits_<n>" of up to 32 bits, a signal longer than 32 bits cut likewise.
void DbcFileParser::writeFieldLines(JsonPrettyWriter& writer, bool initialValues) const {
    writer.beginArray();
    for (const CanNodeOjc& message : _applCanNodeList) {
        writer.beginArray();
        MessageFieldLines lines(writer, initialValues);
        qint64 cursor = 0;
        for (qsizetype i = 0; i < message.fieldSignalCount; ++i) {
            const CanSignalObj& signal =
                _signals[size_t(_fieldSignals[size_t(message.firstFieldSignal + i)])];
            // Start bit and length are non-negative and the length is bounded, so the end fits.
            const qint64 end =
                signal.startBit > std::numeric_limits<qint64>::max() - signal.signalLength
                    ? std::numeric_limits<qint64>::max()
                    : signal.startBit + signal.signalLength;
            if (message.messageDlc < end / 8)
                break;
            if (signal.startBit > cursor)
                lines.reserved(signal.startBit - cursor);
            lines.signal(signal);
            cursor = end;
        }
        const qint64 total = std::max<qint64>(message.messageDlc, 4) * 8;
        if (cursor < total)
            lines.reserved(total - cursor);
        writer.endArray();
    }
    writer.endArray();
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
    QByteArray memory;
    ReadingRoom room(memory, textSize(fileName, isStringList) * 4 + (64 << 10));
    const DbcLineIndex index(fileName, isStringList, room.resource());
    const DbcLineIndex::Lines& lines = index.lines();
    const auto nodeLine = std::find_if(lines.begin(), lines.end(), [](QLatin1StringView line) {
        return latin1::find(line, QLatin1StringView("BU_:")) >= 0;
    });
    if (nodeLine == lines.end()) {
        // Say what is wrong with the file: a file that is empty or no DBC at all has no node
        // list either.
        if (std::ranges::all_of(lines, dbc_line_fields::isBlank))
            throw DbcParseError("The file is empty.");
        if (std::ranges::none_of(lines, dbc_line_fields::isKeywordLine))
            throw DbcParseError(
                "The file is not a DBC file: none of its lines begins with a DBC keyword.");
        throw DbcParseError("The DBC file has no node list (no \"BU_:\" line).");
    }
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
