#pragma once

#include "boxlink/box_link_context.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace velmar {

class SerialPortWin;

// One detected serial device: its port name and the USB vendor and product numbers of the
// device behind it as hexadecimal texts (for example "10C4" and "EA60").
struct USB_INFO {
    QString portName;
    QString vid;
    QString pid;

    bool operator==(const USB_INFO&) const = default;
};

// The line speed of a known USB serial bridge of the box, matched on the numeric values of the
// vendor and product texts; nullopt for another device or texts that are not hexadecimal.
std::optional<qint64> bridgeLineSpeed(const QString& vid, const QString& pid);

// The line speed to open `portName` with: its bridge's speed, 5,000,000 for another detected
// device, 2,000,000 when no detected device has that name.
qint64 lineSpeedForPort(const QList<USB_INFO>& devices, const QString& portName);

// The port names of the known bridges among `devices`, in detection order.
QStringList offeredPorts(const QList<USB_INFO>& devices);

// The serial devices of the machine with their USB numbers, in the system's order.
QList<USB_INFO> get_serial_info();

// The device path of a port name ("ttyUSB0" is "/dev/ttyUSB0"; an absolute path stays as it is)
// and back.
QString devicePathForPort(const QString& portName);
QString portNameFromDevicePath(const QString& devicePath);

// The serial-port dialog over the known bridges among `devices`: preselects SERIAL_PORT when it
// is offered, otherwise the first name; on "start" stores the choice in SERIAL_PORT. When
// nothing is offered it shows "no velmarBox is detected" and answers NoBoxDetected.
void openDialogSerialPort(BoxLinkContext& context, const QList<USB_INFO>& devices,
                          std::function<void(SerialPortDialogResult)> done);

// Opens the port at `devicePath` at the speed its bridge needs (see lineSpeedForPort), closing
// it first when it is open. A failure shows "can't open the serial communication"; the port
// object is returned opened or not.
std::shared_ptr<SerialPortWin> connectToDesctopUsb(const QString& devicePath,
                                                   BoxLinkContext& context,
                                                   const QList<USB_INFO>& devices);

} // namespace velmar
