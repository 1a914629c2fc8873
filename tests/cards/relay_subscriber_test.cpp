// The relay subscriber: relay lines from the local server or the broker become kind-3 events
// and feed the cards.
#include "state_fixture.h"

#include "boxlink/mqtt_client_appl.h"
#include "boxlink/mqtt_keys.h"
#include "cards/mqtt_relay_subscriber.h"
#include "support/mosquitto_broker.h"
#include "support/temporary_app_data.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

using namespace velmar;
using namespace velmar::test;

namespace {

// Index of message 0x1A0 in the fixture's model; it closes each expected relay event.
constexpr int LIGHT_CARD = 5;
const QString LINE = QStringLiteral("0x1A0(RX0)/12:03:44.512034/11 22 33 44 55 66 77 88");

// Builds the event in its fixed order: kind, length of the time text, its characters, identifier,
// data length, data, channel and card index. Both variable parts are preceded by their length, so
// a reader can find the fields behind them.
CardEvent lightEvent(const QByteArray& time, const QByteArray& data, int channel) {
    return withBytes(withBytes({RelayedTrace, time.size()}, time) << 0x1A0 << data.size(), data)
           << channel << LIGHT_CARD;
}

// Takes the broker's place: subscribe() keeps the two callbacks, and the test calls deliver and
// lose when it wants a payload or a lost broker. Both are empty until a state has subscribed. The
// receiver object is ignored, so they may be called only while that state lives.
class CountingMqtt : public MqttRelaySource {
public:
    void subscribe(const QString& variant, QObject*,
                   std::function<void(const QByteArray&)> onPayload,
                   std::function<void()> onLost) override {
        variants.append(variant);
        deliver = std::move(onPayload);
        lose = std::move(onLost);
    }
    // One entry per subscription; an empty list proves that nobody subscribed.
    QStringList variants;
    std::function<void(const QByteArray&)> deliver;
    std::function<void()> lose;
};

class RelaySubscriber : public StateFixture {
protected:
    // The card rows are expected in decimal, such as 17 for the byte 0x11.
    RelaySubscriber() { PrefService::setBool("integer/HEX", false); }

    // A state that subscribes to the broker through `source` and reads no local server.
    std::unique_ptr<MessagesPageCardState> makeMqttSubscriber(CountingMqtt& source) {
        // The source and the settings have to be in place before makeState(). The local server is
        // switched off because a subscriber to it would not subscribe to the broker as well.
        mqtt = &source;
        PrefService::setBool("LOCAL_SERVER_ENABLE", false);
        PrefService::setBool("MQTT_SERVER_ENABLE", true);
        PrefService::setString("MQTT_SERVER_VARIANT", "Subscribe ");
        return makeState();
    }
};

} // namespace

TEST_F(RelaySubscriber, LineBecomesATraceTextEventAndFeedsTheCard) {
    auto state = makeState(false);
    state->buildmessage(LINE + "\n");
    EXPECT_EQ(events, QList<CardEvent>{lightEvent("12:03:44.512034",
                                                  QByteArray::fromHex("1122334455667788"), 0)});
    // 15 characters of time, 8 data bytes and 6 single fields: kind, two lengths, identifier,
    // channel and card.
    EXPECT_EQ(events[0].size(), 15 + 8 + 6);
    EXPECT_EQ(state->cardRows()[LIGHT_CARD][0], "Switch  :    17");
    EXPECT_EQ(state->cardRows()[LIGHT_CARD][1], "Beam  :    34");

    events.clear();
    // The last line of a text given to buildmessage() needs no line end. The channel 1 comes from
    // the digit in TX1.
    state->buildmessage("0x1A0(TX1)/12:00:00.000/01");
    EXPECT_EQ(events, QList<CardEvent>{lightEvent("12:00:00.000", bytes({1}), 1)});
}

