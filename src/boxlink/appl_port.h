#pragma once

#include "shell/timer_source.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTcpSocket>

#include <chrono>
#include <functional>
#include <memory>

namespace velmar {

class BoxLinkContext;
class SerialPortWin;
class SerialPortReaderWin;
struct USB_INFO;

// The one port to the box, over a serial port (the box's USB serial bridge) or a TCP socket to
// port 5000 of the box. Owned by the main page for its whole life. Every command leaves through
// write(), which frames and enciphers it; everything the box sends arrives, in clear, on the
// inputReceived() signal once inputStream() has bound it to the link.
// All members are used from the user-interface thread.
class ApplPort : public QObject {
    Q_OBJECT
public:
    // Called when write() has completed: with whether the frame was handed to an open link,
    // after the 200 ms pause that follows a serial frame longer than 80 bytes.
    using WriteDone = std::function<void(bool sent)>;

    // The most of the box's bytes a TCP link holds that nobody has taken yet (before
    // inputStream(), or while the thread is busy), as much as one read of the serial line: the
    // rest waits in the system's buffers and the box's, however long it is not read.
    static constexpr qint64 MaximumUnreadBytes = 4 * 1024 * 1024;

    // `connectionType` 0 is serial, any other value TCP. `context` shows the toasts and dialogs
    // and must outlive the port.
    ApplPort(BoxLinkContext& context, int connectionType, QObject* parent = nullptr);
    ~ApplPort() override;

    int connectionType() const { return _connectionType; }

    // Opens the link: automatically from the settings when `autoconnectBo` is true, otherwise
    // through the connect dialogs. Failures end in a toast. connectFinished() is emitted when the
    // attempt is over, whatever its outcome. May run again; each run replaces the link.
    void connect();
    // The TCP connect through the box connect dialog only.
    void connectToSocket();

    // True when a socket exists or the serial port is open: the main page's test for "connected".
    // A serial port whose open failed is no link: nothing can be read from it or written to it.
    bool hasLink() const;
    bool isOpen() const;

    // Frames `command` (each byte as it is) and sends it. Returns whether the frame was handed to
    // an open link; without one the frame is dropped and false returned. `done`, when given, runs
    // once the write has completed (see WriteDone); it runs even when nothing was sent.
    bool write(const QByteArray& command, WriteDone done = {});
    // A text command: one byte per UTF-16 code unit, its low 8 bits.
    bool write(const QString& command, WriteDone done = {});

    // Binds inputReceived() to the current link's bytes and marks the input as taken, so that
    // every later link is bound too when connect() makes it. On serial this starts the reader
    // worker. Bytes the link held before come first, from the event loop. False without a link
    // (no socket on TCP, no open port on serial); then nothing is bound yet.
    bool inputStream();
    // True once inputStream() has handed out the input; the message cards take it only once.
    bool listening() const { return _listening; }

    // The box reset pulse on a serial link: RTS on, 20 ms, RTS off. Nothing on TCP or without a
    // port. `done` runs after the pulse (at once when there is none).
    void setrts(std::function<void()> done = {});

    // Ends the link: on serial the reader worker stops first, then the port closes.
    void close();

    // Replaces the timers of the 200 ms and 20 ms pauses and of the 3 s a box over TCP has to
    // answer, for tests.
    void setTimerSource(TimerSource& timers) { _timers = &timers; }
    // Replaces the serial device detection (by default the system's serial ports).
    void setSerialDetection(std::function<QList<USB_INFO>()> detect);
    // Replaces the serial reader's polling interval (200 ms), for tests.
    void setReaderPollInterval(std::chrono::milliseconds interval) { _pollInterval = interval; }
    // Replaces the box's TCP port (5000) of the automatic connection, for tests.
    void setBoxTcpPort(quint16 port) { _tcpPort = port; }

    QTcpSocket* socket() const { return _socket; }
    std::shared_ptr<SerialPortWin> serialPort() const { return _serialPort; }

signals:
    // One chunk of received bytes, at least one byte.
    void inputReceived(const QByteArray& chunk);
    // A connect() or connectToSocket() run is over.
    void connectFinished();
    // The TCP peer closed the connection, the connection broke, or the serial line failed (a
    // pulled cable): the port has no link any more.
    void linkLost();
    // The serial line refused a read, with the system's text; linkLost() follows.
    void inputFailed(const QString& error);

private:
    bool isSerial() const;
    void connectTcp();
    void connectSerial();
    void openSerial(const QString& portName);
    void setSocket(QTcpSocket* socket);
    void bindSocketInput();
    void startSerialInput();
    void stopSerialInput();
    void dropSerialLink(const QString& error);

    BoxLinkContext& _context;
    const int _connectionType;
    bool _listening = false;
    QPointer<QTcpSocket> _socket;
    std::shared_ptr<SerialPortWin> _serialPort;
    std::unique_ptr<SerialPortReaderWin> _serialReader;
    TimerSource* _timers = &TimerSource::system();
    std::function<QList<USB_INFO>()> _detect;
    std::chrono::milliseconds _pollInterval;
    quint16 _tcpPort;
};

} // namespace velmar
