#include "trace/trace_file_reader.h"

#include "busdb/utf8_append.h"
#include "platform/huge_pages.h"

#include <QDebug>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>

namespace velmar {

namespace rec = trace_record;

namespace {

constexpr QByteArrayView NOANSWER = "NOANSWER";

// Box time stamps count microseconds up from zero; beyond 10^16 (over 300 years) a line is
// damaged, and within the range every difference of two stamps fits a qint64.
constexpr qint64 MAX_TIME_STAMP = 10'000'000'000'000'000;
constexpr int TIME_STAMP_DIGITS_MAX = 17;

// The position of the data field among the fields of a line.
constexpr size_t DATA_FIELD = 2;

// Room for the records of a file is made at once for lines of about this many bytes (an 8-byte CAN
// frame), up to files of a few gigabytes.
constexpr qint64 SHORTEST_USUAL_LINE = 32;
constexpr qint64 MAX_RESERVED_BYTES = qint64(4) << 30;

// A frame read into numbers holds at most the bytes of a CAN FD frame, whose texts fit the
// record's text buffer.
constexpr qsizetype FRAME_BYTES_MAX = 64;
constexpr int LIN_FIELD_COUNT = 5;

// The value of a hexadecimal digit, upper or lower case; -1 for any other character.
constexpr std::array<qint8, 256> HEX_VALUES = [] {
    std::array<qint8, 256> values{};
    values.fill(-1);
    for (int c = 0; c < 10; ++c)
        values['0' + c] = qint8(c);
    for (int c = 0; c < 6; ++c) {
        values['A' + c] = qint8(10 + c);
        values['a' + c] = qint8(10 + c);
    }
    return values;
}();

int hexValue(char c) {
    return HEX_VALUES[quint8(c)];
}

// The case of a hexadecimal letter: UPPER_CASE_LETTER for "A" to "F", LOWER_CASE_LETTER for "a" to
// "f", 0 for any other character.
constexpr quint8 UPPER_CASE_LETTER = 1;
constexpr quint8 LOWER_CASE_LETTER = 2;
constexpr std::array<quint8, 256> LETTER_CASES = [] {
    std::array<quint8, 256> cases{};
    for (int c = 0; c < 6; ++c) {
        cases['A' + c] = UPPER_CASE_LETTER;
        cases['a' + c] = LOWER_CASE_LETTER;
    }
    return cases;
}();

// A hexadecimal number of at most 15 digits (so it fits a qint64), upper or lower case.
std::optional<qint64> parseHex(QByteArrayView text) {
    if (text.isEmpty() || text.size() > 15)
        return std::nullopt;
    qint64 value = 0;
    for (const char c : text) {
        const int digit = hexValue(c);
        if (digit < 0)
            return std::nullopt;
        value = value << 4 | digit;
    }
    return value;
}

std::optional<qint64> parseDecimal(QByteArrayView text) {
    bool ok = false;
    const qint64 value = text.toLongLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    return value;
}

void putHex(std::string& out, qint64 value) {
    constexpr char HEX_DIGITS[] = "0123456789ABCDEF";
    char digits[16];
    int count = 0;
    do {
        digits[count++] = HEX_DIGITS[value & 0xF];
        value >>= 4;
    } while (value != 0);
    if (count == 1)
        out += '0';
    while (count > 0)
        out += digits[--count];
}

void putBinary(std::string& out, qint64 value) {
    char digits[64];
    int count = 0;
    do {
        digits[count++] = char('0' + (value & 1));
        value >>= 1;
    } while (value != 0);
    while (count > 0)
        out += digits[--count];
}

void putDecimal(std::string& out, qint64 value) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out.append(digits, end);
}

// Joins one text per value with "-" into `out`, which keeps its capacity from line to line.
template <typename Put>
QByteArrayView joinValues(std::string& out, const std::vector<qint64>& values, Put put) {
    out.clear();
    for (size_t i = 0; i < values.size(); ++i) {
        if (i > 0)
            out += '-';
        put(out, values[i]);
    }
    return QByteArrayView(out.data(), qsizetype(out.size()));
}

QByteArrayView decimalText(std::string& out, qint64 value) {
    out.clear();
    putDecimal(out, value);
    return QByteArrayView(out.data(), qsizetype(out.size()));
}

// The time of day of `micros` as "hh:mm:ss.zzz[uuu]" into `out`.
QByteArrayView timeOfDay(std::string& out, qint64 micros) {
    out.resize(rec::TIME_TEXT_MAX);
    const char* end = rec::writeTimeOfDay(out.data(), micros);
    return QByteArrayView(out.data(), end - out.data());
}

// The position of the line feed that ends the line starting at `from`, or -1. memchr() itself: on
// a line of a few dozen bytes, the way through Qt's search costs more than the search.
qsizetype lineEnd(QByteArrayView piece, qsizetype from) {
    if (from >= piece.size())
        return -1;
    const void* end = std::memchr(piece.data() + from, '\n', size_t(piece.size() - from));
    return end ? static_cast<const char*>(end) - piece.data() : -1;
}

QByteArray hexOf(const QVarLengthArray<quint8, 64>& bytes) {
    QByteArray hex(bytes.size() * 3, Qt::Uninitialized);
    hex.resize(rec::writeDataHex(hex.data(), {bytes.constData(), size_t(bytes.size())}) -
               hex.data());
    return hex;
}

} // namespace

