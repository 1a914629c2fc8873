/*
 * Checks the state behind the settings page by three outputs: what its methods return, what they
 * leave in PrefService and which commands reach a fake box. The fixture's tests give the page a
 * port connected over TCP; the others give it a null port. Whether a value lasts is checked by
 * building another StatePrefPages over the same store, as a page takes its values from there when
 * it is built. Stored values a test prepares must therefore be written before the page is
 * constructed, and the temporary settings must exist before both.
 */
#include "settingspage/state_pref_pages.h"

#include "boxlink/mqtt_keys.h"
#include "boxlink/mqtt_server_tag.h"
#include "settingspage/settings_page_keys.h"
#include "shell/pref_service.h"
#include "support/box_port_over_tcp.h"
#include "support/qt_print.h"
#include "support/temporary_app_data.h"
#include "support/temporary_settings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace velmar {
namespace {

namespace spk = settings_page_keys;

// Free memory handed to the pages, in bytes. The LL suffix makes the product 64 bits wide, since
// 8,589,934,592 does not fit in 32. Half of it, 4096 MB, is the buffer cap the tests below expect.
constexpr qint64 FREE_MEMORY = 8LL * 1073741824;

// Gives a missing key a text of its own, so that a test can tell "never stored" from "stored as an
// empty string".
QString stored(const char* key) {
    return PrefService::getString(QString::fromLatin1(key)).value_or(QStringLiteral("<absent>"));
}

// The page's state over a box port whose far end is the fake box.
class StatePrefPagesBoxTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The macro ends SetUp when an assertion inside connect() fails; otherwise the count below
        // would be taken on a broken link.
        ASSERT_NO_FATAL_FAILURE(link.connect());
        // Commands that have arrived by now belong to connecting. Their number is the offset at
        // which commandsSent() starts.
        _before = link.box.commands().size();
    }

    // The commands the box received since the test began, in arrival order.
    QList<QByteArray> commandsSent(int expected) {
        // Commands travel over TCP, so the list may still be short when the page's call returns.
        // mid() then returns everything after the offset, not just the expected number, so a
        // surplus command that has arrived makes the comparison fail.
        link.box.waitForCommands(int(_before) + expected);
        return link.box.commands().mid(_before);
    }

    test::TemporaryAppData appData;
    test::TemporarySettings settings;
    // The tests pass the address of this member's port to the page. The page is a local of the
    // test body and so is gone before the fixture destroys the link.
    test::BoxPortOverTcp link;

private:
    qsizetype _before = 0;
};

