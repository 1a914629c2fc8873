/*
 * Listens on the address and port from the settings and sends the same bytes to each connected
 * client. start() makes the listening socket; its newConnection signal leads to acceptPending(),
 * which either hands a connection to onRequest() or refuses it and begins a pause. From then on a
 * client lives in _clients until drop() takes it out, whether its signals or a broadCast() found
 * it gone or too slow. _refusedInPause ties refusing, pausing and logging together: the first
 * refusal begins the pause, and logRefused() sets it back to 0.
 */
#include "boxlink/relay_server.h"

#include "boxlink/relay_keys.h"
#include "shell/number_texts.h"
#include "shell/pref_service.h"
#include "shell/timer_source.h"

#include <QHostAddress>
#include <QLoggingCategory>
#include <QTcpServer>
#include <QTcpSocket>

namespace velmar {

namespace {
Q_LOGGING_CATEGORY(relayLog, "velmar.relay")
}

Server::Server(QObject* parent) : Server(TimerSource::system(), parent) {}

Server::Server(TimerSource& timers, QObject* parent) : QObject(parent), _timers(timers) {}

Server::~Server() {
    // Tells the refusals of a pause that has not ended yet.
    logRefused();
}

bool Server::start() {
    // Both settings are read anew at each start, so a changed address or port takes effect with
    // the next start().
    const QString address = PrefService::getString(QString::fromLatin1(LOCAL_SERVER_IP))
                                .value_or(QString::fromLatin1(LOCAL_SERVER_DEFAULT_IP));
    _portTemp = PrefService::getString(QString::fromLatin1(LOCAL_SERVER_PORT))
                    .value_or(QString::fromLatin1(LOCAL_SERVER_DEFAULT_PORT));
    _running = false;

    bool isNumber = false;
    const uint port = _portTemp.toUInt(&isNumber, 10);
    // The range check must come before the cast to quint16: 70000 would otherwise wrap to port
    // 4464. Port 0 passes; the system then picks a free port, which serverPort() tells.
    if (!isNumber || port > 65535) {
        fail(QStringLiteral("port \"%1\" is not a port number").arg(_portTemp));
        return false;
    }
    const QHostAddress hostAddress(address);
    // QHostAddress parses literal addresses and looks up no names, so a host name ends here too.
    if (hostAddress.isNull()) {
        fail(QStringLiteral("\"%1\" is not an IP address").arg(address));
        return false;
    }

    auto* server = new QTcpServer(this);
    if (!server->listen(hostAddress, static_cast<quint16>(port))) {
        fail(QStringLiteral("cannot listen on %1:%2: %3")
                 .arg(address, _portTemp, server->errorString()));
        delete server;
        return false;
    }
    _server = server;
    connect(server, &QTcpServer::newConnection, this, [this, server] { acceptPending(*server); });
    _running = true;
    _errorString.clear();
    return true;
}

void Server::fail(const QString& reason) {
    _errorString = reason;
    qCWarning(relayLog).noquote() << "local relay server not started:" << reason;
}

void Server::stop() {
    if (!_running)
        return;
    // Must run before the server goes: it also puts the count back to 0, so that the first refusal
    // of a later server counts as 1 and starts a pause again.
    logRefused();
    _server->close();
    _server->deleteLater();
    _server = nullptr;
    _running = false;
}

QHostAddress Server::serverAddress() const {
    return _server ? _server->serverAddress() : QHostAddress();
}

quint16 Server::serverPort() const {
    return _server ? _server->serverPort() : 0;
}

// Empties the queue of waiting connections in one go. With 16 clients served and three more
// waiting, the first refusal sets the count to 1 and starts the pause; the other two raise it to 3
// without starting a second timer.
void Server::acceptPending(QTcpServer& server) {
    while (QTcpSocket* socket = server.nextPendingConnection()) {
        if (_clients.size() < _maxClients) {
            onRequest(socket);
            continue;
        }
        socket->abort();
        socket->deleteLater();
        ++_refusedInPause;
        if (_refusedInPause == 1)
            pauseAccepting(server);
    }
}

// The server accepts what already waits even while it pauses: those connections are refused
// within the pause and told in its one line.
void Server::pauseAccepting(QTcpServer& server) {
    server.pauseAccepting();
    _timers.singleShot(ACCEPT_PAUSE, &server, [this, &server] {
        // Counts back to 0 before accepting resumes, so the next refusal is again a first one and
        // begins its own pause.
        logRefused();
        server.resumeAccepting();
    });
}

void Server::logRefused() {
    if (_refusedInPause == 0)
        return;
    qCWarning(relayLog).noquote()
        << QStringLiteral("relay server refused %1 connection(s): it serves at most %2 clients")
               .arg(number_texts::count(_refusedInPause), number_texts::count(_maxClients));
    _refusedInPause = 0;
}

void Server::onRequest(QTcpSocket* socket) {
    // A socket taken twice would stand in the list twice and get every line twice.
    if (_clients.contains(socket))
        return;
    // A pending connection starts as a child of the QTcpServer and would be deleted with it in
    // stop(); as a child of this object it outlives the listening socket.
    socket->setParent(this);
    _clients.append(socket);
    // One lost peer can raise both errorOccurred and disconnected. The first to arrive drops the
    // client; drop() ignores the second because the socket has left the list.
    connect(socket, &QTcpSocket::disconnected, this,
            [this, socket] { drop(socket, QStringLiteral("peer disconnected")); });
    connect(socket, &QTcpSocket::errorOccurred, this,
            [this, socket] { drop(socket, socket->errorString()); });
    // Nothing is read from a client: throw away what it sends instead of keeping it.
    connect(socket, &QTcpSocket::readyRead, socket, [socket] { socket->readAll(); });
}

void Server::broadCast(const QString& text) {
    broadCast(text.toUtf8());
}

void Server::broadCast(const QByteArray& data) {
    // A copy: drop() edits the list.
    const QList<QTcpSocket*> clients = _clients;
    for (QTcpSocket* socket : clients) {
        if (socket->state() != QAbstractSocket::ConnectedState) {
            drop(socket, QStringLiteral("connection ended"));
            continue;
        }
        socket->write(data);
        // Checked after the write, so the new data counts as well: with the default limit 4194304
        // waiting bytes are still allowed, one more cuts the client off.
        if (socket->bytesToWrite() > _sendBufferLimit)
            drop(socket, QStringLiteral("client does not read; %1 bytes waiting")
                             .arg(number_texts::count(socket->bytesToWrite())));
    }
}

void Server::drop(QTcpSocket* socket, const QString& reason) {
    if (!_clients.removeOne(socket))
        return;
    qCInfo(relayLog).noquote() << "relay client" << socket->peerAddress().toString()
                               << "dropped:" << reason;
    // Disconnected first, because abort() emits disconnected and would lead back into this method.
    socket->disconnect(this);
    socket->abort();
    // Not deleted directly: drop() may be running inside a signal of this very socket.
    socket->deleteLater();
    emit clientDropped(reason);
}

} // namespace velmar
