/*
 * Feeds card events to the dispatcher and checks what it makes of them: the box's status, banners,
 * snack bars, table records, restarts and rebuilds of the page. A test calls dispatcher() to build
 * one, passes events through feed() and reads the state from dispatcherUnderTest() or from the
 * lists and counters the fixture fills. These counters run on within a test, so later checks
 * include earlier events. The configuration tests also write an enciphered database file first,
 * then request it and compare the bytes that reach the port.
 */
#include "dispatcher_fixture.h"

#include "busdb/enciphered_json_file.h"
#include "cards/cards_keys.h"
#include "firmware/firmware_keys.h"
#include "mainwindow/mainwindow_keys.h"

#include <QDir>
#include <QFile>

using namespace velmar;
using namespace velmar::test;
namespace window_keys = velmar::mainwindow_keys;

namespace {

// A kind-4 event: software version "01.02", mode, MAC 24:6F:28:0A:1B:FF, hardware "03.01", NVS.
CardEvent boxVersion(int mode, int extra = 64 - 21) {
    // The 21 values after the kind are two zeros, five version characters, the mode and a zero,
    // six MAC bytes, five hardware characters and the NVS percentage. Zeros fill the rest, so the
    // default of 64 - 21 = 43 gives 64 values after the kind.
    CardEvent event{BoxVersion, 0, 0};
    for (char c : QByteArray("01.02"))
        event << c;
    event << mode << 0 << 0x24 << 0x6F << 0x28 << 0x0A << 0x1B << 0xFF;
    for (char c : QByteArray("03.01"))
        event << c;
    event << 57;
    event += QList<qint64>(extra, 0);
    return event;
}

} // namespace

TEST_F(DispatcherTest, BoxVersion) {
    dispatcher();
    feed({boxVersion(2)});
    const BoxStatus& status = dispatcherUnderTest().boxStatus();
    EXPECT_EQ(status.boxInfo.stringMac, "24:6F:28:0A:1B:FF");
    EXPECT_EQ(status.boxInfo.stringSwVersion, "01.02");
    EXPECT_EQ(status.boxInfo.stringHwVersion, "03.01");
    EXPECT_EQ(PrefService::getString(firmware_keys::HW_VERSION), "03.01");
    EXPECT_EQ(status.boxInfo.stringNvsMemory, "57%");
    EXPECT_EQ(status.velmarBoxModeIndex, 2);
    EXPECT_TRUE(status.boClientConnected);
    EXPECT_TRUE(banners.isEmpty());
    EXPECT_EQ(rebuilds, 1);

    // The 46 bytes of the box-version record carry the same fields.
    feed({boxVersion(3, 46 - 21), boxVersion(1)});
    // Modes 3 and 1 each raise the standalone banner, while mode 2 above raised none. The banner
    // is shown for each event, even when the one before it already said the same.
    EXPECT_EQ(banners, QStringList(2, "VelmarBox is running in standalone mode"));
    EXPECT_EQ(dispatcherUnderTest().boxStatus().velmarBoxModeIndex, 1);
}

TEST_F(DispatcherTest, BoxInformationRecord) {
    dispatcher();
    feed({{BoxInformation, 5, 0x15, 0x23, 0x4A, 0xDE, 0xAD, 0xBE, 0xEF, 0x01, 2},
          {BoxInformation, 2, 0x15, 0x23, 0x4A, 0xDE, 0xAD, 0xBE, 0xEF, 0x01, 0}});
    ASSERT_EQ(records.size(), 2);
    // Each version byte splits into its two hexadecimal digits: 0x15 gives 01.05 and 0x4A gives
    // 04.0A. The error value 5 is binary 101, so the outer two flags are set and ROMErr is clear.
    EXPECT_EQ(records[0], (QStringList{"ODHINFODATA", "0", "0", "01.05", "02.03", "04.0A",
                                       "DE.AD.BE.EF", "2", "EEprErr:01/ROMErr:00/RAMErr:01"}));
    // With 0 as the event's last value the fifth byte, 01, belongs to the number; with 2, in the
    // record before, it is left out. The error value 2 is binary 010, which sets ROMErr alone.
    EXPECT_EQ(records[1][6], "DE.AD.BE.EF.01");
    EXPECT_EQ(records[1][7], "0");
    EXPECT_EQ(records[1][8], "EEprErr:00/ROMErr:01/RAMErr:00");
    EXPECT_EQ(rebuilds, 0);
}

