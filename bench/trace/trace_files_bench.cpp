// 1,000,000 records through the trace-file writer and reader, and the load of a 1,000,000-line
// trace file into the trace sheet (reader, packer and the sheet taking the packed chunks): its CPU
// time on every thread, and the memory a loaded record holds beside a live one.
#include "shell/pref_service.h"
#include "trace/bottom_sheet_demo_state.h"
#include "trace/isolate_load_data.h"
#include "trace/isolate_search_for_data.h"
#include "trace/trace_keys.h"
#include "trace_bench_records.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <sys/resource.h>

using namespace velmar;

namespace {

constexpr int RECORDS = 1'000'000;
// A memory limit that holds every record.
constexpr qint64 ALL_RECORDS = qint64(8) << 30;

QTemporaryDir& folder() {
    static QTemporaryDir dir;
    return dir;
}

QString filePath() {
    return folder().filePath(QStringLiteral("trace.csv"));
}

const ChunkLease& chunks() {
    static const ChunkLease all = [] {
        std::mt19937 random(18);
        ChunkLease list;
        TraceChunk chunk;
        for (int i = 0; i < RECORDS; ++i) {
            chunk.append(StoredRecord(bench::canRecord(i, random), {}));
            if (chunk.size() == TraceChunkStore::CHUNK_SIZE) {
                list.append(PackedChunk(chunk));
                chunk.clear();
            }
        }
        return list;
    }();
    return all;
}

rusage processUsage() {
    rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return usage;
}

double seconds(const timeval& time) {
    return double(time.tv_sec) + double(time.tv_usec) / 1e6;
}

void BM_WriteTraceFile(benchmark::State& state) {
    const auto& all = chunks();
    for (auto _ : state) {
        const TraceWriteResult result = IsolateSearchForData::write(filePath(), false, all);
        if (!result.written)
            state.SkipWithError("write failed");
    }
    state.SetItemsProcessed(state.iterations() * RECORDS);
}

void BM_ReadTraceFile(benchmark::State& state) {
    IsolateSearchForData::write(filePath(), false, chunks());
    for (auto _ : state) {
        const auto file = IsolateLoadData::load(filePath(), {}, ALL_RECORDS);
        if (!file || file->chunks.recordCount() != RECORDS)
            state.SkipWithError("read failed");
    }
    state.SetItemsProcessed(state.iterations() * RECORDS);
}

// What the user waits for: the file read, parsed, marked and chunked in the sheet. Beside the CPU
// time: the pages of fresh memory a load touches and the kernel's CPU time per load, most of which
// is spent giving the process those pages, a floor no change to the reader lowers.
void BM_LoadTraceFileIntoSheet(benchmark::State& state) {
    QTemporaryDir settings;
    PrefService::resetForTesting();
    PrefService::init(settings.filePath(QStringLiteral("settings.json")));
    IsolateSearchForData::write(filePath(), false, chunks());
    const rusage before = processUsage();
    for (auto _ : state) {
        BottomSheetDemoState sheet({});
        const auto file = IsolateLoadData::load(filePath(), {}, sheet.chunkStore().memoryLimit());
        sheet.recording().takeFile(*file, {});
        benchmark::DoNotOptimize(sheet.chunkStore().chunkCount());
    }
    const rusage after = processUsage();
    const double loads = double(state.iterations());
    state.counters["page_faults"] = double(after.ru_minflt - before.ru_minflt) / loads;
    state.counters["kernel_ms"] =
        (seconds(after.ru_stime) - seconds(before.ru_stime)) * 1e3 / loads;
    state.SetItemsProcessed(state.iterations() * RECORDS);
    PrefService::resetForTesting();
}

// The resident memory a held record takes, the sheet's chunks included: loaded from the 1,000,000
// line file (state.range(0) 1), or taken live from 1,000,000 frames of the same kind (8-byte CAN
// frames on 64 identifiers, 0), measured once the reader's list is gone.
void BM_HeldRecordMemory(benchmark::State& state) {
    bench::useTemporarySettings();
    const bool loaded = state.range(0) == 1;
    if (loaded)
        IsolateSearchForData::write(filePath(), false, chunks());
    const QList<LiveFrame> pool = bench::framePool(4096);
    for (auto _ : state) {
        // Memory the benchmarks before freed would be taken again without showing as growth.
        malloc_trim(0);
        const qint64 before = bench::residentBytes();
        BottomSheetDemoState sheet({});
        if (loaded) {
            sheet.recording().takeFile(
                *IsolateLoadData::load(filePath(), {}, sheet.chunkStore().memoryLimit()), {});
        } else {
            sheet.setTracePaused(true);
            for (int i = 0; i < RECORDS; ++i)
                sheet.onLiveFrame(pool[i % pool.size()]);
        }
        qsizetype held = sheet.chunkStore().fillingChunk().size();
        for (const PackedChunk& chunk : sheet.chunkStore().chunks())
            held += chunk.size();
        state.counters["records_held"] = double(held);
        malloc_trim(0); // what the load freed is not held
        state.counters["B_per_record"] = double(bench::residentBytes() - before) / double(held);
    }
    PrefService::resetForTesting();
}

qint64 peakResidentBytes() {
    return qint64(processUsage().ru_maxrss) * 1024;
}

// "Save All" of 10,000,000 held live frames (two saturated buses for over eight minutes): the
// bytes of file written per second of the clock (the lines are formatted on several threads), the
// CPU time of all threads, and how far the process's peak memory rose while writing.
void BM_SaveAllHeldLiveFrames(benchmark::State& state) {
    const QList<LiveFrame> pool = bench::framePool(4096);
    StoredRecordBuilder builder;
    ChunkLease held;
    TraceChunk chunk;
    for (qint64 i = 0; i < 10'000'000; ++i) {
        chunk.append(builder.frame(pool[i % pool.size()], quint64(0)));
        if (chunk.size() == TraceChunkStore::CHUNK_SIZE) {
            held.append(PackedChunk(chunk));
            chunk.clear();
        }
    }
    const qint64 peakBefore = peakResidentBytes();
    qint64 fileBytes = 0;
    double cpuMs = 0;
    for (auto _ : state) {
        const qint64 startCpu = bench::processCpuNanos();
        const TraceWriteResult result = IsolateSearchForData::write(filePath(), false, held);
        cpuMs = double(bench::processCpuNanos() - startCpu) / 1e6;
        if (!result.written)
            state.SkipWithError("write failed");
        fileBytes = QFileInfo(filePath()).size();
    }
    state.SetBytesProcessed(state.iterations() * fileBytes);
    state.counters["file_MB"] = double(fileBytes) / 1e6;
    state.counters["cpu_ms_all_threads"] = cpuMs;
    state.counters["peak_growth_MB"] = double(peakResidentBytes() - peakBefore) / 1e6;
    QFile::remove(filePath());
}

} // namespace

BENCHMARK(BM_WriteTraceFile)->Unit(benchmark::kMillisecond)->Iterations(3);
// CPU time of every thread.
BENCHMARK(BM_ReadTraceFile)->Unit(benchmark::kMillisecond)->Iterations(3)->MeasureProcessCPUTime();
BENCHMARK(BM_LoadTraceFileIntoSheet)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->MeasureProcessCPUTime();
// 0: live frames, 1: a loaded file.
BENCHMARK(BM_HeldRecordMemory)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SaveAllHeldLiveFrames)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
