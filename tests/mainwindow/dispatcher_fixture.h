/*
 * Test support for driving a FrameDispatcher with no box, network or desktop behind it: the port,
 * relay sinks and notifier it is handed are fakes that only record. A test adjusts the flags and
 * settings, calls dispatcher() to build and wire the object, pushes CardEvents through feed(), and
 * then reads the lists that the fakes and the signal connections have filled. The free functions
 * build the input: message() and intel() describe database messages, testModel() gathers four of
 * them, and liveFrame() and relayedFrame() lay out events as flat word lists.
 */
#pragma once

#include "boxlink/box_command_sink.h"
#include "busdb/busdb_keys.h"
#include "cards/card_model.h"
#include "live_frame_texts.h"
#include "mainwindow/frame_dispatcher.h"
#include "platform/desktop_notifier.h"
#include "shell/pref_service.h"
#include "support/manual_timer_source.h"
#include "support/qt_print.h"
#include "support/temporary_settings.h"

#include <QObject>

#include <gtest/gtest.h>

namespace velmar::test {

// Reports success for each list, so a dispatcher wired to it sees no failed write. The case of
// having no port at all is chosen with DispatcherTest::withPort instead.
class RecordingPort : public BoxCommandSink {
public:
    bool sendList(const QByteArray& bytes) override {
        sent.append(bytes);
        return true;
    }
    QList<QByteArray> sent;
};

class RecordingSink : public RelaySink {
public:
    void send(const QByteArray& text) override {
        texts.append(QString::fromUtf8(text));
        // The text is stored first, so texts sent from inside the callback land after it. The
        // exchange empties the member before the call, which keeps a nested send() on this sink
        // from running the callback again.
        if (duringSend)
            std::exchange(duringSend, {})();
    }
    QStringList texts;
    // Runs once inside the next send, as a sink that lets other work run while it writes.
    std::function<void()> duringSend;
};

class RecordingNotifier : public DesktopNotifier {
public:
    // Keeps the action handler, so a test can call it as if the user had picked an action. The
    // body text and the NotShownHandler are dropped in show() and cannot be checked here.
    struct Shown {
        QString title;
        QList<Action> actions;
        ActionHandler onAction;
    };
    void show(const QString& title, const QString&, const QList<Action>& actions,
              ActionHandler onAction, NotShownHandler) override {
        shown.append({title, actions, std::move(onAction)});
    }
    QList<Shown> shown;
};

struct FieldSpec {
    QString name;
    int width = 0;
    std::optional<SignalPosition> position = std::nullopt;
    std::optional<SignalScaling> scaling = std::nullopt;
};

// A message as the DBC reader lays it out; `header` begins with "RX " or "TX ".
inline CardMessage message(const QString& header, qint64 id, qint64 dlc,
                           const QList<FieldSpec>& fields) {
    QStringList fieldLines;
    QStringList initLines;
    QList<qint64> widths;
    for (const FieldSpec& field : fields) {
        // A field "A" of 8 bits becomes "A  :   8", and its initial value line "A  :   0". The
        // three lists grow together, so entry i describes the same field in each.
        fieldLines << field.name + QStringLiteral("  :   ") + QString::number(field.width);
        initLines << field.name + QStringLiteral("  :   0");
        widths << field.width;
    }
    // Padding only widens short identifiers: 0x5 gives "05", while 0x1A0 stays "1A0".
    const QString idText = QString::number(id, 16).toUpper().rightJustified(2, u'0');
    CardMessage result = makeCardMessage(header, id, dlc, idText, fieldLines, initLines, widths);
    // makeCardMessage gets no positions or scalings, so they are filled in afterwards. This relies
    // on result.fields keeping the order and number of the lines passed in. An empty optional in
    // the spec is copied as empty.
    for (int i = 0; i < fields.size(); ++i) {
        result.fields[i].position = fields[i].position;
        result.fields[i].scaling = fields[i].scaling;
    }
    return result;
}

// A little-endian unsigned signal at its running position, as the DBC reader gives one.
inline FieldSpec intel(const QString& name, int startBit, int width) {
    return {name, width, SignalPosition{startBit, width, false, false}};
}

// Message 0: 0x5 (8 bytes), 1: 0x2F (8 bytes), 2: 0x1A0 (8 bytes, "RX "), 3: 0x300 (2 bytes).
inline std::shared_ptr<const CardModel> testModel() {
    // A message's place in this list is its index, so a new one belongs at the end. The fields of
    // 0x1A0 follow each other without gaps at bits 0-5, 6-9, 10-17, 18-25 and 26-33, so all but
    // the first cross a byte boundary.
    QList<CardMessage> messages{
        message(QStringLiteral("TX CAN Message  Five:  0x05"), 0x5, 8,
                {intel(QStringLiteral("A"), 0, 8)}),
        message(QStringLiteral("TX CAN Message  Short:  0x2F"), 0x2F, 8,
                {intel(QStringLiteral("B"), 0, 8)}),
        message(QStringLiteral("RX CAN Message  Lamp:  0x1A0"), 0x1A0, 8,
                {intel(QStringLiteral("Low"), 0, 6),
                 intel(QStringLiteral("Mode"), 6, 4),
                 intel(QStringLiteral("Speed"), 10, 8),
                 {QStringLiteral("Temp"), 8, SignalPosition{18, 8, false, false},
                  SignalScaling{0.5, -10.0, std::nullopt, std::nullopt}},
                 {QStringLiteral("Clamped"), 8, SignalPosition{26, 8, false, false},
                  SignalScaling{1.0, 0.0, 0.0, 100.0}}}),
        message(QStringLiteral("TX CAN Message  Two:  0x300"), 0x300, 2,
                {intel(QStringLiteral("C"), 0, 16)}),
    };
    return std::make_shared<CardModel>(std::move(messages), false);
}

// A live frame event (kind 1).
inline CardEvent liveFrame(qint64 identifier, qint64 timeStamp, const QList<qint64>& data,
                           qint64 flags, qint64 index, const std::array<qint64, 6>& linWords = {}) {
    // The six LIN words are present even for a CAN frame, as zeros, which keeps the time stamp at
    // word 7, the identifier at 8, the data count at 9 and the data from 10 on.
    CardEvent event{TraceData};
    for (qint64 word : linWords)
        event << word;
    event << timeStamp << identifier << data.size();
    event += data;
    event << flags << index;
    return event;
}

// A relayed frame event (kind 3).
inline CardEvent relayedFrame(const QString& timeText, qint64 identifier, const QList<qint64>& data,
                              qint64 channel, qint64 index) {
    const QByteArray time = timeText.toUtf8();
    CardEvent event{RelayedTrace, time.size()};
    // The time travels as a byte count and one word per UTF-8 byte: "00:00:01.000" gives 12 and
    // then 12 words. The cast keeps bytes above 127 from turning negative where char is signed.
    for (char c : time)
        event << quint8(c);
    event << identifier << data.size();
    event += data;
    event << channel << index;
    return event;
}

// A dispatcher on the test model with a recording port, relay sinks and notifier, a manual time
// source, and every signal recorded.
class DispatcherTest : public ::testing::Test {
protected:
    void SetUp() override {
        PrefService::setString(CAN_CHANNEL, CHANNEL0);
        PrefService::setString(CAN_LIN, CAN_VARIANT);
    }