TEST_F(RelaySubscriber, NoAnswerLineFeedsOnlyTheTraceAndTheBottomBar) {
    PrefService::setString("CAN Variantchannel0BottomNavigationBar1", "7/0");
    auto state = makeState(false);
    state->buildmessage("0x7FF(RX0)/12:00:00.000/");
    ASSERT_EQ(events.size(), 2);
    EXPECT_EQ(events[0][0], RelayedTrace);
    // The time text has 12 characters, so kind, length and time fill indexes 0 to 13 and the
    // identifier is at 14. Index 15 holds the data length 8, followed by the eight characters of
    // NOANSWER.
    EXPECT_EQ(events[0].mid(15, 9), (withBytes({8}, "NOANSWER")));
    EXPECT_EQ(events[1], withBytes({BottomBarValue, 7}, "NOANSWER"));
    // A line without an answer does not count as a frame of its message.
    EXPECT_EQ(state->frameCounter()[7], 0);
}

TEST_F(RelaySubscriber, BadLinesAreSkippedAlone) {
    PrefService::setString("PREF_CAN_NUMBER", "8");
    auto state = makeState(false);
    state->buildmessage("0x1A0(RX0)/12:00:00.000\n"    // two fields
                        "0x333(RX0)/12:00:00.000/01\n" // not in the database
                        "0x1A0(RX0)/12:00:00.100/G1 02\n"
                        "garbage\n"
                        "0x1A0(RX0)/half past/01\n"
                        "0x1A0(RX0)/12:00:00.200/03");
    // Four of the six lines are dropped without stopping the ones behind them. The line with G1
    // stays, its bad token read as 0, and the cycle time is the 100 ms between the two accepted
    // lines.
    ASSERT_EQ(events.size(), 2);
    EXPECT_EQ(events[0], lightEvent("12:00:00.100", bytes({0, 2}), 0));
    EXPECT_EQ(events[1], lightEvent("12:00:00.200", bytes({3}), 0));
    EXPECT_EQ(state->cycleTexts()[LIGHT_CARD], "Cycle: 100 ms ");
}

TEST_F(RelaySubscriber, FramesAroundMidnightKeepTheirCycleTime) {
    PrefService::setString("PREF_CAN_NUMBER", "8");
    auto state = makeState(false);
    // A relay line carries a time of day but no date, so the date has to come from the receiver's
    // clock, which the test sets by hand.
    noTicks.setNow(QDateTime(QDate(2026, 12, 14), QTime(23, 59, 59, 950)));
    state->buildmessage("0x1A0(RX0)/23:59:59.900/01");
    // Sent 80 ms after the first, received after midnight: still yesterday's frame.
    noTicks.setNow(QDateTime(QDate(2026, 12, 15), QTime(0, 0, 0, 20)));
    state->buildmessage("0x1A0(RX0)/23:59:59.980/02");
    // With the new day's date, 23:59:59.980 would lie almost 24 hours ahead of the clock. Dated
    // yesterday it follows 23:59:59.900 by 80 ms.
    EXPECT_EQ(state->cycleTexts()[LIGHT_CARD], "Cycle: 80 ms ");
    // The next one is today's, 30 ms later.
    state->buildmessage("0x1A0(RX0)/00:00:00.010/03");
    // From 23:59:59.980 to 00:00:00.010 it is 20 ms up to midnight and 10 ms after it.
    EXPECT_EQ(state->cycleTexts()[LIGHT_CARD], "Cycle: 30 ms ");
}

TEST_F(RelaySubscriber, SubscriberPostsOneNoDataEvent) {
    PrefService::setString("LOCAL_SERVER_VARIANT", "Subscribe ");
    PrefService::setString("_controllerLocalServerPort", "1"); // nobody listens
    auto state = makeState();
    EXPECT_FALSE(port.listening()); // the box port is not read
    for (int i = 0; i < 6; ++i)
        state->onSecondTick();
    EXPECT_EQ(eventsOfKind(NoData).size(), 1);
}

