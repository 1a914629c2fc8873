// The trace-file reader: trace_file::read() and readInParts().
#include "trace/trace_file_format.h"

#include <QDebug>
#include <QThread>

#include <algorithm>
#include <array>
#include <charconv>
#include <string>
#include <thread>
#include <vector>

namespace velmar::trace_file {

namespace rec = trace_record;

namespace {

constexpr QByteArrayView NOANSWER = "NOANSWER";
constexpr qsizetype PARALLEL_FROM_BYTES = 4 * 1024 * 1024;

// Box time stamps count microseconds up from zero; beyond 10^16 (over 300 years) a line is
// damaged, and within the range every difference of two stamps fits a qint64.
constexpr qint64 MAX_TIME_STAMP = 10'000'000'000'000'000;
constexpr int TIME_STAMP_DIGITS_MAX = 17;

// A line of a file being written ends in a line feed; the data field is whole once a "/" follows.
constexpr qsizetype FIELDS_OF_A_WHOLE_DATA_FIELD = 4;

// A frame read into numbers holds at most the bytes of a CAN FD frame, whose texts fit the
// record's text buffer.
constexpr qsizetype FRAME_BYTES_MAX = 64;
constexpr int LIN_TEXT_COUNT = 5;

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

void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x110000) {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += "\xEF\xBF\xBD"; // replacement character
    }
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

// The bus model's message index of an identifier, by the identifier's text as a line writes it.
struct MessageIndexes {
    QHash<QByteArray, int> byText;
    // The same for the texts the writer writes (upper-case hex, at least two digits, no leading
    // zero beyond them), by value: every line in that form needs no text looked up.
    QHash<qint64, int> byValue;
};

// What a run of lines keeps per identifier value.
struct IdentifierState {
    qint64 lastTimeStamp = 0;
    int messageIndex = -1; // of the identifier written as the writer writes it
};

struct FirstLine {
    qsizetype index;
    qint64 identifier;
    qint64 timeStamp;
    // The line read into numbers; none for a line kept as texts.
    std::optional<LiveFrame> frame;
};

struct Segment {
    TraceChunk records;
    QHash<qint64, IdentifierState> identifiers;
    std::vector<FirstLine> firstLines;
    bool failed = false;
    qsizetype lineCount = 0;
    // The segment's line (from 1) that failed it, or its last line when that was cut off.
    qsizetype damagedLine = 0;
    const char* problem = nullptr;

    void fail(const char* why) {
        failed = true;
        damagedLine = lineCount;
        problem = why;
    }
};

// Reads a run of whole lines into one Segment. A line in the form the writer writes becomes a
// frame kept as numbers and bytes, as the live intake keeps one, and reads back the very texts
// it would have as texts; any other line (hand-written, odd spacing, frames without answer,
// values beyond a byte, foreign files) is kept as its 16 texts. Delta times are counted within
// the run; `firstLines` notes where each identifier first occurs, for the caller to join runs.
class SegmentReader {
public:
    SegmentReader(bool isLin, const MessageIndexes& indexes, Segment& segment)
        : _isLin(isLin), _indexes(indexes), _segment(segment) {
        _frame.fromFile = true;
    }

    void read(QByteArrayView text, const std::atomic_bool* cancelled);

private:
    // Reads a line written as the writer writes it into `_frame` (but its delta time); false for
    // any other line.
    bool parseWriterLine(QByteArrayView line);
    // The line kept as texts. False when it refuses the file.
    bool readTextLine(QByteArrayView line, bool unterminated);
    // The identifier's state; `first` tells whether the run had not seen it yet.
    IdentifierState& identifier(qint64 value, bool& first);
    void noteFirstLine(qint64 identifier, qint64 timeStamp, std::optional<LiveFrame> frame);

