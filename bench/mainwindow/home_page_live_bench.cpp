// The UI thread of the real main page, offscreen, with everything live: two saturated CAN FD
// buses (20,000 frames/s in all) fed as box bytes to the message cards of a linked box, with the
// application's card area, the frame dispatcher, the trace sheet in scroll mode, 8 plots of live
// signals and 12 signal icons, one of them an alive counter that changes with every frame at
// 1 kHz. The bytes arrive paced to the wall clock, every 4 ms, and the page paints as it would on
// screen, with the main column at its top (icons and cards in sight) or scrolled to the plot page.
// Reported: the UI thread's CPU time per second of traffic, in percent of a core.
#include "boxlink/box_link_cipher.h"
#include "boxlink/box_link_keys.h"
#include "boxlink/com_port_detection.h"
#include "busdb/busdb_keys.h"
#include "cards/cards_keys.h"
#include "cards/messages_page_card_state.h"
#include "cards/ui/messages_page_card.h"
#include "cards/ui/shared_filter_text.h"
#include "mainwindow/frame_dispatcher.h"
#include "mainwindow/home_page_keys.h"
#include "mainwindow/icon_assignment_loader.h"
#include "mainwindow/ui/card_area_views.h"
#include "mainwindow/ui/my_home_page.h"
#include "shell/pref_service.h"
#include "support/demo_database.h"
#include "support/fake_box.h"
#include "support/fake_box_context.h"
#include "support/manual_timer_source.h"
#include "support/scripted_import_dialogs.h"
#include "trace/bottom_sheet_demo_state.h"
#include "trace/trace_keys.h"
#include "visualisation/ui/chart_page.h"

#include "../support/bench_run.h"

#include <QApplication>
#include <QChartView>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineSeries>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <ctime>

using namespace velmar;
using namespace std::chrono_literals;

