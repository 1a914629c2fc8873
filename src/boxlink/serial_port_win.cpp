/*
 * Keeps one driver object per device path and uses it to open, write to and close a serial line.
 * get() looks the port up in a registry under a mutex and makes it with the current line factory
 * when it is new. open() sets _opened as its last step, after the line is configured and purged,
 * and writing and RTS are refused until then.
 */
#include "boxlink/serial_port_win.h"

#include "platform/tty_serial_line.h"

#include <QMutex>

#include <map>

namespace velmar {

namespace {

std::chrono::milliseconds writeTimeout(qint64 byteCount) {
    // Grows with the size: 84 bytes get 1840 ms.
    return std::chrono::milliseconds(1000 + 10 * byteCount);
}

// The process-wide map of ports and the maker of their lines.
struct PortRegistry {
    // Held by get() and setLineFactory() while they touch `ports` or `lineFactory`.
    QMutex mutex;
    std::map<QString, std::shared_ptr<SerialPortWin>> ports;
    SerialPortWin::LineFactory lineFactory = systemLine;

    static std::unique_ptr<SerialLine> systemLine() { return std::make_unique<TtySerialLine>(); }

    static PortRegistry& instance() {
        static PortRegistry registry;
        return registry;
    }
};

} // namespace

std::shared_ptr<SerialPortWin> SerialPortWin::get(const QString& devicePath) {
    auto& registry = PortRegistry::instance();
    QMutexLocker locker(&registry.mutex);
    // An unknown path gets an empty entry here, filled just below. The map keeps its own share, so
    // a port outlives its last caller.
    auto& port = registry.ports[devicePath];
    if (!port)
        port = std::make_shared<SerialPortWin>(devicePath, registry.lineFactory());
    return port;
}

void SerialPortWin::setLineFactory(LineFactory factory) {
    auto& registry = PortRegistry::instance();
    QMutexLocker locker(&registry.mutex);
    // An empty std::function would throw when get() calls it, hence the fallback.
    registry.lineFactory = factory ? std::move(factory) : PortRegistry::systemLine;
}

SerialPortWin::SerialPortWin(QString devicePath, std::unique_ptr<SerialLine> line)
    : _portName(std::move(devicePath)), _line(std::move(line)) {}

SerialPortWin::~SerialPortWin() {
    close();
}

void SerialPortWin::openWithSettings(qint64 baud) {
    _baudRate = baud;
    open();
}

void SerialPortWin::open() {
    if (_opened)
        throw SerialPortError(QStringLiteral("Port is opened"));
    switch (_line->open(_portName)) {
    case SerialLine::OpenStatus::Opened:
        break;
    case SerialLine::OpenStatus::NotFound:
        throw SerialPortError(_portName + QStringLiteral("is not available"));
    case SerialLine::OpenStatus::Failed:
        throw SerialPortError(QStringLiteral("Last error is %1").arg(_line->lastError()),
                              _line->errorString());
    }
    // The purge runs only once the line has accepted its settings. On failure the error text is
    // fetched before close(), so that closing cannot change it.
    if (!_line->configure(_baudRate) || !_line->purge()) {
        const QString detail = _line->errorString();
        _line->close();
        throw SerialPortError(QStringLiteral("SetCommState error"), detail);
    }
    _opened = true;
}

// Writes in as many calls as the line needs. If the first call takes 60 of 100 bytes, the second
// offers the other 40 with a time-out of 1400 ms. After false, part of the buffer may already have
// left; an empty buffer on an open port gives true.
bool SerialPortWin::writeBytesFromUint8List(const QByteArray& bytes) {
    if (!_opened || !_line->isOpen())
        return false;
    qint64 written = 0;
    while (written < bytes.size()) {
        const qint64 rest = bytes.size() - written;
        const qint64 n = _line->write(bytes.constData() + written, rest, writeTimeout(rest));
        // A call that takes nothing within its time-out means a stalled line: give up rather
        // than block the user interface for ever.
        if (n <= 0)
            return false;
        written += n;
    }
    return true;
}

bool SerialPortWin::setRts(bool on) {
    return _opened && _line->setRts(on);
}

void SerialPortWin::close() {
    // The line is closed but not destroyed, so references from line() stay valid and open() can
    // use it again.
    _line->close();
    _opened = false;
}

} // namespace velmar
