#include "trace/trace_file_format.h"

#include "trace/time_of_day.h"
#include "trace/trace_grid_rows.h"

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

void appendUtf8(QByteArray& out, char32_t c) {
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

template <typename Put> QByteArray joinValues(const QList<qint64>& values, Put put) {
    QByteArray text;
    text.reserve(values.size() * 9);
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (i > 0)
            text += '-';
        put(text, values[i]);
    }
    return text;
}

void putHex(QByteArray& out, qint64 value) {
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

void putBinary(QByteArray& out, qint64 value) {
    char digits[64];
    int count = 0;
    do {
        digits[count++] = char('0' + (value & 1));
        value >>= 1;
    } while (value != 0);
    while (count > 0)
        out += digits[--count];
}

QByteArray timeOfDay(qint64 micros) {
    return rec::timeOfDayText(micros).toLatin1();
}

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
    // Identifier: the record key cut at "(" without "0x".
    QByteArrayView key = record.fieldUtf8(rec::IdentifierKey);
    if (const qsizetype bracket = key.indexOf('('); bracket >= 0)
        key = key.first(bracket);
    for (qsizetype at = 0; at < key.size();) {
        const qsizetype prefix = key.indexOf("0x", at);
        const qsizetype end = prefix < 0 ? key.size() : prefix;
        out.append(key.sliced(at, end - at));
        at = prefix < 0 ? key.size() : prefix + 2;
    }
    out += '/';

    const QByteArrayView timeStamp = record.fieldUtf8(rec::RawTimeStamp);
    if (!timeStamp.isEmpty()) {
        out.append(timeStamp);
    } else {
        const auto micros = time_of_day::microsSinceMidnight(record.field(rec::TimeOfDay));
        out.append(QByteArray::number(micros.value_or(0)));
    }
    out += '/';

    const qsizetype dataStart = out.size();
    out.append(record.fieldUtf8(rec::DataHex));
    for (char* c = out.data() + dataStart; c != out.data() + out.size(); ++c)
        if (*c == '-')
            *c = ' ';

    if (isLin) {
        for (const int position : {rec::LinChecksum, rec::LinBreak, rec::LinHeaderTime,
                                   rec::LinResponseTime, rec::LinBaudRate}) {
            out += '/';
            out.append(record.fieldUtf8(position));
        }
    } else {
        // The five LIN fields, empty in CAN records, each followed by "/".
        for (const int position : {rec::LinBreak, rec::LinBaudRate, rec::LinHeaderTime,
                                   rec::LinResponseTime, rec::LinChecksum}) {
            out.append(record.fieldUtf8(position));
            out += '/';
        }
    }
    out += '\n';
}

std::optional<QByteArray> fileText(const QList<TraceChunk>& chunks, bool isLin,
                                   const std::atomic_bool* cancelled) {
    qsizetype records = 0;
    for (const TraceChunk& chunk : chunks)
        records += chunk.size();
    QByteArray text = header(isLin);
    text.reserve(text.size() + records * 64);
    for (const TraceChunk& chunk : chunks) {
        if (cancelled && *cancelled)
            return std::nullopt;
        for (const StoredRecord& record : chunk)
            appendLine(text, record, isLin);
    }
    return text;
}

std::optional<TraceChunk> read(QByteArrayView text, const QHash<QString, int>& messageIndexes,
                               const std::atomic_bool* cancelled) {
    const qsizetype firstEnd = text.indexOf('\n');
    const bool isLin = (firstEnd < 0 ? text : text.first(firstEnd)).contains(LIN_MARKER);
    const QByteArray kind(KIND_LOADED);

    TraceChunk records;
    records.reserve(text.size() / 40);
    QHash<qint64, qint64> lastTimeStamps;
    QList<QByteArrayView> parts;
    QList<qint64> bytes;
    QByteArray scratch;
    qsizetype linesRead = 0;

    for (qsizetype at = 0; at < text.size();) {
        qsizetype end = text.indexOf('\n', at);
        if (end < 0)
            end = text.size();
        const QByteArrayView line = text.sliced(at, end - at);
        at = end + 1;
        if (line.isEmpty() || line.contains(CAN_HEADER))
            continue;
        if ((++linesRead & 0xFFFF) == 0 && cancelled && *cancelled)
            return std::nullopt;

        parts.clear();
        for (qsizetype from = 0;;) {
            const qsizetype slash = line.indexOf('/', from);
            if (slash < 0) {
                parts.append(line.sliced(from));
                break;
            }
            parts.append(line.sliced(from, slash - from));
            from = slash + 1;
        }
        if (parts.size() < 2)
            continue;
        const auto timeStamp = parseDecimal(parts[1]);
        const auto identifier = parseHex(parts[0]);
        if (parts.size() == 2 || !timeStamp || !identifier)
            return std::nullopt;

        bytes.clear();
        const QByteArrayView data = parts[2].trimmed();
        if (data.isEmpty()) {
            for (const char c : NOANSWER)
                bytes.append(c);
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
                    return std::nullopt;
                bytes.append(*value);
            }
        }

        scratch =
            joinValues(bytes, [](QByteArray& out, qint64 v) { appendUtf8(out, char32_t(v)); });
        const bool noAnswer = scratch == "N-O-A-N-S-W-E-R";
        const QByteArray timeOfDayText = timeOfDay(*timeStamp);
        const auto last = lastTimeStamps.find(*identifier);
        const QByteArray delta =
            last == lastTimeStamps.end() ? timeOfDayText : timeOfDay(*timeStamp - *last);
        lastTimeStamps.insert(*identifier, *timeStamp);
        const QByteArrayView identifierText = parts[0];
        const QString identifierString = QString::fromLatin1(identifierText);

        StoredRecordBuilder builder;
        builder.add(kind);
        builder.add(timeOfDayText);
        builder.add(QByteArray("0x").append(identifierText));
        builder.add(noAnswer ? QByteArray() : joinValues(bytes, [](QByteArray& out, qint64 v) {
            putHex(out, v);
        }));
        builder.add(QByteArray::number(messageIndexes.value(identifierString, -1)));
        builder.add(noAnswer ? QByteArray() : scratch);
        builder.add(QByteArray::number(bytes.size()));
        builder.add(delta);
        builder.add(QByteArray::number(*timeStamp));
        const bool linFields = isLin && parts.size() >= 8;
        // Positions 9 to 13: break length, baud rate, header time, response time, checksum.
        builder.add(linFields ? parts[4] : QByteArrayView());
        builder.add(linFields ? parts[7] : QByteArrayView());
        builder.add(linFields ? parts[5] : QByteArrayView());
        builder.add(linFields ? parts[6] : QByteArrayView());
        builder.add(linFields ? parts[3] : QByteArrayView());
        builder.add(
            joinValues(bytes, [](QByteArray& out, qint64 v) { out += QByteArray::number(v); }));
        builder.add(joinValues(bytes, putBinary));
        records.append(builder.finish());
    }
    if (records.isEmpty())
        return std::nullopt;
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
