/*
 * Drives the relay server over real loopback sockets, with server and clients sharing the test's
 * thread and event loop. Settings choose the address and port, broadCast sends lines to the
 * connected clients, and the tests compare the bytes that arrive, the client count and the logged
 * warnings. Waits therefore have to run the event loop, or the server could neither accept nor
 * send. The pause in accepting hangs on a manual timer source and ends only when a test advances
 * it.
 */
#include "boxlink/relay_keys.h"
#include "boxlink/relay_server.h"
#include "support/manual_timer_source.h"
#include "support/temporary_settings.h"
#include "support/warning_collector.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <gtest/gtest.h>

using namespace velmar;

namespace {

class RelayServerTest : public ::testing::Test {
protected:
    // The server on a free loopback port chosen by the system.
    bool startOnFreePort() {
        // Port 0 asks the system for a free port; serverPort() tells which one it became.
        PrefService::setString(QString::fromLatin1(LOCAL_SERVER_PORT), QStringLiteral("0"));
        return server.start();
    }

    std::unique_ptr<QTcpSocket> connectClient() {
        auto socket = std::make_unique<QTcpSocket>();
        // A client counts as connected once the system has completed the handshake, which can be
        // before the server has accepted it. Waiting for the count to rise ensures that a
        // broadcast right after this call reaches the new client.
        const qsizetype before = server.clientCount();
        socket->connectToHost(QHostAddress::LocalHost, server.serverPort());
        EXPECT_TRUE(socket->waitForConnected(5000));
        EXPECT_TRUE(QTest::qWaitFor([&] { return server.clientCount() == before + 1; }, 5000));
        return socket;
    }

    // Gives back what has arrived after 10 s even if it is too little, so a comparison in the
    // caller shows the missing part. It can also return more than asked for; a size of 0 returns
    // after the first poll.
    static QByteArray readUntil(QTcpSocket& socket, qsizetype size) {
        QByteArray data;
        (void)QTest::qWaitFor(
            [&] {
                data += socket.readAll();
                return data.size() >= size;
            },
            10000);
        return data;
    }

    test::TemporarySettings settings;
    // Declared before the server, which is given a reference to it, and so destroyed after it.
    test::ManualTimerSource timers;
    Server server{timers};
};

} // namespace

TEST_F(RelayServerTest, DefaultsAreLoopbackPort4040) {
    // Port 4040 itself is not bound here: other programs on this machine may use it.
    PrefService::setString(QString::fromLatin1(LOCAL_SERVER_IP), QStringLiteral("no address"));
    EXPECT_FALSE(server.start());
    // The failed start has already taken over the port setting, so the default can be seen
    // although nothing was bound.
    EXPECT_EQ(server.portTemp(), QStringLiteral("4040"));

    PrefService::remove(QString::fromLatin1(LOCAL_SERVER_IP));
    ASSERT_TRUE(startOnFreePort());
    EXPECT_EQ(server.serverAddress(), QHostAddress(QHostAddress::LocalHost));
}

TEST_F(RelayServerTest, BindFailuresAreReportedToTheCaller) {
    QTcpServer holder;
    ASSERT_TRUE(holder.listen(QHostAddress::LocalHost));
    // In turn: a port that is no number, one above 65535, one that another listener holds, and an
    // address that cannot be parsed. Only the third gets as far as the system's refusal.
    const QList<std::pair<QString, QString>> cases = {
        {QStringLiteral("127.0.0.1"), QStringLiteral("40a0")},
        {QStringLiteral("127.0.0.1"), QStringLiteral("70000")},
        {QStringLiteral("127.0.0.1"), QString::number(holder.serverPort())},
        {QStringLiteral("not an address"), QStringLiteral("0")},
    };
    for (const auto& [address, port] : cases) {
        PrefService::setString(QString::fromLatin1(LOCAL_SERVER_IP), address);
        PrefService::setString(QString::fromLatin1(LOCAL_SERVER_PORT), port);
        EXPECT_FALSE(server.start()) << address.toStdString() << ":" << port.toStdString();
        EXPECT_FALSE(server.running());
        EXPECT_FALSE(server.errorString().isEmpty());
        server.stop(); // does nothing on a server that never bound
    }
}

