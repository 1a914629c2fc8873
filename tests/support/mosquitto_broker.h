#pragma once

#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <unistd.h>

namespace velmar::test {

// A real mosquitto broker on a free loopback port, for the life of the object.
class MosquittoBroker {
public:
    static constexpr auto BINARY = "/usr/sbin/mosquitto";

    static bool isInstalled() { return QFile::exists(QString::fromLatin1(BINARY)); }

    // extraConfig lines are appended to "listener <port> 127.0.0.1"; without any the broker
    // allows anonymous clients.
    explicit MosquittoBroker(const QStringList& extraConfig = {}) {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost);
        _port = probe.serverPort();
        probe.close();

        QStringList config{QStringLiteral("listener %1 127.0.0.1").arg(_port)};
        config += extraConfig.isEmpty() ? QStringList{QStringLiteral("allow_anonymous true")}
                                        : extraConfig;
        if (::geteuid() == 0)
            config += QStringLiteral("user root"); // keeps it able to read our temporary files
        QFile file(path(QStringLiteral("mosquitto.conf")));
        file.open(QIODevice::WriteOnly);
        file.write(config.join(u'\n').toUtf8() + '\n');
        file.close();

        _process.setProcessChannelMode(QProcess::MergedChannels);
        _process.start(QString::fromLatin1(BINARY), {QStringLiteral("-c"), file.fileName()});
        _running = _process.waitForStarted(5000) &&
                   QTest::qWaitFor(
                       [this] {
                           QTcpSocket socket;
                           socket.connectToHost(QHostAddress::LocalHost, _port);
                           return socket.waitForConnected(200);
                       },
                       10000);
    }

    ~MosquittoBroker() {
        resume();
        _process.terminate();
        if (!_process.waitForFinished(5000))
            _process.kill();
        _process.waitForFinished(5000);
    }

    // Stops and continues the broker process: while stopped it answers nothing, with its
    // connections open, as a broker that hangs.
    void pause() { ::kill(pid_t(_process.processId()), SIGSTOP); }
    void resume() { ::kill(pid_t(_process.processId()), SIGCONT); }

    bool isRunning() const { return _running && _process.state() == QProcess::Running; }
    quint16 port() const { return _port; }
    QString output() { return QString::fromUtf8(_process.readAll()); }
    // A file in the broker's own temporary folder.
    QString path(const QString& name) const { return _dir.filePath(name); }
    QString folder() const { return _dir.path(); }

private:
    QTemporaryDir _dir;
    QProcess _process;
    quint16 _port = 0;
    bool _running = false;
};

} // namespace velmar::test
