/*
 * Runs benchmarks under a QCoreApplication that outlives them all.
 */
#include <QCoreApplication>

#include "bench_run.h"

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    return velmar::bench::runBenchmarks(argc, argv);
}
