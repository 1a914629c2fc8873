#include "diagnostics/secondary_windows.h"

#include "platform/independent_process.h"
#include "shell/pref_service.h"

#include <QCoreApplication>
#include <QDebug>
#include <QJsonArray>
#include <QLocalServer>
#include <QLocalSocket>

namespace velmar {

namespace {

constexpr auto MULTI_WINDOW = "multi_window";

} // namespace

SecondaryWindows::SecondaryWindows(QString program, QObject* parent)
    : QObject(parent),
      _program(program.isEmpty() ? QCoreApplication::applicationFilePath() : std::move(program)) {}

SecondaryWindows::~SecondaryWindows() {
    // The windows stay: each one sees its link end, says that the main window has ended and
    // keeps what the user has not saved yet, as after a crash of the main window.
    for (Window& window : _windows) {
        window.process->disconnect(this);
        if (window.socket)
            window.socket->disconnect(this);
    }
}

QString SecondaryWindows::serverName() const {
    return _server ? _server->serverName() : QString();
}

bool SecondaryWindows::listen() {
    if (_server)
        return true;
    auto* server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(newWindowServerName())) {
        qWarning() << "secondary windows: no local server:" << server->errorString();
        delete server;
        return false;
    }
    connect(server, &QLocalServer::newConnection, this, &SecondaryWindows::onNewConnection);
    _server = server;
    return true;
}

std::optional<int> SecondaryWindows::openWindow(const DiagnoseEntry& entry) {
    if (!listen())
        return std::nullopt;
    const int id = _nextWindowId++;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QLatin1String(WINDOW_SERVER_ENVIRONMENT), _server->fullServerName());
    // The window reads the settings file at start: it must see this process's pending changes.
    PrefService::flush();
    auto* process = new IndependentProcess(this);
    if (!process->start(_program,
                        {QLatin1String(MULTI_WINDOW), QString::number(id), entry.windowArgument()},
                        environment)) {
        qWarning() << "secondary window cannot be started:" << process->errorString();
        delete process;
        return std::nullopt;
    }
    connect(process, &IndependentProcess::finished, this, [this, id] { forget(id); });
    // A window that closed its link first is still reaped when it ends.
    connect(process, &IndependentProcess::finished, process, &QObject::deleteLater);
    _windows.insert(id, Window{process, {}, {}, {}});
    return id;
}

void SecondaryWindows::onNewConnection() {
    while (QLocalSocket* socket = _server->nextPendingConnection()) {
        socket->setParent(this);
        // Until the window has said who it is, its input waits here.
        auto pending = std::make_shared<QByteArray>();
        auto greeting = std::make_shared<QMetaObject::Connection>();
        *greeting = connect(socket, &QLocalSocket::readyRead, this, [=, this] {
            QList<WindowMessage> messages;
            const bool wellFormed = readWindowMessages(
                *socket, *pending, [&](const WindowMessage& message) { messages.append(message); });
            if (messages.isEmpty() && wellFormed)
                return;
            disconnect(*greeting);
            const WindowMessage hello = messages.value(0);
            const int id =
                hello.method == QLatin1String(WindowMessage::HELLO) ? hello.argument.toInt(-1) : -1;
            const auto window = _windows.constFind(id);
            if (!wellFormed || window == _windows.constEnd() || window->socket) {
                qWarning() << "secondary windows: a connection that is none of ours was refused";
                socket->abort();
                return;
            }
            adopt(socket, *pending, id);
            for (const WindowMessage& message : messages.mid(1))
                handleMethodCall(message, id);
        });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    }
}

void SecondaryWindows::adopt(QLocalSocket* socket, const QByteArray& pending, int windowId) {
    Window& window = _windows[windowId];
    window.socket = socket;
    window.pending = pending;
    for (const QByteArray& line : std::as_const(window.queued))
        socket->write(line);
    window.queued.clear();
    connect(socket, &QLocalSocket::readyRead, this, [this, socket, windowId] {
        auto window = _windows.find(windowId);
        if (window == _windows.end() || window->socket != socket)
            return;
        QByteArray& pendingInput = window->pending;
        QList<WindowMessage> messages;
        const bool wellFormed = readWindowMessages(
            *socket, pendingInput, [&](const WindowMessage& message) { messages.append(message); });
        for (const WindowMessage& message : std::as_const(messages))
            handleMethodCall(message, windowId);
        if (!wellFormed)
            socket->abort();
    });
    connect(socket, &QLocalSocket::disconnected, this, [this, windowId] { forget(windowId); });
}

void SecondaryWindows::forget(int windowId) {
    const auto window = _windows.find(windowId);
    if (window == _windows.end())
        return;
    if (window->socket)
        window->socket->disconnect(this);
    window->process->disconnect(this);
    _windows.erase(window);
    emit windowClosed(windowId);
}

bool SecondaryWindows::sendData(int windowId, const QList<qint64>& bytes) {
    const auto window = _windows.find(windowId);
    if (window == _windows.end())
        return false;
    QJsonArray values;
    for (qint64 byte : bytes)
        values.append(byte);
    const QByteArray line = WindowMessage{QLatin1String(WindowMessage::DATA), values}.encode();
    if (window->socket)
        window->socket->write(line);
    else
        window->queued.append(line);
    return true;
}

int SecondaryWindows::handleMethodCall(const WindowMessage& message, int senderId) {
    if (message.method == QLatin1String(WindowMessage::DATA_TO_SEND)) {
        if (message.argument.isString())
            emit dataToSend(message.argument.toString());
        return 0;
    }
    if (message.method == QLatin1String(WindowMessage::MAKE_ACTIVE)) {
        const QJsonArray argument = message.argument.toArray();
        bool ok = false;
        const int id = argument.at(1).toString().toInt(&ok, 10);
        // A window speaks only for itself.
        if (argument.size() == 2 && ok && id == senderId)
            emit makeActive(argument.at(0).toString(), id);
        return 0;
    }
    return 1; // "Data" to the main window and anything else: nothing to do
}

} // namespace velmar
