// A page rebuilt over a long recording: the new trace sheet lists the records held from before
// (scroll mode: the newest 600; fixed mode: the newest of each of the 64 record keys, found by a
// worker). With 3,000,000 and 10,000,000 held live frames the sheet is made as the page makes it
// (state, view, identifier filter, the held records shown). Reported: the longest time the
// user-interface thread did not answer (making the sheet, and every gap between two turns of a
// 1 ms timer until the grid lists the rows) as time of the clock and as the thread's own CPU time
// (on a loaded machine the clock also counts the time the thread waited for a core), the CPU time
// of making the sheet and of listing the held records apart, and the time until they are listed;
// also the CPU time of counting the held records no save has written (the close question).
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

#include <benchmark/benchmark.h>

#include <memory>
#include <optional>

using namespace velmar;

namespace {

// The records a sheet of the page before held when its life ended.
std::shared_ptr<TraceChunkStore> heldRecords(qint64 count) {
    auto held = std::make_shared<TraceChunkStore>();
    BottomSheetDemoState recording(bench::identifierKeys(), TimerSource::system(), {}, nullptr,
                                   held);
    const QList<LiveFrame> pool = bench::framePool(4096);
    for (qint64 i = 0; i < count; ++i)
        recording.onLiveFrame(pool[i % pool.size()]);
    recording.dispose();
    return held;
}

// state.range(0): held records; state.range(1): 0 scroll mode, 1 fixed mode.
void BM_RebuiltSheetShowsHeldRecords(benchmark::State& state) {
    bench::useTemporarySettings();
    const bool fixedMode = state.range(1) == 1;
    PrefService::setBool(TOOGLE_SCROLL_MODE, fixedMode);
    const std::shared_ptr<TraceChunkStore> held = heldRecords(state.range(0));
    const qint64 rowsListed = fixedMode ? 64 : BottomSheetDemoState::HELD_ROWS_SHOWN;
    test::FakeBoxLinkContext context;
    ApplPort port(context, 1);
    ParameterCanObj busModel;

    {
        // The first sheet's fonts and style are the process's, not the rebuild's.
        BottomSheetDemoState warmState(bench::identifierKeys());
        BottomSheetTraceData warm(warmState, port, busModel);
        warm.resize(1280, 800);
        warm.show();
        QCoreApplication::processEvents();
    }

    bench::UiBlocks blocks;
    double listedAfterMs = 0;
    double sheetMadeCpuMs = 0;
    double heldShownCpuMs = 0;
    qint64 rows = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        const qint64 startCpu = bench::threadCpuNanos();
        BottomSheetDemoState sheetState(bench::identifierKeys(), TimerSource::system(), {}, nullptr,
                                        held);
        BottomSheetTraceData sheet(sheetState, port, busModel);
        TraceIdentifierFilter identifierFilter(sheetState, 64);
        sheet.followIdentifierFilter(identifierFilter);
        sheet.resize(1280, 800);
        sheet.show();
        const qint64 madeCpu = bench::threadCpuNanos();
        sheetMadeCpuMs = double(madeCpu - startCpu) / 1e6;
        sheetState.showHeldRecords();
        heldShownCpuMs = double(bench::threadCpuNanos() - madeCpu) / 1e6;
        blocks.note(double(clock.nsecsElapsed()) / 1e6,
                    double(bench::threadCpuNanos() - startCpu) / 1e6);

        // Until the rows are listed and drawn: 100 ms after they are there.
        KorvoGridStateManager& grid = sheet.gridView().stateManager();
        std::optional<qint64> listedAt;
        const auto listed = [&] {
            if (!listedAt && grid.rowList().originalLength() == rowsListed)
                listedAt = clock.nsecsElapsed();
            return listedAt && clock.nsecsElapsed() - *listedAt > 100'000'000;
        };
        if (!blocks.runUntil(clock, listed)) {
            state.SkipWithError("the held records were not listed");
            break;
        }
        listedAfterMs = double(listedAt.value_or(0)) / 1e6;
        rows = grid.rowList().originalLength();
    }
    state.counters["longest_ui_block_ms"] = blocks.longestMs;
    state.counters["longest_ui_block_cpu_ms"] = blocks.longestCpuMs;
    state.counters["listed_after_ms"] = listedAfterMs;
    state.counters["sheet_made_cpu_ms"] = sheetMadeCpuMs;
    state.counters["held_shown_cpu_ms"] = heldShownCpuMs;
    state.counters["rows"] = double(rows);
    // What the close question counts: the held records no save has written.
    const qint64 countCpu = bench::threadCpuNanos();
    benchmark::DoNotOptimize(held->liveRecordCount());
    state.counters["unsaved_count_cpu_ms"] = double(bench::threadCpuNanos() - countCpu) / 1e6;
    PrefService::resetForTesting(); // before the application object goes at exit
}

} // namespace

BENCHMARK(BM_RebuiltSheetShowsHeldRecords)
    ->Args({3'000'000, 0})
    ->Args({3'000'000, 1})
    ->Args({10'000'000, 0})
    ->Args({10'000'000, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
