#pragma once

#include "platform/aes_cbc.h"

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class QSocketNotifier;
class QTcpServer;
class QTcpSocket;

namespace velmar::test {

// A stand-in for the box: it sits at the far end of the application's link (a TCP server on
// 127.0.0.1, or the master side of a pseudo-terminal pair whose slave the application opens),
// deciphers the command frames it receives with the box-link key and vector, records them, and
// sends box records back. Like the real box it never speaks first: it answers the application's
// greeting ("REDAVIRAVUDEDUV" and the date) with its own greeting and version record.
class FakeBox : public QObject {
    Q_OBJECT
public:
    explicit FakeBox(AesCbc cipher, QObject* parent = nullptr);
    ~FakeBox() override;

    // Listens on `address` (127.0.0.1 by default) on `port` (a free one when 0) and returns it (0
    // on failure).
    quint16 listenTcp(quint16 port = 0, const QHostAddress& address = QHostAddress::LocalHost);
    // Opens a pseudo-terminal pair and returns the slave's device path (empty on failure).
    QString openPty();

    // An application's link is open: a TCP connection the application has not closed, or the
    // pseudo-terminal.
    bool hasPeer() const;
    // Closes the TCP link to the application, as a box that drops it and keeps running.
    void dropPeer();
    // The application's greeting arrived (and was answered).
    bool greeted() const { return _greeted; }
    // The box's answer to the application's greeting: "REDAVIRAVUDEDUVBOX", 64 version bytes
    // and two bytes of filling, one 84-byte record.
    static QByteArray greetingRecord(char versionByte = 'v');
    // The raw bytes received, and the commands deciphered from whole frames, in arrival order.
    const QByteArray& received() const { return _received; }
    const QList<QByteArray>& frames() const { return _frames; }
    const QList<QByteArray>& commands() const { return _commands; }
    // Waits, running the event loop, until `count` commands arrived or `timeoutMs` passed.
    bool waitForCommands(int count, int timeoutMs = 30'000);

    // Sends raw bytes to the application; nothing while it has closed its TCP link, as the real
    // box's bytes go nowhere until the next link.
    void send(const QByteArray& bytes);

    // An 84-byte box record with start and end markers, identifier, time stamp, data and flags.
    static QByteArray record(quint32 id, quint64 timestampUs, const QByteArray& data,
                             quint8 flags = 0x88);

signals:
    void commandReceived(const QByteArray& command);
    // The application opened a TCP link; what is sent now comes before any answer on it.
    void peerConnected();

private:
    void take(const QByteArray& bytes);
    void answer(const QByteArray& command);
    void readPty();

    AesCbc _cipher;
    QTcpServer* _server = nullptr;
    QPointer<QTcpSocket> _peer;
    int _ptyMaster = -1;
    int _ptySlave = -1;
    QSocketNotifier* _ptyNotifier = nullptr;
    QByteArray _received;
    QByteArray _pending;
    QList<QByteArray> _frames;
    QList<QByteArray> _commands;
    bool _greeted = false;
};

} // namespace velmar::test
