/*
 * Holds the secondary window's end of a local socket to the main window. connectToMainWindow() has
 * to succeed before anything can be sent; after that, incoming messages pass through
 * handleMethodCall() to dataReceived(), and outgoing ones through send(), which refuses them while
 * the socket is not connected.
 */
#include "diagnostics/window_client.h"

#include <QDebug>
#include <QJsonArray>
#include <QLocalSocket>

namespace velmar {

namespace {

constexpr int connectTimeoutMs = 3000;

} // namespace

WindowClient::WindowClient(int windowId, QObject* parent)
    : QObject(parent), _windowId(windowId), _socket(new QLocalSocket(this)) {
    connect(_socket, &QLocalSocket::readyRead, this, [this] {
        QList<WindowMessage> messages;
        const bool wellFormed = readWindowMessages(
            *_socket, _pending, [&](const WindowMessage& message) { messages.append(message); });
        // Handled before the check below, so messages collected ahead of malformed input still
        // count. The abort then ends the connection, which is announced as a disconnection.
        for (const WindowMessage& message : std::as_const(messages))
            handleMethodCall(message);
        if (!wellFormed)
            _socket->abort();
    });
    connect(_socket, &QLocalSocket::disconnected, this, &WindowClient::disconnectedFromMainWindow);
}

// Blocks the caller for up to three seconds. Without a server name in the environment it fails at
// once, with no attempt to connect.
bool WindowClient::connectToMainWindow() {
    const QString server = qEnvironmentVariable(WINDOW_SERVER_ENVIRONMENT);
    if (server.isEmpty())
        return false;
    _socket->connectToServer(server);
    if (!_socket->waitForConnected(connectTimeoutMs)) {
        qWarning() << "secondary window: the main window cannot be reached:"
                   << _socket->errorString();
        return false;
    }
    // Lets unreachableReason() tell a main window that has ended from one that was never reached.
    _wasConnected = true;
    send({QLatin1String(WindowMessage::HELLO), _windowId});
    return true;
}

bool WindowClient::connected() const {
    return _socket->state() == QLocalSocket::ConnectedState;
}

QString WindowClient::unreachableReason() const {
    if (connected())
        return {};
    return QLatin1String(_wasConnected ? MAIN_WINDOW_ENDED : NO_MAIN_WINDOW);
}

bool WindowClient::sendDataToSend(const QString& command) {
    return send({QLatin1String(WindowMessage::DATA_TO_SEND), command});
}

bool WindowClient::makeActive(const QString& kind) {
    // The id travels as text here, window 2 as "2", whereas the greeting sends it as a number.
    return send(
        {QLatin1String(WindowMessage::MAKE_ACTIVE), QJsonArray{kind, QString::number(_windowId)}});
}

int WindowClient::handleMethodCall(const WindowMessage& message) {
    if (message.method == QLatin1String(WindowMessage::DATA)) {
        QList<qint64> bytes;
        // An argument that is not an array gives an empty list, which is still announced; an
        // element that is not a number counts as 0.
        for (const QJsonValue& value : message.argument.toArray())
            bytes.append(value.toInteger());
        emit dataReceived(bytes);
    }
    return 1;
}

bool WindowClient::send(const WindowMessage& message) {
    if (!connected())
        return false;
    // The write is buffered, so true means handed to the socket, not received.
    _socket->write(message.encode());
    return true;
}

} // namespace velmar
