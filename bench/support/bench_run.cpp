#include "bench_run.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

namespace velmar::bench {

namespace {

// Shows the results through the usual reporter and notes the benchmarks that failed.
class FailureNotingReporter : public benchmark::BenchmarkReporter {
public:
    explicit FailureNotingReporter(benchmark::BenchmarkReporter& shown) : _shown(shown) {}

    bool ReportContext(const Context& context) override { return _shown.ReportContext(context); }

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.error_occurred)
                failed.push_back(run.benchmark_name() + ": " + run.error_message);
        }
        _shown.ReportRuns(runs);
    }

    void Finalize() override { _shown.Finalize(); }

    std::vector<std::string> failed;

private:
    benchmark::BenchmarkReporter& _shown;
};

// The files whose benchmarks were left out, noted while the benchmarks are registered.
std::vector<std::string>& absentFiles() {
    static std::vector<std::string> files;
    return files;
}

} // namespace

bool registerOverFile(const std::string& path, const std::function<void()>& registration) {
    if (!std::filesystem::exists(path)) {
        absentFiles().push_back(path);
        return false;
    }
    registration();
    return true;
}

int runBenchmarks(int& argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    for (const std::string& path : absentFiles())
        std::cerr << "Left out, absent: the benchmarks over " << path << '\n';
    // The library keeps its default reporter for the whole process.
    FailureNotingReporter reporter(*benchmark::CreateDefaultDisplayReporter());
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    for (const std::string& failure : reporter.failed)
        std::cerr << "Failed: " << failure << '\n';
    return reporter.failed.empty() ? 0 : 1;
}

} // namespace velmar::bench
