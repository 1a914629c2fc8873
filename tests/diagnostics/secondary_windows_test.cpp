#include "diagnostics/secondary_windows.h"
#include "diagnostics/window_client.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace velmar {
namespace {

constexpr int waitMs = 10000;

// The main side with real child processes of the peer program.
class SecondaryWindowsTest : public ::testing::Test {
protected:
    SecondaryWindows windows{QStringLiteral(WINDOW_PEER_PROGRAM)};
    QSignalSpy active{&windows, &SecondaryWindows::makeActive};
    QSignalSpy commands{&windows, &SecondaryWindows::dataToSend};
    QSignalSpy closed{&windows, &SecondaryWindows::windowClosed};
};

TEST_F(SecondaryWindowsTest, AWindowExchangesTheThreeMessagesAndIsForgottenWhenItEnds) {
    const auto id = windows.openWindow({QStringLiteral("engine"), QStringLiteral("RAW_BYTES"), 1});
    ASSERT_TRUE(id);
    EXPECT_EQ(*id, 1);
    // Sent before the window has connected: it waits for the window.
    EXPECT_TRUE(windows.sendData(*id, {0x22, 0xF0, 0x10}));

    ASSERT_TRUE(QTest::qWaitFor([&] { return !active.isEmpty(); }, waitMs));
    EXPECT_EQ(active.first(), (QList<QVariant>{QStringLiteral("1"), *id}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !commands.isEmpty(); }, waitMs));
    EXPECT_EQ(commands.first().at(0).toString(), QStringLiteral("engine:22F010"));

    EXPECT_TRUE(windows.sendData(*id, {0xFF, 0xFF})); // the peer ends
    ASSERT_TRUE(QTest::qWaitFor([&] { return !closed.isEmpty(); }, waitMs));
    EXPECT_EQ(closed.first().at(0).toInt(), *id);
    EXPECT_FALSE(windows.sendData(*id, {1}));
    EXPECT_TRUE(windows.openWindows().isEmpty());
}

TEST_F(SecondaryWindowsTest, EachWindowGetsOnlyItsOwnData) {
    const auto uds = windows.openWindow({QStringLiteral("uds"), QStringLiteral("UDS"), -1});
    const auto raw = windows.openWindow({QStringLiteral("raw"), QStringLiteral("RAW_BYTES"), 0});
    ASSERT_TRUE(uds && raw);
    ASSERT_TRUE(QTest::qWaitFor([&] { return active.size() == 2; }, waitMs));
    windows.sendData(*raw, {0x01});
    windows.sendData(*uds, {0x02});
    ASSERT_TRUE(QTest::qWaitFor([&] { return commands.size() == 2; }, waitMs));
    QStringList texts{commands.at(0).at(0).toString(), commands.at(1).at(0).toString()};
    texts.sort();
    EXPECT_EQ(texts, (QStringList{"raw:01", "uds:02"}));
    windows.sendData(*uds, {0xFF, 0xFF});
    windows.sendData(*raw, {0xFF, 0xFF});
    ASSERT_TRUE(QTest::qWaitFor([&] { return closed.size() == 2; }, waitMs));
}

TEST_F(SecondaryWindowsTest, TheServerIsTheUsersOnlyAndRefusesStrangers) {
    const auto id = windows.openWindow({QStringLiteral("engine"), QStringLiteral("UDS"), -1});
    ASSERT_TRUE(id);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !active.isEmpty(); }, waitMs));
#ifdef Q_OS_UNIX
    const QFileInfo socketFile(QStringLiteral("/tmp/") + windows.serverName());
    if (socketFile.exists()) {
        EXPECT_FALSE(socketFile.permission(QFile::ReadGroup | QFile::WriteGroup));
        EXPECT_FALSE(socketFile.permission(QFile::ReadOther | QFile::WriteOther));
    }
#endif
    EXPECT_TRUE(windows.serverName().contains(QStringLiteral("velmar-windows-")));

    // A client that claims a window id that is connected already, or was never started.
    for (int claimed : {*id, 7}) {
        QLocalSocket stranger;
        stranger.connectToServer(windows.serverName());
        ASSERT_TRUE(stranger.waitForConnected(waitMs));
        stranger.write(WindowMessage{QLatin1String(WindowMessage::HELLO), claimed}.encode());
        stranger.write(WindowMessage{QLatin1String(WindowMessage::DATA_TO_SEND), "RESET"}.encode());
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return stranger.state() == QLocalSocket::UnconnectedState; }, waitMs));
    }
    EXPECT_TRUE(commands.isEmpty());
    windows.sendData(*id, {0xFF, 0xFF});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !closed.isEmpty(); }, waitMs));
}

TEST_F(SecondaryWindowsTest, MainWindowMessagesAnswerAsTheWindowsExpect) {
    EXPECT_EQ(windows.handleMethodCall({QStringLiteral("Data"), QJsonArray{1}}, 3), 1);
    EXPECT_EQ(windows.handleMethodCall({QStringLiteral("Other"), {}}, 3), 1);
    EXPECT_EQ(windows.handleMethodCall({QStringLiteral("DataToSend"), QStringLiteral("X")}, 3), 0);
    // A window announces only itself, with a decimal id.
    EXPECT_EQ(windows.handleMethodCall({QStringLiteral("MAKE_ACTIVE"), QJsonArray{"1", "4"}}, 3),
              0);
    windows.handleMethodCall({QStringLiteral("MAKE_ACTIVE"), QJsonArray{"1", "x"}}, 3);
    windows.handleMethodCall({QStringLiteral("MAKE_ACTIVE"), QJsonArray{"1", "3"}}, 3);
    ASSERT_EQ(active.size(), 1);
    EXPECT_EQ(active.first(), (QList<QVariant>{QStringLiteral("1"), 3}));
    EXPECT_EQ(commands.size(), 1);
}

TEST(WindowClientTest, WithoutAMainWindowNothingIsSent) {
    qunsetenv(WINDOW_SERVER_ENVIRONMENT);
    WindowClient client(2);
    EXPECT_FALSE(client.connectToMainWindow());
    client.sendDataToSend(QStringLiteral("X")); // dropped
    QSignalSpy data(&client, &WindowClient::dataReceived);
    EXPECT_EQ(client.handleMethodCall({QStringLiteral("Data"), QJsonArray{1, 255}}), 1);
    ASSERT_EQ(data.size(), 1);
    EXPECT_EQ(data.first().at(0).value<QList<qint64>>(), (QList<qint64>{1, 255}));
}

} // namespace
} // namespace velmar
