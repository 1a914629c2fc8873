#include "trace/trace_file_format.h"

#include "trace/time_of_day.h"
#include "trace/trace_grid_rows.h"

#include <QDebug>
#include <QThread>

#include <algorithm>
#include <charconv>
#include <string>
#include <thread>
#include <vector>

namespace velmar::trace_file {

namespace rec = trace_record;

namespace {

constexpr char HEX_DIGITS[] = "0123456789ABCDEF";
constexpr QByteArrayView NOANSWER = "NOANSWER";
const QLatin1StringView MARK(trace_grid::MARK);

bool isHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

int hexValue(char c) {
    if (c <= '9')
        return c - '0';
    return (c | 0x20) - 'a' + 10;
}

// A hexadecimal number of at most 15 digits (so it fits a qint64), upper or lower case.
std::optional<qint64> parseHex(QByteArrayView text) {
    if (text.isEmpty() || text.size() > 15)
        return std::nullopt;
    qint64 value = 0;
    for (const char c : text) {
        if (!isHexDigit(c))
            return std::nullopt;
        value = value << 4 | hexValue(c);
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
    constexpr qint64 DAY = 86'400'000'000;
    qint64 t = micros % DAY;
    if (t < 0)
        t += DAY;
    char text[16];
    const auto two = [](char* at, qint64 v) {
        at[0] = char('0' + v / 10);
        at[1] = char('0' + v % 10);
    };
    const auto three = [](char* at, qint64 v) {
        at[0] = char('0' + v / 100);
        at[1] = char('0' + v / 10 % 10);
        at[2] = char('0' + v % 10);
    };
    const qint64 seconds = t / 1'000'000;
    two(text, seconds / 3600);
    text[2] = ':';
    two(text + 3, seconds / 60 % 60);
    text[5] = ':';
    two(text + 6, seconds % 60);
    text[8] = '.';
    three(text + 9, t / 1000 % 1000);
    int size = 12;
    if (t % 1000 != 0) {
        three(text + 12, t % 1000);
        size = 15;
    }
    out.assign(text, size_t(size));
    return QByteArrayView(out.data(), qsizetype(out.size()));
}

constexpr qsizetype PARALLEL_FROM_BYTES = 4 * 1024 * 1024;

// Box time stamps count microseconds up from zero; beyond 10^16 (over 300 years) a line is
// damaged, and within the range every difference of two stamps fits a qint64.
constexpr qint64 MAX_TIME_STAMP = 10'000'000'000'000'000;

struct FirstLine {
    qsizetype index;
    qint64 identifier;
    qint64 timeStamp;
};

struct Segment {
    TraceChunk records;
    QHash<qint64, qint64> lastTimeStamps;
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

// A line of a file being written ends in a line feed; the data field is whole once a "/" follows.
constexpr qsizetype FIELDS_OF_A_WHOLE_DATA_FIELD = 4;

} // namespace

QString filePath(const QString& workFolder, const QDateTime& localTime) {
    const QDate date = localTime.date();
    QString time = localTime.time().toString(QStringLiteral("HH:mm:ss.zzz"));
    time.replace(u':', u'_').replace(u'.', u'_');
    return workFolder +
           QStringLiteral("/DataRocorded/Data_%1_%2_%3/messageData_")
               .arg(date.year())
               .arg(date.month())
               .arg(date.day()) +
           time + QStringLiteral(".csv");
}

QByteArray header(bool isLin) {
    return QByteArray(isLin ? LIN_HEADER : CAN_HEADER) + '\n';
}

void appendLine(QByteArray& out, const StoredRecord& record, bool isLin) {
    StoredRecord::TextBuffer buffer;
    // Identifier: the record key cut at "(" without "0x".
    QByteArrayView key = record.fieldUtf8(rec::IdentifierKey, buffer);
    if (const qsizetype bracket = key.indexOf('('); bracket >= 0)
        key = key.first(bracket);
    for (qsizetype at = 0; at < key.size();) {
        const qsizetype prefix = key.indexOf("0x", at);
        const qsizetype end = prefix < 0 ? key.size() : prefix;
        out.append(key.sliced(at, end - at));
        at = prefix < 0 ? key.size() : prefix + 2;
    }
    out += '/';

    const QByteArrayView timeStamp = record.fieldUtf8(rec::RawTimeStamp, buffer);
    if (!timeStamp.isEmpty()) {
        out.append(timeStamp);
    } else {
        const auto micros = time_of_day::microsSinceMidnight(record.field(rec::TimeOfDay));
        out.append(QByteArray::number(micros.value_or(0)));
    }
    out += '/';

    const qsizetype dataStart = out.size();
    out.append(record.fieldUtf8(rec::DataHex, buffer));
    for (char* c = out.data() + dataStart; c != out.data() + out.size(); ++c)
        if (*c == '-')
            *c = ' ';

    if (isLin) {
        for (const int position : {rec::LinChecksum, rec::LinBreak, rec::LinHeaderTime,
                                   rec::LinResponseTime, rec::LinBaudRate}) {
            out += '/';
            out.append(record.fieldUtf8(position, buffer));
        }
    } else {
        // The five LIN fields, empty in CAN records, each followed by "/".
        for (const int position : {rec::LinBreak, rec::LinBaudRate, rec::LinHeaderTime,
                                   rec::LinResponseTime, rec::LinChecksum}) {
            out.append(record.fieldUtf8(position, buffer));
            out += '/';
        }
    }
    out += '\n';
}

bool writeBlocks(const QList<PackedChunk>& chunks, bool isLin,
                 const std::function<bool(QByteArrayView)>& write,
                 const std::atomic_bool* cancelled) {
    QByteArray block = header(isLin);
    block.reserve(BLOCK_SIZE + 4096);
    for (const PackedChunk& chunk : chunks) {
        if (cancelled && *cancelled)
            return false;
        for (const StoredRecord& record : chunk)
            appendLine(block, record, isLin);
        if (block.size() >= BLOCK_SIZE) {
            if (!write(block))
                return false;
            block.resize(0);
        }
    }
    return block.isEmpty() || write(block);
}

std::optional<QByteArray> fileText(const QList<PackedChunk>& chunks, bool isLin,
                                   const std::atomic_bool* cancelled) {
    QByteArray text;
    const bool whole = writeBlocks(
        chunks, isLin,
        [&text](QByteArrayView block) {
            text.append(block);
            return true;
        },
        cancelled);
    return whole ? std::optional(text) : std::nullopt;
}

namespace {

// Parses the lines of `text` (a run of whole lines) into `segment`. Delta times are counted
// within the segment; `firstLines` notes where each identifier first occurs, for the caller to
// join segments.
void readSegment(QByteArrayView text, bool isLin, const QHash<QByteArray, int>& indexes,
                 const std::atomic_bool* cancelled, Segment& segment) {
    TraceChunk& records = segment.records;
    records.reserve(text.size() / 40);
    QHash<qint64, qint64>& lastTimeStamps = segment.lastTimeStamps;
    std::vector<QByteArrayView> parts;
    std::vector<qint64> bytes;
    std::string hex, ascii, decimal, binary, number, timeText, deltaText, key;
    StoredRecordBuilder builder;
    qsizetype linesRead = 0;

    for (qsizetype at = 0; at < text.size();) {
        qsizetype end = text.indexOf('\n', at);
        const bool unterminated = end < 0;
        if (unterminated)
            end = text.size();
        const QByteArrayView line = text.sliced(at, end - at);
        at = end + 1;
        ++segment.lineCount;
        if (line.isEmpty() || line.contains(CAN_HEADER))
            continue;
        if ((++linesRead & 0xFFFF) == 0 && cancelled && *cancelled) {
            segment.failed = true;
            return;
        }

        parts.clear();
        for (qsizetype from = 0;;) {
            const qsizetype slash = line.indexOf('/', from);
            if (slash < 0) {
                parts.push_back(line.sliced(from));
                break;
            }
            parts.push_back(line.sliced(from, slash - from));
            from = slash + 1;
        }
        if (unterminated && qsizetype(parts.size()) < FIELDS_OF_A_WHOLE_DATA_FIELD) {
            segment.damagedLine = segment.lineCount;
            segment.problem = "the line is cut off and was not read";
            continue;
        }
        if (parts.size() < 2)
            continue;
        const auto timeStamp = parseDecimal(parts[1]);
        const auto identifier = parseHex(parts[0]);
        if (parts.size() == 2)
            return segment.fail("the line has no data field");
        if (!identifier)
            return segment.fail("the identifier is not a hexadecimal number");
        if (!timeStamp)
            return segment.fail("the time stamp is not a decimal number");
        if (*timeStamp < 0 || *timeStamp > MAX_TIME_STAMP)
            return segment.fail("the time stamp is outside 0 to 10^16 us");

        bytes.clear();
        const QByteArrayView data = parts[2].trimmed();
        if (data.isEmpty()) {
            for (const char c : NOANSWER)
                bytes.push_back(c);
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
                    return segment.fail("a data byte is not a hexadecimal number");
                bytes.push_back(*value);
            }
        }

        const QByteArrayView asciiText = joinValues(
            ascii, bytes, [](std::string& out, qint64 v) { appendUtf8(out, char32_t(v)); });
        const bool noAnswer = asciiText == QByteArrayView("N-O-A-N-S-W-E-R");
        const auto last = lastTimeStamps.find(*identifier);
        if (last == lastTimeStamps.end())
            segment.firstLines.push_back({records.size(), *identifier, *timeStamp});
        const QByteArrayView time = timeOfDay(timeText, *timeStamp);
        const QByteArrayView delta =
            last == lastTimeStamps.end() ? time : timeOfDay(deltaText, *timeStamp - *last);
        lastTimeStamps.insert(*identifier, *timeStamp);
        key.assign("0x");
        key.append(parts[0].data(), size_t(parts[0].size()));

        builder.add(QByteArrayView(KIND_LOADED));
        builder.add(time);
        builder.add(QByteArrayView(key.data(), qsizetype(key.size())));
        builder.add(noAnswer ? QByteArrayView() : joinValues(hex, bytes, putHex));
        builder.add(decimalText(
            number, indexes.value(QByteArray::fromRawData(parts[0].data(), parts[0].size()), -1)));
        builder.add(noAnswer ? QByteArrayView() : asciiText);
        builder.add(decimalText(number, qint64(bytes.size())));
        builder.add(delta);
        builder.add(decimalText(number, *timeStamp));
        const bool linFields = isLin && parts.size() >= 8;
        // Positions 9 to 13: break length, baud rate, header time, response time, checksum.
        builder.add(linFields ? parts[4] : QByteArrayView());
        builder.add(linFields ? parts[7] : QByteArrayView());
        builder.add(linFields ? parts[5] : QByteArrayView());
        builder.add(linFields ? parts[6] : QByteArrayView());
        builder.add(linFields ? parts[3] : QByteArrayView());
        builder.add(joinValues(decimal, bytes, putDecimal));
        builder.add(joinValues(binary, bytes, putBinary));
        records.append(builder.finish());
    }
}

// The record with another delta time (field 7).
StoredRecord withDeltaTime(StoredRecordBuilder& builder, const StoredRecord& record,
                           QByteArrayView delta) {
    StoredRecord::TextBuffer buffer;
    for (int i = 0; i < StoredRecord::CHANGE_LIST; ++i)
        builder.add(i == rec::DeltaTime ? delta : record.fieldUtf8(i, buffer));
    return builder.finish();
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

    // Message indexes by the identifier's bytes, so that a line needs no QString.
    QHash<QByteArray, int> indexes;
    for (auto it = messageIndexes.cbegin(); it != messageIndexes.cend(); ++it)
        indexes.insert(it.key().toUtf8(), it.value());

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
        std::vector<std::jthread> workers;
        for (size_t i = 1; i < runs.size(); ++i)
            workers.emplace_back(
                [&, i] { readSegment(runs[i], isLin, indexes, cancelled, segments[i]); });
        if (!runs.empty())
            readSegment(runs[0], isLin, indexes, cancelled, segments[0]);
    }

    TraceChunk records;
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
    records.reserve(total);
    QHash<qint64, qint64> lastTimeStamps;
    StoredRecordBuilder builder;
    std::string deltaText;
    for (Segment& segment : segments) {
        // A segment's first line of an identifier continues from the segments before it.
        for (const FirstLine& first : segment.firstLines) {
            const auto last = lastTimeStamps.constFind(first.identifier);
            if (last != lastTimeStamps.cend())
                segment.records[first.index] =
                    withDeltaTime(builder, segment.records[first.index],
                                  timeOfDay(deltaText, first.timeStamp - *last));
        }
        for (auto it = segment.lastTimeStamps.cbegin(); it != segment.lastTimeStamps.cend(); ++it)
            lastTimeStamps.insert(it.key(), it.value());
        records.append(std::move(segment.records));
    }
    return records;
}

StoredRecord recordFromViewRow(const QHash<QString, QString>& cells, bool isLin) {
    const auto cell = [&](const char* field) {
        return QString(cells.value(QLatin1StringView(field))).remove(MARK);
    };
    TraceRecord record = rec::emptyTraceRecord();
    const auto micros = time_of_day::microsSinceMidnight(cell("timeStamp"));
    record[rec::RawTimeStamp] = QString::number(micros.value_or(0));
    record[rec::IdentifierKey] = cell("messageId");
    record[rec::DataHex] = cell("messageIdData");
    if (isLin) {
        record[rec::LinChecksum] = cell("Checksum");
        record[rec::LinBreak] = cell("BreakLength");
        record[rec::LinHeaderTime] = cell("Header_Time");
        record[rec::LinResponseTime] = cell("Response_Time");
        record[rec::LinBaudRate] = cell("Lin_baudrate");
    }
    return StoredRecord(record, {});
}

} // namespace velmar::trace_file