TraceFileReader::Spelling TraceFileReader::spellingOf(QByteArrayView identifier) {
    quint8 letterCases = 0;
    for (const char c : identifier) {
        if (hexValue(c) < 0)
            return OTHER;
        letterCases |= LETTER_CASES[quint8(c)];
    }
    return spellingOfHex(identifier.size(), identifier.isEmpty() ? '\0' : identifier.front(),
                         letterCases);
}

TraceFileReader::Spelling TraceFileReader::spellingOfHex(qsizetype digits, char first,
                                                         quint8 letterCases) {
    if (digits < 2 || digits > 8 || (digits > 2 && first == '0') ||
        letterCases == (UPPER_CASE_LETTER | LOWER_CASE_LETTER))
        return OTHER;
    return letterCases == LOWER_CASE_LETTER ? LOWER_CASE : WRITTEN;
}

TraceFileReader::TraceFileReader(TraceRecordSink& sink, const QHash<QString, int>& messageIndexes)
    : _sink(sink) {
    for (auto it = messageIndexes.cbegin(); it != messageIndexes.cend(); ++it) {
        const QByteArray text = it.key().toUtf8();
        _indexesByText.insert(text, it.value());
        if (const Spelling spelling = spellingOf(text); spelling != OTHER)
            _indexesByValue[spelling].insert(text.toLongLong(nullptr, 16), it.value());
    }
    _frame.fromFile = true;
}

bool TraceFileReader::read(QByteArrayView piece) {
    qsizetype at = 0;
    if (!_partialLine.isEmpty()) {
        const qsizetype end = lineEnd(piece, 0);
        if (end < 0) {
            _partialLine.append(piece);
            return !_failed;
        }
        _partialLine.append(piece.first(end));
        readLine(_partialLine, false);
        _partialLine.clear();
        at = end + 1;
    }
    while (!_failed && at < piece.size()) {
        const qsizetype end = lineEnd(piece, at);
        if (end < 0) {
            _partialLine = piece.sliced(at).toByteArray();
            break;
        }
        readLine(piece.sliced(at, end - at), false);
        at = end + 1;
    }
    return !_failed;
}

bool TraceFileReader::finish(std::optional<trace_file::Damage>* damage) {
    if (!_failed && !_partialLine.isEmpty())
        readLine(_partialLine, true);
    _partialLine.clear();
    if (_damage) {
        qWarning().noquote() << "trace file" << _damage->text();
        if (damage)
            *damage = _damage;
    }
    return !_failed && _recordCount > 0;
}

void TraceFileReader::fail(const char* problem) {
    _failed = true;
    _damage = trace_file::Damage{_lineCount, QLatin1String(problem)};
}

