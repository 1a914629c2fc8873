// The dispatcher on the main road with the real parts: the demo database read by the DBC reader,
// the fake box on loopback TCP behind the box port, the message cards, the frame dispatcher, the
// local relay server with a plain TCP client, a real mosquitto broker with a subscriber, and a
// second card state and dispatcher that follow the first one as relay subscriber.
#include "boxlink/appl_port.h"
#include "boxlink/box_command_sink.h"
#include "boxlink/mqtt_client.h"
#include "boxlink/mqtt_client_appl.h"
#include "boxlink/mqtt_keys.h"
#include "boxlink/relay_keys.h"
#include "boxlink/relay_server.h"
#include "busdb/bus_model_reader.h"
#include "busdb/busdb_keys.h"
#include "busdb/dbc_file_parser.h"
#include "cards/appl_port_link.h"
#include "cards/card_model_builder.h"
#include "cards/dbc_card_model.h"
#include "cards/messages_page_card_state.h"
#include "live_frame_texts.h"
#include "mainwindow/frame_dispatcher.h"
#include "mainwindow/relay_sinks.h"
#include "shell/pref_service.h"
#include "support/box_port_over_tcp.h"
#include "support/fake_box.h"
#include "support/free_port.h"
#include "support/manual_timer_source.h"
#include "support/mosquitto_broker.h"
#include "support/qt_print.h"
#include "support/temporary_app_data.h"
#include "support/temporary_settings.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <gtest/gtest.h>

using namespace velmar;
using namespace velmar::test;
namespace rec = velmar::trace_record;

namespace {

std::shared_ptr<const CardModel> demoModel() {
    return cardModelOfDbc(QStringLiteral(VELMAR_SOURCE_DIR "/assets/images/demo_can.dbc"));
}

QByteArray greeting() {
    return QByteArray("REDAVIRAVUDEDUVBOX") + QByteArray(64, 'v') + QByteArray(2, 'x');
}

// One instance's receive side: the card state and the dispatcher listening to it.
struct Instance {
    Instance(std::shared_ptr<const CardModel> model, CardServices cards,
             DispatcherServices dispatch)
        : state(model, cards), dispatcher(model, dispatch) {
        QObject::connect(&state, &MessagesPageCardState::cardEvent, &dispatcher,
                         &FrameDispatcher::onDataMessageCardToHomeWidget);
        QObject::connect(&dispatcher, &FrameDispatcher::liveRecord,
                         [this](const TraceRecord& record) { records.append(record); });
        QObject::connect(&dispatcher, &FrameDispatcher::liveFrame,
                         [this](const LiveFrame& frame) { records.append(test::textsOf(frame)); });
    }
    MessagesPageCardState state;
    FrameDispatcher dispatcher;
    QList<TraceRecord> records;
};

} // namespace

