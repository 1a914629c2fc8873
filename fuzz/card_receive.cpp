// The receive side of the message cards on the box's byte stream, with the demo database's cards:
// the greeting (or not), then chunks cut where the input says.
#include "busdb/bus_model_reader.h"
#include "busdb/dbc_file_parser.h"
#include "busdb/parameter_can_obj.h"
#include "cards/card_model_builder.h"
#include "cards/messages_page_card_state.h"
#include "fuzz_support.h"

namespace {

using namespace velmar;

// Accepts and drops what is written and registers no input handler, so the state gets its bytes
// only from the direct onComingData calls below.
class SilentPort : public BoxPortLink {
public:
    bool listening() const override { return false; }
    QMetaObject::Connection takeInput(QObject*, std::function<void(const QByteArray&)>) override {
        return {};
    }
    bool write(const QString&) override { return true; }
};

// Time never passes: the watchdog and the second tick stay out of the run.
class StoppedTimers : public TimerSource {
public:
    void singleShot(std::chrono::milliseconds, QObject*, std::function<void()>) override {}
    // A fixed time keeps a run repeatable: the same input meets the same clock.
    QDateTime now() const override { return QDateTime(QDate(2026, 12, 14), QTime(12, 0)); }
};

// Takes the demo file through the stored text, the same two steps as an import. It aborts on
// failure, since no input could be tested without the model.
std::shared_ptr<const CardModel> demoModel() {
    QFile file(QStringLiteral(VELMAR_SOURCE_DIR "/assets/images/demo_can.dbc"));
    if (!file.open(QIODevice::ReadOnly))
        std::abort();
    DbcFileParser parser(QStringLiteral("channel0"));
    const DbcParseResult result = parser.parseFile(QStringLiteral("/nonexistent/stored.json"),
                                                   QString::fromLatin1(file.readAll()), false,
                                                   QStringLiteral("channel0"), {}, QString());
    const auto parameter = BusModelReader::fromStoredText(result.storedTextView(), false);
    if (!parameter)
        std::abort();
    return buildCardModel(*parameter, false);
}

QByteArray greeting() {
    // The 18 letters, 64 bytes counting from 1 to 64 and two more make 84 bytes.
    QByteArray bytes = "REDAVIRAVUDEDUVBOX";
    for (int i = 0; i < 64; ++i)
        bytes.append(char(i + 1));
    return bytes + "xx";
}

} // namespace

VELMAR_FUZZ_INITIALISE

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Built on the first input and shared by the later ones, which see it only as const.
    static const std::shared_ptr<const CardModel> model = demoModel();
    // `services` holds plain pointers to these three locals, so they are declared before `state`
    // and outlive it.
    SilentPort port;
    StoppedTimers timers;
    bool boxSilent = false;
    CardServices services;
    services.boxPort = &port;
    services.timers = &timers;
    services.boxSilent = &boxSilent;
    MessagesPageCardState state(model, services);
    QObject::connect(&state, &MessagesPageCardState::cardEvent, [](const CardEvent&) {});
    QObject::connect(&state, &MessagesPageCardState::chartSample, [](const ChartSample&) {});
    state.start();
    if (fuzz::takeByte(data, size) & 1)
        state.onComingData(greeting());
    while (size > 0) {
        // From 1 to 200: a byte of 255 gives 56. If that byte was the last one, the chunk is empty
        // and the loop ends after delivering it.
        const size_t wanted = 1 + fuzz::takeByte(data, size) % 200;
        const size_t chunk = std::min(size, wanted);
        state.onComingData(fuzz::bytesOf(data, chunk));
        data += chunk;
        size -= chunk;
    }
    state.dispose();
    return 0;
}