TEST_F(RelayServerTest, TwoClientsReceiveTheLinesInOrder) {
    ASSERT_TRUE(startOnFreePort());
    auto first = connectClient();
    auto second = connectClient();
    QByteArray expected;
    for (int i = 0; i < 50; ++i) {
        // The counter makes the lines distinct, so a lost, doubled or swapped one shows: for 7 the
        // line is 0x17(RX0)/12:00:00.7/01 02 03.
        const QString line = QStringLiteral("0x1%1(RX0)/12:00:00.%2/01 02 03\n").arg(i).arg(i);
        server.broadCast(line);
        expected += line.toUtf8();
    }
    EXPECT_EQ(readUntil(*first, expected.size()), expected);
    EXPECT_EQ(readUntil(*second, expected.size()), expected);
}

TEST_F(RelayServerTest, ClientThatConnectsTwiceIsListedTwiceAndDroppedOnDisconnect) {
    ASSERT_TRUE(startOnFreePort());
    // Both connections come from the same address, so the list must go by connection; with one
    // entry per address the count would stay at 1 and dropping the first would cut off the second.
    auto first = connectClient();
    auto second = connectClient();
    EXPECT_EQ(server.clientCount(), 2);

    first->disconnectFromHost();
    EXPECT_TRUE(QTest::qWaitFor([&] { return server.clientCount() == 1; }, 5000));
    server.broadCast(QStringLiteral("after\n"));
    EXPECT_EQ(readUntil(*second, 6), QByteArray("after\n"));
}

TEST_F(RelayServerTest, ClientThatDoesNotReadIsDroppedWhileOthersKeepReceiving) {
    ASSERT_TRUE(startOnFreePort());
    server.setSendBufferLimit(256 * 1024);
    auto reader = connectClient();
    auto stalled = connectClient();
    stalled->setReadBufferSize(1024); // stops taking data from the system once 1 KiB waits
    QSignalSpy dropped(&server, &Server::clientDropped);

    // With its line feed the line is exactly 1024 bytes long.
    const QString line = QString(1023, u'x') + u'\n';
    QByteArray received;
    qint64 sent = 0;
    // The system's own socket buffers fill before the server's buffer for the stalled client
    // starts to grow, so the number of lines needed varies. The loop stops at the drop; 40000
    // lines, about 39 MiB, is the most it tries.
    for (int i = 0; i < 40000 && dropped.isEmpty(); ++i) {
        server.broadCast(line);
        sent += line.size();
        // The reader catches up every 64 lines, so it never lags by more than 64 KiB however
        // slow the machine is.
        if (i % 64 == 0)
            received += readUntil(*reader, sent - received.size());
    }
    ASSERT_EQ(dropped.size(), 1) << "the stalled client should have been cut off";
    EXPECT_EQ(server.clientCount(), 1);
    // Fetches what was sent since the last catch-up, including the line that got the other client
    // dropped: the reader may not lose a byte over it.
    received += readUntil(*reader, sent - received.size());
    EXPECT_EQ(received.size(), sent);
    // Once it reads again it finds its connection ended.
    stalled->setReadBufferSize(0);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            // Emptying the buffer at each poll lets the socket take in the remaining data and
            // reach the end of the connection behind it.
            stalled->readAll();
            return stalled->state() == QAbstractSocket::UnconnectedState;
        },
        5000));
}

TEST_F(RelayServerTest, ConnectionsBeyondTheLimitAreRefusedAndAcceptingPausesAWhile) {
    server.setMaxClients(2);
    ASSERT_TRUE(startOnFreePort());
    auto first = connectClient();
    auto second = connectClient();

    test::WarningCollector log;
    QTcpSocket refused;
    refused.connectToHost(QHostAddress::LocalHost, server.serverPort());
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return refused.state() == QAbstractSocket::UnconnectedState; }, 5000))
        << "the connection beyond the limit is closed";
    EXPECT_EQ(server.clientCount(), 2);

    // A place comes free while accepting pauses: the next connection waits for the pause to end.
    first->disconnectFromHost();
    EXPECT_TRUE(QTest::qWaitFor([&] { return server.clientCount() == 1; }, 5000));
    // The refused connection has started the one timer that ends the pause.
    EXPECT_EQ(timers.pendingCount(), 1u);
    QTcpSocket waiting;
    // The system completes this connection while the server is not accepting and keeps it in the
    // listener's queue, so the client sees no refusal.
    waiting.connectToHost(QHostAddress::LocalHost, server.serverPort());
    EXPECT_TRUE(log.warnings().isEmpty()) << "the pause's line comes when it ends";
    // One step of the clock does both: it writes the line that sums up the pause and lets the
    // server accept again, which gives the waiting client the free place.
    timers.advance(Server::ACCEPT_PAUSE);
    ASSERT_EQ(log.warnings().size(), 1);
    EXPECT_TRUE(log.warnings()[0].contains("refused 1 connection(s)"));
    EXPECT_TRUE(log.warnings()[0].contains("at most 2 clients"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return server.clientCount() == 2; }, 5000));
    server.broadCast(QStringLiteral("served\n"));
    EXPECT_EQ(readUntil(waiting, 7), QByteArray("served\n"));
}