void TraceFileReader::readLine(QByteArrayView line, bool unterminated) {
    if (++_lineCount == 1)
        _isLin = line.contains(trace_file::LIN_MARKER);
    if (line.isEmpty())
        return;
    if (parseFrameLine(line, unterminated))
        storeFrame();
    else if (!readTextLine(line, unterminated))
        _failed = true;
}

bool TraceFileReader::parseFrameLine(QByteArrayView line, bool unterminated) {
    const char* p = line.data();
    const char* const end = p + line.size();

    const char* const idStart = p;
    quint32 identifier = 0;
    quint8 letterCases = 0;
    for (; p != end && *p != '/'; ++p) {
        const int digit = hexValue(*p);
        if (digit < 0 || p - idStart == 8)
            return false;
        identifier = identifier << 4 | quint32(digit);
        letterCases |= LETTER_CASES[quint8(*p)];
    }
    if (p == end)
        return false;
    const Spelling spelling = spellingOfHex(p - idStart, *idStart, letterCases);
    if (spelling == OTHER)
        return false;
    ++p;

    // Time stamp: decimal digits.
    const char* const timeStart = p;
    qint64 timeStamp = 0;
    for (; p != end && *p >= '0' && *p <= '9'; ++p) {
        if (p - timeStart == TIME_STAMP_DIGITS_MAX)
            return false;
        timeStamp = timeStamp * 10 + (*p - '0');
    }
    if (p == timeStart || p == end || *p != '/' || timeStamp > MAX_TIME_STAMP)
        return false;
    ++p;

    // Data: bytes of one or two hex digits, one blank between them, closed by "/" or by the end of
    // the line (and the "\r" of a CR LF line end before it). A last line without its line feed
    // that ends so after lines that close their data was cut off: it is left to readTextLine().
    _frame.data.clear();
    bool lineEndsAfterData = false;
    for (;;) {
        const int high = p != end ? hexValue(*p) : -1;
        if (high < 0 || _frame.data.size() == FRAME_BYTES_MAX)
            return false;
        int byte = high;
        if (++p != end && hexValue(*p) >= 0)
            byte = byte << 4 | hexValue(*p++);
        _frame.data.append(quint8(byte));
        if (p != end && *p == ' ') {
            ++p;
            continue;
        }
        if (p != end && *p == '/')
            break;
        if (p != end && !(*p == '\r' && p + 1 == end))
            return false;
        lineEndsAfterData = true;
        break;
    }
    if (lineEndsAfterData && unterminated && _linesClosedData)
        return false;
    p = lineEndsAfterData ? end : p + 1;
    // The bytes of "NOANSWER" read as a frame without answer.
    if (QByteArrayView(reinterpret_cast<const char*>(_frame.data.constData()),
                       _frame.data.size()) == NOANSWER)
        return false;

    // The rest: nothing for a CAN file, the five LIN texts for a LIN file. A header line is
    // dropped; LIN texts other than ASCII are kept byte for byte as texts.
    const QByteArrayView rest(p, end - p);
    constexpr QByteArrayView HEADER(trace_file::CAN_HEADER);
    if (rest.size() >= HEADER.size() && rest.contains(HEADER))
        return false;
    _frame.linTexts.clear();
    if (_isLin && rest.count('/') >= LIN_FIELD_COUNT - 1) {
        std::array<QByteArrayView, LIN_FIELD_COUNT>
            texts; // checksum, break, header, response, baud
        qsizetype from = 0;
        for (QByteArrayView& text : texts) {
            const qsizetype slash = rest.indexOf('/', from);
            text = rest.sliced(from, (slash < 0 ? rest.size() : slash) - from);
            from = slash + 1;
            if (std::ranges::any_of(text, [](char c) { return quint8(c) >= 0x80; }))
                return false;
        }
        for (const int at : {1, 4, 2, 3, 0}) // break, baud rate, header, response, checksum
            _frame.linTexts.append(QString::fromLatin1(texts[size_t(at)]));
    }
    noteLineForm(lineEndsAfterData);
    _frame.identifier = identifier;
    _frame.lowerCaseIdentifier = spelling == LOWER_CASE;
    _frame.timeStamp = timeStamp;
    _frame.timeOfDayMicros = timeStamp;
    return true;
}

