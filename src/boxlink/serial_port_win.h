#pragma once

#include "platform/serial_line.h"

#include <QByteArray>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>

namespace velmar {

// An open failure of a serial port. what() is one of the driver's fixed texts ("Port is opened",
// the device path followed by "is not available", "Last error is " and the error number,
// "SetCommState error", ...); detail() says more where the system told more, for example which
// line speed the driver refused.
class SerialPortError : public std::runtime_error {
public:
    SerialPortError(const QString& text, QString detail = {})
        : std::runtime_error(text.toStdString()), _detail(std::move(detail)) {}
    const QString& detail() const { return _detail; }

private:
    QString _detail;
};

// The driver of one serial port to the box: opens it with the box's line settings (the given
// speed, 8 data bits, no parity, one stop bit, no flow control), writes whole buffers, switches
// RTS and closes. Reading is the reader worker's (SerialPortReaderWin), on line().
// One object per device path for the whole process: get() returns the same object again, also
// after it was closed. Used from the user-interface thread.
class SerialPortWin {
public:
    static constexpr qint64 InitialBaudRate = 115200;

    // The process-wide object for `devicePath`, on the system's serial line.
    static std::shared_ptr<SerialPortWin> get(const QString& devicePath);

    // Makes the line of every port that get() creates from now on (by default the system's
    // serial line, also when `factory` is empty); lets tests watch what reaches the line.
    using LineFactory = std::function<std::unique_ptr<SerialLine>()>;
    static void setLineFactory(LineFactory factory);

    // A port on a line of the caller's choice, outside the process-wide map.
    SerialPortWin(QString devicePath, std::unique_ptr<SerialLine> line);
    ~SerialPortWin();
    SerialPortWin(const SerialPortWin&) = delete;
    SerialPortWin& operator=(const SerialPortWin&) = delete;

    const QString& portName() const { return _portName; }
    qint64 baudRate() const { return _baudRate; }
    bool opened() const { return _opened; }

    // Sets the line speed and opens the port; throws SerialPortError.
    void openWithSettings(qint64 baud);
    // Opens the port with the current speed; throws SerialPortError. A failure after the device
    // was opened closes it again, so the port can be opened anew.
    void open();
    // Writes the whole buffer; true when every byte left within the write time-out (1000 ms
    // plus 10 ms a byte per call). False on a closed port, without a write.
    bool writeBytesFromUint8List(const QByteArray& bytes);
    // Raises (true) or clears (false) RTS; false when the line refuses.
    bool setRts(bool on);
    void close();

    // The line for the reader worker; it stays valid while this object lives.
    SerialLine& line() { return *_line; }

private:
    QString _portName;
    std::unique_ptr<SerialLine> _line;
    qint64 _baudRate = InitialBaudRate;
    bool _opened = false;
};

} // namespace velmar