TEST_F(RelaySubscriber, LocalServerLinesSplitAcrossChunksAreJoined) {
    QTcpServer server;
    // No port is given, so the system picks a free one, and the setting below passes it to the
    // subscriber.
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    CountingMqtt mqttSource;
    mqtt = &mqttSource;
    PrefService::setString("LOCAL_SERVER_VARIANT", "Subscribe ");
    PrefService::setString("_controllerLocalServerPort", QString::number(server.serverPort()));
    PrefService::setBool("MQTT_SERVER_ENABLE", true);
    PrefService::setString("MQTT_SERVER_VARIANT", "Subscribe ");
    auto state = makeState();
    EXPECT_TRUE(state->isLocalServerSubscriber());
    // Both subscriptions are set up, and the local server wins: the broker is not asked, so no
    // line can arrive twice.
    EXPECT_TRUE(mqttSource.variants.isEmpty());

    ASSERT_TRUE(server.waitForNewConnection(5000));
    QTcpSocket* client = server.nextPendingConnection();
    ASSERT_TRUE(QTest::qWaitFor([&] { return state->localSocket() != nullptr; }, 5000));
    // The first chunk is read on its own before the rest is sent.
    QSignalSpy chunks(state->localSocket(), &QIODevice::readyRead);
    // The first 30 characters end behind "/11 ", which would already parse as a valid line with
    // one data byte. Only the missing line end tells that more is to come.
    client->write(LINE.left(30).toLatin1());
    client->flush();
    ASSERT_TRUE(chunks.wait(5000));
    EXPECT_TRUE(events.isEmpty()) << "a part of a line passed for a line";
    client->write(LINE.mid(30).toLatin1() + "\n0x1A0(RX0)/12:00:01/01\n");
    client->flush();
    ASSERT_TRUE(QTest::qWaitFor([&] { return events.size() >= 2; }, 5000));
    EXPECT_EQ(events[0], lightEvent("12:03:44.512034", QByteArray::fromHex("1122334455667788"), 0));
    EXPECT_EQ(events[1], lightEvent("12:00:01", bytes({1}), 0));

    // The publishing instance goes away: the subscriber says so and shows no data.
    client->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !toasts.isEmpty(); }, 5000));
    EXPECT_TRUE(toasts.last().contains("closed the connection")) << toasts.last().toStdString();
    EXPECT_EQ(eventsOfKind(NoData).size(), 1);
    EXPECT_TRUE(boxSilent);
    state->dispose();
}

TEST_F(RelaySubscriber, UnreachableLocalServerIsReported) {
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    // Listening and closing again yields a port number that was free a moment ago, so the
    // connection attempt finds nobody there.
    const quint16 closedPort = probe.serverPort();
    probe.close();
    PrefService::setString("LOCAL_SERVER_VARIANT", "Subscribe ");
    PrefService::setString("_controllerLocalServerPort", QString::number(closedPort));
    auto state = makeState();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !toasts.isEmpty(); }, 8000));
    EXPECT_EQ(state->localSocket(), nullptr);
}

TEST_F(RelaySubscriber, MqttPayloadIsOneWholeText) {
    CountingMqtt mqttSource;
    auto state = makeMqttSubscriber(mqttSource);
    EXPECT_TRUE(state->isMqttSubscriber());
    ASSERT_EQ(mqttSource.variants, QStringList{"Subscribe "});
    // Unlike the byte stream of the local server, a payload is handled without waiting for a line
    // end. The second payload is no relay line and must leave the event count at 1.
    mqttSource.deliver(LINE.toLatin1()); // no line end: the payload is whole
    mqttSource.deliver("Hallo From Velmar");
    EXPECT_EQ(events.size(), 1);
}

