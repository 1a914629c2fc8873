// The first DBC parse, and the reading of a stored database at start, in a fresh process: each
// iteration starts this program anew (fork and exec) to do the work once, so the allocator and
// the page tables start empty as they do when the user imports a database or starts the
// application. Reports the time the child measured and the child's peak resident memory, beside
// the file size. The peak is the child's own high-water mark (VmHWM): getrusage's ru_maxrss would
// also count the pages of the parent it was forked from. The work's own peak leaves out what the
// child held before the work began (about 15 MiB of libraries and their data), which a running
// application holds anyway. The processor time of the work is reported too.
#include "busdb/bus_model_reader.h"
#include "busdb/dbc_file_parser.h"
#include "busdb/enciphered_json_file.h"
#include "platform/aes_crypt.h"

#include "../support/bench_run.h"
#include "../support/generated_dbc.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

namespace velmar {
namespace {

using bench::generatedDbc;

constexpr const char* parseOption = "--parse-once";
constexpr const char* readOption = "--read-once";
const QString storePassword = QStringLiteral("bench password");

// A memory figure of this process from /proc/self/status ("VmHWM:", "VmRSS:"), in KiB.
long statusKiB(const char* field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const qsizetype length = qsizetype(std::strlen(field));
    for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine())
        if (line.startsWith(field))
            return line.mid(length).trimmed().split(' ').value(0).toLong();
    return -1;
}

// The peak resident memory of this process since its exec, in KiB.
long highWaterKiB() {
    return statusKiB("VmHWM:");
}

// The processor time this process has used, in seconds.
double processorSeconds() {
    timespec time{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &time);
    return double(time.tv_sec) + double(time.tv_nsec) / 1e9;
}

// When the child's work began: its clock and processor time, and what it held then.
struct WorkStart {
    std::chrono::steady_clock::time_point time = std::chrono::steady_clock::now();
    double processor = processorSeconds();
    long residentKiB = statusKiB("VmRSS:");
};

// What a child writes to stdout: the seconds the work took, its peak memory, what it held before
// the work began, and the processor seconds of the work (less than the seconds on a busy machine,
// where the work waits for a processor).
void report(const WorkStart& start) {
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start.time;
    std::printf("%.9f %ld %ld %.9f\n", elapsed.count(), highWaterKiB(), start.residentKiB,
                processorSeconds() - start.processor);
}

// The child: parses the file once.
int parseOnce(const char* path) {
    const WorkStart start;
    DbcFileParser parser;
    const DbcParseResult result =
        parser.parseFile(QStringLiteral("/unused/cold.json"), QString::fromLocal8Bit(path), true,
                         QStringLiteral("channel0"), {{"Engine", true}}, QString());
    if (result.isError()) {
        std::fprintf(stderr, "%s\n", qPrintable(result.errorText));
        return 1;
    }
    report(start);
    return 0;
}

// The child: deciphers a stored database and reads its model, as the start does.
int readOnce(const char* path) {
    const WorkStart start;
    const QByteArray plain =
        EncipheredJsonFile::readPlain(QString::fromLocal8Bit(path), storePassword);
    std::string converted;
    const auto model =
        BusModelReader::fromStoredText(EncipheredJsonFile::utf8Text(plain, converted), false);
    if (model->messageCount() == 0)
        return 1;
    report(start);
    return 0;
}

struct ChildRun {
    double seconds = -1;
    double peakMiB = 0;
    // The peak less what the child held before its work: the work's own memory.
    double workPeakMiB = 0;
    // The processor seconds of the child's work.
    double processorTime = 0;
};

// Runs this program as a child on the file; seconds stays negative when the child failed.
ChildRun runChild(const char* option, const std::string& path) {
    int output[2];
    if (pipe(output) != 0)
        return {};
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(output[1], STDOUT_FILENO);
        close(output[0]);
        close(output[1]);
        execl("/proc/self/exe", "dbc_cold_parse", option, path.c_str(), nullptr);
        _exit(127);
    }
    close(output[1]);
    std::string text;
    char buffer[64];
    for (ssize_t n; (n = read(output[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, size_t(n));
    close(output[0]);
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0)
        return {};
    double seconds = -1;
    long peakKiB = 0;
    long startKiB = 0;
    double processor = 0;
    if (std::sscanf(text.c_str(), "%lf %ld %ld %lf", &seconds, &peakKiB, &startKiB, &processor) !=
        4)
        return {};
    return {seconds, double(peakKiB) / 1024.0, double(peakKiB - startKiB) / 1024.0, processor};
}

void inFreshProcess(benchmark::State& state, const char* option, const QString& path) {
    const double fileMB = double(QFileInfo(path).size()) / 1e6;
    double peakMiB = 0;
    double workPeakMiB = 0;
    double processorTime = 0;
    for (auto _ : state) {
        const ChildRun run = runChild(option, path.toStdString());
        if (run.seconds < 0)
            return state.SkipWithError("the child failed");
        state.SetIterationTime(run.seconds);
        peakMiB = std::max(peakMiB, run.peakMiB);
        workPeakMiB = std::max(workPeakMiB, run.workPeakMiB);
        processorTime += run.processorTime;
    }
    state.counters["file_MB"] = fileMB;
    state.counters["peak_MiB"] = peakMiB;
    state.counters["peak_per_file"] = peakMiB * 1048576.0 / (fileMB * 1e6);
    state.counters["work_peak_per_file"] = workPeakMiB * 1048576.0 / (fileMB * 1e6);
    // The file's megabytes per processor second of the work.
    state.counters["cpu_MB_per_s"] = fileMB * double(state.iterations()) / processorTime;
    state.SetBytesProcessed(state.iterations() * qint64(fileMB * 1e6));
}

// Writes the DBC text to a file and parses it in fresh processes.
void coldParse(benchmark::State& state, const QString& dbcText) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("generated.dbc"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(dbcText.toLatin1()) < 0)
        return state.SkipWithError("the generated file cannot be written");
    file.close();
    inFreshProcess(state, parseOption, path);
}

void BM_ColdParseGenerated(benchmark::State& state) {
    coldParse(state, generatedDbc(int(state.range(0))));
}
BENCHMARK(BM_ColdParseGenerated)
    ->Arg(2800)
    ->Arg(6000)
    ->Arg(12000)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Many signals per message and nothing else: a stored text of about eight times the file.
void BM_ColdParseManySignals(benchmark::State& state) {
    coldParse(state, bench::generatedSignalLines(int(state.range(0)), int(state.range(1))));
}
BENCHMARK(BM_ColdParseManySignals)
    ->Args({3000, 25})
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The stored file of a generated database (8,000 messages is about 120 MB of text), read at start.
void BM_ReadStoredGenerated(benchmark::State& state) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("stored.json"));
    {
        DbcFileParser parser;
        const DbcParseResult result = parser.parseFile(QStringLiteral("/unused/stored.json"),
                                                       generatedDbc(int(state.range(0))), false,
                                                       QStringLiteral("channel0"), {}, QString());
        AesCrypt::writeFile(path, result.storedText, storePassword, QStringLiteral("bench"));
    }
    inFreshProcess(state, readOption, path);
}
BENCHMARK(BM_ReadStoredGenerated)
    ->Arg(8000)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
} // namespace velmar

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], velmar::parseOption) == 0)
        return velmar::parseOnce(argv[2]);
    if (argc == 3 && std::strcmp(argv[1], velmar::readOption) == 0)
        return velmar::readOnce(argv[2]);
    return velmar::bench::runBenchmarks(argc, argv);
}
