#pragma once

#include <functional>
#include <string>

namespace velmar::bench {

// Runs the benchmarks the command line selects and shows their results as usual. Returns 1 when
// one of them failed (SkipWithError), naming it on stderr, else 0: a program whose benchmark
// could not measure does not end as a success.
int runBenchmarks(int& argc, char** argv);

// Calls `registration`, which registers benchmarks over the file at `path`, only when that file is
// there: the shared real-file suites lie beside the repository, not in it, and a clone without
// them runs the other benchmarks; runBenchmarks() says which file's benchmarks were left out.
// Meant for the initializer of a variable at namespace scope; gives whether it registered.
bool registerOverFile(const std::string& path, const std::function<void()>& registration);

} // namespace velmar::bench
