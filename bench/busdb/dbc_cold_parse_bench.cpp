// The first DBC parse in a fresh process: each iteration starts this program anew (fork and
// exec) to parse one file, so the allocator and the page tables start empty as they do when the
// user imports a database. Reports the parse time the child measured and the child's peak
// resident memory (getrusage's ru_maxrss), beside the file size.
#include "busdb/dbc_file_parser.h"
#include "generated_dbc.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

namespace velmar {
namespace {

constexpr const char* childOption = "--parse-once";

// The child: parses the file once and writes the seconds it took to stdout.
int parseOnce(const char* path) {
    const auto start = std::chrono::steady_clock::now();
    DbcFileParser parser;
    const DbcParseResult result =
        parser.parseFile(QStringLiteral("/unused/cold.json"), QString::fromLocal8Bit(path), true,
                         QStringLiteral("channel0"), {{"Engine", true}}, QString());
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    if (result.isError()) {
        std::fprintf(stderr, "%s\n", qPrintable(result.errorText()));
        return 1;
    }
    std::printf("%.9f\n", elapsed.count());
    return 0;
}

struct ChildRun {
    double seconds = -1;
    double peakMiB = 0;
};

// Runs this program as a child on the file; seconds stays negative when the child failed.
ChildRun runChild(const std::string& path) {
    int output[2];
    if (pipe(output) != 0)
        return {};
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(output[1], STDOUT_FILENO);
        close(output[0]);
        close(output[1]);
        execl("/proc/self/exe", "dbc_cold_parse", childOption, path.c_str(), nullptr);
        _exit(127);
    }
    close(output[1]);
    std::string text;
    char buffer[64];
    for (ssize_t n; (n = read(output[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, size_t(n));
    close(output[0]);
    int status = 0;
    rusage usage{};
    if (pid < 0 || wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0)
        return {};
    return {std::stod(text), double(usage.ru_maxrss) / 1024.0};
}

void coldParse(benchmark::State& state, const QString& path) {
    const double fileMB = double(QFileInfo(path).size()) / 1e6;
    double peakMiB = 0;
    for (auto _ : state) {
        const ChildRun run = runChild(path.toStdString());
        if (run.seconds < 0)
            return state.SkipWithError("the child parse failed");
        state.SetIterationTime(run.seconds);
        peakMiB = std::max(peakMiB, run.peakMiB);
    }
    state.counters["file_MB"] = fileMB;
    state.counters["peak_MiB"] = peakMiB;
    state.counters["peak_per_file"] = peakMiB * 1048576.0 / (fileMB * 1e6);
    state.SetBytesProcessed(state.iterations() * qint64(fileMB * 1e6));
}

void BM_ColdParseGenerated(benchmark::State& state) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("generated.dbc"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(generatedDbc(int(state.range(0))).toLatin1()) < 0)
        return state.SkipWithError("the generated file cannot be written");
    file.close();
    coldParse(state, path);
}
BENCHMARK(BM_ColdParseGenerated)
    ->Arg(2800)
    ->Arg(6000)
    ->Arg(12000)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
} // namespace velmar

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], velmar::childOption) == 0)
        return velmar::parseOnce(argv[2]);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