void TraceFileReader::storeFrame() {
    bool first = false;
    IdentifierState& state = identifier(_frame.identifier, first);
    _frame.deltaMicros = first ? _frame.timeStamp : _frame.timeStamp - state.lastTimeStamp;
    state.lastTimeStamp = _frame.timeStamp;
    KeyState& key = state.keys[_frame.lowerCaseIdentifier ? LOWER_CASE : WRITTEN];
    _frame.messageIndex = key.messageIndex;

    // Every data change is marked: the bytes that differ, as far as both lines have bytes.
    LastData& last = key.lastData;
    quint64 changeBits = 0;
    QByteArray changeText; // when the last line of the key was kept as texts
    if (last.held && last.asBytes) {
        const qsizetype common = std::min(last.bytes.size(), _frame.data.size());
        for (qsizetype i = 0; i < common; ++i)
            if (last.bytes[i] != _frame.data[i])
                changeBits |= quint64(1) << i;
    } else if (last.held) {
        changeText = ChangeMarker::changedPositions(hexOf(_frame.data), last.hex);
    }
    last.held = true;
    last.asBytes = true;
    last.bytes = _frame.data;
    _sink.add(changeText.isEmpty() ? _builder.frame(_frame, changeBits)
                                   : _builder.frame(_frame, changeText));
    ++_recordCount;
}

TraceFileReader::IdentifierState& TraceFileReader::identifier(qint64 value, bool& first) {
    IdentifierState* state = _identifiers.find(value);
    first = state == nullptr;
    if (first) {
        IdentifierState added;
        for (const Spelling spelling : {WRITTEN, LOWER_CASE})
            added.keys[spelling].messageIndex = _indexesByValue[spelling].value(value, -1);
        state = &_identifiers.insert(value, std::move(added));
    }
    return *state;
}

