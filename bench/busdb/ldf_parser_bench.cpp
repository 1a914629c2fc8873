/*
 * Times the LDF reading from prepared lines to the finished map, over a file of the test data and
 * over generated texts of four sizes. Both benchmarks put the settings in place, load or generate
 * the content and prepare its lines untimed, then hand them to one shared loop. That loop takes
 * the node names, reads the database for two of them and builds the map from the message this
 * returns. Throughput is reckoned on the bytes of the content, not on the prepared lines.
 */
#include "busdb/busdb_keys.h"
#include "busdb/ldf_lines.h"
#include "busdb/ldf_parser_class.h"
#include "shell/pref_service.h"

#include "../support/bench_run.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace velmar {
namespace {

// Settings the reader reads (LDF_FILE_PATH), on a temporary file for the whole run.
void initSettings() {
    // Static, so that the folder lasts until the program ends: the library may call a benchmark
    // function several times, and a local QTemporaryDir would delete its folder at each return.
    static QTemporaryDir dir;
    if (PrefService::init(dir.filePath(QStringLiteral("settings.json"))))
        PrefService::setString(LDF_FILE_PATH, QStringLiteral("/bench/bench.ldf"));
}

void readAndBuild(const LdfLines& prepared, benchmark::State& state) {
    for (auto _ : state) {
        // A new parser in each pass, so that nothing kept from the last one shortens the next.
        LdfParserClass parser;
        const QStringList nodes = parser.getLinNodes(prepared.lines);
        LinNodeMap nodeMap;
        for (const QString& node : nodes)
            nodeMap.append({node, true});
        // value() gives an empty string where the list is too short, so fewer than two nodes do
        // not stop the run here.
        const QByteArray message =
            parser.readLinDatabase(prepared.lines, nodes.value(1), nodes.value(0), nodeMap);
        benchmark::DoNotOptimize(parser.buildMap(message));
    }
}

// The largest LDF of the test suite.
constexpr auto largestTestFile = VELMAR_TESTDATA_DIR "/ldf/lin_diagnostics.ldf";

void BM_LdfTestFile(benchmark::State& state) {
    initSettings();
    QFile file(QString::fromUtf8(largestTestFile));
    if (!file.open(QIODevice::ReadOnly))
        return state.SkipWithError("the file does not open");
    const QByteArray content = file.readAll();
    const LdfLines prepared = prepareLdfLines(content);
    readAndBuild(prepared, state);
    state.SetBytesProcessed(state.iterations() * content.size());
}

[[maybe_unused]] const bool overLargestTestFile = bench::registerOverFile(largestTestFile, [] {
    benchmark::RegisterBenchmark("BM_LdfTestFile", BM_LdfTestFile)->Unit(benchmark::kMicrosecond);
});

// A generated LDF: 30 frames (what the box's frame table holds) and `units` signals, each with
// its own encoding, representation and schedule table. 2400 units are about 1 MB.
QByteArray generatedLdf(int units) {
    QString text = QStringLiteral("LIN_description_file;\nLIN_protocol_version = \"2.1\";\n"
                                  "LIN_language_version = \"2.1\";\nLIN_speed = 19.2 kbps;\n"
                                  "Nodes {\n  Master: Gateway, 5 ms, 0.1 ms;\n"
                                  "  Slaves: Door, Seat;\n}\n");
    text += QStringLiteral("Signals {\n");
    // The start value wraps at 256 to stay within the signal's 8 bits: signal 300 gets 300 % 256 =
    // 44, written 0x2c.
    for (int i = 0; i < units; ++i)
        text += QStringLiteral("  Signal_%1: 8, 0x%2, Gateway, Door, Seat;\n")
                    .arg(i)
                    .arg(i % 256, 0, 16);
    text += QStringLiteral("}\nFrames {\n");
    for (int f = 0; f < 30; ++f) {
        // The identifiers run from 0x00 to 0x1d, clear of the 0x3C and 0x3D of the diagnostic
        // frames below.
        text += QStringLiteral("  Frame_%1: 0x%2, %3, 8 {\n")
                    .arg(f)
                    .arg(f, 2, 16, QChar(u'0'))
                    .arg(f % 2 ? QStringLiteral("Door") : QStringLiteral("Gateway"));
        // Eight signals of 8 bits at offsets 0 to 56 fill the 8 bytes. The 30 frames have 240
        // places, so with 300 units no signal appears twice and signals 240 to 299 are in no
        // frame; below 240 units the numbers wrap round.
        for (int s = 0; s < 8; ++s)
            text += QStringLiteral("    Signal_%1, %2;\n").arg((f * 8 + s) % units).arg(s * 8);
        text += QStringLiteral("  }\n");
    }
    text += QStringLiteral("}\nDiagnostic_frames {\n  MasterReq: 0x3C {\n    MasterReqB0, 0;\n  }\n"
                           "  SlaveResp: 0x3D {\n    SlaveRespB0, 0;\n  }\n}\n"
                           "Node_attributes {\n  Door {\n    configured_NAD = 0x02;\n"
                           "    initial_NAD = 0x01;\n    product_id = 0x1E, 0x0003, 0;\n"
                           "    configurable_frames {\n      Frame_1;\n      Frame_3;\n    }\n"
                           "  }\n}\nSchedule_tables {\n");
    for (int i = 0; i < units; ++i) {
        text +=
            QStringLiteral("  Table_%1 {\n    Frame_%2 delay 10 ms;\n    Frame_%3 delay 10 ms;\n"
                           "    AssignNAD { Door } delay 10 ms;\n"
                           "    FreeFormat { 0x3C, 0xB2, 0, 1, 2 } delay 10 ms;\n  }\n")
                .arg(i)
                .arg(i % 30)
                .arg((i + 7) % 30);
    }
    text += QStringLiteral("}\nSignal_encoding_types {\n");
    for (int i = 0; i < units; ++i) {
        text += QStringLiteral("  Encoding_%1 {\n    physical_value, 0, 250, 0.5, -40, \"V\";\n")
                    .arg(i);
        // The texts take 251 to 254, just above the physical range of 0 to 250, so no raw value
        // falls under both.
        for (int v = 0; v < 4; ++v)
            text +=
                QStringLiteral("    logical_value, %1, \"state %1 of %2\";\n").arg(251 + v).arg(i);
        text += QStringLiteral("  }\n");
    }
    text += QStringLiteral("}\nSignal_representation {\n");
    for (int i = 0; i < units; ++i)
        text += QStringLiteral("  Encoding_%1: Signal_%1;\n").arg(i);
    text += QStringLiteral("}\n");
    return text.toLatin1();
}

void BM_LdfGenerated(benchmark::State& state) {
    initSettings();
    const QByteArray content = generatedLdf(int(state.range(0)));
    const LdfLines prepared = prepareLdfLines(content);
    readAndBuild(prepared, state);
    state.SetBytesProcessed(state.iterations() * content.size());
    // The linear fit is against bytes, not units, because the frame and node sections keep their
    // size at all four unit counts.
    state.SetComplexityN(content.size());
    state.counters["file_bytes"] = double(content.size());
}
BENCHMARK(BM_LdfGenerated)
    ->Arg(300)
    ->Arg(600)
    ->Arg(1200)
    ->Arg(2400)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

} // namespace
} // namespace velmar
