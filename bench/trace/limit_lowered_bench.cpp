// The trace memory limit lowered on the settings page over a full store: the page is rebuilt and
// its new trace sheet starts over the store it kept, under the new limit. With 256 MB and 1 GB of
// live CAN frames held, lowered to 8 MB and to 1 MB, the sheet is made as the page makes it
// (state, view, identifier filter, the held records shown). Reported: the CPU time of making the
// sheet on the user-interface thread, the longest time that thread did not answer (making the
// sheet, and every gap between two turns of a 1 ms timer until the grid lists the rows and 100 ms
// more) by the clock and in its own CPU time, the bytes the store counts before and after, and
// how long after the sheet was made the fill gauge reads the new limit.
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

constexpr qint64 MB = 1024 * 1024;

// A store filled with live frames under `limit` until it first drops its oldest chunk.
std::shared_ptr<TraceChunkStore> fullStore(qint64 limit) {
    auto held = std::make_shared<TraceChunkStore>();
    held->setMemoryLimit(limit);
    const QList<LiveFrame> pool = bench::framePool(4096);
    StoredRecordBuilder builder;
    for (qint64 i = 0; held->nextChunkId() == quint64(held->chunkCount()); ++i)
        held->append(builder.frame(pool[i % pool.size()], quint64(0)));
    return held;
}

// state.range(0): MB held; state.range(1): the new limit in KB.
void BM_LimitLoweredOverAFullStore(benchmark::State& state) {
    bench::useTemporarySettings();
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

    const qint64 newLimit = state.range(1) * 1024;
    bench::UiBlocks blocks;
    double sheetMadeCpuMs = 0;
    double heldBeforeMb = 0;
    double heldAfterMb = 0;
    double fillAfterMade = 0;
    qint64 rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::shared_ptr<TraceChunkStore> held = fullStore(state.range(0) * MB);
        heldBeforeMb = double(held->memoryUsed()) / double(MB);
        PrefService::setDouble(MEMORY_PREF_TAG, double(newLimit));
        state.ResumeTiming();

        QElapsedTimer clock;
        clock.start();
        const qint64 startCpu = bench::threadCpuNanos();
        {
            BottomSheetDemoState sheetState(bench::identifierKeys(), TimerSource::system(), {},
                                            nullptr, held);
            BottomSheetTraceData sheet(sheetState, port, busModel);
            TraceIdentifierFilter identifierFilter(sheetState, 64);
            sheet.followIdentifierFilter(identifierFilter);
            sheet.resize(1280, 800);
            sheet.show();
            sheetState.showHeldRecords();
            sheetMadeCpuMs = double(bench::threadCpuNanos() - startCpu) / 1e6;
            blocks.note(double(clock.nsecsElapsed()) / 1e6, sheetMadeCpuMs);
            fillAfterMade = held->memoryFill();

            KorvoGridStateManager& grid = sheet.gridView().stateManager();
            std::optional<qint64> listedAt;
            const auto listed = [&] {
                if (!listedAt && grid.rowList().originalLength() > 0)
                    listedAt = clock.nsecsElapsed();
                return listedAt && clock.nsecsElapsed() - *listedAt > 100'000'000;
            };
            if (!blocks.runUntil(clock, listed)) {
                state.SkipWithError("the held records were not listed");
                break;
            }
            rows = grid.rowList().originalLength();
            heldAfterMb = double(held->memoryUsed()) / double(MB);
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
    state.counters["fill_when_made"] = fillAfterMade;
    state.counters["rows"] = double(rows);
    PrefService::resetForTesting(); // before the application object goes at exit
}

} // namespace

BENCHMARK(BM_LimitLoweredOverAFullStore)
    ->Args({256, 8 * 1024})
    ->Args({256, 1024})
    ->Args({1024, 8 * 1024})
    ->Args({1024, 1024})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
