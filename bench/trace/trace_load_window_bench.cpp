// A long trace file loaded as the user loads it (dropped on the window) into the trace sheet: 1, 5
// and 12 million lines (a day's trace) of 8-byte CAN frames on 64 identifiers, and 1 million lines
// on 8,192 extended identifiers (as many as the identifier filter lists), under a 2 GB limit,
// which holds them all. Reported: the longest time the window's thread did not answer meanwhile,
// by the clock and in its own CPU time, the CPU time of the whole load on every thread, the time
// until the file was shown, the records held and the identifiers the identifier filter lists.
#include "boxlink/appl_port.h"
#include "busdb/parameter_can_obj.h"
#include "shell/pref_service.h"
#include "support/fake_box_context.h"
#include "trace/bottom_sheet_demo_state.h"
#include "trace/trace_file_loader.h"
#include "trace/trace_keys.h"
#include "trace/ui/bottom_sheet_trace_data.h"
#include "trace_bench_records.h"
#include "ui_blocks.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace velmar;

namespace {

constexpr qint64 LIMIT = qint64(2) << 30;

QTemporaryDir& folder() {
    static QTemporaryDir dir;
    return dir;
}

// A trace file of `lines` lines as the writer writes them on `identifiers` identifiers, from 0x100
// up or, beyond 64 of them, extended ones, made once.
QString traceFile(qint64 lines, qint64 identifiers) {
    const QString path =
        folder().filePath(QStringLiteral("lines_%1_ids_%2.csv").arg(lines).arg(identifiers));
    if (QFile::exists(path))
        return path;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    const qint64 firstIdentifier = identifiers > 64 ? 0x18DA0000 : 0x100;
    std::mt19937 random(18);
    QByteArray text = "Message ID(HEX)/TimeStamp(us)/Message Data(HEX)\n";
    for (qint64 i = 0; i < lines; ++i) {
        text += QByteArray::number(firstIdentifier + qint64(random() % identifiers), 16).toUpper() +
                '/' + QByteArray::number(1'000'000 + i * 50) + '/';
        for (int b = 0; b < 8; ++b) {
            const int byte = random() % 4 == 0 ? int(random() & 0xFF) : 0x11;
            text += QByteArray::number(byte, 16).toUpper().rightJustified(2, '0');
            text += b < 7 ? ' ' : '/';
        }
        text += "////\n";
        if (text.size() > (1 << 20)) {
            file.write(text);
            text.clear();
        }
    }
    file.write(text);
    return path;
}

// state.range(0): millions of lines; state.range(1): distinct identifiers.
void BM_LoadLongTraceFileIntoTheSheet(benchmark::State& state) {
    bench::useTemporarySettings();
    PrefService::setDouble(MEMORY_PREF_TAG, double(LIMIT));
    const qint64 lines = state.range(0) * 1'000'000;
    const QString path = traceFile(lines, state.range(1));
    test::FakeBoxLinkContext context;
    ApplPort port{context, 1};
    ParameterCanObj busModel;
    bench::UiBlocks blocks;
    double loadCpuMs = 0;
    double shownAfterMs = 0;
    qint64 held = 0;
    qsizetype listed = 0;
    for (auto _ : state) {
        BottomSheetDemoState sheetState(bench::identifierKeys());
        BottomSheetTraceData sheet(sheetState, port, busModel);
        sheet.resize(1280, 800);
        sheet.show();
        QCoreApplication::processEvents();

        QElapsedTimer clock;
        clock.start();
        const qint64 startCpu = bench::processCpuNanos();
        const qint64 startThreadCpu = bench::threadCpuNanos();
        sheet.loader().loadDroppedFile(path);
        blocks.note(double(clock.nsecsElapsed()) / 1e6,
                    double(bench::threadCpuNanos() - startThreadCpu) / 1e6);
        if (!blocks.runUntil(
                clock, [&] { return !sheet.loader().loading() && sheetState.showsLoadedFile(); })) {
            state.SkipWithError("the file was not shown");
            break;
        }
        shownAfterMs = double(clock.nsecsElapsed()) / 1e6;
        loadCpuMs = double(bench::processCpuNanos() - startCpu) / 1e6;
        held = sheetState.chunkStore().recordCount();
        listed = sheetState.identifierKeys().size();
    }
    state.counters["longest_ui_block_ms"] = blocks.longestMs;
    state.counters["longest_ui_block_cpu_ms"] = blocks.longestCpuMs;
    state.counters["load_cpu_ms_all_threads"] = loadCpuMs;
    state.counters["shown_after_ms"] = shownAfterMs;
    state.counters["records_held"] = double(held);
    state.counters["identifiers_listed"] = double(listed);
    PrefService::resetForTesting(); // before the application object goes at exit
}

} // namespace

BENCHMARK(BM_LoadLongTraceFileIntoTheSheet)
    ->Args({1, 64})
    ->Args({5, 64})
    ->Args({12, 64})
    ->Args({1, 8192})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);
