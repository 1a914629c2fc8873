#include "trace/trace_file_format.h"

#include "trace/time_of_day.h"
#include "trace/trace_grid_rows.h"

namespace velmar::trace_file {

namespace rec = trace_record;

namespace {

const QLatin1StringView MARK(trace_grid::MARK);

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
