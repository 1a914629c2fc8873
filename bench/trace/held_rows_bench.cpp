// A page rebuilt over a long recording: the new trace sheet lists the records held from before
// (scroll mode: the newest 600; fixed mode: the newest of each of the 64 record keys, found by a
// worker). With 3,000,000 and 10,000,000 held live frames the sheet is made as the page makes it
// (state, view, identifier filter, the held records shown). Reported: the longest time the
// user-interface thread did not answer (making the sheet, and every gap between two turns of a
// 1 ms timer until the grid lists the rows) as time of the clock and as the thread's own CPU time
// (on a loaded machine the clock also counts the time the thread waited for a core), the CPU time
// of making the sheet and of listing the held records apart, and the time until they are listed;
// also the CPU time of counting the held records no save has written (the close question).
//
// The same rebuild after the trace memory limit was lowered on the settings page: with 256 MB to
// 4 GB of live frames held, the new sheet starts under 8 MB or 1 MB. The program has read a large
// file before, as the application has when a file filled the store: the C library then serves
// large blocks from its heap. Reported: the CPU time of making the sheet and the longest time the
// user-interface thread did not answer until the rows are listed (by the clock and in its own CPU
// time), the megabytes the store counts before and after, and its fill when the sheet is made;
// 3 s after the rebuild, what the process holds resident beyond what it did before the store was
// filled, and the CPU time the other threads took meanwhile, nearly all of it the release of the
// dropped chunks, which the window's thread would otherwise pay.
#include "boxlink/appl_port.h"
#include "busdb/parameter_can_obj.h"
#include "grid/korvo_grid_state_manager.h"
#include "shell/pref_service.h"
#include "support/fake_box_context.h"
#include "trace/bottom_sheet_demo_state.h"
#include "trace/trace_identifier_filter.h"
#include "trace/trace_keys.h"
#include "trace/ui/bottom_sheet_trace_data.h"
#include "trace/ui/trace_grid_view.h"
#include "trace_bench_records.h"
#include "ui_blocks.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

using namespace velmar;

namespace {

// The records a sheet of the page before held when its life ended.
std::shared_ptr<TraceRecording> heldRecords(qint64 count) {
    auto held = std::make_shared<TraceRecording>();
    BottomSheetDemoState recording(bench::identifierKeys(), TimerSource::system(), {}, nullptr,
                                   held);
    const QList<LiveFrame> pool = bench::framePool(4096);
    for (qint64 i = 0; i < count; ++i)
        recording.onLiveFrame(pool[i % pool.size()]);
    recording.dispose();
    return held;
}

// What the trace sheet of a page is made with, and a first sheet made and gone: the fonts and
// style it loads are the process's, not a rebuild's.
struct PageParts {
    PageParts() {
        BottomSheetDemoState warmState(bench::identifierKeys());
        BottomSheetTraceData warm(warmState, port, busModel);
        warm.resize(1280, 800);
        warm.show();
        QCoreApplication::processEvents();
    }

    test::FakeBoxLinkContext context;
    ApplPort port{context, 1};
    ParameterCanObj busModel;
};

// A trace sheet made over the records `held` as the page makes it: state, view, identifier filter.
struct RebuiltSheet {
    RebuiltSheet(PageParts& page, std::shared_ptr<TraceRecording> held)
        : state(bench::identifierKeys(), TimerSource::system(), {}, nullptr, std::move(held)),
          view(state, page.port, page.busModel), identifierFilter(state, 64) {
        view.followIdentifierFilter(identifierFilter);
        view.resize(1280, 800);
        view.show();
    }

    // Turns the event loop, noting its blocks, until the grid lists `rows` rows and has had
    // 100 ms to draw them; the time of the clock they were listed at, or nothing.
    std::optional<qint64> listedAt(bench::UiBlocks& blocks, const QElapsedTimer& clock,
                                   const std::function<bool(qint64)>& rows) {
        KorvoGridStateManager& grid = view.gridView().stateManager();
        std::optional<qint64> listed;
        const auto drawn = [&] {
            if (!listed && rows(grid.rowList().originalLength()))
                listed = clock.nsecsElapsed();
            return listed && clock.nsecsElapsed() - *listed > 100'000'000;
        };
        return blocks.runUntil(clock, drawn) ? listed : std::nullopt;
    }
    qint64 rowsListed() { return view.gridView().stateManager().rowList().originalLength(); }

    BottomSheetDemoState state;
    BottomSheetTraceData view;
    TraceIdentifierFilter identifierFilter;
};

// state.range(0): held records; state.range(1): 0 scroll mode, 1 fixed mode.
void BM_RebuiltSheetShowsHeldRecords(benchmark::State& state) {
    bench::useTemporarySettings();
    const bool fixedMode = state.range(1) == 1;
    PrefService::setBool(TOOGLE_SCROLL_MODE, fixedMode);
    const std::shared_ptr<TraceRecording> held = heldRecords(state.range(0));
    const qint64 rowsListed = fixedMode ? 64 : BottomSheetDemoState::HELD_ROWS_SHOWN;
    PageParts page;

    bench::UiBlocks blocks;
    double listedAfterMs = 0;
    double sheetMadeCpuMs = 0;
    double heldShownCpuMs = 0;
    qint64 rows = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        const qint64 startCpu = bench::threadCpuNanos();
        RebuiltSheet sheet(page, held);
        const qint64 madeCpu = bench::threadCpuNanos();
        sheetMadeCpuMs = double(madeCpu - startCpu) / 1e6;
        sheet.state.showHeldRecords();
        heldShownCpuMs = double(bench::threadCpuNanos() - madeCpu) / 1e6;
        blocks.note(double(clock.nsecsElapsed()) / 1e6,
                    double(bench::threadCpuNanos() - startCpu) / 1e6);

        const std::optional<qint64> listedAt =
            sheet.listedAt(blocks, clock, [&](qint64 listed) { return listed == rowsListed; });
        if (!listedAt) {
            state.SkipWithError("the held records were not listed");
            break;
        }
        listedAfterMs = double(*listedAt) / 1e6;
        rows = sheet.rowsListed();
    }
    state.counters["longest_ui_block_ms"] = blocks.longestMs;
    state.counters["longest_ui_block_cpu_ms"] = blocks.longestCpuMs;
    state.counters["listed_after_ms"] = listedAfterMs;
    state.counters["sheet_made_cpu_ms"] = sheetMadeCpuMs;
    state.counters["held_shown_cpu_ms"] = heldShownCpuMs;
    state.counters["rows"] = double(rows);
    // What the close question counts: the held records no save has written.
    const qint64 countCpu = bench::threadCpuNanos();
    benchmark::DoNotOptimize(held->store().liveRecordCount());
    state.counters["unsaved_count_cpu_ms"] = double(bench::threadCpuNanos() - countCpu) / 1e6;
    PrefService::resetForTesting(); // before the application object goes at exit
}

