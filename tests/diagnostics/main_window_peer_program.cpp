// The main window's end of the window link, in a process of its own so that a test can kill it:
// it listens on the local server named by its argument, writes "listening" once it does, and
// writes every window message it receives (method and argument) as one line.
#include "diagnostics/window_message.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonValue>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTextStream>

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    if (argc != 2)
        return 2;
    QLocalServer server;
    server.setSocketOptions(QLocalServer::UserAccessOption);
    if (!server.listen(QString::fromLocal8Bit(argv[1])))
        return 3;
    QTextStream out(stdout);
    out << "listening" << Qt::endl;
    QObject::connect(&server, &QLocalServer::newConnection, [&] {
        QLocalSocket* socket = server.nextPendingConnection();
        auto* pending = new QByteArray;
        QObject::connect(socket, &QLocalSocket::readyRead, [&out, socket, pending] {
            velmar::readWindowMessages(
                *socket, *pending, [&out](const velmar::WindowMessage& message) {
                    const QJsonValue argument = message.argument;
                    out << message.method << ' '
                        << (argument.isString() ? argument.toString()
                                                : QString::number(argument.toInt()))
                        << Qt::endl;
                });
        });
    });
    return QCoreApplication::exec();
}
