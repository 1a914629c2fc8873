#pragma once

#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>

#include <chrono>

class QTcpServer;
class QTcpSocket;

namespace velmar {

class TimerSource;

// The local relay server: every TCP client that connects receives the relay lines of this
// instance, so that a second instance can follow the box traffic without a box. Nothing is ever
// read from a client. Address and port come from the settings (default 127.0.0.1:4040).
//
// A client whose peer has gone is dropped, and so is a client that does not read: once more than
// sendBufferLimit() bytes wait for it, it is cut off rather than buffered without bound.
//
// At most maxClients() clients are served. A connection beyond them is closed at once, and the
// server then stops accepting for ACCEPT_PAUSE, so that a flood of connections waits in the
// system's queue instead of keeping this thread busy. One log line per pause counts the
// connections refused in it.
class Server : public QObject {
    Q_OBJECT

public:
    static constexpr qint64 DEFAULT_SEND_BUFFER_LIMIT = 4 * 1024 * 1024;
    static constexpr qsizetype DEFAULT_MAX_CLIENTS = 16;
    static constexpr std::chrono::milliseconds ACCEPT_PAUSE{1000};

    explicit Server(QObject* parent = nullptr);
    Server(TimerSource& timers, QObject* parent = nullptr);
    ~Server() override;

    // Binds and starts accepting. Returns whether the server listens; on failure the reason is
    // logged and kept in errorString().
    bool start();
    // Closes the listening socket; connected clients keep their connections.
    void stop();

    // Takes one accepted connection (once; the server becomes its parent).
    void onRequest(QTcpSocket* socket);
    // Writes text (UTF-8) to every client, in the order they connected.
    void broadCast(const QString& text);
    void broadCast(const QByteArray& utf8);

    bool running() const { return _running; }
    QString errorString() const { return _errorString; }
    QString portTemp() const { return _portTemp; }
    QHostAddress serverAddress() const;
    quint16 serverPort() const;
    qsizetype clientCount() const { return _clients.size(); }

    qint64 sendBufferLimit() const { return _sendBufferLimit; }
    void setSendBufferLimit(qint64 bytes) { _sendBufferLimit = bytes; }
    qsizetype maxClients() const { return _maxClients; }
    void setMaxClients(qsizetype count) { _maxClients = count; }

signals:
    void clientDropped(const QString& reason);

private:
    void acceptPending(QTcpServer& server);
    void pauseAccepting(QTcpServer& server);
    void logRefused();
    void drop(QTcpSocket* socket, const QString& reason);
    void fail(const QString& reason);

    TimerSource& _timers;
    QTcpServer* _server = nullptr;
    bool _running = false;
    QList<QTcpSocket*> _clients;
    QString _portTemp;
    QString _errorString;
    qint64 _sendBufferLimit = DEFAULT_SEND_BUFFER_LIMIT;
    qsizetype _maxClients = DEFAULT_MAX_CLIENTS;
    // Connections refused since accepting paused; 0 while it does not pause.
    qsizetype _refusedInPause = 0;
};

} // namespace velmar
