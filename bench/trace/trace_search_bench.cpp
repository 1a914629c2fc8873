// A filter typed while the trace is paused searches every record held: the search alone on
// 10,000,000 records, then as the sheet runs it. With 1,000,000, 5,000,000 and 10,000,000 held
// records of 64 identifiers, one identifier is looked for by a column filter (typed as "13", then
// "13F": "Message ID" contains it) or by hiding every other identifier; the grid then lists the
// newest 50,000 matches. Reported: the longest time the user-interface thread did not answer (the
// call that sets the filter, and every gap between two turns of a 1 ms timer until the matches are
// listed) as time of the clock and as the thread's own CPU time (on a loaded machine the clock also
// counts the time the thread waited for a core), and the time until they are listed. Each case
// starts from a clean sheet (settings of its own) and checks that it measured what it is named
// for: only its own filter in force, and every held record of the identifier found.
#include "boxlink/appl_port.h"
#include "busdb/parameter_can_obj.h"
#include "grid/korvo_filter_helper.h"
#include "grid/korvo_grid_state_manager.h"
#include "shell/pref_service.h"
#include "support/fake_box_context.h"
#include "trace/bottom_sheet_demo_state.h"
#include "trace/trace_identifier_filter.h"
#include "trace/trace_keys.h"
#include "trace/trace_record_search.h"
#include "trace/ui/bottom_sheet_trace_data.h"
#include "trace/ui/trace_grid_view.h"
#include "trace/ui/trace_toolbar.h"
#include "trace_bench_records.h"
#include "ui_blocks.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QTemporaryDir>
#include <QToolButton>

#include <benchmark/benchmark.h>

#include <memory>

using namespace velmar;

