// The plot page under load: 8 plots fed 10,000 samples per second in all (what is due, every
// millisecond), shown on the offscreen platform with its own 200 ms tick and frame pacing. Each
// iteration runs one real second of the event loop; its time is the user-interface thread's CPU
// time in that second, and "busy_percent" its share of the second.
#include "shell/pref_service.h"
#include "visualisation/signal_catalog.h"
#include "visualisation/ui/chart_page.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <cmath>
#include <ctime>

using namespace velmar;

namespace {

constexpr int PLOTS = 8;
constexpr int SAMPLES_PER_SECOND = 10000;
constexpr int BATCH_MS = 1;

double threadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

SignalCatalog catalog() {
    SignalCatalog result;
    for (int m = 0; m < PLOTS; ++m) {
        SignalCatalog::Message message;
        message.header = QStringLiteral("TX CAN Message  Msg%1:  0x%2").arg(m).arg(0x100 + m);
        message.signalLines = {QStringLiteral("Speed%1  :   16").arg(m)};
        message.bitWidths = {16};
        result.messages.append(message);
    }
    return result;
}

void BM_PlotPageUnderLoad(benchmark::State& run) {
    QTemporaryDir folder;
    PrefService::resetForTesting();
    PrefService::init(folder.filePath(QStringLiteral("settings.json")));
    for (int slot = 0; slot < PLOTS; ++slot)
        PrefService::setString(QStringLiteral("CAN Variantchannel0SET_PLOT_ELEMENTS%1").arg(slot),
                               QStringLiteral("%1/0").arg(slot));
    ChartPage page(catalog(), {});
    page.resize(1000, 650);
    page.show();
    QCoreApplication::processEvents();

    // Every timeout delivers the samples due by then, so the rate holds when timeouts come late.
    qint64 sample = 0;
    QElapsedTimer clock;
    clock.start();
    QTimer feed;
    feed.setTimerType(Qt::PreciseTimer);
    QObject::connect(&feed, &QTimer::timeout, [&] {
        const qint64 due = clock.elapsed() * SAMPLES_PER_SECOND / 1000;
        for (; sample < due; ++sample)
            page.takeSample(0, int(sample % PLOTS), 1000 + 500 * std::sin(double(sample) / 400.0));
    });
    feed.start(BATCH_MS);
    double busy = 0;
    int redraws = 0;
    for (auto _ : run) {
        const int redrawsBefore = page.redrawCount();
        const qint64 samplesBefore = sample;
        const double cpuBefore = threadCpuSeconds();
        QElapsedTimer wall;
        wall.start();
        // Waits in the event loop as the application does, so that idle time costs no CPU.
        QEventLoop second;
        QTimer::singleShot(1000, &second, &QEventLoop::quit);
        second.exec();
        const double cpu = threadCpuSeconds() - cpuBefore;
        run.SetIterationTime(cpu);
        busy = 100.0 * cpu / (double(wall.elapsed()) / 1000.0);
        redraws = page.redrawCount() - redrawsBefore;
        run.counters["samples_per_s"] = double(sample - samplesBefore);
    }
    run.counters["busy_percent"] = busy;
    run.counters["redraws_per_s"] = redraws;
    PrefService::resetForTesting();
}
BENCHMARK(BM_PlotPageUnderLoad)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace
