// The first start from an empty home folder, as a user makes it: the real application under a
// virtual X server (the offscreen platform hides crashes of the real one), with TCP autoconnect
// to a box that accepts and waits for the greeting. The demo import restarts the interface once;
// the application must live on after that restart.
#include "support/session_process.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <vector>

namespace {

using velmar::test::SessionProcess;

constexpr quint16 BOX_TCP_PORT = 5000;

// A box that accepts on the box port and never speaks first. The port is fixed, so the box
// takes the first loopback address on which it is free.
class SilentBox {
public:
    SilentBox() {
        for (int last = 2; last < 250 && !_server.isListening(); ++last)
            _server.listen(QHostAddress(QStringLiteral("127.0.0.%1").arg(last)), BOX_TCP_PORT);
        QObject::connect(&_server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* socket = _server.nextPendingConnection()) {
                _peers.emplace_back(socket);
                const std::size_t index = _peers.size() - 1;
                QObject::connect(socket, &QTcpSocket::readyRead, [this, socket, index] {
                    socket->readAll();
                    _lastSpeaker = int(index);
                });
            }
        });
    }
    bool isListening() const { return _server.isListening(); }
    QString address() const { return _server.serverAddress().toString(); }
    int connectionCount() const { return int(_peers.size()); }
    // The index of the last connection the application wrote on, -1 before any.
    int lastSpeaker() const { return _lastSpeaker; }

private:
    QTcpServer _server;
    std::vector<std::unique_ptr<QTcpSocket>> _peers;
    int _lastSpeaker = -1;
};

TEST(FirstStart, SurvivesTheDemoImportAndItsRestartUnderX) {
    const QString xvfbRun = QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));
    if (xvfbRun.isEmpty())
        GTEST_SKIP() << "xvfb-run is not installed (Debian packages xvfb and xauth)";
    SilentBox box;
    ASSERT_TRUE(box.isListening()) << "no loopback address with port 5000 free";

    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString work = home.filePath(QStringLiteral("work"));
    const QString settingsFolder = home.filePath(QStringLiteral("data/Velmar/velmar"));
    ASSERT_TRUE(QDir().mkpath(work));
    ASSERT_TRUE(QDir().mkpath(settingsFolder));
    QFile settings(settingsFolder + QStringLiteral("/settings.json"));
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    settings.write(QStringLiteral("{\"APPL_WORK_LOCAL_PATH\": \"%1\", \"CONNECTION_TYPE\": 1, "
                                  "\"VALIDE_IP_PREF_TAG\": \"%2\", \"autoconnectBo\": true}\n")
                       .arg(work, box.address())
                       .toUtf8());
    settings.close();

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("QT_QPA_PLATFORM")); // the real X platform
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    SessionProcess app; // xvfb-run, its X server and the application end together
    app.setProcessEnvironment(environment);
    app.setProcessChannelMode(QProcess::MergedChannels);
    QByteArray output;
    QObject::connect(&app, &QProcess::readyRead, [&] { output += app.readAll(); });
    app.start(xvfbRun, {QStringLiteral("-a"), QString::fromUtf8(VELMAR_APP)});
    ASSERT_TRUE(app.waitForStarted(5000));

    // Each start of the interface names the work folder: twice means the restart after the
    // demo import has begun.
    const bool restarted = QTest::qWaitFor(
        [&] { return output.count("workspace") >= 2 || app.state() == QProcess::NotRunning; },
        40000);
    // The restarted page loads the model, then connects to the box anew and asks it for its
    // greeting: the application has come through the restart.
    const int connectionsBeforeTheRestart = box.connectionCount();
    const bool reachedTheBox = restarted &&
                               QTest::qWaitFor(
                                   [&] {
                                       return box.lastSpeaker() >= connectionsBeforeTheRestart ||
                                              app.state() == QProcess::NotRunning;
                                   },
                                   40000) &&
                               box.lastSpeaker() >= connectionsBeforeTheRestart;
    const bool alive = app.state() == QProcess::Running;
    app.endSession();
    output += app.readAll();

    EXPECT_TRUE(restarted) << "no restart after the demo import:\n" << output.toStdString();
    EXPECT_TRUE(alive) << "the application ended, exit code " << app.exitCode() << ":\n"
                       << output.right(2000).toStdString();
    EXPECT_TRUE(reachedTheBox) << "the restarted page never wrote to the box";
    // The installation of this version's first start ran once, not again after the restart.
    EXPECT_EQ(output.count("first start of version 1.4.23"), 1) << output.toStdString();
}

} // namespace