namespace {

constexpr int ICONS = 12;         // slot 0 is the alive counter
constexpr int PLOTS = 8;          // plot p shows the first signal of message p
constexpr int FD_BYTES = 64;      // CAN FD frames
constexpr int PAINT_EVERY_MS = 4; // the event loop runs between reads of the box
constexpr int SECONDS_OF_TRAFFIC = 3;

double threadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

QString key(const char* name) {
    return QString::fromLatin1(name);
}

// One box record of message `index` with 64 data bytes all set to `value`; flag 0x10: the second
// bus.
QByteArray boxRecord(const CardModel& model, int index, qint64 timeUs, int value, bool secondBus) {
    return test::FakeBox::record(quint32(model.message(index).id), quint64(timeUs),
                                 QByteArray(FD_BYTES, char(value)), secondBus ? 0x98 : 0x88);
}

// Runs the event loop (timers, paints), sleeping as the application's loop does, until the wall
// clock reaches `untilMs`.
void runEventLoopUntil(const QElapsedTimer& clock, qint64 untilMs) {
    QCoreApplication::processEvents();
    const qint64 remaining = untilMs - clock.elapsed();
    if (remaining <= 0)
        return;
    QEventLoop loop;
    QTimer::singleShot(std::chrono::milliseconds(remaining), Qt::PreciseTimer, &loop,
                       &QEventLoop::quit);
    loop.exec();
}

void BM_HomePageUiThreadWithLiveBuses(benchmark::State& state) {
    QTemporaryDir work;
    test::ScriptedImportDialogs dialogs;
    test::FakeBoxLinkContext context;
    test::ManualTimerSource timers;
    PrefService::resetForTesting();
    PrefService::init(work.filePath(QStringLiteral("settings.json")));
    const QString problem = test::importDemoDatabase(work, dialogs);
    if (!problem.isEmpty()) {
        state.SkipWithError(problem.toStdString().c_str());
        return;
    }
    // A box linked over TCP, as while traffic arrives: the page shows the card area only then.
    test::FakeBox box{boxLinkCipher()};
    const quint16 boxPort = box.listenTcp();
    if (boxPort == 0) {
        state.SkipWithError("the fake box does not listen");
        return;
    }
    PrefService::setBool(keys::autoconnectBo, true);
    PrefService::setInt(keys::CONNECTION_TYPE, 1);
    PrefService::setString(keys::VALIDE_IP_PREF_TAG, QStringLiteral("127.0.0.1"));
    PrefService::setString(key(CAN_LIN), key(CAN_VARIANT));
    PrefService::setString(key(CAN_CHANNEL), key(CHANNEL0));
    PrefService::setBool(key(home_keys::LOCAL_SERVER_ENABLE), false);
    PrefService::setBool(key(TOOGLE_SCROLL_MODE), false);
    PrefService::setDouble(key(MEMORY_PREF_TAG), 8e9);
    const LayoutScope scope{key(CAN_VARIANT), key(CHANNEL0)};
    for (int slot = 0; slot < ICONS; ++slot)
        PrefService::setString(scope.key(ICON_ELEMENTS, slot), QStringLiteral("%1/0").arg(slot));
    // The plots as the signal chooser stores them: "<message>/<signal>" in slots 0 to 7.
    for (int plot = 0; plot < PLOTS; ++plot)
        PrefService::setString(scope.key(SET_PLOT_ELEMENTS, plot),
                               QStringLiteral("%1/0").arg(plot));

    SharedFilterText filter;
    HomePageSetup setup;
    setup.filterText = &filter;
    // The application's card area with its visualisation views.
    setup.cardArea = [&filter](MyHomePageState& state, QWidget* parent) {
        return makeApplicationCardArea(state, filter, parent);
    };
    setup.dialogs = &dialogs;
    setup.boxLink = &context;
    setup.timers = &timers;
    setup.preparePort = [boxPort](ApplPort& port) {
        port.setSerialDetection([] { return QList<USB_INFO>{}; });
        port.setBoxTcpPort(boxPort);
    };
    MyHomePage page(setup);
    page.resize(1400, 900);
    page.show();
    QElapsedTimer started;
    started.start();
    const auto running = [&page, &box] {
        return page.state().cards() && box.greeted() &&
               page.state().mainArea() == MyHomePageState::MainArea::Cards;
    };
    while (!running() && started.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    if (!running()) {
        state.SkipWithError("the cards did not start on a linked box");
        return;
    }
    const auto model = page.state().cardModel();
    const int messages = int(model->messageCount());
    MessagesPageCardState& cards = *page.state().cards();
    cards.onComingData(test::FakeBox::greetingRecord());
    auto* plots = page.findChild<ChartPage*>();
    if (!plots || plots->state().plotCount() != PLOTS) {
        state.SkipWithError("the plot page does not show the plots");
        return;
    }
    const bool plotsInSight = state.range(1) == 1;
    if (plotsInSight) {
        for (auto* column : page.findChildren<QScrollArea*>())
            if (column->widget() && column->widget()->isAncestorOf(plots))
                column->ensureWidgetVisible(plots->chartView(0));
        QCoreApplication::processEvents();
    }

    // Frames per millisecond on the two buses besides the icons' messages: 20 when saturated, 0 for
    // the icons alone. The second argument: 1 with the plot page in sight.
    const int framesPerMs = int(state.range(0));
    double cpuPercent = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        const double cpuStart = threadCpuSeconds();
        int frame = 0;
        QByteArray read;
        for (qint64 ms = 1; ms <= SECONDS_OF_TRAFFIC * 1000; ++ms) {
            const qint64 timeUs = ms * 1000;
            for (int f = 0; f < framesPerMs; ++f, ++frame)
                read += boxRecord(*model, frame % messages, timeUs + f * 40, frame, f % 2 == 1);
            // The alive counter every millisecond, the other icons' messages ten times a second.
            read += boxRecord(*model, 0, timeUs, int(ms), false);
            if (ms % 100 == 0)
                for (int icon = 1; icon < ICONS; ++icon)
                    read += boxRecord(*model, icon, timeUs, int(ms / 100), false);
            if (ms % PAINT_EVERY_MS == 0) {
                cards.onComingData(read);
                read.clear();
            }
            timers.advance(1ms);
            if (ms % PAINT_EVERY_MS == 0)
                runEventLoopUntil(clock, ms);
        }
        cpuPercent = (threadCpuSeconds() - cpuStart) / SECONDS_OF_TRAFFIC * 100.0;
        state.SetIterationTime(double(clock.elapsed()) / 1000.0);
    }
    state.counters["ui_thread_cpu_percent"] = cpuPercent;
    state.counters["frames_per_s"] = framesPerMs * 1000.0;
    // What arrived: the points the first plot keeps and draws, the alive counter's changes and
    // the records the trace keeps.
    state.counters["plot_points_kept"] = double(plots->state().plots()[0].points.size());
    state.counters["plot_points_drawn"] = double(plots->series(0)->count());
    state.counters["alive_counter_changes"] =
        double(page.state().dispatcher()->iconSlots().iconChangeCounters[0]);
    const TraceChunkStore& records = page.traceSheetState()->chunkStore();
    state.counters["trace_records"] =
        double(records.chunkCount() * TraceChunkStore::CHUNK_SIZE + records.fillingChunk().size());
}

} // namespace

BENCHMARK(BM_HomePageUiThreadWithLiveBuses)
    ->ArgNames({"frames_per_ms", "plots_in_sight"})
    ->Args({20, 0})
    ->Args({20, 1})
    ->Args({0, 0})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int status = bench::runBenchmarks(argc, argv);
    PrefService::resetForTesting();
    return status;
}
