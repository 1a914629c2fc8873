#include "bench_run.h"

// The main() of benchmarks that need no Qt application object.
int main(int argc, char** argv) {
    return velmar::bench::runBenchmarks(argc, argv);
}
