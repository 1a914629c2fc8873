/*
 * Checks which line speed a serial port gets and how the port is chosen. The USB identifiers of a
 * detected device decide its speed, and ports of known bridges are the ones offered. The dialog
 * test runs against a fake context: its answer is set before a call and the recorded preselection
 * is read after it, while the stored port carries over from one call to the next.
 */
#include "boxlink/box_link_keys.h"
#include "boxlink/com_port_detection.h"
#include "support/fake_box_context.h"
#include "support/temporary_settings.h"

#include <gtest/gtest.h>

namespace velmar {
namespace {

TEST(BridgeLineSpeed, KnowsTheBoxBridges) {
    EXPECT_EQ(bridgeLineSpeed("10C4", "EA60"), 2'000'000);
    EXPECT_EQ(bridgeLineSpeed("0403", "6014"), 5'000'000);
    EXPECT_EQ(bridgeLineSpeed("403", "6015"), 3'000'000); // matched by value
    EXPECT_EQ(bridgeLineSpeed("1a86", "55d3"), 4'000'000);
    EXPECT_EQ(bridgeLineSpeed("303A", "8170"), 2'000'000'000);
    EXPECT_EQ(bridgeLineSpeed("2341", "0043"), std::nullopt);
    // G is no hexadecimal digit; an unreadable identifier ends like an unknown one.
    EXPECT_EQ(bridgeLineSpeed("10G4", "EA60"), std::nullopt);
}

TEST(LineSpeedForPort, TheDetectedDeviceDecides) {
    const QList<USB_INFO> devices{{"ttyUSB3", "0403", "6015"},
                                  {"ttyUSB4", "2341", "0043"},
                                  {"ttyACM0", "303A", "8170"},
                                  {"ttyUSB5", "zz", "6015"}};
    EXPECT_EQ(lineSpeedForPort(devices, "ttyUSB3"), 3'000'000);
    EXPECT_EQ(lineSpeedForPort(devices, "ttyACM0"), 2'000'000'000);
    // A device that is listed but unknown, or whose identifier cannot be read, gets 5,000,000; a
    // port that is not in the list gets 2,000,000.
    EXPECT_EQ(lineSpeedForPort(devices, "ttyUSB4"), 5'000'000);
    EXPECT_EQ(lineSpeedForPort(devices, "ttyUSB5"), 5'000'000);
    EXPECT_EQ(lineSpeedForPort(devices, "ttyUSB9"), 2'000'000);
    EXPECT_EQ(offeredPorts(devices), (QStringList{"ttyUSB3", "ttyACM0"}));
}

TEST(DevicePath, MapsPortNamesToDevicesAndBack) {
    EXPECT_EQ(devicePathForPort("ttyUSB0"), "/dev/ttyUSB0");
    EXPECT_EQ(devicePathForPort("/dev/pts/3"), "/dev/pts/3");
    EXPECT_EQ(portNameFromDevicePath("/dev/ttyUSB0"), "ttyUSB0");
}

TEST(OpenDialogSerialPort, PreselectsTheStoredPortAndStoresTheChoice) {
    test::TemporarySettings settings;
    test::FakeBoxLinkContext context;
    const QList<USB_INFO> devices{{"ttyUSB1", "10C4", "EA60"}, {"ttyUSB7", "10C4", "EA60"}};

    context.serialAnswer = SerialPortDialogResult::Started;
    std::optional<SerialPortDialogResult> result;
    openDialogSerialPort(context, devices, [&](SerialPortDialogResult r) { result = r; });
    EXPECT_EQ(context.preselectedPort, "ttyUSB1");
    EXPECT_EQ(result, SerialPortDialogResult::Started);
    EXPECT_EQ(PrefService::getString(keys::SERIAL_PORT), "ttyUSB1");

    // ttyUSB7 is second in the list, so preselecting it shows that the stored port goes before the
    // first device.
    PrefService::setString(keys::SERIAL_PORT, "ttyUSB7");
    context.serialChoice = "ttyUSB7";
    openDialogSerialPort(context, devices, [&](SerialPortDialogResult r) { result = r; });
    EXPECT_EQ(context.preselectedPort, "ttyUSB7");

    // A stored port that is not among the devices makes the preselection fall back to the first
    // one, and a cancelled dialog leaves the stored name as it was.
    PrefService::setString(keys::SERIAL_PORT, "ttyGONE");
    context.serialAnswer = SerialPortDialogResult::Cancelled;
    openDialogSerialPort(context, devices, [&](SerialPortDialogResult r) { result = r; });
    EXPECT_EQ(context.preselectedPort, "ttyUSB1");
    EXPECT_EQ(result, SerialPortDialogResult::Cancelled);
    EXPECT_EQ(PrefService::getString(keys::SERIAL_PORT), "ttyGONE");
}

} // namespace
} // namespace velmar