TEST_F(StatePrefPagesBoxTest, EachCommunicationChangeSendsItsExactCommand) {
    StatePrefPages page(&link.port, FREE_MEMORY);
    page.onVariantChosen(QStringLiteral("LIN Variant"));
    page.onVariantChosen(QStringLiteral("CAN Variant"));
    // The trailing space is part of the option's text: it is stored unchanged and still selects a
    // baud rate command.
    page.onCanBaudChosen(QStringLiteral("50KBITS "));
    page.onCanFdNominalBaudChosen(QStringLiteral("CAN 1000K"));
    page.onCanFdDataBaudChosen(QStringLiteral("CAN DATA 10M"));
    page.onBitRateSwitch(false);
    page.onBitRateSwitch(true);
    page.onCanFdPayloadChosen(QStringLiteral("CAN_PLSIZE_12"));
    page.onIsoTpPayloadChosen(QStringLiteral("CAN_PLSIZE_12"));
    // Mixed spellings on purpose. In the command each identifier loses its prefix and is padded to
    // eight digits with its letter case kept, so "7e1" becomes 000007e1. In the store "7e1" stays
    // as typed, while the prefix of "0X7E9" becomes "0x".
    page.applyIsoTpIds({"0x7E0", "0x7E8", "7e1", "0X7E9"});
    // 0x4B00 is 19200 in decimal. The command carries the hexadecimal digits padded to eight, and
    // the store keeps the text as typed.
    page.applyLinBaudRate(QStringLiteral("0x4B00"));
    page.onSeedKeySwitch(true);
    page.onSeedKeySwitch(false);
    page.resetBox();

    // One command for each of the fourteen calls above, in call order. Payload commands carry a
    // code rather than the size: CAN_PLSIZE_12 is sent as 1 here, and CAN_PLSIZE_8 as 0 in the
    // next test.
    const QList<QByteArray> expected{
        "SET_VARIANTL",         "SET_VARIANTC",
        "CAN_BAUDRATE1",        "CAN_FD_Nominal_BAUDRATE3",
        "CAN_FD_BAUDRATE10",    "CANFD_PREF_TAG0",
        "CANFD_PREF_TAG1",      "CAN1_FD_payload1",
        "isoTp_payload1",       "ISOTP_TAG000007E0000007E8000007e1000007E9",
        "LIN_BAUDRATE00004B00", "SEED_KEY_PREF_TAG1",
        "SEED_KEY_PREF_TAG0",   "RESET_BOX_VARIANT"};
    EXPECT_EQ(commandsSent(int(expected.size())), expected);
    EXPECT_TRUE(page.settingsChanged());

    EXPECT_EQ(stored(spk::CAN_LIN), QStringLiteral("CAN Variant"));
    EXPECT_EQ(stored(spk::CAN_BAUDRATE), QStringLiteral("50KBITS "));
    // The switch went off and then on, so both keys must show the later state, one as text and the
    // other as a bool.
    EXPECT_EQ(stored(spk::CANFD_PREF_TAG), QStringLiteral("1"));
    EXPECT_EQ(PrefService::getBool(spk::CANFD_PREF_TAG0), true);
    EXPECT_EQ(stored(spk::ISOTP_TAG), QStringLiteral("0x7E0/0x7E8/7e1/0x7E9"));
    EXPECT_EQ(stored(spk::LIN_BAUDRATE), QStringLiteral("0x4B00"));
    EXPECT_EQ(PrefService::getBool(spk::SEED_KEY_PREF_TAG), false);
}

TEST_F(StatePrefPagesBoxTest, RefusedValuesReachNeitherTheBoxNorTheStore) {
    // Stored before the page is built, so that the page opens with 12 as the limit for the ISO-TP
    // payload.
    PrefService::setString(spk::CAN1_FD_PAYLOAD, QStringLiteral("CAN_PLSIZE_12"));
    StatePrefPages page(&link.port, FREE_MEMORY);

    EXPECT_EQ(page.onIsoTpPayloadChosen(QStringLiteral("CAN_PLSIZE_16")),
              QString::fromLatin1(StatePrefPages::ISO_TP_PAYLOAD_TOO_LARGE));
    // After refusing 16 the ISO-TP key holds the CAN FD payload's own size, the largest that fits.
    EXPECT_EQ(stored(spk::ISOTP_PAYLOAD), QStringLiteral("CAN_PLSIZE_12"));
    EXPECT_FALSE(page.settingsChanged());

    // 2399 lies just under 2400, which is accepted further down; 20001 and 25000 are too high, and
    // "abc" is no number.
    for (const char* rate : {"2399", "20001", "25000", "abc"})
        EXPECT_EQ(page.applyLinBaudRate(QString::fromLatin1(rate)),
                  QString::fromLatin1(StatePrefPages::LIN_BAUD_OUT_OF_RANGE));
    EXPECT_EQ(stored(spk::LIN_BAUDRATE), QStringLiteral("<absent>"));
    // True although no rate was stored: a refused LIN rate counts as a change here, while the
    // refused payload above did not. The flag is thus no proof that something was written.
    EXPECT_TRUE(page.settingsChanged());

    // The G in "0x5G0" is no hexadecimal digit. One bad identifier refuses all four, so the key
    // stays absent.
    EXPECT_EQ(page.applyIsoTpIds({"0x500", "0x501", "0x5G0", "0x501"}),
              QString::fromLatin1(StatePrefPages::INVALID_IDENTIFIER));
    EXPECT_EQ(stored(spk::ISOTP_TAG), QStringLiteral("<absent>"));

    // Lowering the CAN FD payload below the ISO-TP payload is accepted.
    page.onCanFdPayloadChosen(QStringLiteral("CAN_PLSIZE_8"));
    page.applyLinBaudRate(QStringLiteral("2400"));
    // Commands arrive in the order they were sent, so one sent by a refused call would stand ahead
    // of these two and break the comparison.
    EXPECT_EQ(commandsSent(2), (QList<QByteArray>{"CAN1_FD_payload0", "LIN_BAUDRATE00002400"}));
}