    const bool _isLin;
    const MessageIndexes& _indexes;
    Segment& _segment;
    StoredRecordBuilder _builder;
    LiveFrame _frame;
    std::vector<QByteArrayView> _parts;
    std::vector<qint64> _bytes;
    std::string _hex, _ascii, _decimal, _binary, _number, _timeText, _deltaText, _key;
};

void SegmentReader::read(QByteArrayView text, const std::atomic_bool* cancelled) {
    _segment.records.reserve(text.size() / 32);
    qsizetype linesRead = 0;
    for (qsizetype at = 0; at < text.size();) {
        qsizetype end = text.indexOf('\n', at);
        const bool unterminated = end < 0;
        if (unterminated)
            end = text.size();
        const QByteArrayView line = text.sliced(at, end - at);
        at = end + 1;
        ++_segment.lineCount;
        if (line.isEmpty())
            continue;
        if ((++linesRead & 0xFFFF) == 0 && cancelled && *cancelled) {
            _segment.failed = true;
            return;
        }
        if (!parseWriterLine(line)) {
            if (!readTextLine(line, unterminated))
                return;
            continue;
        }
        bool first = false;
        IdentifierState& state = identifier(_frame.identifier, first);
        _frame.deltaMicros = first ? _frame.timeStamp : _frame.timeStamp - state.lastTimeStamp;
        _frame.messageIndex = state.messageIndex;
        state.lastTimeStamp = _frame.timeStamp;
        if (first)
            noteFirstLine(_frame.identifier, _frame.timeStamp, _frame);
        _segment.records.append(_builder.frame(_frame, quint64(0)));
    }
}

bool SegmentReader::parseWriterLine(QByteArrayView line) {
    const char* p = line.data();
    const char* const end = p + line.size();

    // Identifier: upper-case hex of 2 to 8 digits, no leading zero beyond the first two.
    const char* const idStart = p;
    quint32 identifier = 0;
    for (; p != end && *p != '/'; ++p) {
        const int digit = hexValue(*p);
        if (digit < 0 || *p >= 'a' || p - idStart == 8)
            return false;
        identifier = identifier << 4 | quint32(digit);
    }
    const qsizetype idDigits = p - idStart;
    if (idDigits < 2 || (idDigits > 2 && *idStart == '0') || p == end)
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

    // Data: bytes of one or two hex digits, one blank between them, closed by "/".
    _frame.data.clear();
    for (;;) {
        const int high = p != end ? hexValue(*p) : -1;
        if (high < 0 || _frame.data.size() == FRAME_BYTES_MAX)
            return false;
        int byte = high;
        if (++p != end && hexValue(*p) >= 0)
            byte = byte << 4 | hexValue(*p++);
        _frame.data.append(quint8(byte));
        if (p == end)
            return false;
        if (*p++ == '/')
            break;
        if (p[-1] != ' ')
            return false;
    }
    // The bytes of "NOANSWER" read as a frame without answer.
    if (QByteArrayView(reinterpret_cast<const char*>(_frame.data.constData()),
                       _frame.data.size()) == NOANSWER)
        return false;

    // The rest: nothing for a CAN file, the five LIN texts for a LIN file. A "(" could belong to
    // a header line; texts that are not ASCII stay as they are written only as texts.
    const QByteArrayView rest(p, end - p);
    if (rest.contains('('))
        return false;
    _frame.linTexts.clear();
    if (_isLin && rest.count('/') >= LIN_TEXT_COUNT - 1) {
        std::array<QByteArrayView, LIN_TEXT_COUNT> texts; // checksum, break, header, response, baud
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
    _frame.identifier = identifier;
    _frame.timeStamp = timeStamp;
    _frame.timeOfDayMicros = timeStamp;
    return true;
}

IdentifierState& SegmentReader::identifier(qint64 value, bool& first) {
    auto at = _segment.identifiers.find(value);
    first = at == _segment.identifiers.end();
    if (first)
        at = _segment.identifiers.insert(value, {0, _indexes.byValue.value(value, -1)});
    return *at;
}

void SegmentReader::noteFirstLine(qint64 identifier, qint64 timeStamp,
                                  std::optional<LiveFrame> frame) {
    _segment.firstLines.push_back(
        {_segment.records.size(), identifier, timeStamp, std::move(frame)});
}

bool SegmentReader::readTextLine(QByteArrayView line, bool unterminated) {
    if (line.contains(CAN_HEADER))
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
    if (unterminated && qsizetype(_parts.size()) < FIELDS_OF_A_WHOLE_DATA_FIELD) {
        _segment.damagedLine = _segment.lineCount;
        _segment.problem = "the line is cut off and was not read";
        return true;
    }
    if (_parts.size() < 2)
        return true;
    const auto timeStamp = parseDecimal(_parts[1]);
    const auto identifierValue = parseHex(_parts[0]);
    if (_parts.size() == 2)
        return _segment.fail("the line has no data field"), false;
    if (!identifierValue)
        return _segment.fail("the identifier is not a hexadecimal number"), false;
    if (!timeStamp)
        return _segment.fail("the time stamp is not a decimal number"), false;
    if (*timeStamp < 0 || *timeStamp > MAX_TIME_STAMP)
        return _segment.fail("the time stamp is outside 0 to 10^16 us"), false;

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
                return _segment.fail("a data byte is not a hexadecimal number"), false;
            _bytes.push_back(*value);
        }
    }

    const QByteArrayView asciiText = joinValues(
        _ascii, _bytes, [](std::string& out, qint64 v) { appendUtf8(out, char32_t(v)); });
    const bool noAnswer = asciiText == QByteArrayView("N-O-A-N-S-W-E-R");
    bool first = false;
    IdentifierState& state = identifier(*identifierValue, first);
    if (first)
        noteFirstLine(*identifierValue, *timeStamp, std::nullopt);
    const QByteArrayView time = timeOfDay(_timeText, *timeStamp);
    const QByteArrayView delta =
        first ? time : timeOfDay(_deltaText, *timeStamp - state.lastTimeStamp);
    state.lastTimeStamp = *timeStamp;
    _key.assign("0x");
    _key.append(_parts[0].data(), size_t(_parts[0].size()));

