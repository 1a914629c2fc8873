// One million box records of a 50-message database through record assembly, signal decoding,
// card rows and card events, without widgets.
#include "boxlink/box_record.h"
#include "cards/messages_page_card_state.h"
#include "shell/pref_service.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace velmar;

namespace {

constexpr int MESSAGES = 50;
constexpr int RECORDS = 1'000'000;
constexpr int RECORDS_PER_CHUNK = 48; // about 4 kB, as a TCP read delivers them

// A port without a connection: takeInput keeps the receiver's function in feed, and calling feed
// runs it directly on the caller's thread, without an event loop. The receiver must have called
// takeInput first, since calling an empty std::function throws.
class BenchPort : public BoxPortLink {
public:
    bool listening() const override { return false; }
    QMetaObject::Connection takeInput(QObject*, std::function<void(const QByteArray&)> f) override {
        feed = std::move(f);
        return {};
    }
    bool write(const QString&) override { return true; }
    std::function<void(const QByteArray&)> feed;
};

// 50 messages of 8 bytes, each with an Intel scaled signal, a Motorola signed signal, a byte
// and a filler, as the DBC reader lays them out.
std::shared_ptr<CardModel> model() {
    QList<CardMessage> messages;
    for (int m = 0; m < MESSAGES; ++m) {
        const qint64 id = 0x100 + m;
        const QString idText = QString::number(id, 16).toUpper();
        const QStringList names{"Speed", "Temperature", "Gear", "Reserved_bits_0"};
        const QList<qint64> widths{16, 12, 4, 32};
        QStringList fieldLines, initLines;
        for (int f = 0; f < names.size(); ++f) {
            fieldLines.append(names[f] + "  :   " + QString::number(widths[f]));
            initLines.append(names[f] + "  :   0");
        }
        CardMessage message = makeCardMessage("TX CAN Message  M" + idText + ":  0x" + idText, id,
                                              8, idText, fieldLines, initLines, widths);
        message.fields[0].position = SignalPosition{0, 16, false, false};
        // 655.35 is the largest 16-bit raw value, 65535, times 0.01.
        message.fields[0].scaling = SignalScaling{0.01, 0, 0.0, 655.35};
        message.fields[1].position = SignalPosition{23, 12, true, true};
        message.fields[1].scaling = SignalScaling{0.5, -40, std::nullopt, std::nullopt};
        message.fields[2].position = SignalPosition{28, 4, false, false};
        messages.append(message);
    }
    return std::make_shared<CardModel>(messages, false);
}

// Identifier and time stamp are written low byte first: 0x131 becomes 31 01 00 00 in bytes 2 to 5.
QByteArray record(quint32 id, quint64 timeStamp, int seed) {
    QByteArray record(box_record::SIZE, '\0');
    record[0] = 0x0A;
    record[1] = 0x09;
    for (int i = 0; i < 4; ++i)
        record[2 + i] = char(id >> (8 * i));
    for (int i = 0; i < 8; ++i)
        record[6 + i] = char(timeStamp >> (8 * i));
    // The cast keeps the low 8 bits. A seed one higher moves each byte by 7, modulo 256.
    for (int i = 0; i < 8; ++i)
        record[14 + i] = char(seed * 7 + i * 13);
    record[81] = char(0x88);
    record[82] = 0x0D;
    record[83] = 0x09;
    return record;
}

void receivePipeline(benchmark::State& bench) {
    QTemporaryDir dir;
    PrefService::resetForTesting();
    PrefService::init(dir.filePath("settings.json"));
    PrefService::setBool("integer/HEX", false);
    PrefService::setString("PREF_CAN_NUMBER", QString::number(MESSAGES));

    // Chunks of records cycling through the messages with changing data.
    QList<QByteArray> chunks;
    QByteArray chunk;
    for (int r = 0; r < RECORDS; ++r) {
        // Record 125 is for message 25 (0x119), with time stamp 12500 and seed 2. The seed grows
        // once per round of 50, so a message has new data each time its turn returns.
        chunk += record(0x100 + r % MESSAGES, quint64(r) * 100, r / MESSAGES);
        if ((r + 1) % RECORDS_PER_CHUNK == 0) {
            chunks.append(chunk);
            chunk.clear();
        }
    }
    // 1,000,000 is no multiple of 48: after 20,833 full chunks, 16 records are left for this last
    // one.
    chunks.append(chunk);

    const auto cardModel = model();
    qint64 events = 0;
    for (auto _ : bench) {
        // Port and state are new in each pass. The port is declared first so that it outlives the
        // state, whose services hold its address.
        BenchPort port;
        CardServices services;
        services.boxPort = &port;
        MessagesPageCardState state(cardModel, services);
        // Connected before start(), so that events sent during the start are counted too.
        QObject::connect(&state, &MessagesPageCardState::cardEvent,
                         [&](const CardEvent& event) { events += event.size(); });
        state.start();
        // 18 characters and 66 of filling make 84 bytes, the length that record indexes up to 83
        // need. The block goes in ahead of the records and is not counted among the items.
        port.feed(QByteArray("REDAVIRAVUDEDUVBOX") + QByteArray(66, 'v'));
        for (const QByteArray& c : chunks)
            port.feed(c);
        benchmark::DoNotOptimize(events);
    }
    bench.SetItemsProcessed(bench.iterations() * RECORDS);
    PrefService::resetForTesting();
}

} // namespace

BENCHMARK(receivePipeline)->Unit(benchmark::kMillisecond)->Iterations(3);