TEST(MainWindowEndToEnd, BoxFramesToTraceRecordsRelayAndSubscriber) {
    if (!MosquittoBroker::isInstalled())
        GTEST_SKIP() << "mosquitto is not installed";
    TemporarySettings settings;
    TemporaryAppData appData;
    MosquittoBroker broker;
    ASSERT_TRUE(broker.isRunning());
    const quint16 relayPort = freePort();
    PrefService::setBool("integer/HEX", false);
    PrefService::setString(CAN_LIN, CAN_VARIANT);
    PrefService::setString(CAN_CHANNEL, CHANNEL0);
    PrefService::setBool("LOCAL_SERVER_ENABLE", true);
    PrefService::setString("LOCAL_SERVER_VARIANT", "Publish");
    PrefService::setString(LOCAL_SERVER_PORT, QString::number(relayPort));
    PrefService::setBool("MQTT_SERVER_ENABLE", true);
    PrefService::setString("MQTT_SERVER_VARIANT", "Publish");
    PrefService::setString(MQTT_SERVER_TAG,
                           QStringLiteral("127.0.0.1/%1///RoomEndToEnd").arg(broker.port()));
    const auto model = demoModel();
    const int engine = model->indexOf(0x100);
    const int wheels = model->indexOf(0x1A0);
    ASSERT_GE(engine, 0);
    ASSERT_GE(wheels, 0);

    // The first instance's relay: the local server and the broker.
    Server relayServer;
    ASSERT_TRUE(relayServer.start());
    MqttClientAppl publisher;
    QSignalSpy published(&publisher, &MqttClientAppl::mqttMainTaskFinished);
    publisher.mqttMainTask("Publish");
    ASSERT_TRUE(published.wait(20000));
    ASSERT_TRUE(published.at(0).at(0).toBool());
    ServerRelaySink serverSink(relayServer);
    MqttRelaySink mqttSink(publisher);

    // Who listens to the relay: a plain TCP client and an MQTT subscriber.
    QTcpSocket plainClient;
    plainClient.connectToHost(QHostAddress::LocalHost, relayPort);
    ASSERT_TRUE(plainClient.waitForConnected(5000));
    MqttClient subscriber(MqttBrokerSettings{"127.0.0.1", broker.port(), {}, {}, "RoomEndToEnd"});
    QSignalSpy subscriberConnected(&subscriber, &MqttClient::connectFinished);
    subscriber.connectToBroker();
    ASSERT_TRUE(subscriberConnected.wait(20000));
    QSignalSpy subscribed(&subscriber, &MqttClient::subscribed);
    ASSERT_TRUE(subscriber.subscribe());
    ASSERT_TRUE(subscribed.wait(10000));
    QByteArray mqttText;
    QObject::connect(&subscriber, &MqttClient::messageReceived,
                     [&](const QByteArray& payload) { mqttText += payload; });

    // The first instance on the box.
    BoxPortOverTcp link;
    ASSERT_NO_FATAL_FAILURE(link.connect());
    FakeBox& box = link.box;
    ApplPort& port = link.port;
    ApplPortLink cardsPort(port);
    ApplPortCommandSink commandPort(port);
    bool boxSilent = false;
    test::ManualTimerSource noTicks; // the tick is called by hand
    CardServices cards;
    cards.boxPort = &cardsPort;
    cards.timers = &noTicks;
    cards.boxSilent = &boxSilent;
    DispatcherServices dispatch;
    dispatch.boxPort = &commandPort;
    dispatch.relaySinks = {&serverSink, &mqttSink};
    dispatch.boxSilent = &boxSilent;
    Instance first(model, cards, dispatch);
    first.state.start();

    // The second instance follows the first one's relay server, without a box.
    PrefService::setString("LOCAL_SERVER_VARIANT", "Subscribe ");
    CardServices subscriberCards;
    subscriberCards.timers = &noTicks;
    Instance second(model, subscriberCards, DispatcherServices{});
    second.state.start();
    ASSERT_TRUE(second.state.isLocalServerSubscriber());
    ASSERT_TRUE(QTest::qWaitFor([&] { return relayServer.clientCount() == 2; }, 8000));

    box.send(greeting());
    ASSERT_TRUE(box.waitForCommands(1));
    EXPECT_EQ(box.commands().at(0), QByteArray("START_SENDINGchannel0"));

    // EngineSpeed 1000 rpm (raw 4000), CoolantTemp 50 degC; wheel speeds; an unknown identifier.
    box.send(FakeBox::record(0x100, 1'000'000, QByteArray::fromHex("a00f5a0000000000"), 0x88) +
             FakeBox::record(0x1A0, 1'100'000, QByteArray::fromHex("1027204e3075409c"), 0x88) +
             FakeBox::record(0x7FF, 1'200'000, QByteArray::fromHex("0102"), 0x82) +
             FakeBox::record(0x100, 1'250'000, QByteArray::fromHex("a00f5b0000000000"), 0x88));
    ASSERT_TRUE(QTest::qWaitFor([&] { return first.records.size() >= 4; }, 5000));
    ASSERT_EQ(first.records.size(), 4);
    const TraceRecord& engineRecord = first.records[0];
    EXPECT_EQ(engineRecord[rec::IdentifierKey], "0x100(RX0)");
    EXPECT_EQ(engineRecord[rec::TimeOfDay], "00:00:01.000");
    EXPECT_EQ(engineRecord[rec::DataHex], "A0-0F-5A-00-00-00-00-00");
    EXPECT_EQ(engineRecord[rec::MessageIndex], QString::number(engine));
    EXPECT_EQ(first.records[2][rec::IdentifierKey], "0x7FF(RX0)");
    EXPECT_EQ(first.records[2][rec::MessageIndex], "-1");
    EXPECT_EQ(first.records[3][rec::DeltaTime], "00:00:00.250");

    // The relay: the first line at once, the others within 200 ms after the last one.
    const QByteArray expectedRelay = "0x100(RX0)/00:00:01.000/A0 0F 5A 00 00 00 00 00\n"
                                     "0x1A0(RX0)/00:00:01.100/10 27 20 4E 30 75 40 9C\n"
                                     "0x7FF(RX0)/00:00:01.200/01 02\n"
                                     "0x100(RX0)/00:00:01.250/A0 0F 5B 00 00 00 00 00\n";
    QByteArray tcpText;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            tcpText += plainClient.readAll();
            return tcpText.size() >= expectedRelay.size();
        },
        5000));
    EXPECT_EQ(tcpText, expectedRelay);
    ASSERT_TRUE(QTest::qWaitFor([&] { return mqttText.size() >= expectedRelay.size(); }, 10000));
    EXPECT_EQ(mqttText, expectedRelay);

    // The subscriber turns the known lines back into records and decodes the same values.
    ASSERT_TRUE(QTest::qWaitFor([&] { return second.records.size() >= 3; }, 5000));
    ASSERT_EQ(second.records.size(), 3);
    EXPECT_EQ(second.records[0][rec::TimeOfDay], "00:00:01.000");
    EXPECT_EQ(second.records[0][rec::DataHex], "A0-0F-5A-00-00-00-00-00");
    EXPECT_EQ(second.records[2][rec::DeltaTime], "00:00:00.250");
    EXPECT_EQ(second.state.cardRows()[engine], first.state.cardRows()[engine]);
    EXPECT_EQ(second.state.cardRows()[wheels], first.state.cardRows()[wheels]);
    EXPECT_TRUE(first.state.cardRows()[engine].join("|").contains("1000"))
        << first.state.cardRows()[engine].join("|").toStdString();

    second.state.dispose();
    first.state.dispose();
    port.close();
}
