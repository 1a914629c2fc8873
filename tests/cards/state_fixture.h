/*
 * Builds a card state on a fixed set of CAN messages and records what it emits, so that tests can
 * feed bytes in and inspect the results. makeState copies the fixture's settings into the
 * services, connects the recording lists and then starts the state; members that alter the setup
 * must therefore be assigned before it is called. greetedState goes further and delivers the box's
 * greeting, leaving the test to begin with cleared events, commands and toasts.
 */
#pragma once

#include "card_test_model.h"
#include "cards/messages_page_card_state.h"
#include "shell/pref_service.h"
#include "support/fake_box_port.h"
#include "support/manual_timer_source.h"
#include "support/qt_print.h"
#include "support/temporary_settings.h"

#include <gtest/gtest.h>

#include <memory>

namespace velmar::test {

// A card state on a small CAN database, driven by byte streams through a fake box port, with the
// one-second tick called by hand and every output collected.
class StateFixture : public ::testing::Test {
protected:
    // The identifiers ascend from 0x010 to 0x7FF, the highest 11-bit one. The fields vary on
    // purpose in layout: scaled and unscaled, with and without a position, little-endian and
    // big-endian. Engine's Level starts at bit 20 because Speed takes 16 bits and Gear 4.
    StateFixture() {
        SignalScaling speedScaling{0.5, -40, std::nullopt, std::nullopt};
        // The two zeros are the DBC form of "no range", whereas speedScaling leaves both limits
        // absent.
        SignalScaling levelScaling{0.1, 0, 0.0, 0.0};
        messages = {
            testMessage("Clock", 0x010, 8, {{"Seconds", 8}, {"Reserved_bits_0", 32}}, "Body"),
            testMessage("Engine", 0x050, 8,
                        {{"Speed", 16, SignalPosition{0, 16, false, false}, speedScaling},
                         {"Gear", 4},
                         {"Level", 12, SignalPosition{20, 12, false, false}, levelScaling}},
                        "Engine"),
            testMessage("Door", 0x0A0, 6, {{"Open", 8}, {"Lock", 8}, {"Reserved_bits_0", 32}}),
            testMessage("Motor", 0x100, 8,
                        // Big-endian signed temperature at 7|12@0- and a switch at bits 8-15.
                        {{"Temperature", 12, SignalPosition{7, 12, true, true}},
                         {"Reserved_bits_0", 4},
                         {"Lamp", 8}}),
            testMessage("Status", 0x123, 8, {{"Value", 32}, {"Reserved_bits_0", 32}}),
            testMessage("Light", 0x1A0, 8, {{"Switch", 8}, {"Beam", 8}, {"Reserved_bits_0", 48}}),
            testMessage("Diag", 0x501, 8, {{"Byte0", 8}}),
            testMessage("Late", 0x7FF, 8, {{"Value", 8}}),
        };
    }

    // The services point into this fixture, so the returned state must not outlive it; a local
    // variable in the test body is destroyed in time. Without a port the state gets a null
    // pointer.
    std::unique_ptr<MessagesPageCardState> makeState(bool withPort = true) {
        CardServices services;
        services.boxPort = withPort ? &port : nullptr;
        services.mqtt = mqtt;
        services.seedKey = seedKey;
        services.loadSignalComments = valueTables;
        services.boxSilent = &boxSilent;
        services.timers = &noTicks;
        auto state = std::make_unique<MessagesPageCardState>(
            std::make_shared<CardModel>(messages, false), services);
        // Decided once, here: changing listen later neither connects nor disconnects the event
        // list.
        if (listen)
            QObject::connect(state.get(), &MessagesPageCardState::cardEvent,
                             [this](const CardEvent& event) { events.append(event); });
        QObject::connect(state.get(), &MessagesPageCardState::chartSample,
                         [this](const ChartSample& sample) { samples.append(sample); });
        QObject::connect(state.get(), &MessagesPageCardState::toastRequested,
                         [this](const QString& text, int) { toasts.append(text); });
        QObject::connect(state.get(), &MessagesPageCardState::snackBarRequested,
                         [this](const QString& text, quint32) { snacks.append(text); });
        QObject::connect(state.get(), &MessagesPageCardState::restartRequested,
                         [this] { ++restarts; });
        // Started only after the connections, so that anything emitted during the start is
        // recorded too.
        state->start();
        return state;
    }

public:
    // The box's greeting: the text, 64 version bytes and two more bytes to make 84.
    static QByteArray greeting() {
        // 18 characters of text, 64 bytes counting from 1 to 64, and 2 more give 84.
        QByteArray bytes = "REDAVIRAVUDEDUVBOX";
        for (int i = 0; i < 64; ++i)
            bytes.append(char(i + 1));
        return bytes + "xx";
    }

protected:
    // A state past the greeting, with the events of the greeting cleared.
    std::unique_ptr<MessagesPageCardState> greetedState() {
        // The greeting is delivered before the lists are cleared, so its effects don't mix with
        // those under test. Samples, snack bar texts and the restart count are not reset.
        auto state = makeState();
        port.receive(greeting());
        events.clear();
        port.commands.clear();
        toasts.clear();
        return state;
    }

    // The first element of an event is its kind; matches keep the order in which they were
    // emitted.
    QList<CardEvent> eventsOfKind(qint64 kind) const {
        QList<CardEvent> result;
        for (const CardEvent& event : events)
            if (event.value(0) == kind)
                result.append(event);
        return result;
    }

    TemporarySettings settings;
    FakeBoxPort port;
    ManualTimerSource noTicks; // the tick is called by hand; the date is 2026-12-14
    QList<CardMessage> messages;
    // Null unless a test sets it before makeState, which copies the pointer.
    MqttRelaySource* mqtt = nullptr;
    SeedKeyRunner* seedKey = nullptr;
    SignalValueTablesLoader valueTables;
    bool listen = true;
    // Passed by address, so the state's pointer sees a change made after it was created.
    bool boxSilent = false;
    QList<CardEvent> events;
    QList<ChartSample> samples;
    QStringList toasts;
    QStringList snacks;
    int restarts = 0;
};

// The cast to uchar keeps bytes from 0x80 up positive: 0xFF is appended as 255, not as -1 where
// char is signed.
inline CardEvent withBytes(CardEvent event, const QByteArray& data) {
    for (char byte : data)
        event.append(uchar(byte));
    return event;
}

} // namespace velmar::test
