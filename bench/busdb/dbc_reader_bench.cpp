// Reading speed of the DBC reader: the largest public test file and generated files of growing
// size (3000 messages with 30000 signals is about 5 MB), to check the cost stays linear.
#include "busdb/bus_model_reader.h"
#include "busdb/dbc_file_parser.h"
#include "busdb/dbc_line_index.h"
#include "busdb/dbc_numbers.h"
#include "busdb/enciphered_json_file.h"
#include "busdb/flat_table.h"

#include "../support/bench_run.h"
#include "../support/generated_dbc.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <benchmark/benchmark.h>

#include <memory>
#include <string_view>
#include <vector>

namespace velmar {
namespace {

using bench::generatedDbc;

// Times the reading (parseFile, the stored text included); releasing the result, which the import
// does later, is left out of the timing and reported by BM_ReleaseResult.
void parse(benchmark::State& state, const QString& text, bool isPath, qint64 bytes) {
    for (auto _ : state) {
        auto parser = std::make_unique<DbcFileParser>();
        auto result = std::make_unique<DbcParseResult>(
            parser->parseFile(QStringLiteral("/unused/bench.json"), text, isPath,
                              QStringLiteral("channel0"), {{"Engine", true}}, QString()));
        if (result->isError())
            state.SkipWithError(result->errorText.toStdString().c_str());
        benchmark::DoNotOptimize(result->storedText.constData());
        state.PauseTiming();
        result.reset();
        parser.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * bytes);
}

const QString largestTestFile = QStringLiteral(VELMAR_TESTDATA_DIR "/dbc/vehicle.dbc");

void BM_LargestTestFile(benchmark::State& state) {
    parse(state, largestTestFile, true, QFileInfo(largestTestFile).size());
}

// The first parse in a fresh process, when the allocator has no memory at hand yet: run each
// alone, e.g. --benchmark_filter=BM_FirstParseGenerated, so that nothing has parsed before.
void BM_FirstParseGenerated(benchmark::State& state) {
    const QString text = generatedDbc(int(state.range(0)));
    state.counters["MB"] = double(text.size()) / 1e6;
    parse(state, text, false, text.size());
}
BENCHMARK(BM_FirstParseGenerated)->Arg(2800)->Iterations(1)->Unit(benchmark::kMillisecond);

// Many signals per message give a stored text of about nine times the file.
void BM_FirstParseManySignals(benchmark::State& state) {
    const QString text = bench::generatedSignalLines(int(state.range(0)), int(state.range(1)));
    state.counters["MB"] = double(text.size()) / 1e6;
    parse(state, text, false, text.size());
}
BENCHMARK(BM_FirstParseManySignals)->Args({3000, 25})->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_ManySignals(benchmark::State& state) {
    const QString text = bench::generatedSignalLines(int(state.range(0)), int(state.range(1)));
    state.counters["MB"] = double(text.size()) / 1e6;
    parse(state, text, false, text.size());
}
BENCHMARK(BM_ManySignals)->Args({3000, 25})->Unit(benchmark::kMillisecond);

void BM_FirstParseLargestTestFile(benchmark::State& state) {
    parse(state, largestTestFile, true, QFileInfo(largestTestFile).size());
}

[[maybe_unused]] const bool overLargestTestFile =
    bench::registerOverFile(largestTestFile.toStdString(), [] {
        benchmark::RegisterBenchmark("BM_LargestTestFile", BM_LargestTestFile)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("BM_FirstParseLargestTestFile", BM_FirstParseLargestTestFile)
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
    });

void BM_GeneratedFile(benchmark::State& state) {
    const QString text = generatedDbc(int(state.range(0)));
    state.counters["MB"] = double(text.size()) / 1e6;
    parse(state, text, false, text.size());
}
BENCHMARK(BM_GeneratedFile)
    ->Arg(750)
    ->Arg(1500)
    ->Arg(3000)
    ->Arg(6000)
    ->Arg(12000)
    ->Unit(benchmark::kMillisecond);

// Releasing the result of a generated database (parser and stored text). A fixed number of
// releases: the parse before each is not timed, and would otherwise be repeated until the
// releases alone add up to the library's minimum time (thousands of parses, minutes).
void BM_ReleaseResult(benchmark::State& state) {
    const QString text = generatedDbc(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        auto parser = std::make_unique<DbcFileParser>();
        auto result = std::make_unique<DbcParseResult>(
            parser->parseFile(QStringLiteral("/unused/bench.json"), text, false,
                              QStringLiteral("channel0"), {{"Engine", true}}, QString()));
        state.ResumeTiming();
        result.reset();
        parser.reset();
    }
    state.SetBytesProcessed(state.iterations() * text.size());
}
BENCHMARK(BM_ReleaseResult)->Arg(3000)->Iterations(30)->Unit(benchmark::kMillisecond);

// Reading the bus model back from the stored text of a generated database, as at start.
void BM_ModelFromStoredText(benchmark::State& state) {
    DbcFileParser parser;
    const DbcParseResult result =
        parser.parseFile(QStringLiteral("/unused/bench.json"), generatedDbc(int(state.range(0))),
                         false, QStringLiteral("channel0"), {}, QString());
    const std::string_view text(result.storedText.constData(), size_t(result.storedText.size()));
    state.counters["MB"] = double(text.size()) / 1e6;
    for (auto _ : state) {
        const auto model = BusModelReader::fromStoredText(text, false);
        benchmark::DoNotOptimize(model.get());
    }
    state.SetBytesProcessed(state.iterations() * qint64(text.size()));
}
BENCHMARK(BM_ModelFromStoredText)
    ->Arg(750)
    ->Arg(1500)
    ->Arg(3000)
    ->Arg(6000)
    ->Unit(benchmark::kMillisecond);

// The numbers of scaling and range fields as DBC files write them.
constexpr std::string_view scalingTexts[] = {
    "0.125", "-40", "1000",  "1",   "0",       "0.1", "-3276.8",    "3276.7", "0.0039215686", "255",
    "0.01",  "-1",  "65535", "0.5", "-273.15", "100", "0.00390625", "-125",   "1E-005",       "2.5",
};

// DbcFileParser reads four numbers per signal line with dbc_numbers::decimalDouble.
void BM_DecimalDouble(benchmark::State& state) {
    for (auto _ : state)
        for (const std::string_view text : scalingTexts)
            benchmark::DoNotOptimize(
                dbc_numbers::decimalDouble(QLatin1StringView(text.data(), qsizetype(text.size()))));
    state.SetItemsProcessed(state.iterations() * qint64(std::size(scalingTexts)));
}
BENCHMARK(BM_DecimalDouble);

// The hash tables of the reading on their own, with the keys of a generated database of 8,000
// messages (80,000 signals): every signal's message identifier and name added, as the line index
// adds them, then each looked up once, as the reading of the messages looks them up.
void BM_SignalKeyTable(benchmark::State& state) {
    const QByteArray text = generatedDbc(int(state.range(0))).toLatin1();
    std::vector<DbcLineIndex::SignalKey> keys;
    QLatin1StringView id;
    for (qsizetype at = 0; at < text.size();) {
        qsizetype end = text.indexOf('\n', at);
        if (end < 0)
            end = text.size();
        const QLatin1StringView line(text.constData() + at, end - at);
        if (line.startsWith(QLatin1StringView("BO_ ")))
            id = line.sliced(4, line.indexOf(QLatin1Char(' '), 4) - 4);
        else if (line.startsWith(QLatin1StringView(" SG_ ")))
            keys.push_back({id, line.sliced(5, line.indexOf(QLatin1Char(' '), 5) - 5)});
        at = end + 1;
    }
    for (auto _ : state) {
        FlatTable<DbcLineIndex::SignalKey, int> table;
        table.reserve(qsizetype(keys.size()));
        for (const DbcLineIndex::SignalKey& key : keys)
            ++table[key];
        int found = 0;
        for (const DbcLineIndex::SignalKey& key : keys)
            found += *table.find(key);
        benchmark::DoNotOptimize(found);
    }
    state.counters["keys"] = double(keys.size());
    state.SetItemsProcessed(state.iterations() * qint64(keys.size()));
}
BENCHMARK(BM_SignalKeyTable)->Arg(8000)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace velmar
