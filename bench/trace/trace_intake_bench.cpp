// The trace sheet's live intake on the user-interface thread: two saturated CAN buses (20,000
// frames/s) for 60 simulated seconds with the grid's rows built at every paced refresh, reported
// as CPU time per simulated second; and the memory that 1,000,000 held records take, of 8-byte
// CAN frames and of 64-byte CAN FD frames.
#include "shell/pref_service.h"
#include "trace/bottom_sheet_demo_state.h"
#include "trace/trace_keys.h"
#include "trace_bench_records.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <QDateTime>

#include <benchmark/benchmark.h>

using namespace velmar;

namespace {

// Must divide 1,000,000 evenly: the intake loop steps the clock by the integer quotient, here 50
// us, and a remainder would shorten the simulated minute.
constexpr int FRAMES_PER_SECOND = 20'000;
constexpr int SIMULATED_SECONDS = 60;

// Fires due callbacks when the simulated time passes them.
class SimulatedTimers : public TimerSource {
public:
    // Whole milliseconds only: at nowMicros 1,500 this is 12:00:00.001.
    QDateTime now() const override {
        return QDateTime(QDate(2026, 12, 14), QTime(12, 0)).addMSecs(nowMicros / 1000);
    }
    // Stores the absolute due time in microseconds: a 100 ms delay asked for at 2,000 us falls due
    // at 102,000. The context object is ignored, so runDue() may be called only while the objects
    // its callbacks use are alive.
    void singleShot(std::chrono::milliseconds delay, QObject*, std::function<void()> f) override {
        _due.push_back({nowMicros + delay.count() * 1000, std::move(f)});
    }
    void runDue() {
        for (size_t i = 0; i < _due.size();) {
            if (_due[i].first <= nowMicros) {
                // Moved out and erased before the call, because the callback may call singleShot()
                // and reallocate the vector. The index stays put, since the next entry has moved
                // into this place.
                auto f = std::move(_due[i].second);
                _due.erase(_due.begin() + qsizetype(i));
                f();
            } else {
                ++i;
            }
        }
    }
    qint64 nowMicros = 0;

private:
    std::vector<std::pair<qint64, std::function<void()>>> _due;
};

void BM_IntakeTwoSaturatedBuses(benchmark::State& state) {
    bench::useTemporarySettings();
    const QList<LiveFrame> pool = bench::framePool(4096);
    const bool fixedMode = state.range(0) == 1;
    double busy = 0;
    qint64 refreshes = 0;
    for (auto _ : state) {
        // Declared before the sheet so that it outlives it: the sheet keeps a reference-capturing
        // clock that reads nowMicros.
        SimulatedTimers timers;
        BottomSheetDemoState sheet(bench::identifierKeys(), timers,
                                   [&] { return timers.nowMicros; });
        sheet.setFixedMode(fixedMode);
        QObject::connect(&sheet, &BottomSheetDemoState::traceListUpdate, [&](bool restart) {
            ++refreshes;
            // Building the rows inside the signal handler puts their cost on the measured thread.
            benchmark::DoNotOptimize(sheet.rowsForRefresh(restart, false));
        });
        // Taken after the sheet is set up, so its construction is not counted.
        const double start = double(bench::threadCpuNanos()) / 1e9;
        const qint64 frames = qint64(FRAMES_PER_SECOND) * SIMULATED_SECONDS;
        for (qint64 i = 0; i < frames; ++i) {
            timers.nowMicros += 1'000'000 / FRAMES_PER_SECOND;
            // Every 20 frames of 50 us, so due callbacks are looked for once per simulated
            // millisecond.
            if (i % 20 == 0)
                timers.runDue();
            sheet.onLiveFrame(pool[i % pool.size()]);
        }
        // CPU seconds per simulated second: 3 s of CPU over the 60 give 0.05, reported as 5
        // percent.
        busy = (double(bench::threadCpuNanos()) / 1e9 - start) / SIMULATED_SECONDS;
    }
    state.counters["ui_busy_percent"] = busy * 100;
    state.counters["refreshes"] = double(refreshes) / double(state.iterations());
    state.SetItemsProcessed(state.iterations() * FRAMES_PER_SECOND * SIMULATED_SECONDS);
}

// state.range(0): data bytes per frame (8: CAN, 64: CAN FD).
void BM_HeldRecordsMemory(benchmark::State& state) {
    bench::useTemporarySettings();
    const QList<LiveFrame> pool = bench::framePool(4096, int(state.range(0)));
    for (auto _ : state) {
        SimulatedTimers timers;
        // Read after the pool is built and before the sheet exists, so the growth includes the
        // sheet itself but not the pool.
        const qint64 before = bench::residentBytes();
        BottomSheetDemoState sheet(bench::identifierKeys(), timers,
                                   [&] { return timers.nowMicros; });
        sheet.setTracePaused(true);
        for (qint64 i = 0; i < 1'000'000; ++i) {
            // Only the clock advances here; runDue() is not called, so no scheduled callback fires
            // during the fill.
            timers.nowMicros += 50;
            sheet.onLiveFrame(pool[i % pool.size()]);
        }
        state.counters["counted_MB"] = double(sheet.chunkStore().memoryUsed()) / 1e6;
        state.counters["resident_growth_MB"] = double(bench::residentBytes() - before) / 1e6;
        state.counters["chunks"] = double(sheet.chunkStore().chunkCount());
        // The 1e6 is the number of records, not a conversion to megabytes: a growth of 120,000,000
        // bytes is 120 per record, or 56 beyond a 64-byte payload.
        state.counters["resident_B_per_record_beyond_payload"] =
            double(bench::residentBytes() - before) / 1e6 - double(state.range(0));
    }
}

} // namespace

// 0: scroll mode, 1: fixed mode.
BENCHMARK(BM_IntakeTwoSaturatedBuses)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_HeldRecordsMemory)->Arg(8)->Arg(64)->Unit(benchmark::kMillisecond)->Iterations(1);
