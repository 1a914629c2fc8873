/*
 * Decides which serial ports to offer, lets the user pick one and opens it at the speed that suits
 * its bridge. get_serial_info() supplies the devices with vendor and product numbers as
 * hexadecimal text, and bridgeLineSpeed() matches those against one table that serves both the
 * offer and the speed. The chosen name is kept in the preferences for the next preselection.
 * Opening takes a device path, whereas the device list and the preference hold port names, hence
 * the two conversions between them.
 */
#include "boxlink/com_port_detection.h"

#include "boxlink/box_link_keys.h"
#include "boxlink/serial_port_win.h"
#include "shell/pref_service.h"

#include <QDebug>
#include <QSerialPortInfo>

#include <array>

namespace velmar {

namespace {

struct Bridge {
    quint32 vid;
    quint32 pid;
    qint64 lineSpeed;
};

constexpr std::array<Bridge, 5> KnownBridges{{
    {0x10C4, 0xEA60, 2'000'000},
    {0x0403, 0x6014, 5'000'000},
    {0x0403, 0x6015, 3'000'000},
    {0x1A86, 0x55D3, 4'000'000},
    {0x303A, 0x8170, 2'000'000'000},
}};

// These two cover different cases: the first is for a listed device whose number pair is not in
// the table, the second for a port that is not in the device list at all.
constexpr qint64 UnknownDeviceSpeed = 5'000'000;
constexpr qint64 UndetectedPortSpeed = 2'000'000;

std::optional<quint32> hexNumber(const QString& text) {
    bool ok = false;
    const quint32 value = text.toUInt(&ok, 16);
    return ok ? std::optional(value) : std::nullopt;
}

QString hexText(quint16 value) {
    // Padding to four digits keeps leading zeros, so 0x403 becomes "0403".
    return QStringLiteral("%1").arg(value, 4, 16, QLatin1Char('0')).toUpper();
}

} // namespace

std::optional<qint64> bridgeLineSpeed(const QString& vid, const QString& pid) {
    // Comparing numbers rather than texts makes letter case and leading zeros irrelevant: "403"
    // and "0403" match the same entry.
    const auto vendor = hexNumber(vid);
    const auto product = hexNumber(pid);
    if (!vendor || !product)
        return std::nullopt;
    for (const Bridge& bridge : KnownBridges)
        if (bridge.vid == *vendor && bridge.pid == *product)
            return bridge.lineSpeed;
    return std::nullopt;
}

qint64 lineSpeedForPort(const QList<USB_INFO>& devices, const QString& portName) {
    // The first device with the name settles the speed, even when its pair is unknown.
    for (const USB_INFO& device : devices)
        if (device.portName == portName)
            return bridgeLineSpeed(device.vid, device.pid).value_or(UnknownDeviceSpeed);
    return UndetectedPortSpeed;
}

QStringList offeredPorts(const QList<USB_INFO>& devices) {
    QStringList names;
    // A bridge must be in the table to be offered; the fallback speed of lineSpeedForPort() does
    // not make a device eligible.
    for (const USB_INFO& device : devices)
        if (bridgeLineSpeed(device.vid, device.pid))
            names.append(device.portName);
    return names;
}

QList<USB_INFO> get_serial_info() {
    QList<USB_INFO> devices;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
        // Only devices behind a USB bridge carry vendor and product numbers.
        if (!info.hasVendorIdentifier() || !info.hasProductIdentifier())
            continue;
        devices.append(
            {info.portName(), hexText(info.vendorIdentifier()), hexText(info.productIdentifier())});
    }
    return devices;
}

QString devicePathForPort(const QString& portName) {
    // A name that is already an absolute path stays as it is, so "ttyUSB0" becomes "/dev/ttyUSB0"
    // and converting twice changes nothing.
    if (portName.startsWith(QLatin1Char('/')))
        return portName;
    return QStringLiteral("/dev/") + portName;
}

QString portNameFromDevicePath(const QString& devicePath) {
    const QString prefix = QStringLiteral("/dev/");
    return devicePath.startsWith(prefix) ? devicePath.mid(prefix.size()) : devicePath;
}

void openDialogSerialPort(BoxLinkContext& context, const QList<USB_INFO>& devices,
                          std::function<void(SerialPortDialogResult)> done) {
    const QStringList offered = offeredPorts(devices);
    // This must come before the preselection, because first() needs a list that is not empty. Here
    // done runs before the function returns; otherwise it runs from the dialog's callback.
    if (offered.isEmpty()) {
        context.showToast(QStringLiteral("no velmarBox is detected"));
        done(SerialPortDialogResult::NoBoxDetected);
        return;
    }
    const QString stored = PrefService::getString(keys::SERIAL_PORT).value_or(QString());
    // The stored port may be unplugged now, so it is preselected only while it is among those
    // offered.
    const QString preselected = offered.contains(stored) ? stored : offered.first();
    context.chooseSerialPort(offered, preselected,
                             [done = std::move(done)](SerialPortDialogResult result, QString name) {
                                 // The name is stored before done runs, so done can already read
                                 // the new choice from the preferences. Other results leave the
                                 // stored port untouched.
                                 if (result == SerialPortDialogResult::Started)
                                     PrefService::setString(keys::SERIAL_PORT, name);
                                 done(result);
                             });
}

std::shared_ptr<SerialPortWin> connectToDesctopUsb(const QString& devicePath,
                                                   BoxLinkContext& context,
                                                   const QList<USB_INFO>& devices) {
    // The list is searched by port name, so the "/dev/" prefix has to go first; with it, no device
    // would match and the undetected speed would apply.
    const qint64 speed = lineSpeedForPort(devices, portNameFromDevicePath(devicePath));
    auto port = SerialPortWin::get(devicePath);
    // An open port is closed first so that it is opened again with the speed just determined.
    if (port->opened())
        port->close();
    try {
        port->openWithSettings(speed);
    } catch (const SerialPortError& error) {
        qWarning() << "serial port" << devicePath << error.what() << error.detail();
        context.showToast(QStringLiteral("can't open the serial communication"));
    }
    // The port is returned even when opening failed, so a non-null result does not mean an open
    // line; the caller has to ask opened().
    return port;
}

} // namespace velmar
