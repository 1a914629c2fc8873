#include "trace/trace_file_format.h"

#include "trace/time_of_day.h"
#include "trace/trace_grid_rows.h"

#include <QThread>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <array>
#include <deque>
#include <span>
#include <vector>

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

void appendLine(QByteArray& out, const StoredRecordView& record, bool isLin) {
    // The fields of a line, read at once: key, time stamp, data, then the LIN fields in the order
    // the line has them.
    static constexpr int CAN_FIELDS[] = {
        rec::IdentifierKey, rec::RawTimeStamp,  rec::DataHex,         rec::LinBreak,
        rec::LinBaudRate,   rec::LinHeaderTime, rec::LinResponseTime, rec::LinChecksum};
    static constexpr int LIN_FIELDS[] = {
        rec::IdentifierKey, rec::RawTimeStamp,  rec::DataHex,         rec::LinChecksum,
        rec::LinBreak,      rec::LinHeaderTime, rec::LinResponseTime, rec::LinBaudRate};
    constexpr size_t COUNT = std::size(CAN_FIELDS);
    std::array<StoredRecord::TextBuffer, COUNT> buffers;
    std::array<QByteArrayView, COUNT> texts;
    record.fieldsUtf8(isLin ? LIN_FIELDS : CAN_FIELDS, texts, buffers);

    // Identifier: the record key cut at "(" without "0x".
    QByteArrayView key = texts[0];
    if (const qsizetype bracket = key.indexOf('('); bracket >= 0)
        key = key.first(bracket);
    for (qsizetype at = 0; at < key.size();) {
        const qsizetype prefix = key.indexOf("0x", at);
        const qsizetype end = prefix < 0 ? key.size() : prefix;
        out.append(key.sliced(at, end - at));
        at = prefix < 0 ? key.size() : prefix + 2;
    }
    out += '/';

    const QByteArrayView timeStamp = texts[1];
    if (!timeStamp.isEmpty()) {
        out.append(timeStamp);
    } else {
        const auto micros = time_of_day::microsSinceMidnight(record.field(rec::TimeOfDay));
        out.append(QByteArray::number(micros.value_or(0)));
    }
    out += '/';

    const qsizetype dataStart = out.size();
    out.append(texts[2]);
    for (char* c = out.data() + dataStart; c != out.data() + out.size(); ++c)
        if (*c == '-')
            *c = ' ';

    // LIN: "/" and each LIN field; CAN: the five LIN fields, empty, each followed by "/".
    for (size_t i = 3; i < COUNT; ++i) {
        if (isLin)
            out += '/';
        out.append(texts[i]);
        if (!isLin)
            out += '/';
    }
    out += '\n';
}

namespace {

// Chunks formatted by one task of the pool (about 130 kB of text for CAN frames).
constexpr qsizetype CHUNKS_PER_RUN = 32;
// More threads would outrun the disk and only hold more text in memory.
constexpr int MAX_FORMATTING_THREADS = 4;

// The text of a run of chunks, and where each chunk's lines end in it.
struct FormattedRun {
    QByteArray text;
    std::vector<qsizetype> chunkEnds;
};

FormattedRun formatRun(std::span<const PackedChunk> chunks, bool isLin) {
    FormattedRun run;
    run.chunkEnds.reserve(chunks.size());
    for (const PackedChunk& chunk : chunks) {
        for (const StoredRecordView& record : chunk)
            appendLine(run.text, record, isLin);
        run.chunkEnds.push_back(run.text.size());
    }
    return run;
}

// Gathers the formatted text into blocks that end at the first chunk end at or past BLOCK_SIZE,
// and hands each full block to `write`.
class BlockWriter {
public:
    BlockWriter(bool isLin, const std::function<bool(QByteArrayView)>& write)
        : _block(header(isLin)), _write(write) {
        _block.reserve(BLOCK_SIZE + 4096);
    }

    bool take(const FormattedRun& run) {
        qsizetype start = 0;
        for (const qsizetype end : run.chunkEnds) {
            _block.append(QByteArrayView(run.text).sliced(start, end - start));
            start = end;
            if (_block.size() >= BLOCK_SIZE) {
                if (!_write(_block))
                    return false;
                _block.resize(0);
            }
        }
        return true;
    }
    bool finish() { return _block.isEmpty() || _write(_block); }

private:
    QByteArray _block;
    const std::function<bool(QByteArrayView)>& _write;
};

} // namespace

bool writeBlocks(const ChunkLease& chunks, bool isLin,
                 const std::function<bool(QByteArrayView)>& write,
                 const std::atomic_bool* cancelled) {
    const std::span<const PackedChunk> all = chunks.chunks();
    const qsizetype runCount = (chunks.size() + CHUNKS_PER_RUN - 1) / CHUNKS_PER_RUN;
    const auto runAt = [&](qsizetype run) {
        const qsizetype begin = run * CHUNKS_PER_RUN;
        return all.subspan(size_t(begin), size_t(std::min(CHUNKS_PER_RUN, chunks.size() - begin)));
    };
    BlockWriter writer(isLin, write);
    const int workers = std::clamp<int>(
        std::min(QThread::idealThreadCount(), MAX_FORMATTING_THREADS), 1, int(runCount));
    if (workers < 2) {
        for (qsizetype run = 0; run < runCount; ++run) {
            if ((cancelled && *cancelled) || !writer.take(formatRun(runAt(run), isLin)))
                return false;
        }
        return writer.finish();
    }
    // The runs are formatted on a pool of their own, a few ahead of the one written, so that
    // formatting takes up to four cores while the text in memory stays a few megabytes. Its threads
    // need little stack.
    QThreadPool pool;
    pool.setMaxThreadCount(workers);
    pool.setStackSize(256 * 1024);
    std::deque<QFuture<FormattedRun>> ahead;
    qsizetype next = 0;
    const auto fill = [&] {
        while (next < runCount && qsizetype(ahead.size()) < workers + 2)
            ahead.push_back(QtConcurrent::run(&pool, formatRun, runAt(next++), isLin));
    };
    bool whole = true;
    for (fill(); !ahead.empty(); fill()) {
        if ((cancelled && *cancelled) || !writer.take(ahead.front().result())) {
            whole = false;
            break;
        }
        ahead.pop_front();
    }
    // The runs still formatting read the chunks: they end before this returns.
    pool.waitForDone();
    return whole && writer.finish();
}

std::optional<QByteArray> fileText(const ChunkLease& chunks, bool isLin,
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
