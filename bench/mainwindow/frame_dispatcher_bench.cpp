// 1,000,000 live frames (card event kind 1) through the frame dispatcher into live frames and
// relay lines, on one core: the frames go to a listener of the live frame stream, the relay
// batches to a counting sink with the real clock and Qt flush timer.
#include "busdb/busdb_keys.h"
#include "mainwindow/frame_dispatcher.h"
#include "shell/pref_service.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <random>

using namespace velmar;

namespace {

constexpr int EVENTS = 1'000'000;

class CountingSink : public RelaySink {
public:
    void send(const QByteArray& text) override {
        ++sendings;
        characters += text.size();
    }
    qint64 sendings = 0;
    qint64 characters = 0;
};

// A database of 64 messages with identifiers 0x100.. and 8 data bytes each.
std::shared_ptr<const CardModel> benchModel() {
    QList<CardMessage> messages;
    for (int i = 0; i < 64; ++i) {
        const qint64 id = 0x100 + i;
        messages.append(
            makeCardMessage(QStringLiteral("RX CAN Message  M%1:  0x%2").arg(i).arg(id, 0, 16), id,
                            8, QString::number(id, 16).toUpper(), {QStringLiteral("S  :   64")},
                            {QStringLiteral("S  :   0")}, {64}));
    }
    return std::make_shared<CardModel>(std::move(messages), false);
}

// Frames of 8 random bytes on random known identifiers, 250 us apart; with `bothChannels` every
// second frame is on channel 1 (not shown on the channel-0 trace, still relayed).
QList<CardEvent> benchEvents(int count, bool bothChannels) {
    std::mt19937 random(7);
    QList<CardEvent> events;
    events.reserve(count);
    for (int i = 0; i < count; ++i) {
        const int index = int(random() % 64);
        CardEvent event{TraceData, 0, 0, 0, 0, 0, 0, 1'000'000 + qint64(i) * 250, 0x100 + index, 8};
        for (int b = 0; b < 8; ++b)
            event << qint64(random() & 0xFF);
        event << (0x88 | (bothChannels && i % 2 ? 0x10 : 0)) << index;
        events.append(std::move(event));
    }
    return events;
}

// The application object and a settings store as full as a real one (the settings read per
// frame are found among ~100 keys), made once for all runs.
void setUpOnce() {
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = {name};
    static QCoreApplication app(argc, argv);
    static QTemporaryDir folder;
    if (!PrefService::init(folder.filePath(QStringLiteral("settings.json"))))
        return;
    for (int i = 0; i < 100; ++i)
        PrefService::setString(QStringLiteral("SETTING_%1").arg(i), QStringLiteral("value"));
    PrefService::setString(CAN_LIN, CAN_VARIANT);
    PrefService::setString(CAN_CHANNEL, CHANNEL0);
}

void BM_DispatchLiveFrames(benchmark::State& state) {
    setUpOnce();
    const QList<CardEvent> events = benchEvents(EVENTS, state.range(0) == 1);
    CountingSink server;
    CountingSink mqtt;
    qint64 records = 0;
    for (auto _ : state) {
        DispatcherServices services;
        services.relaySinks = {&server, &mqtt};
        FrameDispatcher dispatcher(benchModel(), services);
        QObject::connect(&dispatcher, &FrameDispatcher::liveFrame,
                         [&records](const LiveFrame& frame) {
                             ++records;
                             benchmark::DoNotOptimize(frame.data.constData());
                         });
        for (const CardEvent& event : events)
            dispatcher.onDataMessageCardToHomeWidget(event);
        dispatcher.flushRelay();
    }
    state.SetItemsProcessed(state.iterations() * EVENTS);
    state.counters["relay_sendings"] = double(server.sendings) / double(state.iterations());
    state.counters["relay_Mchars"] = double(server.characters) / double(state.iterations()) / 1e6;
    state.counters["records"] = double(records) / double(state.iterations());
}

} // namespace

// 0: every frame on channel 0 (all shown); 1: half of them on channel 1.
BENCHMARK(BM_DispatchLiveFrames)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);