TEST_F(DispatcherTest, BusStatusSnackBarsReplaceEachOther) {
    dispatcher();
    feed({{BusStatus, 1, 1, 0, 0}});
    ASSERT_EQ(snackBars.size(), 1);
    EXPECT_EQ(snackBars[0].text, "can bus channel 1  is stopped");
    EXPECT_EQ(snackBars[0].source, SnackBarNotice::BusStatus);
    EXPECT_EQ(snackBars[0].actionText, "ok");
    EXPECT_EQ(snackBars[0].durationMs, 6000);
    EXPECT_EQ(snackBars[0].fontSize, 15);
    EXPECT_TRUE(snackBars[0].bold);
    EXPECT_TRUE(removedSnackBars.isEmpty());

    feed({{BusStatus, 0, 0, 0xAB, 6}, {BusStatus, 0, 0, 0, 0}, {BusStatus, 1, 2, 0, 0}});
    // Four bus events give three snack bars: the last one, with the values 1 and 2, shows none but
    // still removes the one before it. The very first had nothing to remove, which leaves three
    // removals.
    ASSERT_EQ(snackBars.size(), 3);
    EXPECT_EQ(snackBars[1].text, "Receive channel 0 FIFO 3  is full");
    EXPECT_EQ(snackBars[2].text, "can bus channel 0  is recovered");
    EXPECT_EQ(removedSnackBars.size(), 3) << "each new bus status removes the previous one";
    EXPECT_EQ(dispatcherUnderTest().boxStatus().scaffoldCounter2, 1);
}

TEST_F(DispatcherTest, BottomBarSwitchStates) {
    dispatcher();
    BoxStatus& status = dispatcherUnderTest().boxStatus();
    status.bottomSwitchAssignments[1] = SlotAssignment{2, 1}; // tab 2: Mode of 0x1A0
    // Packs the mode as a field that starts at bit 6 and runs into the next byte: the low two bits
    // go to the top of the first byte, the rest to the bottom of the second. Mode 3 gives C0 00,
    // mode 5 would give 40 01.
    const auto bottomBar = [](qint64 mode) {
        return CardEvent{BottomBarValue, 2, (mode & 3) << 6, mode >> 2, 0, 0, 0, 0, 0, 0};
    };
    feed({bottomBar(0)});
    EXPECT_EQ(status.bottomSwitchStates[2], 1);
    feed({bottomBar(0)});
    EXPECT_EQ(status.bottomSwitchStates[2], 1);
    feed({bottomBar(3)});
    EXPECT_EQ(status.bottomSwitchStates[2], 0);
    EXPECT_EQ(status.bottomSwitchValues[1], 3);
    // Three events but two rebuilds: the repeated mode 0 changes no switch state and so leaves the
    // page alone.
    EXPECT_EQ(rebuilds, 2);
    EXPECT_EQ(status.bottomSwitchStates[1], 0) << "other tabs keep their state";
}

TEST_F(DispatcherTest, StatusFlagsLedsAndNfc) {
    QStringList lines;
    for (int i = 0; i < 17; ++i)
        lines << QStringLiteral("Filler%1").arg(i);
    const auto modelWith = [&](const QStringList& names) {
        QList<FieldSpec> fields;
        for (const QString& name : names)
            fields.append({name, 1});
        return std::make_shared<CardModel>(
            QList<CardMessage>{message("TX LIN Message  Status:  0x01", 1, 8, fields)}, true);
    };
    dispatcher(modelWith(lines + QStringList{"StatusTageDRLIN"}));
    // The lowest byte, 02, sets the first LED to 2. Counted from the lowest, bytes 3 to 6 are 78,
    // 56, 34 and 12, which is the order in which the NFC number is written.
    const quint64 flags = 0x0012345678000002ULL;
    feed({{StatusFlags, qint64(flags)}});
    const IconSlots& icons = dispatcherUnderTest().iconSlots();
    EXPECT_EQ(icons.iconLedStates[0], 2);
    EXPECT_EQ(icons.iconLedStates[1], 0);
    EXPECT_TRUE(records.isEmpty());
    EXPECT_EQ(rebuilds, 0);

    // The same flags gave no NFC record before; with this icon's state at 2 they do. The clock is
    // set because the record carries the time of day.
    dispatcherUnderTest().iconSlots().iconLedStates[4] = 2;
    clock.setNow(QDateTime(QDate(2026, 12, 14), QTime(9, 8, 7, 654)));
    feed({{StatusFlags, qint64(flags)}});
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records[0], (QStringList{"ODHINFODATANFCUID", "09:08:07.654", "78.56.34.12"}));
    EXPECT_EQ(dispatcherUnderTest().boxStatus().zivInfoProfil.stringNfcUid, "78.56.34.12");

    // Only 17 field lines: the LEDs stay as they are.
    dispatcher(modelWith(lines));
    feed({{StatusFlags, 3}});
    EXPECT_EQ(dispatcherUnderTest().iconSlots().iconLedStates[0], 0);
    EXPECT_EQ(dispatcherUnderTest().iconSlots().iconLedStates[1], 0);
}