    // Reads withPort and withRelaySinks only here, so set them before the call. Another call
    // replaces the dispatcher, invalidating earlier references, but leaves the recorded lists as
    // they are. boxSilent is passed by address and may be changed later.
    FrameDispatcher& dispatcher(std::shared_ptr<const CardModel> model = testModel()) {
        DispatcherServices services;
        services.boxPort = withPort ? &port : nullptr;
        services.notifier = &notifier;
        if (withRelaySinks)
            services.relaySinks = {&server, &mqtt};
        services.boxSilent = &boxSilent;
        services.timers = &clock;
        services.copyToClipboard = [this](const QString& text) { clipboard.append(text); };
        _dispatcher = std::make_unique<FrameDispatcher>(std::move(model), services);
        FrameDispatcher* d = _dispatcher.get();
        QObject::connect(d, &FrameDispatcher::liveRecord,
                         [this](const TraceRecord& record) { records.append(record); });
        // Live frames are turned into text records and share one list with liveRecord, so
        // `records` shows both in the order they were emitted.
        QObject::connect(d, &FrameDispatcher::liveFrame,
                         [this](const LiveFrame& frame) { records.append(textsOf(frame)); });
        QObject::connect(d, &FrameDispatcher::rebuildRequested, [this] { ++rebuilds; });
        QObject::connect(d, &FrameDispatcher::restartRequested,
                         [this](bool hard) { restarts.append(hard); });
        QObject::connect(d, &FrameDispatcher::snackBarRequested,
                         [this](const SnackBarNotice& bar) { snackBars.append(bar); });
        QObject::connect(
            d, &FrameDispatcher::snackBarRemoved,
            [this](SnackBarNotice::Source source) { removedSnackBars.append(source); });
        QObject::connect(d, &FrameDispatcher::infoBannerRequested,
                         [this](const QString& text) { banners.append(text); });
        QObject::connect(d, &FrameDispatcher::sheetSizeRequested,
                         [this](double value) { sheetSizes.append(value); });
        return *d;
    }

    // Valid only after dispatcher() has run, as are relayPending() and feed(); until then the
    // pointer is null.
    FrameDispatcher& dispatcherUnderTest() { return *_dispatcher; }
    QString relayPending() const { return QString::fromUtf8(_dispatcher->relayBatch().pending()); }

    void feed(const QList<CardEvent>& events) {
        for (const CardEvent& event : events)
            _dispatcher->onDataMessageCardToHomeWidget(event);
    }

    TemporarySettings settings;
    ManualTimerSource clock;
    RecordingPort port;
    bool withPort = true;
    bool withRelaySinks = true;
    RecordingSink server;
    RecordingSink mqtt;
    RecordingNotifier notifier;
    QStringList clipboard;
    bool boxSilent = false;

    QList<TraceRecord> records;
    int rebuilds = 0;
    QList<bool> restarts;
    QList<SnackBarNotice> snackBars;
    QList<SnackBarNotice::Source> removedSnackBars;
    QStringList banners;
    QList<double> sheetSizes;

private:
    // Declared last so that it is destroyed first, while the fakes it points to and the lists its
    // connections append to still exist.
    std::unique_ptr<FrameDispatcher> _dispatcher;
};

} // namespace velmar::test