TEST(StatePrefPagesTest, WithoutABoxEveryChangeIsStoredAndNothingBreaks) {
    test::TemporarySettings settings;
    StatePrefPages page(nullptr, FREE_MEMORY);
    EXPECT_FALSE(page.settingsChanged());
    page.onCanBaudChosen(QStringLiteral("1MBITS"));
    // With a null port there is nothing to send to; the call must simply return.
    page.resetBox();
    EXPECT_EQ(stored(spk::CAN_BAUDRATE), QStringLiteral("1MBITS"));
    EXPECT_TRUE(page.settingsChanged());
}

TEST(StatePrefPagesTest, OpensWithTheDefaultsOfAnEmptyStore) {
    test::TemporaryAppData appData;
    test::TemporarySettings settings;
    StatePrefPages page(nullptr, FREE_MEMORY);
    const StatePrefPages::IsoTpIds& ids = page.isoTpIds();
    // Both channels fall back to the same pair, 0x500 to send and 0x501 to receive.
    EXPECT_EQ(QStringList({ids.tx0, ids.rx0, ids.tx1, ids.rx1}),
              QStringList({"0x500", "0x501", "0x500", "0x501"}));
    const StatePrefPages::MqttFields& mqtt = page.mqtt();
    EXPECT_EQ(QStringList({mqtt.host, mqtt.port, mqtt.user, mqtt.password, mqtt.topic}),
              QStringList({"127.0.0.1", "1883", "", "", "Room0"}));
    EXPECT_EQ(page.localServerIp(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(page.localServerPort(), QStringLiteral("4040"));
    EXPECT_EQ(page.linBaud(), QStringLiteral("19200"));
    EXPECT_EQ(page.notificationId(), QStringLiteral("0xAA"));
    EXPECT_EQ(page.canBaud(), QStringLiteral("25KBITS"));
    EXPECT_EQ(page.securityLevel(), QStringLiteral("Security 1"));
    EXPECT_TRUE(page.localServerEnabled());
    EXPECT_FALSE(page.mqttEnabled());
    // The units differ: free memory is given in GB, the buffer size on the next line in MB.
    EXPECT_DOUBLE_EQ(page.availableIntInput(), 8.0);
    EXPECT_DOUBLE_EQ(page.simpleIntInput(), 4096.0); // half of the free 8 GB
}

TEST(StatePrefPagesTest, IsoTpIdsShowTheirOwnPartsAndDefaultsForMissingOnes) {
    test::TemporarySettings settings;
    PrefService::setString(spk::ISOTP_TAG, QStringLiteral("0x7E0/0x7E8/0x7E1/0x7E9"));
    // The page is a temporary that dies at the end of this statement. Plain auto makes a copy,
    // which a reference into the page would not survive.
    const auto ids = StatePrefPages(nullptr, FREE_MEMORY).isoTpIds();
    EXPECT_EQ(QStringList({ids.tx0, ids.rx0, ids.tx1, ids.rx1}),
              QStringList({"0x7E0", "0x7E8", "0x7E1", "0x7E9"}));
    // With two parts stored, the first channel takes them and the second gets 0x500 and 0x501, not
    // a repeat of the first.
    PrefService::setString(spk::ISOTP_TAG, QStringLiteral("0x7E0/0x7E8"));
    const auto shortIds = StatePrefPages(nullptr, FREE_MEMORY).isoTpIds();
    EXPECT_EQ(QStringList({shortIds.tx0, shortIds.rx0, shortIds.tx1, shortIds.rx1}),
              QStringList({"0x7E0", "0x7E8", "0x500", "0x501"}));
}

TEST(StatePrefPagesTest, MqttSettingsRoundTripWithSlashesInTopicAndPassword) {
    test::TemporaryAppData appData;
    test::TemporarySettings settings;
    {
        StatePrefPages page(nullptr, FREE_MEMORY);
        EXPECT_EQ(page.applyMqtt({"broker.lan", "8883", "ann", "pa/ss/word", "bench/room/1"}),
                  std::nullopt);
        EXPECT_TRUE(page.settingsChanged());
    }
    // The password must not be readable in the stored text, yet the new page below has to give it
    // back unchanged.
    EXPECT_FALSE(stored(MQTT_SERVER_TAG).contains(QStringLiteral("pa/ss/word")));
    const auto mqtt = StatePrefPages(nullptr, FREE_MEMORY).mqtt();
    EXPECT_EQ(QStringList({mqtt.host, mqtt.port, mqtt.user, mqtt.password, mqtt.topic}),
              QStringList({"broker.lan", "8883", "ann", "pa/ss/word", "bench/room/1"}));
    // Reads the same key without the page, to show that both readers agree on the stored form,
    // slashes included.
    const MqttBrokerSettings broker = MqttServerTag::read();
    EXPECT_EQ(broker.password, QStringLiteral("pa/ss/word"));
    EXPECT_EQ(broker.topic, QStringLiteral("bench/room/1"));

    // The old joined form, with a clear password, still reads.
    PrefService::setString(MQTT_SERVER_TAG, QStringLiteral("10.0.0.2/1884/bob/secret/Room7"));
    const auto old = StatePrefPages(nullptr, FREE_MEMORY).mqtt();
    EXPECT_EQ(QStringList({old.host, old.port, old.user, old.password, old.topic}),
              QStringList({"10.0.0.2", "1884", "bob", "secret", "Room7"}));

    StatePrefPages page(nullptr, FREE_MEMORY);
    // A slash is refused in the host, though the password and the topic may hold one.
    EXPECT_EQ(page.applyMqtt({"a/b", "1883", "", "", "t"}),
              QString::fromLatin1(StatePrefPages::INVALID_BROKER));
    // 65535 is the highest TCP port, so this is the first number beyond the range.
    EXPECT_EQ(page.applyMqtt({"host", "65536", "", "", "t"}),
              QString::fromLatin1(StatePrefPages::INVALID_PORT));
    // Neither refusal marks this page as changed, unlike a refused LIN rate or work folder.
    EXPECT_FALSE(page.settingsChanged());
}

TEST(StatePrefPagesTest, TypedWorkFolderMustExist) {
    test::TemporarySettings settings;
    QTemporaryDir folder;
    StatePrefPages page(nullptr, FREE_MEMORY);
    EXPECT_EQ(page.applyWorkFolder(folder.filePath(QStringLiteral("missing"))),
              QString::fromLatin1(StatePrefPages::FOLDER_DOES_NOT_EXIST));
    EXPECT_EQ(stored(spk::APPL_WORK_LOCAL_PATH), QStringLiteral("<absent>"));
    // The refused folder was not stored, but the attempt already counts as a change.
    EXPECT_TRUE(page.settingsChanged());
    EXPECT_EQ(page.applyWorkFolder(folder.path()), std::nullopt);
    EXPECT_EQ(stored(spk::APPL_WORK_LOCAL_PATH), folder.path());

    // A typed folder is used as it stands; a picked one only becomes the parent, and the work path
    // is the Velmar_data folder inside it.
    EXPECT_EQ(page.choosePickedWorkFolder(folder.path()), std::nullopt);
    EXPECT_EQ(page.workPath(), QDir(folder.path()).filePath(QStringLiteral("Velmar_data")));
    EXPECT_EQ(stored(spk::APPL_WORK_LOCAL_PATH), page.workPath());
}

TEST(StatePrefPagesTest, TraceBufferIsCappedToHalfTheFreeMemoryAndStoredInBytes) {
    // 8 GiB free: the cap is 4 GiB, 4096 MB.
    constexpr double CAP_BYTES = 4.0 * 1073741824.0;
    // One stored size before opening, with what the page shows in MB and what the store holds
    // afterwards in bytes. An empty storedAfter means the key must still be absent.
    struct Opening {
        const char* what;
        std::optional<double> stored;
        double shownMb;
        std::optional<double> storedAfter;
    };
    // Twice the free memory is 16 GiB: the page shows 4096 MB and the store is rewritten to
    // 4,294,967,296 bytes. 1024 MB is under the cap, so its 1,073,741,824 bytes stay untouched.
    const Opening openings[] = {
        {"none stored: the cap, not stored", std::nullopt, 4096.0, std::nullopt},
        {"twice the free memory", 2.0 * double(FREE_MEMORY), 4096.0, CAP_BYTES},
        {"the free memory itself", double(FREE_MEMORY), 4096.0, CAP_BYTES},
        {"below the cap", 1024.0 * 1048576.0, 1024.0, 1024.0 * 1048576.0},
    };
    for (const Opening& opening : openings) {
        SCOPED_TRACE(opening.what);
        // New settings for each row, so that a size written by one opening is not loaded by the
        // next.
        test::TemporarySettings settings;
        if (opening.stored)
            PrefService::setDouble(spk::MEMORY_PREF_TAG, *opening.stored);
        // Building the page is enough to lower the stored size; no method has to be called for it.
        const StatePrefPages page(nullptr, FREE_MEMORY);
        EXPECT_DOUBLE_EQ(page.simpleIntInput(), opening.shownMb);
        EXPECT_EQ(PrefService::getDouble(spk::MEMORY_PREF_TAG), opening.storedAfter);
        EXPECT_DOUBLE_EQ(page.bufferCapMb(), 4096.0);
    }
}

// A size from the stepper is stored as it stands, also above the cap that "+" stops at: the page
// then says so, and it is lowered to the cap only at the next opening (or by the trace's start).
TEST(StatePrefPagesTest, AnEnteredTraceBufferIsStoredAsItStandsAndNotedAboveTheCap) {
    constexpr double MB = 1048576.0;
    test::TemporarySettings settings;
    StatePrefPages page(nullptr, FREE_MEMORY);
    EXPECT_DOUBLE_EQ(page.bufferStepCeilingMb(), 4096.0);
    // Text that is no number is rejected before it touches the store or the changed flag.
    EXPECT_FALSE(page.applyMemoryBuffer(QStringLiteral("lots")));
    EXPECT_FALSE(page.settingsChanged());
    struct Entered {
        const char* text;
        double mb;
        bool noted;
    };
    // The texts carry a comma between thousands, which the parser has to accept. 4,096.0 equals
    // the cap and gets no note, 4,096.1 does: the note needs a size strictly above the cap.
    for (const Entered& entered :
         {Entered{"1,024.0", 1024.0, false}, Entered{"4,096.0", 4096.0, false},
          Entered{"4,096.1", 4096.1, true}, Entered{"9,000.0", 9000.0, true},
          Entered{"20,000.0", 20000.0, true}}) {
        SCOPED_TRACE(entered.text);
        EXPECT_TRUE(page.applyMemoryBuffer(QString::fromLatin1(entered.text)));
        EXPECT_TRUE(page.settingsChanged());
        EXPECT_DOUBLE_EQ(page.simpleIntInput(), entered.mb);
        // Entered in MB, stored in bytes: 1,024.0 becomes 1024 * 1048576 = 1,073,741,824.
        EXPECT_DOUBLE_EQ(*PrefService::getDouble(spk::MEMORY_PREF_TAG), entered.mb * MB);
        EXPECT_EQ(page.bufferAboveCapNote().has_value(), entered.noted);
    }
    EXPECT_EQ(page.bufferAboveCapNote(),
              QStringLiteral("Stored, but above half of the free memory (4,096.0 MB): the trace "
                             "lowers it to half of the free memory when it starts."));
    EXPECT_DOUBLE_EQ(page.bufferStepCeilingMb(), 4096.0) << "\"+\" still stops at the cap";

    // The last entry left 20000 MB in the store. Opening a page over it brings the size down to
    // 4096 MB and writes that back.
    const StatePrefPages reopened(nullptr, FREE_MEMORY);
    EXPECT_DOUBLE_EQ(reopened.simpleIntInput(), 4096.0);
    EXPECT_DOUBLE_EQ(*PrefService::getDouble(spk::MEMORY_PREF_TAG), 4096.0 * MB);
    EXPECT_EQ(reopened.bufferAboveCapNote(), std::nullopt);

    // Free memory unknown: no cap to compare with, and "+" goes up to the size loaded.
    StatePrefPages unknown(nullptr, std::nullopt);
    // This 4096 is the size that the reopened page wrote back, not half of the free memory, which
    // this page does not know.
    EXPECT_DOUBLE_EQ(unknown.bufferStepCeilingMb(), 4096.0);
    EXPECT_TRUE(unknown.applyMemoryBuffer(QStringLiteral("20,000.0")));
    EXPECT_DOUBLE_EQ(*PrefService::getDouble(spk::MEMORY_PREF_TAG), 20000.0 * MB);
    EXPECT_EQ(unknown.bufferAboveCapNote(), std::nullopt);
}

// 0 MB is a size like any other, but keeps only the trace's newest records: the page says so.
TEST(StatePrefPagesTest, ATraceBufferOfZeroIsStoredAndNoted) {
    test::TemporarySettings settings;
    StatePrefPages page(nullptr, FREE_MEMORY);
    // With nothing stored the page shows the cap, not zero, so there is nothing to note yet.
    EXPECT_EQ(page.bufferZeroNote(), std::nullopt);
    ASSERT_TRUE(page.applyMemoryBuffer(QStringLiteral("0.0")));
    // getDouble() returns an optional, and an empty one does not equal 0.0, so this also proves
    // that the zero was really written.
    EXPECT_EQ(PrefService::getDouble(spk::MEMORY_PREF_TAG), 0.0);
    EXPECT_EQ(page.bufferZeroNote(),
              QStringLiteral("Stored: at 0 MB the trace keeps only its newest records (the last "
                             "100 or so), and its memory bar reads full."));
    EXPECT_EQ(page.bufferAboveCapNote(), std::nullopt);
    // The note follows from the loaded size, so it appears without anything being entered on this
    // page.
    EXPECT_NE(StatePrefPages(nullptr, FREE_MEMORY).bufferZeroNote(), std::nullopt) << "reopened";
    ASSERT_TRUE(page.applyMemoryBuffer(QStringLiteral("0.1")));
    EXPECT_EQ(page.bufferZeroNote(), std::nullopt);
}

TEST(StatePrefPagesTest, OptionTextIsStoredEncipheredAndShownClear) {
    test::TemporarySettings settings;
    QTemporaryDir folder;
    {
        StatePrefPages page(nullptr, FREE_MEMORY);
        // The inner scope ends this page, so the text read back below can only come from the
        // store.
        page.typeSeedOptions(QStringLiteral("level=3;mask=0x55"));
    }
    EXPECT_FALSE(stored(spk::APPL_SEED_OPTION_PATH).contains(QStringLiteral("mask")));
    EXPECT_EQ(StatePrefPages(nullptr, FREE_MEMORY).seedOptions(),
              QStringLiteral("level=3;mask=0x55"));

    // A stored text that was not enciphered by the page reads as empty instead of being shown raw.
    PrefService::setString(spk::APPL_SEED_OPTION_PATH, QStringLiteral("not ours"));
    EXPECT_EQ(StatePrefPages(nullptr, FREE_MEMORY).seedOptions(), QString());

    StatePrefPages page(nullptr, FREE_MEMORY);
    const QString dll = folder.filePath(QStringLiteral("seed.dll"));
    // The file has not been created yet, so both methods refuse the same path, each with its own
    // message.
    EXPECT_EQ(page.typeSeedKeyDll(dll), QString::fromLatin1(StatePrefPages::FILE_DOES_NOT_EXIST));
    EXPECT_EQ(page.chooseSeedOptionsFile(dll),
              QString::fromLatin1(StatePrefPages::NO_FILE_SELECTED));
    QFile file(dll);
    // Opening for writing creates the file. It stays empty: the check accepts a path that exists
    // and does not ask for a real library.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    EXPECT_EQ(page.typeSeedKeyDll(dll), std::nullopt);
    EXPECT_EQ(stored(spk::APPL_DLL_LOCAL_PATH), dll);
}

} // namespace
} // namespace velmar