// The number in "refused <n> connection(s)" of each line.
int refusedIn(const QString& line) {
    // A line without such a number yields an empty capture and thus 0, so unrelated warnings add
    // nothing to a sum.
    static const QRegularExpression count(QStringLiteral("refused (\\d+) connection"));
    return count.match(line).captured(1).toInt();
}

// A flood of connections beyond the 16 clients: in waves that fit the system's queue of waiting
// connections, each sent while accepting pauses. Every one is refused, and each pause gives one
// line, however many it refused.
TEST_F(RelayServerTest, AFloodOfConnectionsGivesOneLinePerPause) {
    // The test fills the server to its default limit and counts on that number; a changed default
    // stops it here.
    ASSERT_EQ(server.maxClients(), 16);
    ASSERT_TRUE(startOnFreePort());
    std::vector<std::unique_ptr<QTcpSocket>> clients;
    for (int i = 0; i < 16; ++i)
        clients.push_back(connectClient());

    test::WarningCollector log;
    constexpr int waves = 5;
    constexpr int perWave = 40;
    int pauses = 0;
    for (int wave = 0; wave < waves; ++wave) {
        // The sockets live until the wave is over, so a connection seen as closed was ended by the
        // server and not by its client.
        std::vector<std::unique_ptr<QTcpSocket>> flood;
        for (int i = 0; i < perWave; ++i) {
            flood.push_back(std::make_unique<QTcpSocket>());
            flood.back()->connectToHost(QHostAddress::LocalHost, server.serverPort());
        }
        const auto allClosed = [&] {
            return std::ranges::all_of(flood, [](const auto& socket) {
                return socket->state() == QAbstractSocket::UnconnectedState;
            });
        };
        // Whatever the server took before it paused is refused; the rest waits for the pause's
        // end.
        while (!QTest::qWaitFor(allClosed, 200)) {
            // Allows 20 pauses for the five waves, so a server that stops refusing fails the test
            // instead of keeping it in this loop.
            ASSERT_LT(pauses, 4 * waves) << "the flood is not refused";
            EXPECT_LE(timers.pendingCount(), 1u) << "one pause at a time";
            // Connections left after 200 ms are waiting behind a pause, and since its timer is
            // manual, it has to be ended here for the next batch to be taken.
            timers.advance(Server::ACCEPT_PAUSE);
            ++pauses;
        }
    }
    // A pause's line is written when the pause ends, so the last one has to be ended too before
    // the refusals are added up.
    timers.advance(Server::ACCEPT_PAUSE);
    ++pauses;

    EXPECT_EQ(server.clientCount(), 16);
    EXPECT_LE(log.warnings().size(), pauses);
    int refused = 0;
    for (const QString& line : log.warnings())
        refused += refusedIn(line);
    // Five waves of 40 make 200. Fewer lines than connections may be logged, but their numbers
    // have to account for all of them.
    EXPECT_EQ(refused, waves * perWave);
}

TEST_F(RelayServerTest, StopClosesTheListenerButKeepsClients) {
    ASSERT_TRUE(startOnFreePort());
    const quint16 port = server.serverPort();
    auto client = connectClient();
    server.stop();
    EXPECT_FALSE(server.running());

    QTcpSocket late;
    late.connectToHost(QHostAddress::LocalHost, port);
    // With the listener closed the port refuses new connections, while the accepted one has a
    // socket of its own and still gets the broadcast below.
    EXPECT_FALSE(late.waitForConnected(2000));
    server.broadCast(QStringLiteral("still here\n"));
    EXPECT_EQ(readUntil(*client, 11), QByteArray("still here\n"));
}
