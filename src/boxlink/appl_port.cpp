#include "boxlink/appl_port.h"

#include "boxlink/box_link_context.h"
#include "boxlink/box_link_keys.h"
#include "boxlink/can_message_handler.h"
#include "boxlink/com_port_detection.h"
#include "boxlink/command_frame.h"
#include "boxlink/connect_to_client.h"
#include "boxlink/serial_port_reader_win.h"
#include "boxlink/serial_port_win.h"
#include "shell/pref_service.h"

#include <QDebug>
#include <QTcpSocket>

namespace velmar {

namespace {

constexpr std::chrono::milliseconds RtsPulse{20};
const QString SerialFailure = QStringLiteral("can't open the serial communication");

// Settings of the link; a value of another type counts as absent.
bool boolSetting(const char* key) {
    return PrefService::getBool(key).value_or(false);
}

QString textSetting(const char* key) {
    return PrefService::getString(key).value_or(QString());
}

} // namespace

ApplPort::ApplPort(BoxLinkContext& context, int connectionType, QObject* parent)
    : QObject(parent), _context(context), _connectionType(connectionType),
      _detect(&get_serial_info), _pollInterval(SerialPortReaderWin::PollInterval),
      _tcpPort(BoxTcpPort) {}

ApplPort::~ApplPort() {
    close();
}

bool ApplPort::isSerial() const {
    return _connectionType == 0;
}

void ApplPort::connect() {
    if (isSerial())
        connectSerial();
    else
        connectTcp();
}

void ApplPort::connectTcp() {
    const QString address = textSetting(keys::VALIDE_IP_PREF_TAG);
    if (!boolSetting(keys::autoconnectBo) || !isValidIpv4Address(address)) {
        connectToSocket();
        return;
    }
    connectToClient(
        address, this,
        [this, address](QTcpSocket* socket) {
            if (socket) {
                _context.showToast(QStringLiteral("connected to VelmarBox ") + address);
            } else {
                _context.showToast(QStringLiteral("VelmarBox ") + address +
                                   QStringLiteral(" not available"));
                PrefService::setBool(keys::autoconnectBo, false);
            }
            setSocket(socket);
            emit connectFinished();
        },
        _tcpPort, *_timers);
}

void ApplPort::connectToSocket() {
    _context.openDialogIpConnect([self = QPointer(this)](std::optional<QTcpSocket*> result) {
        if (!self) {
            if (result && *result)
                delete *result;
            return;
        }
        if (result)
            self->setSocket(*result);
        emit self->connectFinished();
    });
}

void ApplPort::connectSerial() {
    const QString stored = textSetting(keys::SERIAL_PORT);
    try {
        if (boolSetting(keys::autoconnectBo) && !stored.isEmpty()) {
            openSerial(stored);
            emit connectFinished();
            return;
        }
        openDialogSerialPort(_context, _detect(),
                             [self = QPointer(this)](SerialPortDialogResult result) {
                                 if (!self)
                                     return;
                                 try {
                                     if (result == SerialPortDialogResult::Started)
                                         self->openSerial(textSetting(keys::SERIAL_PORT));
                                     else if (result == SerialPortDialogResult::Dismissed)
                                         self->_context.showToast(SerialFailure);
                                 } catch (const std::exception& error) {
                                     qWarning() << "serial connect:" << error.what();
                                     self->_context.showToast(SerialFailure);
                                 }
                                 emit self->connectFinished();
                             });
    } catch (const std::exception& error) {
        qWarning() << "serial connect:" << error.what();
        _context.showToast(SerialFailure);
        emit connectFinished();
    }
}

void ApplPort::openSerial(const QString& portName) {
    // The reader must not poll the line while it is closed and opened again.
    stopSerialInput();
    auto port = connectToDesctopUsb(devicePathForPort(portName), _context, _detect());
    // A port given up for another one is closed, so the device is free for others again.
    if (_serialPort && _serialPort != port)
        _serialPort->close();
    _serialPort = std::move(port);
    if (_listening)
        startSerialInput();
}

void ApplPort::setSocket(QTcpSocket* socket) {
    if (_socket && _socket != socket) {
        QObject::disconnect(_socket, nullptr, this, nullptr); // a replaced link is not lost
        _socket->abort();
        _socket->deleteLater();
    }
    _socket = socket;
    if (!_socket)
        return;
    _socket->setParent(this);
    _socket->setReadBufferSize(MaximumUnreadBytes);
    // A box reset, a pulled cable or a closed peer: the link is gone and the page must offer a
    // new connection instead of waiting on a dead socket.
    QObject::connect(_socket, &QTcpSocket::disconnected, this, [this, socket] {
        if (_socket != socket)
            return;
        _socket = nullptr;
        socket->deleteLater();
        emit linkLost();
    });
    if (_listening)
        bindSocketInput();
}

bool ApplPort::hasLink() const {
    return isSerial() ? _serialPort && _serialPort->opened() : !_socket.isNull();
}

bool ApplPort::isOpen() const {
    if (isSerial())
        return _serialPort && _serialPort->opened();
    return _socket && _socket->state() == QAbstractSocket::ConnectedState;
}

bool ApplPort::write(const QString& command, WriteDone done) {
    return write(commandBytes(command), std::move(done));
}

bool ApplPort::write(const QByteArray& command, WriteDone done) {
    const QByteArray frame = buildCommandFrame(command, &CanMessageHandler::getEncryptedBuffer);
    bool sent = false;
    if (!isSerial()) {
        if (isOpen())
            sent = _socket->write(frame) == frame.size();
    } else {
        if (_serialPort)
            sent = _serialPort->writeBytesFromUint8List(frame);
        if (needsSerialPause(frame.size())) {
            _timers->singleShot(SerialFramePause, this, [done = std::move(done), sent] {
                if (done)
                    done(sent);
            });
            return sent;
        }
    }
    if (done)
        done(sent);
    return sent;
}

bool ApplPort::inputStream() {
    _listening = true;
    if (isSerial()) {
        if (!_serialPort)
            return false;
        if (!_serialReader)
            startSerialInput();
    } else {
        if (!_socket)
            return false;
        bindSocketInput();
    }
    return hasLink();
}

void ApplPort::bindSocketInput() {
    QTcpSocket* socket = _socket;
    const auto deliver = [this, socket] {
        const QByteArray chunk = socket->readAll();
        if (!chunk.isEmpty())
            emit inputReceived(chunk);
    };
    // Bound once per socket, however often the input is asked for.
    QObject::disconnect(socket, &QTcpSocket::readyRead, this, nullptr);
    QObject::connect(socket, &QTcpSocket::readyRead, this, deliver);
    // What the socket took before is announced by no further readyRead once its buffer is full;
    // it goes out once the caller has connected to inputReceived().
    if (socket->bytesAvailable() > 0)
        QMetaObject::invokeMethod(socket, deliver, Qt::QueuedConnection);
}

void ApplPort::startSerialInput() {
    _serialReader = std::make_unique<SerialPortReaderWin>(_serialPort, _pollInterval);
    QObject::connect(_serialReader.get(), &SerialPortReaderWin::chunkReceived, this,
                     &ApplPort::inputReceived);
    // Queued: the reader is dropped outside its own signal, and only while it is still the
    // port's reader (a reconnect in between has a line of its own).
    SerialPortReaderWin* reader = _serialReader.get();
    QObject::connect(
        reader, &SerialPortReaderWin::readFailed, this,
        [this, reader](const QString& error) {
            if (_serialReader.get() == reader)
                dropSerialLink(error);
        },
        Qt::QueuedConnection);
    _serialReader->start();
}

void ApplPort::dropSerialLink(const QString& error) {
    emit inputFailed(error);
    stopSerialInput();
    if (_serialPort)
        _serialPort->close();
    emit linkLost();
}

void ApplPort::stopSerialInput() {
    if (_serialReader)
        _serialReader->close();
    _serialReader.reset();
}

void ApplPort::setrts(std::function<void()> done) {
    if (!isSerial() || !_serialPort) {
        if (done)
            done();
        return;
    }
    _serialPort->setRts(true);
    _timers->singleShot(RtsPulse, this, [port = _serialPort, done = std::move(done)] {
        port->setRts(false);
        if (done)
            done();
    });
}

void ApplPort::close() {
    if (_socket) {
        QObject::disconnect(_socket, &QTcpSocket::disconnected, this, nullptr);
        // A command written just before (a configuration ahead of a restart) still leaves: the
        // socket may be destroyed before the event loop would have sent it.
        _socket->flush();
        _socket->close();
    }
    // The worker stops before the line closes under it.
    stopSerialInput();
    if (_serialPort)
        _serialPort->close();
}

void ApplPort::setSerialDetection(std::function<QList<USB_INFO>()> detect) {
    _detect = std::move(detect);
}

} // namespace velmar