// A store of live frames filled under `limit` until it first drops its oldest chunk.
std::shared_ptr<TraceRecording> fullStore(qint64 limit) {
    auto held = std::make_shared<TraceRecording>();
    TraceChunkStore& store = held->store();
    store.setMemoryLimit(limit);
    const QList<LiveFrame> pool = bench::framePool(4096);
    StoredRecordBuilder builder;
    for (qint64 i = 0; store.nextChunkId() == quint64(store.chunkCount()); ++i)
        store.append(builder.frame(pool[i % pool.size()], quint64(0)));
    return held;
}

// Frees a buffer written through, of the size a large file's reading takes at a time.
void freeALargeBuffer() {
    constexpr size_t SIZE = size_t(24) << 20;
    const auto buffer = std::make_unique<char[]>(SIZE);
    volatile char* bytes = buffer.get();
    for (size_t at = 0; at < SIZE; at += 4096)
        bytes[at] = char(at);
}

// state.range(0): MB held; state.range(1): the new limit in KB.
void BM_LimitLoweredOverAFullStore(benchmark::State& state) {
    constexpr qint64 MB = 1024 * 1024;
    constexpr qint64 RESIDENT_AFTER_MS = 3000;
    bench::useTemporarySettings();
    PageParts page;
    bench::UiBlocks blocks;
    double sheetMadeCpuMs = 0;
    double heldBeforeMb = 0;
    double heldAfterMb = 0;
    double fillWhenMade = 0;
    double residentGrowthMb = 0;
    double otherThreadsCpuMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        freeALargeBuffer();
        const qint64 residentBefore = bench::residentBytes();
        std::shared_ptr<TraceRecording> held = fullStore(state.range(0) * MB);
        heldBeforeMb = double(held->store().memoryUsed()) / double(MB);
        PrefService::setDouble(MEMORY_PREF_TAG, double(state.range(1) * 1024));
        state.ResumeTiming();

        QElapsedTimer clock;
        clock.start();
        const qint64 startCpu = bench::threadCpuNanos();
        const qint64 startProcessCpu = bench::processCpuNanos();
        {
            RebuiltSheet sheet(page, held);
            sheet.state.showHeldRecords();
            sheetMadeCpuMs = double(bench::threadCpuNanos() - startCpu) / 1e6;
            blocks.note(double(clock.nsecsElapsed()) / 1e6, sheetMadeCpuMs);
            fillWhenMade = held->store().memoryFill();
            if (!sheet.listedAt(blocks, clock, [](qint64 listed) { return listed > 0; })) {
                state.SkipWithError("the held records were not listed");
                break;
            }
            heldAfterMb = double(held->store().memoryUsed()) / double(MB);
            state.PauseTiming();
            QThread::msleep(quint64(std::max<qint64>(0, RESIDENT_AFTER_MS - clock.elapsed())));
            residentGrowthMb = double(bench::residentBytes() - residentBefore) / double(MB);
            otherThreadsCpuMs = double(bench::processCpuNanos() - startProcessCpu -
                                       (bench::threadCpuNanos() - startCpu)) /
                                1e6;
            state.ResumeTiming();
        }
        state.PauseTiming();
        held.reset();
        state.ResumeTiming();
    }
    state.counters["sheet_made_cpu_ms"] = sheetMadeCpuMs;
    state.counters["longest_ui_block_ms"] = blocks.longestMs;
    state.counters["longest_ui_block_cpu_ms"] = blocks.longestCpuMs;
    state.counters["held_before_mb"] = heldBeforeMb;
    state.counters["held_after_mb"] = heldAfterMb;
    state.counters["fill_when_made"] = fillWhenMade;
    state.counters["resident_growth_3s_mb"] = residentGrowthMb;
    state.counters["other_threads_cpu_ms"] = otherThreadsCpuMs;
    PrefService::resetForTesting();
}

} // namespace

BENCHMARK(BM_RebuiltSheetShowsHeldRecords)
    ->Args({3'000'000, 0})
    ->Args({3'000'000, 1})
    ->Args({10'000'000, 0})
    ->Args({10'000'000, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

BENCHMARK(BM_LimitLoweredOverAFullStore)
    ->Args({256, 8 * 1024})
    ->Args({256, 1024})
    ->Args({1024, 8 * 1024})
    ->Args({1024, 1024})
    ->Args({2048, 8 * 1024})
    ->Args({2048, 1024})
    ->Args({4096, 8 * 1024})
    ->Args({4096, 1024})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
