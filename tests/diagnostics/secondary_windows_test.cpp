#include "diagnostics/diagnose_service_file.h"
#include "diagnostics/secondary_windows.h"
#include "diagnostics/uds_block_editor.h"
#include "diagnostics/window_client.h"
#include "shell/pref_service.h"
#include "shell/shell_keys.h"
#include "support/no_process_fds.h"
#include "support/temporary_settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <optional>
#include <sys/wait.h>
#include <unistd.h>

namespace velmar {
namespace {

constexpr int waitMs = 10000;
// A window with widgets starts slowly in a sanitized build on a loaded machine.
constexpr int editorWindowWaitMs = 30000;

// The processes whose parent is this one, ended ones not yet reaped included.
QList<int> childProcesses() {
    QList<int> children;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString& entry : entries) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (name) state ppid ...", where the name may hold spaces and parentheses.
        const QByteArray text = stat.readAll();
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1 && fields[1].toInt() == ::getpid())
            children.append(entry.toInt());
    }
    return children;
}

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
    // Reaped once ended: no process of it is left, not even one waiting for its parent.
    EXPECT_TRUE(QTest::qWaitFor([] { return childProcesses().isEmpty(); }, waitMs))
        << childProcesses().size() << " child processes";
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

// A window that ends before it has linked (it could not reach a display, say) is forgotten and
// reaped all the same, also where a child's end cannot be watched through a process descriptor.
TEST(SecondaryWindowsEndTest, AWindowThatEndsWithoutLinkingIsForgottenAndReaped) {
    for (const int noProcessFdError : {0, ENOSYS, EMFILE}) {
        SCOPED_TRACE(noProcessFdError);
        std::optional<test::NoProcessFds> noProcessFds;
        if (noProcessFdError != 0)
            noProcessFds.emplace(noProcessFdError);
        SecondaryWindows windows{QStringLiteral("/bin/false")};
        QSignalSpy closed(&windows, &SecondaryWindows::windowClosed);
        const QList<int> earlierChildren = childProcesses();
        const auto id = windows.openWindow({QStringLiteral("engine"), QStringLiteral("UDS"), -1});
        ASSERT_TRUE(id);
        ASSERT_TRUE(closed.wait(waitMs));
        EXPECT_EQ(closed.first().at(0).toInt(), *id);
        EXPECT_TRUE(windows.openWindows().isEmpty());
        EXPECT_FALSE(windows.sendData(*id, {1}));
        // Nothing is left of it, not even a process waiting for its parent.
        const auto onlyEarlierChildren = [&] {
            const QList<int> children = childProcesses();
            return std::all_of(children.begin(), children.end(),
                               [&](int child) { return earlierChildren.contains(child); });
        };
        EXPECT_TRUE(QTest::qWaitFor(onlyEarlierChildren, waitMs));
    }
}

// Reads the report of the editor window program: one line a step of its user.
QStringList reportLines(const QString& path) {
    QFile report(path);
    if (!report.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    return QString::fromUtf8(report.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// The main window closed the normal way, its windows' owner going with it: an editor window with
// an edit its user has not saved stays open, says that the main window has ended, and the edit
// can still be saved. Then the window ends when its user closes it, like any window.
TEST(SecondaryWindowsEndTest, AnEditorWindowOutlivesTheMainWindowWithItsUnsavedEdit) {
    test::TemporarySettings settings;
    PrefService::setString(QLatin1String(APPL_WORK_LOCAL_PATH), settings.folder());
    ASSERT_TRUE(QDir().mkpath(DiagnoseServiceFile::folder()));
    QTemporaryDir reports;
    const QString report = reports.filePath(QStringLiteral("report"));
    qputenv("EDITOR_WINDOW_SETTINGS", settings.filePath().toLocal8Bit());
    qputenv("EDITOR_WINDOW_REPORT", report.toLocal8Bit());

    auto windows = std::make_unique<SecondaryWindows>(QStringLiteral(EDITOR_WINDOW_PROGRAM));
    ASSERT_TRUE(windows->openWindow({QStringLiteral("engine"), QStringLiteral("UDS"), -1}));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return reportLines(report).size() >= 2; }, editorWindowWaitMs))
        << reportLines(report).join(QLatin1Char('\n')).toStdString();
    const int pid = reportLines(report).first().mid(4).toInt();
    EXPECT_EQ(reportLines(report).at(1), QStringLiteral("edited 42"));

    windows.reset(); // the main window's end
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return reportLines(report).size() >= 4; }, editorWindowWaitMs));
    EXPECT_EQ(reportLines(report).mid(2),
              (QStringList{QStringLiteral("notice The Velmar main window has ended: this window "
                                          "cannot send to VelmarBox or receive its responses. Its "
                                          "data can still be saved."),
                           QStringLiteral("saved")}));
    // Closed by its user, the window ends on its own, normally.
    int status = -1;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            const pid_t reaped = ::waitpid(pid, &status, WNOHANG);
            return reaped == pid || reaped < 0;
        },
        editorWindowWaitMs));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;

    DiagnoseInstance instance;
    UdsBlockEditor saved(QStringLiteral("engine"), instance, {});
    ASSERT_TRUE(saved.open());
    ASSERT_FALSE(saved.entries().isEmpty());
    EXPECT_EQ(saved.entries().first().valueParameterDiagnose, 42);
    qunsetenv("EDITOR_WINDOW_SETTINGS");
    qunsetenv("EDITOR_WINDOW_REPORT");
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
