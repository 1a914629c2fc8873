/*
 * Plays the far end of the application's link over TCP or a pseudo-terminal. Input from both ends
 * in take(), which cuts the byte stream into frames, deciphers and records each one, and passes it
 * to answer() before signalling it. send() goes the other way, to the TCP peer if there is one and
 * otherwise to the terminal. Reading is driven by Qt signals, so commands arrive only while the
 * event loop runs.
 */
#include "support/fake_box.h"

#include <QDeadlineTimer>
#include <QHostAddress>
#include <QSocketNotifier>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QtEndian>

#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace velmar::test {

FakeBox::FakeBox(AesCbc cipher, QObject* parent) : QObject(parent), _cipher(std::move(cipher)) {}

FakeBox::~FakeBox() {
    // The notifier goes first, so it never watches a descriptor that is already closed.
    delete _ptyNotifier;
    if (_ptyMaster >= 0)
        ::close(_ptyMaster);
    if (_ptySlave >= 0)
        ::close(_ptySlave);
}

quint16 FakeBox::listenTcp(quint16 port, const QHostAddress& address) {
    _server = new QTcpServer(this);
    if (!_server->listen(address, port))
        return 0;
    connect(_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = _server->nextPendingConnection()) {
            // A later connection replaces the earlier one as the target of send(), though bytes
            // from the earlier socket still reach take().
            _peer = socket;
            connect(socket, &QTcpSocket::readyRead, this,
                    [this, socket] { take(socket->readAll()); });
            emit peerConnected();
        }
    });
    return _server->serverPort();
}

QString FakeBox::openPty() {
    char name[256] = {};
    if (::openpty(&_ptyMaster, &_ptySlave, name, nullptr, nullptr) != 0)
        return {};
    // Raw on the slave, so the line discipline passes every byte as it is.
    termios settings{};
    ::tcgetattr(_ptySlave, &settings);
    ::cfmakeraw(&settings);
    ::tcsetattr(_ptySlave, TCSANOW, &settings);
    ::fcntl(_ptyMaster, F_SETFL, ::fcntl(_ptyMaster, F_GETFL) | O_NONBLOCK);
    // The master is non-blocking, so the read loop in readPty() ends once the terminal is drained
    // instead of stalling the event loop.
    _ptyNotifier = new QSocketNotifier(_ptyMaster, QSocketNotifier::Read);
    connect(_ptyNotifier, &QSocketNotifier::activated, this, [this] { readPty(); });
    return QString::fromLocal8Bit(name);
}

bool FakeBox::hasPeer() const {
    return (_peer && _peer->state() == QAbstractSocket::ConnectedState) || _ptyMaster >= 0;
}

void FakeBox::dropPeer() {
    if (_peer)
        _peer->close();
}

void FakeBox::readPty() {
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(_ptyMaster, buffer, sizeof buffer)) > 0)
        take(QByteArray(buffer, n));
}

bool FakeBox::waitForCommands(int count, int timeoutMs) {
    // The count covers every command since construction, not just those that arrive during the
    // wait.
    return QTest::qWaitFor([&] { return _commands.size() >= count; }, timeoutMs);
}

void FakeBox::send(const QByteArray& bytes) {
    if (_peer) {
        // Written to a link the application reset, each record would only cost a warning: a
        // streaming box in a process of its own would fill its error output at its frame rate.
        if (_peer->state() == QAbstractSocket::ConnectedState) {
            _peer->write(bytes);
            _peer->flush();
        }
    } else if (_ptyMaster >= 0) {
        // A full terminal buffer takes only part of the bytes or none. The wait then runs the
        // event loop, so a reader on this thread can make room; other handlers may therefore run
        // before send() returns.
        qsizetype written = 0;
        while (written < bytes.size()) {
            const ssize_t n = ::write(_ptyMaster, bytes.constData() + written,
                                      static_cast<size_t>(bytes.size() - written));
            if (n > 0)
                written += n;
            else
                QTest::qWait(1);
        }
    }
}

QByteArray FakeBox::record(quint32 id, quint64 timestampUs, const QByteArray& data, quint8 flags) {
    QByteArray record(84, '\0');
    record[0] = 0x0A;
    record[1] = 0x09;
    qToLittleEndian(id, record.data() + 2);
    qToLittleEndian(timestampUs, record.data() + 6);
    // Data fills bytes 14 to 77: anything past 64 bytes is cut, and a shorter payload leaves zeros
    // behind it.
    std::copy_n(data.constData(), std::min<qsizetype>(data.size(), 64), record.data() + 14);
    record[81] = static_cast<char>(flags);
    record[82] = 0x0D;
    record[83] = 0x09;
    return record;
}

QByteArray FakeBox::greetingRecord(char versionByte) {
    return QByteArray("REDAVIRAVUDEDUVBOX") + QByteArray(64, versionByte) + QByteArray(2, 'x');
}

void FakeBox::answer(const QByteArray& command) {
    static const QByteArray applicationGreeting("REDAVIRAVUDEDUV");
    // The box's own greeting starts with the same 15 characters, so it has to be excluded
    // explicitly.
    if (command.startsWith(applicationGreeting) && !command.startsWith("REDAVIRAVUDEDUVBOX")) {
        _greeted = true;
        send(greetingRecord());
    }
}

void FakeBox::take(const QByteArray& bytes) {
    _received.append(bytes);
    _pending.append(bytes);
    // Frame: length c (32-bit little-endian), then c enciphered bytes.
    while (_pending.size() >= 4) {
        const quint32 cipherLength = qFromLittleEndian<quint32>(_pending.constData());
        // A frame may arrive in pieces: with c = 32 it needs 36 bytes, so 20 pending bytes stay
        // until more come.
        if (_pending.size() < qsizetype(4 + cipherLength))
            return;
        const QByteArray frame = _pending.left(4 + cipherLength);
        // Removed before anything is sent or signalled, so a nested take() starts at the next
        // frame.
        _pending.remove(0, frame.size());
        const QByteArray plain = _cipher.decryptBlocks(frame.mid(4));
        const quint32 length = qFromLittleEndian<quint32>(plain.constData());
        // The inner length drops the filling: a 13-byte command occupies 17 bytes with its length,
        // hence 32 in 16-byte cipher blocks.
        const QByteArray command = plain.mid(4, length);
        _frames.append(frame);
        _commands.append(command);
        answer(command);
        emit commandReceived(command);
    }
}

} // namespace velmar::test
