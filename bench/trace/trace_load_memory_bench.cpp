// The peak memory of a trace file load, per line: 1,000,000 lines of 8-byte CAN frames all of one
// identifier (state.range(0) 0), or each of an identifier of its own (1), read and packed alone
// (state.range(1) 0) or then taken by the trace sheet (1), in one of the line forms the reader
// accepts (state.range(2), see LineForm). Reported: how far the process's peak resident memory rose
// above what it held before the load, divided by the lines, and for the sheet the bytes its store
// counts a record. The peak of a case depends on the heap the cases before it left (once a large
// block was freed, the allocator serves later large blocks from the heap): to compare cases, run
// each in a process of its own (--benchmark_filter).
#include "shell/pref_service.h"
#include "trace/bottom_sheet_demo_state.h"
#include "trace/isolate_load_data.h"
#include "trace/trace_keys.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <malloc.h>

using namespace velmar;

namespace {

constexpr int LINES = 1'000'000;

QTemporaryDir& folder() {
    static QTemporaryDir dir;
    return dir;
}

// The forms of a line that the reader accepts.
enum LineForm {
    WRITTEN,    // as the application writes it: 1A0/1000/11 22 33 44 55 66 77 88/////
    BARE,       // ended after the data bytes: 1A0/1000/11 22 33 44 55 66 77 88
    LOWER_CASE, // the identifier in lower case: 1a0/1000/11 22 33 44 55 66 77 88/////
    CR_LF,      // ended by "\r\n": 1A0/1000/11 22 33 44 55 66 77 88/////\r
};

QString writeFile(bool everyLineNewIdentifier, LineForm form) {
    const QString path =
        folder().filePath(QStringLiteral("%1_%2.csv").arg(everyLineNewIdentifier).arg(form));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return {};
    QByteArray text = "Message ID(HEX)/TimeStamp(us)/Message Data(HEX)\n";
    const QByteArrayView end = form == BARE ? "\n" : form == CR_LF ? "/////\r\n" : "/////\n";
    for (int i = 0; i < LINES; ++i) {
        const QByteArray identifier =
            everyLineNewIdentifier ? QByteArray::number(0x100 + i, 16).toUpper() : "1A0";
        text += form == LOWER_CASE ? identifier.toLower() : identifier;
        text += '/' + QByteArray::number(1000 + qint64(i) * 50) + "/11 22 33 44 55 66 77 88";
        text += end;
        if (text.size() > (1 << 20)) {
            file.write(text);
            text.clear();
        }
    }
    file.write(text);
    return path;
}

// A line of /proc/self/status ("VmRSS:", "VmHWM:") in bytes.
qint64 statusBytes(QByteArrayView name) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(name))
            return line.mid(name.size()).trimmed().split(' ').first().toLongLong() * 1024;
    }
    return -1;
}

// The peak resident memory starts again from the memory resident now.
bool resetPeak() {
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

void BM_TraceLoadPeakMemory(benchmark::State& state) {
    const bool everyLineNewIdentifier = state.range(0) == 1;
    const bool intoSheet = state.range(1) == 1;
    const auto form = LineForm(state.range(2));
    QTemporaryDir settings;
    PrefService::resetForTesting();
    PrefService::init(settings.filePath(QStringLiteral("settings.json")));
    PrefService::setDouble(QString::fromLatin1(MEMORY_PREF_TAG), 8e9); // holds every record
    const QString path = writeFile(everyLineNewIdentifier, form);
    for (auto _ : state) {
        malloc_trim(0);
        if (!resetPeak()) {
            state.SkipWithError("cannot reset the peak resident memory");
            break;
        }
        const qint64 before = statusBytes("VmRSS:");
        {
            const auto file = IsolateLoadData::load(path, {}, qint64(8e9));
            if (!file || file->chunks.recordCount() != LINES) {
                state.SkipWithError("load failed");
                break;
            }
            if (intoSheet) {
                BottomSheetDemoState sheet({});
                sheet.recording().takeFile(*file, {});
                state.counters["held_B_per_record"] =
                    double(sheet.chunkStore().memoryUsed()) / LINES;
            }
        }
        state.counters["peak_B_per_line"] = double(statusBytes("VmHWM:") - before) / LINES;
    }
    PrefService::resetForTesting();
}

} // namespace

// {0 one identifier, 1 a new identifier on every line} x {0 read, 1 read into the sheet} x
// {the line forms}
BENCHMARK(BM_TraceLoadPeakMemory)
    ->ArgsProduct({{0, 1}, {0, 1}, {WRITTEN, BARE, LOWER_CASE, CR_LF}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