TEST_F(RelaySubscriber, AnMqttPublisherThatStopsIsReportedOncePerSilence) {
    CountingMqtt mqttSource;
    auto state = makeMqttSubscriber(mqttSource);
    const auto ticks = [&](int count) {
        for (int i = 0; i < count; ++i)
            state->onSecondTick();
    };
    // The silence count starts with the first payload, so even 30 ticks before it bring no toast.
    // The ordinary watchdog does run in that time, which is why boxSilent has to be cleared
    // afterwards.
    ticks(30);
    EXPECT_TRUE(toasts.isEmpty()) << "a publisher that never sent has not stopped";
    boxSilent = false; // as the main page clears it with the next data

    mqttSource.deliver(LINE.toLatin1());
    // Nine ticks, a payload and nine more are 18 ticks in all, yet no toast is due: only the tenth
    // tick after the latest payload reports.
    ticks(9);
    EXPECT_TRUE(toasts.isEmpty());
    mqttSource.deliver(LINE.toLatin1()); // the count starts again with each payload
    ticks(9);
    EXPECT_TRUE(toasts.isEmpty());
    ticks(1);
    ASSERT_EQ(toasts.size(), 1);
    EXPECT_EQ(toasts[0], "No data from the MQTT publisher for 10 s; it may have stopped.");
    EXPECT_TRUE(boxSilent);
    // Earlier silences may have posted NoData too, so the count is taken here and the last check
    // looks only at what the broker's loss adds.
    const qsizetype noData = eventsOfKind(NoData).size();
    ticks(30);
    EXPECT_EQ(toasts.size(), 1) << "once per silence";

    // Data again, then the broker goes away: only the broker's loss is told.
    mqttSource.deliver(LINE.toLatin1());
    mqttSource.lose();
    // The loss ends the watch on the publisher; otherwise the tenth of these ticks would add a
    // third toast.
    ticks(30);
    ASSERT_EQ(toasts.size(), 2);
    EXPECT_TRUE(toasts[1].contains("MQTT broker")) << toasts[1].toStdString();
    EXPECT_EQ(eventsOfKind(NoData).size(), noData + 1);
}

TEST_F(RelaySubscriber, MqttSubscriberThroughARealBroker) {
    if (!MosquittoBroker::isInstalled())
        GTEST_SKIP() << "mosquitto is not installed";
    TemporaryAppData appData;
    auto broker = std::make_unique<MosquittoBroker>();
    ASSERT_TRUE(broker->isRunning());
    PrefService::setString(QString::fromLatin1(MQTT_SERVER_TAG),
                           QStringLiteral("127.0.0.1/%1///RoomCards").arg(broker->port()));
    PrefService::setBool("LOCAL_SERVER_ENABLE", false);
    PrefService::setBool("MQTT_SERVER_ENABLE", true);
    PrefService::setString("MQTT_SERVER_VARIANT", "Subscribe");

    // The source refers to the holder, and the state uses the source. Declared in this order, they
    // are destroyed in reverse, each user before what it uses.
    MqttClientAppl subscriberHolder;
    MqttRelaySubscriber source(subscriberHolder);
    mqtt = &source;
    // The spy has to exist before makeState() starts the connection, or a signal sent early would
    // be missed.
    QSignalSpy finished(&subscriberHolder, &MqttClientAppl::mqttMainTaskFinished);
    auto state = makeState();
    ASSERT_TRUE(finished.wait(20000));
    ASSERT_TRUE(finished.takeFirst().at(0).toBool());
    QSignalSpy subscribed(subscriberHolder.myMqttClient(), &MqttClient::subscribed);
    // The subscription may already be confirmed or still be on its way, so both cases are
    // accepted. Publishing has to wait for it, since a broker passes a message that is not
    // retained only to clients already subscribed.
    ASSERT_TRUE(subscribed.count() > 0 || subscribed.wait(10000));

    MqttClientAppl publisher;
    QSignalSpy published(&publisher, &MqttClientAppl::mqttMainTaskFinished);
    publisher.mqttMainTask("Publish");
    ASSERT_TRUE(published.wait(20000));
    ASSERT_TRUE(publisher.myMqttClient()->publish(LINE + "\n"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !events.isEmpty(); }, 10000));
    EXPECT_EQ(events[0], lightEvent("12:03:44.512034", QByteArray::fromHex("1122334455667788"), 0));

    // The broker goes away: the subscriber does not sit silent at the last values.
    broker.reset();
    // With the broker object destroyed, the toast has to come from the lost connection itself; no
    // ticks are sent here.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !toasts.isEmpty(); }, 10000));
    EXPECT_TRUE(toasts.last().contains("MQTT broker")) << toasts.last().toStdString();
}
