// What a row listed by a paused sheet costs in memory: a filter typed while paused lists the
// newest 50,000 of 100,000 held live frames (CAN frames of 8 bytes, or CAN FD frames of 64; every
// record matches), and the bytes the process's
// allocator holds for them are counted (glibc's statistics over every arena, so the rows made on
// the search's worker threads count too). Reported per listed row: the whole, and its parts:
// the record's own copy, the grid row made of it (row, cells and their texts) before the grid
// takes it, and what the grid keeps beside each row it takes.
#include "boxlink/appl_port.h"
#include "busdb/parameter_can_obj.h"
#include "grid/korvo_filter_helper.h"
#include "grid/korvo_grid_state_manager.h"
#include "shell/pref_service.h"
#include "support/fake_box_context.h"
#include "trace/bottom_sheet_demo_state.h"
#include "trace/packed_chunk.h"
#include "trace/ui/bottom_sheet_trace_data.h"
#include "trace/ui/trace_grid_view.h"
#include "trace/ui/trace_toolbar.h"
#include "trace_bench_records.h"
#include "ui_blocks.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThreadPool>
#include <QToolButton>

#include <benchmark/benchmark.h>

#include <malloc.h>

using namespace velmar;

namespace {

// The bytes handed out by the allocator and not yet freed.
qint64 allocatedBytes() {
    const struct mallinfo2 info = mallinfo2();
    return qint64(info.uordblks + info.hblkhd);
}

// state.range(0): the frames' data bytes.
void BM_ListedRowMemory(benchmark::State& state) {
    bench::useTemporarySettings();
    test::FakeBoxLinkContext context;
    ApplPort port(context, 1);
    ParameterCanObj busModel;
    BottomSheetDemoState sheetState(bench::identifierKeys());
    BottomSheetTraceData sheet(sheetState, port, busModel);
    sheet.resize(1280, 800);
    sheet.show();
    const QList<LiveFrame> pool = bench::framePool(4096, int(state.range(0)));
    for (int i = 0; i < 100; ++i)
        sheetState.onLiveFrame(pool[i]);
    sheet.toolbar().runPauseButton()->click();
    for (int i = 100; i < 100'000; ++i)
        sheetState.onLiveFrame(pool[i % pool.size()]);
    QCoreApplication::processEvents();

    bool listed = false;
    QObject::connect(&sheet, &BottomSheetTraceData::filterMatchesShown,
                     [&listed] { listed = true; });
    KorvoGridStateManager& grid = sheet.gridView().stateManager();
    double wholeBytes = 0;
    double copyBytes = 0;
    double rowBytes = 0;
    qint64 rows = 0;
    for (auto _ : state) {
        // The chunk that pausing listed is given up before counting starts.
        grid.removeAllRows();
        sheetState.setDisplayRows({});
        QThreadPool::globalInstance()->waitForDone();
        const qint64 before = allocatedBytes();
        listed = false;
        QElapsedTimer clock;
        clock.start();
        // "0x1": every record's identifier key.
        grid.setFilterWithFilterRows({FilterHelper::createFilterRow(
            QStringLiteral("messageId"), KorvoFilterTypes::contains(), QStringLiteral("0x1"))});
        bench::UiBlocks blocks;
        if (!blocks.runUntil(clock, [&listed] { return listed; })) {
            state.SkipWithError("the matches were not listed");
            break;
        }
        // The search's leftovers go on a worker thread.
        QThreadPool::globalInstance()->waitForDone();
        rows = grid.rowList().originalLength();
        wholeBytes = double(allocatedBytes() - before) / double(rows);

        const TraceChunk& records = sheetState.displayRows();
        qint64 at = allocatedBytes();
        const TraceChunk copies = ownCopies(records);
        copyBytes = double(allocatedBytes() - at) / double(records.size());

        const TraceRowMaker makeRow = sheet.gridView().rowMaker();
        at = allocatedBytes();
        KorvoGridStateManager::Rows made;
        made.reserve(size_t(records.size()));
        for (const StoredRecord& record : records)
            made.push_back(makeRow(record));
        rowBytes = double(allocatedBytes() - at) / double(records.size());
    }
    state.counters["rows_listed"] = double(rows);
    state.counters["B_per_listed_row"] = wholeBytes;
    state.counters["B_record_copy"] = copyBytes;
    state.counters["B_grid_row"] = rowBytes;
    state.counters["B_kept_by_grid"] = wholeBytes - copyBytes - rowBytes;
    PrefService::resetForTesting(); // before the application object goes at exit
}

} // namespace

BENCHMARK(BM_ListedRowMemory)->Arg(8)->Arg(64)->Unit(benchmark::kMillisecond)->Iterations(1);
