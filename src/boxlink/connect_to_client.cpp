#include "boxlink/connect_to_client.h"

#include <QDebug>
#include <QRegularExpression>
#include <QTcpSocket>

#include <memory>

namespace velmar {

bool isValidIpv4Address(const QString& address) {
    static const QRegularExpression form(
        QStringLiteral("^([0-9]{1,3})\\.([0-9]{1,3})\\.([0-9]{1,3})\\.([0-9]{1,3})$"));
    const auto match = form.match(address);
    if (!match.hasMatch())
        return false;
    for (int group = 1; group <= 4; ++group)
        if (match.captured(group).toInt() > 255)
            return false;
    return true;
}

void connectToClient(const QString& address, QObject* parent, std::function<void(QTcpSocket*)> done,
                     quint16 port, TimerSource& timers) {
    auto* socket = new QTcpSocket(parent);
    // Shared by the three ways out, so that exactly one of them answers.
    struct Attempt {
        std::function<void(QTcpSocket*)> done;
        bool answered = false;
    };
    auto attempt = std::make_shared<Attempt>(Attempt{std::move(done)});
    auto finish = [socket, attempt](bool connected) {
        if (attempt->answered)
            return;
        attempt->answered = true;
        auto answer = std::move(attempt->done);
        // The handlers go; a connected socket carries nothing of the attempt.
        QObject::disconnect(socket, &QTcpSocket::connected, nullptr, nullptr);
        QObject::disconnect(socket, &QTcpSocket::errorOccurred, nullptr, nullptr);
        if (connected) {
            answer(socket);
        } else {
            socket->abort();
            socket->deleteLater();
            answer(nullptr);
        }
    };
    QObject::connect(socket, &QTcpSocket::connected, socket, [finish] { finish(true); });
    QObject::connect(socket, &QTcpSocket::errorOccurred, socket, [socket, finish] {
        qWarning() << "box connection:" << socket->errorString();
        finish(false);
    });
    timers.singleShot(BoxConnectTimeout, socket, [socket, attempt, finish] {
        if (attempt->answered)
            return;
        // The system may have made the connection while the thread was busy (a page being built)
        // and its news still wait in the event queue: one short look before giving up.
        // A refusal found by that look is told by the error handler.
        const bool connected =
            socket->state() == QAbstractSocket::ConnectedState || socket->waitForConnected(1);
        if (attempt->answered)
            return;
        if (connected) {
            finish(true);
            return;
        }
        qWarning() << "box connection: no answer within 3 s";
        finish(false);
    });
    socket->connectToHost(address, port);
}

} // namespace velmar