namespace {

// The held records of a paused sheet that took `count` live frames.
std::unique_ptr<BottomSheetDemoState> pausedSheetHolding(qint64 count) {
    auto sheet = std::make_unique<BottomSheetDemoState>(bench::identifierKeys());
    sheet->setTracePaused(true);
    const QList<LiveFrame> pool = bench::framePool(4096);
    for (qint64 i = 0; i < count; ++i)
        sheet->onLiveFrame(pool[i % pool.size()]);
    return sheet;
}

// The search alone, on the worker threads: 10,000,000 held records searched for identifier 13F
// (state.range(0) 1: the identifier filter shows only it; 0: the "Message ID" column contains
// "13F", judged record by record; 2: the same, judged once per record key as the sheet asks it),
// the newest 50,000 matches kept. Reported: the time until the matches are there, and the
// CPU time of all threads.
void BM_SearchTenMillionHeldRecords(benchmark::State& state) {
    bench::useTemporarySettings();
    const auto sheet = pausedSheetHolding(10'000'000);
    TraceSearchQuery query;
    query.chunks = sheet->heldChunks();
    query.limit = 50'000;
    if (state.range(0) == 1)
        query.identifiers = IdentifierVisibility{{{"13F", true}}};
    else
        query.filter = [](const StoredRecordView& record) {
            return trace_grid::cell(record, 2, false).contains(QLatin1StringView("13F"));
        };
    query.filterReadsKeyOnly = state.range(0) == 2;
    qint64 matches = 0;
    double cpuMs = 0;
    for (auto _ : state) {
        const qint64 startCpu = bench::processCpuNanos();
        matches = TraceRecordSearch::search(query).count;
        cpuMs = double(bench::processCpuNanos() - startCpu) / 1e6;
    }
    state.counters["matches"] = double(matches);
    state.counters["cpu_ms_all_threads"] = cpuMs;
    PrefService::resetForTesting();
}

// The copies of their own that a search makes of the matches it keeps, alone: the newest 50,000
// records of identifier 13F among 10,000,000 held records, each in a chunk of the store (a store's
// block of 2 MB would stay held by every match read from it). Reported: the time of one copy and
// the bytes the copies take.
void BM_CopyTheNewestFiftyThousandMatches(benchmark::State& state) {
    bench::useTemporarySettings();
    const auto sheet = pausedSheetHolding(10'000'000);
    const ChunkLease chunks = sheet->heldChunks();
    std::vector<ChunkLease::Place> matches;
    for (qsizetype chunk = chunks.size() - 1; chunk >= 0 && matches.size() < 50'000; --chunk)
        for (qsizetype i = chunks[chunk].size() - 1; i >= 0 && matches.size() < 50'000; --i)
            if (chunks[chunk].at(i).frameIdentifier() == 0x13F)
                matches.push_back({chunk, i});
    std::ranges::reverse(matches);
    TraceChunk copies;
    for (auto _ : state)
        copies = chunks.ownCopies(matches);
    // The copies' blocks (packed as ownCopies packs them) and their list.
    qint64 bytes = copies.size() * qint64(sizeof(StoredRecord));
    for (qsizetype at = 0; at < copies.size(); at += PackedChunk::MAX_RECORDS)
        bytes +=
            PackedChunk(std::span(copies.constData() + at,
                                  size_t(std::min(copies.size() - at, PackedChunk::MAX_RECORDS))))
                .heapBytes();
    state.counters["matches"] = double(matches.size());
    state.counters["copy_bytes"] = double(bytes);
    PrefService::resetForTesting();
}

// state.range(0): held records; state.range(1): 0 column filter, 1 identifier filter.
void BM_PausedSearchKeepsTheWindowAnswering(benchmark::State& state) {
    bench::useTemporarySettings();
    const bool byIdentifier = state.range(1) == 1;
    test::FakeBoxLinkContext context;
    ApplPort port(context, 1);
    ParameterCanObj busModel;
    BottomSheetDemoState sheetState(bench::identifierKeys());
    BottomSheetTraceData sheet(sheetState, port, busModel);
    TraceIdentifierFilter identifierFilter(sheetState, 64);
    sheet.followIdentifierFilter(identifierFilter);
    sheet.resize(1280, 800);
    sheet.show();

    const qint64 held = state.range(0);
    const QList<LiveFrame> pool = bench::framePool(4096);
    for (int i = 0; i < 100; ++i)
        sheetState.onLiveFrame(pool[i]);
    sheet.toolbar().runPauseButton()->click();
    for (qint64 i = 100; i < held; ++i)
        sheetState.onLiveFrame(pool[i % pool.size()]);
    // The window's first paint (fonts, style) is not the search's: it happens before.
    QCoreApplication::processEvents();
    KorvoGridStateManager& grid = sheet.gridView().stateManager();
    if (sheetState.identifierFilterHidesAny() || grid.hasFilter())
        state.SkipWithError("a filter is in force before the case sets its own");

    // The held records of identifier 13F, which the search is to find, and those it found.
    qint64 recordsOf13F = 0;
    for (qsizetype i = 0; i < pool.size(); ++i)
        if (pool[i].identifier == 0x13F)
            recordsOf13F += held / pool.size() + (i < held % pool.size() ? 1 : 0);
    qint64 matches = -1;
    QObject::connect(sheet.findChild<TraceRecordSearch*>(), &TraceRecordSearch::finished,
                     [&matches](const TraceSearchMatches& found) { matches = found.count; });

    // The sheet tells when the grid lists every match of the latest search.
    bool listed = false;
    QObject::connect(&sheet, &BottomSheetTraceData::filterMatchesShown,
                     [&listed] { listed = true; });

    bench::UiBlocks blocks;
    double listedAfterMs = 0;
    // The column filter is typed one character after the other: the second search replaces the
    // 50,000 rows the first listed.
    const QStringList typed = byIdentifier
                                  ? QStringList{QString()}
                                  : QStringList{QStringLiteral("13"), QStringLiteral("13F")};
    for (auto _ : state) {
        for (const QString& text : typed) {
            QElapsedTimer clock;
            clock.start();
            const qint64 startCpu = bench::threadCpuNanos();
            listed = false;
            if (byIdentifier) {
                QStringList flags(64, QStringLiteral("0"));
                flags.last() = QStringLiteral("1");
                PrefService::setStringList(QString::fromLatin1(FILTER_PREF), flags);
                identifierFilter.dialogClosed();
            } else {
                grid.setFilterWithFilterRows({FilterHelper::createFilterRow(
                    QStringLiteral("messageId"), KorvoFilterTypes::contains(), text)});
            }
            blocks.note(double(clock.nsecsElapsed()) / 1e6,
                        double(bench::threadCpuNanos() - startCpu) / 1e6);
            if (!blocks.runUntil(clock, [&listed] { return listed; })) {
                state.SkipWithError("the matches were not listed");
                break;
            }
            listedAfterMs = double(clock.nsecsElapsed()) / 1e6;
        }
    }
    if (byIdentifier != sheetState.identifierFilterHidesAny() || byIdentifier == grid.hasFilter())
        state.SkipWithError("the search ran under another filter than the case's");
    else if (matches != recordsOf13F)
        state.SkipWithError("the search did not find every held record of 13F");
    state.counters["longest_ui_block_ms"] = blocks.longestMs;
    state.counters["longest_ui_block_cpu_ms"] = blocks.longestCpuMs;
    state.counters["listed_after_ms"] = listedAfterMs;
    state.counters["matches"] = double(matches);
    state.counters["rows_listed"] = double(grid.rowList().originalLength());
    state.SetLabel(sheet.matchCount()->text().toStdString());
    PrefService::resetForTesting(); // before the application object goes at exit
}

} // namespace

BENCHMARK(BM_SearchTenMillionHeldRecords)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);
BENCHMARK(BM_CopyTheNewestFiftyThousandMatches)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PausedSearchKeepsTheWindowAnswering)
    ->Args({1'000'000, 0})
    ->Args({1'000'000, 1})
    ->Args({5'000'000, 0})
    ->Args({5'000'000, 1})
    ->Args({10'000'000, 0})
    ->Args({10'000'000, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
