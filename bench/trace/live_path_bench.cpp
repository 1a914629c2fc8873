// The live path on one core: box bytes -> message cards (record assembly, decoding, card events)
// -> frame dispatcher (trace records, relay lines) -> trace sheet intake (marks, chunks, pacing,
// the grid's rows at each refresh). Reported in frames per second.
#include "busdb/busdb_keys.h"
#include "cards/messages_page_card_state.h"
#include "mainwindow/frame_dispatcher.h"
#include "shell/pref_service.h"
#include "support/fake_box.h"
#include "support/fake_box_port.h"
#include "support/manual_timer_source.h"
#include "trace/bottom_sheet_demo_state.h"
#include "trace/trace_keys.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace velmar;

namespace {

// The ids run from 0x100 to 0x13F; the model, the records and the sheet's identifier keys must
// agree on them.
constexpr int MESSAGES = 64;
constexpr int FRAMES = 1'000'000;
constexpr int RECORDS_PER_READ = 48; // about 4 kB, as a TCP read delivers them

std::shared_ptr<CardModel> model() {
    QList<CardMessage> messages;
    for (int m = 0; m < MESSAGES; ++m) {
        const qint64 id = 0x100 + m;
        const QString idText = QString::number(id, 16).toUpper();
        CardMessage message = makeCardMessage("RX CAN Message  M" + idText + ":  0x" + idText, id,
                                              8, idText, {"Speed  :   16", "Gear  :   4"},
                                              {"Speed  :   0", "Gear  :   0"}, {16, 4});
        message.fields[0].position = SignalPosition{0, 16, false, false};
        // The top of the range is the largest 16-bit value scaled: 65535 * 0.01 = 655.35.
        message.fields[0].scaling = SignalScaling{0.01, 0, 0.0, 655.35};
        message.fields[1].position = SignalPosition{28, 4, false, false};
        messages.append(message);
    }
    return std::make_shared<CardModel>(messages, false);
}

// Drops the relay lines, so that making them is measured and sending them is not.
class NullSink : public RelaySink {
public:
    void send(const QByteArray& text) override { benchmark::DoNotOptimize(text.size()); }
};

// The input bytes are made before the timed loop. Each iteration has its own port, cards,
// dispatcher and sheet, so making and destroying these is timed too.
void BM_BoxBytesToTraceIntake(benchmark::State& state) {
    QTemporaryDir dir;
    PrefService::resetForTesting();
    PrefService::init(dir.filePath("settings.json"));
    PrefService::setString("PREF_CAN_NUMBER", QString::number(MESSAGES));
    PrefService::setString(CAN_LIN, CAN_VARIANT);
    PrefService::setString(CAN_CHANNEL, CHANNEL0);
    // In bytes: 8000 for each of the 1,000,000 frames, so that the store need not drop chunks,
    // which trace_records would then miss.
    PrefService::setDouble(MEMORY_PREF_TAG, 8e9);

    QList<QByteArray> reads;
    QByteArray read;
    for (int r = 0; r < FRAMES; ++r) {
        QByteArray data(8, '\0');
        // The 64 messages of a round share one payload, and each round adds 7 to every byte,
        // wrapping at 256: r = 65 gives id 0x101 with bytes 7, 20, 33 and so on.
        for (int i = 0; i < 8; ++i)
            data[i] = char((r / MESSAGES) * 7 + i * 13);
        read += test::FakeBox::record(0x100 + r % MESSAGES, quint64(r) * 50, data);
        if ((r + 1) % RECORDS_PER_READ == 0) {
            reads.append(read);
            read.clear();
        }
    }
    // 1,000,000 records make 20,833 reads of 48 and leave 16, which go in here as a shorter read.
    reads.append(read);

    const auto cardModel = model();
    QStringList identifierKeys;
    for (int m = 0; m < MESSAGES; ++m)
        identifierKeys.append(QString::number(0x100 + m, 16).toUpper());

    qint64 records = 0;
    for (auto _ : state) {
        // The port, timer source and relay sink are declared before the objects given pointers to
        // them, and so are destroyed after them.
        test::FakeBoxPort port;
        CardServices services;
        services.boxPort = &port;
        test::ManualTimerSource noTicks; // the one-second tick never runs
        services.timers = &noTicks;
        MessagesPageCardState cards(cardModel, services);
        NullSink relay;
        DispatcherServices dispatcherServices;
        dispatcherServices.relaySinks = {&relay};
        FrameDispatcher dispatcher(cardModel, dispatcherServices);
        BottomSheetDemoState sheet(identifierKeys);
        // Sender and receivers live on this thread, so the signals are direct calls; nothing here
        // turns an event loop to deliver queued ones.
        QObject::connect(&cards, &MessagesPageCardState::cardEvent, &dispatcher,
                         &FrameDispatcher::onDataMessageCardToHomeWidget);
        QObject::connect(&dispatcher, &FrameDispatcher::liveFrame, &sheet,
                         &BottomSheetDemoState::onLiveFrame);
        QObject::connect(&sheet, &BottomSheetDemoState::traceListUpdate, [&](bool restart) {
            benchmark::DoNotOptimize(sheet.rowsForRefresh(restart, false));
        });
        cards.start();
        port.receive(QByteArray("REDAVIRAVUDEDUVBOX") + QByteArray(66, 'v'));
        for (const QByteArray& chunk : reads)
            port.receive(chunk);
        dispatcher.flushRelay();
        // Counts each chunk as full and adds the one still filling; the sum is averaged over the
        // iterations below.
        records += sheet.chunkStore().chunkCount() * TraceChunkStore::CHUNK_SIZE +
                   sheet.chunkStore().fillingChunk().size();
    }
    state.SetItemsProcessed(state.iterations() * FRAMES);
    // The library divides by the thread's CPU time: two iterations in 4 s give 500,000.
    state.counters["frames_per_s"] = benchmark::Counter(double(FRAMES) * double(state.iterations()),
                                                        benchmark::Counter::kIsRate);
    state.counters["trace_records"] = double(records) / double(state.iterations());
    PrefService::resetForTesting();
}

} // namespace

BENCHMARK(BM_BoxBytesToTraceIntake)->Unit(benchmark::kMillisecond)->Iterations(2);