bool TraceFileReader::readTextLine(QByteArrayView line, bool unterminated) {
    if (line.contains(trace_file::CAN_HEADER))
        return true;
    _parts.clear();
    for (qsizetype from = 0;;) {
        const qsizetype slash = line.indexOf('/', from);
        if (slash < 0) {
            _parts.push_back(line.sliced(from));
            break;
        }
        _parts.push_back(line.sliced(from, slash - from));
        from = slash + 1;
    }
    if (unterminated && cutOffTextLine()) {
        _damage =
            trace_file::Damage{_lineCount, QStringLiteral("the line is cut off and was not read")};
        return true;
    }
    if (_parts.size() < 2)
        return true;
    const auto timeStamp = parseDecimal(_parts[1]);
    const auto identifierValue = parseHex(_parts[0]);
    if (_parts.size() == 2)
        return fail("the line has no data field"), false;
    if (!identifierValue)
        return fail("the identifier is not a hexadecimal number"), false;
    if (!timeStamp)
        return fail("the time stamp is not a decimal number"), false;
    if (*timeStamp < 0 || *timeStamp > MAX_TIME_STAMP)
        return fail("the time stamp is outside 0 to 10^16 us"), false;

    _bytes.clear();
    const QByteArrayView data = _parts[2].trimmed();
    if (data.isEmpty()) {
        for (const char c : NOANSWER)
            _bytes.push_back(c);
    } else {
        for (qsizetype from = 0; from <= data.size();) {
            qsizetype blank = data.indexOf(' ', from);
            if (blank < 0)
                blank = data.size();
            const QByteArrayView piece = data.sliced(from, blank - from);
            from = blank + 1;
            if (piece.isEmpty())
                continue;
            const auto value = parseHex(piece);
            if (!value)
                return fail("a data byte is not a hexadecimal number"), false;
            _bytes.push_back(*value);
        }
    }

    const QByteArrayView asciiText = joinValues(
        _ascii, _bytes, [](std::string& out, qint64 v) { appendUtf8(out, char32_t(v)); });
    const bool noAnswer = asciiText == QByteArrayView("N-O-A-N-S-W-E-R");
    bool first = false;
    IdentifierState& state = identifier(*identifierValue, first);
    const QByteArrayView time = timeOfDay(_timeText, *timeStamp);
    const QByteArrayView delta =
        first ? time : timeOfDay(_deltaText, *timeStamp - state.lastTimeStamp);
    state.lastTimeStamp = *timeStamp;
    noteLineForm(_parts.size() == DATA_FIELD + 1);
    _key.assign("0x");
    _key.append(_parts[0].data(), size_t(_parts[0].size()));
    const QByteArray identifierText = QByteArray::fromRawData(_parts[0].data(), _parts[0].size());

    _builder.add(QByteArrayView(rec::KIND_LOADED));
    _builder.add(time);
    _builder.add(QByteArrayView(_key.data(), qsizetype(_key.size())));
    _builder.add(noAnswer ? QByteArrayView() : joinValues(_hex, _bytes, putHex));
    _builder.add(decimalText(_number, _indexesByText.value(identifierText, -1)));
    _builder.add(noAnswer ? QByteArrayView() : asciiText);
    _builder.add(decimalText(_number, qint64(_bytes.size())));
    _builder.add(delta);
    _builder.add(decimalText(_number, *timeStamp));
    const bool linFields = _isLin && _parts.size() >= 8;
    // Positions 9 to 13: break length, baud rate, header time, response time, checksum.
    _builder.add(linFields ? _parts[4] : QByteArrayView());
    _builder.add(linFields ? _parts[7] : QByteArrayView());
    _builder.add(linFields ? _parts[5] : QByteArrayView());
    _builder.add(linFields ? _parts[6] : QByteArrayView());
    _builder.add(linFields ? _parts[3] : QByteArrayView());
    _builder.add(joinValues(_decimal, _bytes, putDecimal));
    _builder.add(joinValues(_binary, _bytes, putBinary));
    const QByteArrayView hex = _builder.pending(rec::DataHex);
    if (const Spelling spelling = spellingOf(_parts[0]); spelling != OTHER) {
        // Both uses of `hex` come before the change list is added, which may move the texts.
        LastData& last = state.keys[spelling].lastData;
        const QByteArray changes =
            last.held
                ? ChangeMarker::changedPositions(hex, last.asBytes ? hexOf(last.bytes) : last.hex)
                : QByteArray();
        last.held = true;
        last.asBytes = false;
        last.hex = hex.toByteArray();
        _builder.add(changes);
    } else {
        _builder.add(_marker.markLoaded(_builder.pending(rec::IdentifierKey), hex,
                                        _builder.pending(rec::DeltaTime)));
    }
    _sink.add(_builder.finish());
    ++_recordCount;
    return true;
}

bool TraceFileReader::cutOffTextLine() const {
    if (_parts.size() > DATA_FIELD + 1)
        return false; // a "/" closes the data
    return _parts.size() <= DATA_FIELD || _linesClosedData;
}

namespace trace_file {

QString Damage::text() const {
    return QStringLiteral("line %1: %2").arg(line).arg(problem);
}

std::optional<TraceChunk> read(QByteArrayView text, const QHash<QString, int>& messageIndexes,
                               const std::atomic_bool* cancelled, std::optional<Damage>* damage) {
    // The list is filled once and handed on: huge pages save most of its page faults.
    TraceRecordList list;
    const size_t expected =
        size_t(std::min(qint64(text.size()), MAX_RESERVED_BYTES) / SHORTEST_USUAL_LINE);
    list.records.reserve(
        qsizetype(hugePageBufferCapacity(expected * sizeof(StoredRecord)) / sizeof(StoredRecord)));
    adviseHugePages(list.records.data(), size_t(list.records.capacity()) * sizeof(StoredRecord));
    TraceFileReader reader(list, messageIndexes);
    for (qsizetype at = 0; at < text.size(); at += TraceFileReader::PIECE_SIZE) {
        const qsizetype size = std::min(TraceFileReader::PIECE_SIZE, text.size() - at);
        if ((cancelled && *cancelled) || !reader.read(text.sliced(at, size)))
            break;
    }
    if ((cancelled && *cancelled) || !reader.finish(damage))
        return std::nullopt;
    return std::move(list.records);
}

} // namespace trace_file
} // namespace velmar
