/*
 * Runs lines appended to a batch through two sinks, one for a local TCP server and one for an MQTT
 * client, and reads from a real socket what arrives. Batch time moves only by the manual clock,
 * while the socket steps wait in real time.
 */
#include "boxlink/mqtt_client_appl.h"
#include "boxlink/relay_keys.h"
#include "boxlink/relay_server.h"
#include "mainwindow/relay_sinks.h"
#include "shell/pref_service.h"
#include "support/manual_timer_source.h"
#include "support/qt_print.h"
#include "support/temporary_settings.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <gtest/gtest.h>

using namespace velmar;
using namespace velmar::test;
using namespace std::chrono_literals;

TEST(RelaySinks, BatchReachesTheServerClientsAndIsEmptiedWithoutAnyReceiver) {
    TemporarySettings settings;
    // Listening without a port number makes the system pick a free one; the probe closes again so
    // that the server can bind it.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    const quint16 port = probe.serverPort();
    probe.close();
    PrefService::setString(LOCAL_SERVER_PORT, QString::number(port));

    Server server;
    MqttClientAppl mqtt; // never connected
    ServerRelaySink serverSink(server);
    MqttRelaySink mqttSink(mqtt);
    ManualTimerSource clock;
    RelayBatch batch(clock);
    // The batch gets plain pointers, so it is declared after the sinks and destroyed before them.
    batch.addSink(&serverSink);
    batch.addSink(&mqttSink);

    // Neither runs: the line is dropped all the same.
    batch.append("0x05(RX0)/00:00:01.000/01\n");
    // The clock has not moved yet, so the append itself must empty the batch.
    EXPECT_TRUE(batch.pending().isEmpty());

    ASSERT_TRUE(server.start());
    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, port);
    ASSERT_TRUE(client.waitForConnected(5000));
    // A connected client does not mean the server has accepted it; this wait runs the event loop
    // until it has.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.clientCount() == 1; }, 5000));
    clock.advance(100ms);
    batch.append("0x05(RX0)/00:00:02.000/02\n");
    clock.advance(200ms);
    QByteArray received;
    const auto receiveLine = [&] {
        received.clear();
        return QTest::qWaitFor(
            [&] {
                // TCP may deliver a line in pieces, so they are gathered up to the newline.
                received += client.readAll();
                return received.endsWith('\n');
            },
            5000);
    };
    ASSERT_TRUE(receiveLine());
    EXPECT_EQ(received, "0x05(RX0)/00:00:02.000/02\n");

    // A stopped server sends nothing to the clients it still holds.
    server.stop();
    clock.advance(300ms);
    batch.append("0x05(RX0)/00:00:03.000/03\n");
    EXPECT_TRUE(batch.pending().isEmpty());
    // Started again, it sends to the same client: the line before would arrive first.
    ASSERT_TRUE(server.start());
    clock.advance(300ms);
    batch.append("0x05(RX0)/00:00:04.000/04\n");
    clock.advance(200ms);
    ASSERT_TRUE(receiveLine());
    EXPECT_EQ(received, "0x05(RX0)/00:00:04.000/04\n");
}
