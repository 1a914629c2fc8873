/*
 * Serves canned bodies over real loopback sockets, so code that downloads can be tested without a
 * network. The constructor listens and hands each new connection to serve(), which collects the
 * request, records its path, looks it up in the files set so far and closes after one answer. All
 * of it runs from Qt signals in the server's thread, so that thread's event loop must run for an
 * answer to go out.
 */
#pragma once

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

namespace velmar::test {

// A small HTTP/1.1 server on a free 127.0.0.1 port for tests: it answers GET requests for the
// paths it was given with their bodies (with or without a content length) and 404 for any other,
// then closes the connection.
class HttpTestServer {
public:
    HttpTestServer() {
        _server.listen(QHostAddress::LocalHost);
        QObject::connect(&_server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* socket = _server.nextPendingConnection())
                serve(socket);
        });
    }

    quint16 port() const { return _server.serverPort(); }
    QString url(const QString& path) const {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(port()).arg(path);
    }
    void setFile(const QString& path, const QByteArray& body, bool withContentLength = true) {
        // Setting a path again replaces its body for requests answered later.
        _files.insert(path, {body, withContentLength});
    }
    // The request paths in arrival order.
    const QStringList& requests() const { return _requests; }

private:
    struct File {
        QByteArray body;
        bool withContentLength = true;
    };

    void serve(QTcpSocket* socket) {
        socket->setParent(&_server);
        auto request = std::make_shared<QByteArray>();
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, request] {
            *request += socket->readAll();
            // A request may arrive in pieces; nothing is answered until the blank line that ends
            // its headers is in the buffer.
            if (!request->contains("\r\n\r\n"))
                return;
            // "GET /a.dbc HTTP/1.1" splits into three words, the second being the path; a query
            // string stays part of it.
            const QList<QByteArray> words = request->left(request->indexOf("\r\n")).split(' ');
            const QString path = words.size() >= 2 ? QString::fromLatin1(words[1]) : QString();
            // Recorded before the lookup, so requests answered with 404 count too.
            _requests.append(path);
            const auto file = _files.constFind(path);
            QByteArray response;
            if (words.value(0) != "GET" || file == _files.constEnd()) {
                response =
                    "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
            } else {
                response = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n"
                           "Connection: close\r\n";
                // Without a length, only the closing of the connection tells the client where the
                // body ends.
                if (file->withContentLength)
                    response += "Content-Length: " + QByteArray::number(file->body.size()) + "\r\n";
                response += "\r\n" + file->body;
            }
            socket->write(response);
            // Closes only once the pending response has been written.
            socket->disconnectFromHost();
        });
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }

    QTcpServer _server;
    QHash<QString, File> _files;
    QStringList _requests;
};

} // namespace velmar::test