TEST_F(DispatcherTest, NoDataResetAndMessageBuilt) {
    dispatcher();
    feed({{NoData}});
    EXPECT_EQ(rebuilds, 1);
    EXPECT_TRUE(restarts.isEmpty());
    EXPECT_EQ(dispatcherUnderTest().boxStatus().bottomSwitchStates[0], 0);

    // The first no-data event only rebuilt the page, since the box was not silent. Now the same
    // event also asks for a restart and sets the indicator in switch state 0.
    boxSilent = true;
    PrefService::setBool(window_keys::CONFIG_CHANGER, true);
    feed({{NoData}});
    EXPECT_EQ(restarts, QList<bool>{true});
    EXPECT_EQ(dispatcherUnderTest().boxStatus().bottomSwitchStates[0], 1);

    feed({{BoxReset}, {MessageBuilt, 1}});
    EXPECT_EQ(restarts, (QList<bool>{true, true}));
    EXPECT_EQ(sheetSizes, QList<double>{1.0});
    EXPECT_EQ(rebuilds, 3);
}

// Frames after a silence clear the no-data indicator even where no signal icon is assigned (only
// icons post kind 0): live and relayed frames alike.
TEST_F(DispatcherTest, FramesAfterASilenceClearTheNoDataIndicator) {
    dispatcher();
    for (const CardEvent& frame : {liveFrame(0x1A0, 1'000'000, {1}, 0x88, 2),
                                   relayedFrame("12:00:00.000", 0x1A0, {1}, 0, 2)}) {
        boxSilent = true;
        feed({{NoData}});
        ASSERT_EQ(dispatcherUnderTest().boxStatus().bottomSwitchStates[0], 1);
        const int before = rebuilds;
        feed({frame});
        EXPECT_FALSE(boxSilent);
        EXPECT_EQ(dispatcherUnderTest().boxStatus().bottomSwitchStates[0], 0);
        // Clearing the indicator costs exactly one rebuild. The silence is set up again in each
        // pass because the frame itself ends it.
        EXPECT_EQ(rebuilds, before + 1);
    }
}

// --- kind 16: configuration request ---

class ConfigurationRequestTest : public DispatcherTest {
protected:
    void SetUp() override {
        // The base fixture is set up first; the preferences then point the database folder at the
        // temporary one and select demo.json for CAN and lin.json for LIN, the names that store()
        // writes.
        DispatcherTest::SetUp();
        PrefService::setString(APPL_LOCALPATH, settings.folder());
        PrefService::setString(CAN_DATABASES_SELECTED, "demo");
        PrefService::setString(LIN_DATABASES_SELECTED, "lin");
    }

    void store(const QString& name, const nlohmann::ordered_json& file) {
        EncipheredJsonFile::write(settings.folder() + "/" + name + ".json", file, "test");
    }

    // Each byte holds its own index, so a shifted or missing byte shows up in the comparison. Byte
    // 20 is the exception: it holds the character 0, which the dispatcher replaces with the
    // channel's digit.
    static nlohmann::ordered_json configuration(int length) {
        nlohmann::ordered_json bytes = nlohmann::ordered_json::array();
        for (int i = 0; i < length; ++i)
            bytes.push_back(i == 20 ? 0x30 : i);
        return bytes;
    }
};

