#include <QApplication>

#include "bench_run.h"

// The main() of benchmarks that build widgets. The application object lives within main(): made
// as a function's static, it would be destroyed at exit after Qt's own globals, and crash there.
int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    return velmar::bench::runBenchmarks(argc, argv);
}