    _builder.add(QByteArrayView(rec::KIND_LOADED));
    _builder.add(time);
    _builder.add(QByteArrayView(_key.data(), qsizetype(_key.size())));
    _builder.add(noAnswer ? QByteArrayView() : joinValues(_hex, _bytes, putHex));
    _builder.add(decimalText(
        _number,
        _indexes.byText.value(QByteArray::fromRawData(_parts[0].data(), _parts[0].size()), -1)));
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
    _segment.records.append(_builder.finish());
    return true;
}

// The record with another delta time (field 7).
StoredRecord withDeltaTime(StoredRecordBuilder& builder, const StoredRecord& record,
                           QByteArrayView delta) {
    StoredRecord::TextBuffer buffer;
    for (int i = 0; i < StoredRecord::CHANGE_LIST; ++i)
        builder.add(i == rec::DeltaTime ? delta : record.fieldUtf8(i, buffer));
    return builder.finish();
}

bool writtenByTheWriter(const QString& identifierText) {
    const qsizetype size = identifierText.size();
    return size >= 2 && size <= 8 && (size == 2 || identifierText.front() != u'0') &&
           std::ranges::all_of(identifierText, [](QChar c) {
               return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F');
           });
}

MessageIndexes indexesOf(const QHash<QString, int>& messageIndexes) {
    MessageIndexes indexes;
    for (auto it = messageIndexes.cbegin(); it != messageIndexes.cend(); ++it) {
        indexes.byText.insert(it.key().toUtf8(), it.value());
        if (writtenByTheWriter(it.key()))
            indexes.byValue.insert(it.key().toLongLong(nullptr, 16), it.value());
    }
    return indexes;
}

} // namespace

QString Damage::text() const {
    return QStringLiteral("line %1: %2").arg(line).arg(problem);
}

std::optional<TraceChunk> read(QByteArrayView text, const QHash<QString, int>& messageIndexes,
                               const std::atomic_bool* cancelled, std::optional<Damage>* damage) {
    const int parts =
        text.size() < PARALLEL_FROM_BYTES ? 1 : std::clamp(QThread::idealThreadCount(), 1, 8);
    return readInParts(text, messageIndexes, parts, cancelled, damage);
}

std::optional<TraceChunk> readInParts(QByteArrayView text,
                                      const QHash<QString, int>& messageIndexes, int parts,
                                      const std::atomic_bool* cancelled,
                                      std::optional<Damage>* damage) {
    const qsizetype firstEnd = text.indexOf('\n');
    const bool isLin = (firstEnd < 0 ? text : text.first(firstEnd)).contains(LIN_MARKER);
    const MessageIndexes indexes = indexesOf(messageIndexes);

    // The parts are runs of whole lines, parsed on their own threads, then joined in order.
    const qsizetype threads = std::max(parts, 1);
    std::vector<QByteArrayView> runs;
    for (qsizetype start = 0; start < text.size();) {
        qsizetype end = runs.size() + 1 == size_t(threads)
                            ? text.size()
                            : std::min(text.size(), start + text.size() / threads);
        if (end < text.size()) {
            const qsizetype lineEnd = text.indexOf('\n', end);
            end = lineEnd < 0 ? text.size() : lineEnd + 1;
        }
        runs.push_back(text.sliced(start, end - start));
        start = end;
    }
    std::vector<Segment> segments(runs.size());
    {
        const auto readRun = [&](size_t i) {
            SegmentReader(isLin, indexes, segments[i]).read(runs[i], cancelled);
        };
        std::vector<std::jthread> workers;
        for (size_t i = 1; i < runs.size(); ++i)
            workers.emplace_back(readRun, i);
        if (!runs.empty())
            readRun(0);
    }

    qsizetype total = 0;
    qsizetype linesBefore = 0;
    for (const Segment& segment : segments) {
        if (segment.problem) {
            const Damage found{linesBefore + segment.damagedLine, QLatin1String(segment.problem)};
            qWarning().noquote() << "trace file" << found.text();
            if (damage)
                *damage = found;
        }
        if (segment.failed)
            return std::nullopt;
        total += segment.records.size();
        linesBefore += segment.lineCount;
    }
    if (total == 0)
        return std::nullopt;
    TraceChunk records;
    records.reserve(total);
    QHash<qint64, qint64> lastTimeStamps;
    StoredRecordBuilder builder;
    std::string deltaText;
    for (Segment& segment : segments) {
        // A run's first line of an identifier continues from the runs before it.
        for (FirstLine& first : segment.firstLines) {
            const auto last = lastTimeStamps.constFind(first.identifier);
            if (last == lastTimeStamps.cend())
                continue;
            StoredRecord& record = segment.records[first.index];
            if (first.frame) {
                first.frame->deltaMicros = first.timeStamp - *last;
                record = builder.frame(*first.frame, quint64(0));
            } else {
                record =
                    withDeltaTime(builder, record, timeOfDay(deltaText, first.timeStamp - *last));
            }
        }
        for (auto it = segment.identifiers.cbegin(); it != segment.identifiers.cend(); ++it)
            lastTimeStamps.insert(it.key(), it->lastTimeStamp);
        records.append(std::move(segment.records));
    }
    return records;
}

} // namespace velmar::trace_file