TEST_F(ConfigurationRequestTest, CanConfigurationOnChannel1) {
    PrefService::setString(CAN_CHANNEL, "channel1");
    store("demo", {{"VelmarBoxData", configuration(40)}, {"obj_dlc", {8, 8, 2}}});
    dispatcher();
    feed({{ConfigurationRequest}});
    ASSERT_EQ(port.sent.size(), 1);
    QByteArray expected;
    // On channel1 byte 20 goes out as the character 1 (0x31), and the other 39 bytes stay as
    // stored.
    for (int i = 0; i < 40; ++i)
        expected.append(char(i == 20 ? 0x31 : i));
    EXPECT_EQ(port.sent[0], expected);
    // The three entries of obj_dlc give the count "3" and one filter entry "1" for each message.
    EXPECT_EQ(PrefService::getString(cards_keys::PREF_CAN_NUMBER), "3");
    EXPECT_EQ(PrefService::getStringList(window_keys::FILTER_PREF), QStringList(3, "1"));
    EXPECT_EQ(PrefService::getBool(window_keys::CONFIG_CHANGER), true);
    EXPECT_EQ(rebuilds, 0);

    PrefService::setString(CAN_CHANNEL, "channel0");
    feed({{ConfigurationRequest}});
    ASSERT_EQ(port.sent.size(), 2);
    EXPECT_EQ(port.sent[1].at(20), 0x30);
}

TEST_F(ConfigurationRequestTest, LinConfiguration) {
    PrefService::setString(CAN_LIN, LIN_VARIANT);
    store("lin", {{"VelmarBoxData", configuration(30)},
                  {"nadList", {"Door: 1A", "Seat: 02"}},
                  {"nadDataPos", 1},
                  {"SCHEDULER_LIST", {"Normal", "Diag"}}});
    dispatcher();
    feed({{ConfigurationRequest}});
    ASSERT_EQ(port.sent.size(), 1);
    EXPECT_EQ(PrefService::getStringList(window_keys::NAD_LIST),
              (QStringList{"Door: 1A", "Seat: 02"}));
    // nadDataPos from the file becomes the selected position in the NAD list, here the second
    // entry.
    EXPECT_EQ(PrefService::getInt(window_keys::NAD_SELECTED), 1);
    EXPECT_EQ(PrefService::getStringList(window_keys::SCHEDULER_LIST),
              (QStringList{"Normal", "Diag"}));
    EXPECT_EQ(PrefService::getStringList(window_keys::FILTER_PREF), QStringList(2, "1"));
}

TEST_F(ConfigurationRequestTest, NothingSentWhenAnythingIsMissing) {
    // Twenty bytes have the indexes 0 to 19, one short of the channel's byte.
    store("demo", {{"VelmarBoxData", configuration(20)}}); // byte 20 missing
    dispatcher();
    feed({{ConfigurationRequest}});
    EXPECT_TRUE(port.sent.isEmpty());
    // has_value() shows that the flag was never written, which a stored false would not. It is set
    // only along with a configuration that was sent.
    EXPECT_FALSE(PrefService::getBool(window_keys::CONFIG_CHANGER).has_value());

    // 300 does not fit in a byte. The next file lacks the configuration altogether, and the two
    // cases after it are a file that cannot be deciphered and a database that does not exist.
    store("demo", {{"VelmarBoxData", {1, 2, 300}}});
    feed({{ConfigurationRequest}});
    store("demo", {{"obj_dlc", {8}}});
    feed({{ConfigurationRequest}});
    QFile damaged(settings.folder() + "/demo.json");
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("AES not really");
    damaged.close();
    feed({{ConfigurationRequest}});
    PrefService::setString(CAN_DATABASES_SELECTED, "absent");
    feed({{ConfigurationRequest}});
    EXPECT_TRUE(port.sent.isEmpty());

    PrefService::setString(CAN_DATABASES_SELECTED, "demo");
    store("demo", {{"VelmarBoxData", configuration(40)}});
    // The file is complete this time, so the absent port alone keeps the configuration from being
    // sent and the flag from being set.
    withPort = false;
    dispatcher();
    feed({{ConfigurationRequest}});
    EXPECT_TRUE(port.sent.isEmpty());
    EXPECT_FALSE(PrefService::getBool(window_keys::CONFIG_CHANGER).has_value());
}
