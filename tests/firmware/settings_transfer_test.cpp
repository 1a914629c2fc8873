// The settings file: export and import on a real settings store, the secrets and the keys that
// never travel, and the "WRITE_ALL_PARAMETERS" text.
#include "firmware/settings_file_members.h"
#include "firmware/settings_transfer.h"

#include "import_to_its_end.h"
#include "recording_box_sink.h"
#include "shell/pref_service.h"
#include "support/file_size_limit.h"
#include "support/full_disk.h"
#include "support/qt_print.h"
#include "support/scripted_import_dialogs.h"
#include "support/temporary_settings.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalServer>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace velmar;
using namespace velmar::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// The text expected from an empty settings store with the Menu origin. Names and values follow one
// another with no separator, so several checks below match up to the start of the next name to pin
// where a value ends. LIN_BAUDRATE is padded to eight digits (19200 gives 00019200), and ISOTP_TAG
// is four such groups in a row: 00000500, 00000501, 00000500, 00000501.
constexpr auto DEFAULT_COMMAND =
    "WRITE_ALL_PARAMETERS[83, 69, 84, 95, 86, 65, 82, 73, 65, 78, 84, 67]CONNECTION_TYPE0"
    "ISOTP_TAG00000500000005010000050000000501CAN_FD_BAUDRATE0CAN_BAUDRATE5"
    "LIN_BAUDRATE00019200CANFD_PREF_TAG0CAN1_FD_payload0isoTp_payload0CAN_FD_Nominal_BAUDRATE0";

// A file that cannot be opened gives the same empty array as an empty file, so the tests compare
// with content they expect and not with emptiness.
QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Returns void because ASSERT_TRUE leaves the function with a plain return. A failed open ends
// only this helper, and the calling test goes on. Opening with WriteOnly cuts an existing file to
// nothing, so the same name can be written again for each case. QFile closes the file as it goes
// out of scope, which puts the bytes in place before an import reads them.
void writeBytes(const QString& path, const QByteArray& content) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// GoogleTest builds a new fixture for each test, so settings, files and recorded commands do not
// carry over from one test to the next. The order of the members matters: transfer keeps working
// with the address of box, so box has to be made before it and destroyed after it.
struct SettingsFixture : ::testing::Test {
    TemporarySettings settings;
    QTemporaryDir folder;
    RecordingBoxSink box;
    SettingsTransfer transfer{&box};
    QString path(const QString& name) const { return folder.filePath(name); }
};

} // namespace

// The values are exported, the store is emptied, and the import has to bring them back with the
// type they were set with. Secrets are set as well, and are looked for in the bytes of the file,
// not in the store after the import.
TEST_F(SettingsFixture, ExportThenImportRoundTripsEveryTypeAndSendsTheParameters) {
    PrefService::setBool("autoconnectBo", true);
    PrefService::setInt("numberOfIconBar", 42);
    PrefService::setDouble("contextwidth", 0.75);
    // A double without a fraction: it has to come back readable as a double, although a number
    // like 900 looks like an integer in JSON.
    PrefService::setDouble("WINDOW_OPENING_HEIGHT", 900);
    PrefService::setString("NAD_SELECTED_EDITED", u"Motor \u00e9tage"_s); // a Latin-1 letter
    PrefService::setStringList("NAD_LIST", {"node1: 1", "node2: 2"});
    PrefService::setString("CAN Variantchannel0ICON_ELEMENTS3", "4/1;2");
    // Secrets stay on this machine.
    PrefService::setString("BOX_LINK_KEY", "0123456789abcdef");
    PrefService::setString("APPL_FILE_PASSWORD", "file secret");
    // The value has several parts, and "vsec1" is a piece of it. Looking for that piece below
    // catches a value that is written under some other key.
    PrefService::setString("MQTT_SERVER_TAG", "127.0.0.1/1883/user/vsec1:abc/Room0");
    ASSERT_TRUE(transfer.exportsetting(path("out.json")));
    const QByteArray file = fileBytes(path("out.json"));
    // The members stand in the order they were set, not sorted: a sorted object would put "CAN
    // Variantchannel0ICON_ELEMENTS3" first, since capitals come before small letters. There are no
    // blanks between the members either.
    EXPECT_TRUE(file.startsWith("{\"autoconnectBo\":true,\"numberOfIconBar\":42,"))
        << file.toStdString();
    EXPECT_TRUE(file.contains("Motor \xe9tage")); // one byte per character
    EXPECT_FALSE(file.contains('\n'));
    for (const char* secret : {"BOX_LINK_KEY", "APPL_FILE_PASSWORD", "MQTT_SERVER_TAG", "vsec1"})
        EXPECT_FALSE(file.contains(secret)) << secret;

    settings.reload();
    // With the store emptied, the file is the only place the values checked below can come from.
    PrefService::clear();
    ASSERT_EQ(importToItsEnd(transfer, path("out.json"), SettingsTransfer::Origin::Menu), true);
    EXPECT_EQ(PrefService::getBool("autoconnectBo"), true);
    EXPECT_EQ(PrefService::getInt("numberOfIconBar"), 42);
    EXPECT_EQ(PrefService::getDouble("contextwidth"), 0.75);
    EXPECT_EQ(PrefService::getDouble("WINDOW_OPENING_HEIGHT"), 900);
    EXPECT_EQ(PrefService::getString("NAD_SELECTED_EDITED"), u"Motor \u00e9tage"_s);
    EXPECT_EQ(PrefService::getStringList("NAD_LIST"), (QStringList{"node1: 1", "node2: 2"}));
    EXPECT_EQ(PrefService::getString("CAN Variantchannel0ICON_ELEMENTS3"), "4/1;2");
    // None of the imported keys is a bus parameter, so the one command sent holds the defaults
    // throughout. The count also shows that the import sends it once and the export not at all.
    ASSERT_EQ(box.commands.size(), 1);
    EXPECT_EQ(box.commands[0], DEFAULT_COMMAND);
    // The expected name is spelled out with its number, so a change of that number has to be made
    // here too.
    EXPECT_EQ(SettingsTransfer::defaultFileName(), "preferences_v1.4.23.json");
}

TEST_F(SettingsFixture, ImportTakesOnlyKnownKeysAndNeverRedirections) {
    // Stored beforehand, so that the check below tells a value left alone from one overwritten or
    // removed. The other refused keys start out absent and must stay absent.
    PrefService::setString("APPL_DLL_LOCAL_PATH", "/opt/own/libseed.so");
    writeBytes(path("in.json"),
               R"({"CAN_BAUDRATE":"250KBITS","APPL_DLL_LOCAL_PATH":"/tmp/evil.so",)"
               R"("ARXML_CONVERTER_PATH":"/tmp/evil","FIRMWARE_SIGNING_TOOL":"/tmp/evil",)"
               R"("SEED_KEY_PROGRAM":"/tmp/evil",)"
               R"("UPDATE_DOCUMENT_URL":"http://evil/","UPDATE_PUBLIC_KEY":"x",)"
               R"("_controllerLocalServerIp":"0.0.0.0","MQTT_DEFAULT_BROKER":"evil",)"
               R"("APPL_WORK_LOCAL_PATH":"/","APPL_LOCALPATH":"/home","BOX_LINK_KEY":"k",)"
               R"("VALIDE_IP_PREF_TAG":"10.0.0.1","someUnknownKey":1,)"
               R"("DIAG_LIST2":["a","b"],"NAD_SELECTED":{"nested":1},"UDS_SERVICES":["a"]})");
    // The result is true although most members are left out: refusal works member by member here,
    // and the two accepted ones, CAN_BAUDRATE and DIAG_LIST2, still arrive.
    ASSERT_EQ(importToItsEnd(transfer, path("in.json"), SettingsTransfer::Origin::DroppedFile),
              true);
    EXPECT_EQ(PrefService::getString("CAN_BAUDRATE"), "250KBITS");
    EXPECT_EQ(PrefService::getStringList("DIAG_LIST2"), (QStringList{"a", "b"}));
    EXPECT_EQ(PrefService::getString("APPL_DLL_LOCAL_PATH"), "/opt/own/libseed.so");
    // NAD_SELECTED and UDS_SERVICES are here for the form of their values, a nested object and a
    // list. The untyped get() is used so that a value stored under any type would be noticed.
    for (const char* key :
         {"ARXML_CONVERTER_PATH", "FIRMWARE_SIGNING_TOOL", "SEED_KEY_PROGRAM",
          "UPDATE_DOCUMENT_URL", "UPDATE_PUBLIC_KEY", "_controllerLocalServerIp",
          "MQTT_DEFAULT_BROKER", "APPL_WORK_LOCAL_PATH", "APPL_LOCALPATH", "BOX_LINK_KEY",
          "VALIDE_IP_PREF_TAG", "someUnknownKey", "NAD_SELECTED", "UDS_SERVICES"})
        EXPECT_FALSE(PrefService::get(key).isValid()) << key;
}

// Switches that act without asking stay as the user set them; a database name is joined into a
// file path, so only a plain file name is taken.
TEST_F(SettingsFixture, ImportLeavesOutSilentSwitchesAndDatabaseNamesThatAreNoPlainFileNames) {
    // These three have stored values that differ from those in the file, so an import that took
    // them would show as a change. The switches without a stored value are checked for absence
    // instead.
    PrefService::setString("SERIAL_PORT", "/dev/ttyUSB0");
    PrefService::setBool("FIRMWARE_PREF_TAG", false);
    PrefService::setStringList("CAN_DATABASES", {"Fleet"});
    writeBytes(path("in.json"),
               R"({"SERIAL_PORT":"/dev/ttyS9","FIRMWARE_PREF_TAG":true,)"
               R"("MQTT_SERVER_ENABLE":true,"MQTT_SERVER_VARIANT":"Publish",)"
               R"("LOCAL_SERVER_ENABLE":true,"LOCAL_SERVER_VARIANT":"Publish",)"
               R"("CAN_DATABASES":["Body","../../.config/autostart/x"],)"
               R"("CAN_DATABASES_SELECTED":"/etc/passwd",)"
               R"("LIN_DATABASES":["Seats","Doors"],"LIN_DATABASES_SELECTED":"..",)"
               R"("CAN_BAUDRATE":"250KBITS"})");
    ASSERT_EQ(importToItsEnd(transfer, path("in.json"), SettingsTransfer::Origin::Menu), true);
    EXPECT_EQ(PrefService::getString("CAN_BAUDRATE"), "250KBITS");
    EXPECT_EQ(PrefService::getString("SERIAL_PORT"), "/dev/ttyUSB0");
    EXPECT_EQ(PrefService::getBool("FIRMWARE_PREF_TAG"), false);
    // LIN_DATABASES_SELECTED holds "..", which has no slash and still is no plain file name. A
    // check for separators alone would let it through.
    for (const char* key :
         {"MQTT_SERVER_ENABLE", "MQTT_SERVER_VARIANT", "LOCAL_SERVER_ENABLE",
          "LOCAL_SERVER_VARIANT", "CAN_DATABASES_SELECTED", "LIN_DATABASES_SELECTED"})
        EXPECT_FALSE(PrefService::get(key).isValid()) << key;
    // One bad name drops the whole list: "Body" is a plain name, but it stands beside a path and
    // is not taken, so the stored list remains as it was and is not merged.
    EXPECT_EQ(PrefService::getStringList("CAN_DATABASES"), QStringList{"Fleet"});
    EXPECT_EQ(PrefService::getStringList("LIN_DATABASES"), (QStringList{"Seats", "Doors"}));
}

// A member of another type than the one its setting is read as would stop the reader (the
// trace's, the page's, the drawer's) at its next start: it is left out, and what is stored stays.
// A whole number is taken for a real one.
TEST_F(SettingsFixture, AMemberOfAnotherTypeThanItsSettingIsReadAsIsLeftOut) {
    PrefService::setString("CAN/LIN", "LIN Variant");
    PrefService::setStringList("drawerName", {"default_diagnose"});
    // Four members do not fit: a number for a text, a text for a list, 1 for a switch and "six"
    // for a whole number. The other three do, among them MEMORY_PREF_TAG, whose 0 is written
    // without a fraction.
    writeBytes(path("in.json"),
               R"({"CAN/LIN":5,"drawerName":"one","toogleScrollMode":1,"numberOfIconBar":"six",)"
               R"("MEMORY_PREF_TAG":0,"messageIdData":250.5,"CAN_BAUDRATE":"250KBITS"})");
    ASSERT_EQ(importToItsEnd(transfer, path("in.json"), SettingsTransfer::Origin::DroppedFile),
              true);
    EXPECT_EQ(PrefService::getString("CAN/LIN"), "LIN Variant");
    EXPECT_EQ(PrefService::getStringList("drawerName"), QStringList{"default_diagnose"});
    // Nothing was stored under these two keys, so they stay empty: 1 is not converted to true, and
    // a text is not replaced by a default number.
    EXPECT_EQ(PrefService::getBool("toogleScrollMode"), std::nullopt);
    EXPECT_EQ(PrefService::getInt("numberOfIconBar"), std::nullopt);
    EXPECT_EQ(PrefService::getDouble("MEMORY_PREF_TAG"), 0.0);
    EXPECT_EQ(PrefService::getDouble("messageIdData"), 250.5);
    EXPECT_EQ(PrefService::getString("CAN_BAUDRATE"), "250KBITS");
}

// Each refusal says what it is, for a file chosen in the menu and for a dropped one alike; no
// setting changes and nothing goes to the box.
TEST_F(SettingsFixture, ARefusedFileIsNamedWithItsReasonAndChangesNothing) {
    // The cases below that carry a baudrate carry 1MBITS, so finding 125KBITS at the end shows
    // that no refused file got as far as the store.
    PrefService::setString("CAN_BAUDRATE", "125KBITS");
    QSignalSpy toasts(&transfer, &SettingsTransfer::toastRequested);
    QSignalSpy imported(&transfer, &SettingsTransfer::imported);
    QByteArray deep = R"({"CAN_BAUDRATE":)";
    deep += QByteArray(64, '[') + QByteArray(64, ']') + "}";
    QByteArray large = R"({"CAN_BAUDRATE":"1MBITS"})"; // one byte over the bound
    // Blanks after the closing brace are valid JSON, so this file would be imported if it were
    // smaller, and its size is the one reason to refuse it. The length of the text itself, 25
    // bytes, is taken off the padding to land exactly one byte over MAX_BYTES.
    large += QByteArray(settings_file::MAX_BYTES + 1 - large.size(), ' ');
    // The first two are valid JSON with a list or a text at the top. Those told as not valid JSON
    // cover plain words, a brace that is never closed, a second value after a complete object, and
    // an empty file.
    const struct {
        QByteArray content;
        const char* told;
    } cases[] = {
        {R"([{"CAN_BAUDRATE":"1MBITS"}])", "in.json was not imported: it is not a JSON object"},
        {R"("CAN_BAUDRATE")", "in.json was not imported: it is not a JSON object"},
        {"not json", "in.json was not imported: it is not valid JSON"},
        {R"({"CAN_BAUDRATE":"1MBITS")", "in.json was not imported: it is not valid JSON"},
        {R"({"CAN_BAUDRATE":"1MBITS"} {})", "in.json was not imported: it is not valid JSON"},
        {"", "in.json was not imported: it is not valid JSON"},
        // 65 levels, one more than the settings store reads in its own file.
        {deep, "in.json was not imported: it is nested deeper than 64 levels"},
        {large, "in.json was not imported: it is larger than 4 MiB, more than a settings file "
                "holds"},
    };
    for (const auto origin :
         {SettingsTransfer::Origin::Menu, SettingsTransfer::Origin::DroppedFile})
        for (const auto& c : cases) {
            writeBytes(path("in.json"), c.content);
            // Cleared before each case, so that a count of 1 means one message for this file and
            // at(0) is the message of this file.
            toasts.clear();
            EXPECT_EQ(importToItsEnd(transfer, path("in.json"), origin), false) << c.told;
            // ASSERT and not EXPECT: without a toast, at(0) below would read past the end of the
            // spy.
            ASSERT_EQ(toasts.count(), 1) << c.told;
            EXPECT_EQ(toasts.at(0).at(0).toString(), c.told);
            // Refusals are shown with REFUSAL_MS, while the note that no file was chosen is sent
            // with MESSAGE_MS.
            EXPECT_EQ(toasts.at(0).at(1).toInt(), SettingsTransfer::REFUSAL_MS);
        }
    // What is no regular file is refused before it is opened: a named pipe would hold the read
    // until some program writes to it, a device may never end.
    ASSERT_EQ(mkfifo(QFile::encodeName(path("pipe.json")).constData(), 0600), 0);
    QDir(folder.path()).mkdir("folder.json");
    // Listening on a full path creates a socket file there. The server stays in scope until the
    // end of the test, since closing it would remove the file before the import looks at it. The
    // ASSERT also covers a temporary folder whose path is too long for a Unix socket.
    QLocalServer socket;
    ASSERT_TRUE(socket.listen(path("socket.json")));
    // The messages name the last part of the path only, so "/dev/zero" is told as "zero". The
    // absent file has no kind to be named by, and its message carries the system's error text
    // instead.
    const struct {
        QString path;
        QString told;
    } kinds[] = {
        {path("absent.json"),
         "absent.json was not imported: it cannot be read: No such file or directory"},
        {path("pipe.json"), "pipe.json was not imported: it is a named pipe, not a file"},
        {path("folder.json"), "folder.json was not imported: it is a folder, not a file"},
        {path("socket.json"), "socket.json was not imported: it is a socket, not a file"},
        {"/dev/zero", "zero was not imported: it is a device, not a file"},
    };
    for (const auto& c : kinds) {
        toasts.clear();
        EXPECT_EQ(importToItsEnd(transfer, c.path, SettingsTransfer::Origin::Menu), false);
        ASSERT_EQ(toasts.count(), 1) << c.path.toStdString();
        EXPECT_EQ(toasts.at(0).at(0).toString(), c.told);
    }
    // Checked once for all the refusals above: eight contents with two origins each and five kinds
    // of path make 21 imports, and none of them may have reported an end with a summary or sent a
    // command.
    EXPECT_EQ(imported.count(), 0);
    EXPECT_EQ(PrefService::getString("CAN_BAUDRATE"), "125KBITS");
    EXPECT_TRUE(box.commands.isEmpty());

    // 64 levels are read: the member is one of another type.
    QByteArray deepest = R"({"CAN_BAUDRATE":)";
    // The object is level 1 and the 63 lists inside it make 64, the deepest that is still read;
    // the refused file has 64 lists and so 65 levels. CAN_BAUDRATE expects a text, so the list is
    // left out while the import as a whole succeeds.
    deepest += QByteArray(63, '[') + QByteArray(63, ']') + "}";
    writeBytes(path("in.json"), deepest);
    EXPECT_EQ(importToItsEnd(transfer, path("in.json"), SettingsTransfer::Origin::Menu), true);
    EXPECT_EQ(PrefService::getString("CAN_BAUDRATE"), "125KBITS");
}

TEST_F(SettingsFixture, TheMenuSaysNoFileIsSelectedOnlyWhenNoneWasChosen) {
    ScriptedImportDialogs dialogs;
    QSignalSpy toasts(&transfer, &SettingsTransfer::toastRequested);
    // No file is picked in the scripted dialogs yet, which stands for a user who closes the picker
    // without a choice.
    transfer.importsetting(dialogs);
    ASSERT_EQ(toasts.count(), 1);
    EXPECT_EQ(toasts.at(0).at(0).toString(), "no file is selected");
    EXPECT_EQ(toasts.at(0).at(1).toInt(), SettingsTransfer::MESSAGE_MS);
    // The picker was really shown before the toast; the message does not come from skipping it.
    EXPECT_EQ(dialogs.pickerTitles.first(), "select a preference json File");

    writeBytes(path("in.json"), R"({"CAN_BAUDRATE":"1MBITS"})");
    dialogs.pickedFile = path("in.json");
    QSignalSpy imported(&transfer, &SettingsTransfer::imported);
    transfer.importsetting(dialogs);
    // The import started by importsetting may end after the call has returned, so the store is
    // read only once the signal has come.
    ASSERT_TRUE(waitUntil([&] { return imported.count() == 1; }));
    EXPECT_EQ(PrefService::getString("CAN_BAUDRATE"), "1MBITS");
    // Still the one toast from the first call: a successful import adds none.
    EXPECT_EQ(toasts.count(), 1);
}

// An ISOTP_TAG of fewer than four parts stops the command; the settings stay applied, and the
// one message, the summary, says what the box did not get.
TEST_F(SettingsFixture, AParameterSetTheBoxCannotTakeIsToldInTheSummaryAlone) {
    ScriptedImportDialogs dialogs;
    QSignalSpy toasts(&transfer, &SettingsTransfer::toastRequested);
    QSignalSpy imported(&transfer, &SettingsTransfer::imported);
    // Two identifiers where the command needs four. The baudrate beside it is valid, which shows
    // whether one unusable parameter holds back the others.
    writeBytes(path("in.json"), R"({"ISOTP_TAG":"0x7E0/0x7E8","CAN_BAUDRATE":"1MBITS"})");
    dialogs.pickedFile = path("in.json");
    transfer.importsetting(dialogs);
    ASSERT_TRUE(waitUntil([&] { return imported.count() == 1; }));
    EXPECT_EQ(PrefService::getString("CAN_BAUDRATE"), "1MBITS");
    // No command goes out at all, not one with the ISOTP_TAG part left out, so the box is not
    // given half a set.
    EXPECT_TRUE(box.commands.isEmpty());
    // ISOTP_TAG counts among the two that came back, since it is a text as its setting expects;
    // only the box cannot use it. Both are named for the restart because the box got neither. A
    // bus parameter that the box did get is not named there.
    EXPECT_EQ(imported.at(0).at(0).toString(),
              "2 settings came back from in.json.\n\n"
              "The box did not get the bus parameters: \"0x7E0/0x7E8\" under IsoTP CAN Ids holds "
              "fewer than four identifiers. These take effect after a restart (\"restart "
              "application\" in the app bar): IsoTP CAN Ids, CAN0 baudrate.");
    // Lets a toast that was queued arrive, so that the count of 0 is not merely a check made too
    // early.
    QCoreApplication::processEvents();
    EXPECT_EQ(toasts.count(), 0);
    // False is not the same as refused: here the file was read and applied, and false tells that
    // the box did not get the parameters. A refused file would have brought a toast, and there is
    // none.
    EXPECT_EQ(importToItsEnd(transfer, path("in.json"), SettingsTransfer::Origin::DroppedFile),
              false);
    EXPECT_EQ(toasts.count(), 0);
}

// A link closed meanwhile: the settings stay applied, and the summary says the box did not get
// them, so that each changed one takes effect after a restart.
TEST_F(SettingsFixture, ParametersThatDidNotLeaveForTheBoxAreSaidToHaveNotReachedIt) {
    // Stands for a link that is closed: sendList reports that the bytes did not leave. The object
    // is declared before the transfer that points to it, so it outlives it.
    struct ClosedLink : BoxCommandSink {
        bool sendList(const QByteArray&) override { return false; }
    } closed;
    // Hides the fixture's transfer, which is tied to the recording box and would report success.
    SettingsTransfer transfer(&closed);
    QSignalSpy imported(&transfer, &SettingsTransfer::imported);
    writeBytes(path("in.json"), R"({"CAN_BAUDRATE":"1MBITS"})");
    // False although the baudrate is stored, as with a parameter set the box cannot take. The
    // message differs, because here the command could be built and was lost on its way.
    EXPECT_EQ(importToItsEnd(transfer, path("in.json"), SettingsTransfer::Origin::Menu), false);
    EXPECT_EQ(PrefService::getString("CAN_BAUDRATE"), "1MBITS");
    ASSERT_EQ(imported.count(), 1);
    EXPECT_EQ(imported.at(0).at(0).toString(),
              "1 setting came back from in.json.\n\n"
              "The bus parameters did not reach the box: its link is closed. These take effect "
              "after a restart (\"restart application\" in the app bar): CAN0 baudrate.");
}

TEST_F(SettingsFixture, WithoutABoxPortTheImportAsksForASoftRestart) {
    SettingsTransfer withoutBox(nullptr);
    // Both signals append to the same list, so the final comparison checks their order as well:
    // the summary has to come before the request to restart, and each of them once. Two separate
    // spies would not show the order.
    QStringList told;
    QObject::connect(&withoutBox, &SettingsTransfer::imported,
                     [&told](const QString& summary) { told.append(summary); });
    QObject::connect(&withoutBox, &SettingsTransfer::softRestartRequested,
                     [&told] { told.append("restart"); });
    writeBytes(path("in.json"), R"({"CAN_BAUDRATE":"1MBITS"})");
    EXPECT_EQ(importToItsEnd(withoutBox, path("in.json"), SettingsTransfer::Origin::Menu), true);
    EXPECT_EQ(told, QStringList({"1 setting came back from in.json.\n\n"
                                 "The page is built again with them.",
                                 "restart"}));
}

// Said once on screen: how many came back, what was left out and why, and which of the changed
// settings the page reads only when it is built (those the box gets apply at once).
TEST_F(SettingsFixture, AnImportSaysWhatCameBackWhatWasLeftOutAndWhatTakesEffectAfterARestart) {
    // Stored values decide what the summary calls changed. The file alters the first three, while
    // NUMBER_TYPE holds "Hex" in both places: it counts as come back but is not named for the
    // restart.
    PrefService::setString("CAN_BAUDRATE", "125KBITS");
    PrefService::setDouble("MEMORY_PREF_TAG", 8388608.0);
    PrefService::setBool("toogleScrollMode", false);
    PrefService::setString("NUMBER_TYPE", "Hex");
    QSignalSpy imported(&transfer, &SettingsTransfer::imported);
    writeBytes(path("preferences_v9.json"),
               R"({"CAN_BAUDRATE":"250KBITS","MEMORY_PREF_TAG":16777216,"toogleScrollMode":true,)"
               R"("NOTIFICATION_ID":170,"messageIdData":250.5,"CAN_FD_BAUDRATE":["x"],)"
               R"("SEED_KEY_PROGRAM":"/tmp/x","APPL_SEED_OPTION_PATH":"abc",)"
               R"("someUnknownKey":1,"CAN_DATABASES":["../x"],"NUMBER_TYPE":"Hex",)"
               R"("numberOfIconBar":2})");
    ASSERT_EQ(importToItsEnd(transfer, path("preferences_v9.json"), SettingsTransfer::Origin::Menu),
              true);
    ASSERT_EQ(imported.count(), 1);
    // The file has twelve members: six come back and six are left out, each with its reason. Of
    // the six that came back, CAN_BAUDRATE reached the box and NUMBER_TYPE is unchanged, which
    // leaves four to name for the restart. Both lists keep the order of the file.
    EXPECT_EQ(imported.at(0).at(0).toString(),
              "6 settings came back from preferences_v9.json.\n\n"
              "Left out:\n"
              "- set message ID (Notifications): expects a text, the file holds a whole number\n"
              "- CAN1 FD Data baudrate: expects a text, the file holds a list of texts\n"
              "- Seed/Key program: it names a program or library to run, or a file that one reads\n"
              "- Options File: it holds the options handed to the seed/key program\n"
              "- someUnknownKey: it is not a setting of this application\n"
              "- DataBase list of CAN Variant (Select Database): it holds a database name that is "
              "not a plain file name\n\n"
              "The box got the bus parameters. These take effect after a restart (\"restart "
              "application\" in the app bar): Trace Memory Buffer Size, toogle Scroll Mode (Data "
              "Trace), D0-D1-D2-D3... column width (Data Trace), zoom (Signal Groups).");

    // Long lists name the first ten.
    QByteArray many = "{";
    for (int i = 0; i < 12; ++i)
        many += "\"unknown" + QByteArray::number(i) + "\":1,";
    // Each unknown member ends in a comma, and this last one closes the object without one. Its
    // value is the one already stored, so one setting came back but nothing changed, and the
    // summary has no part about a restart.
    many += "\"CAN_BAUDRATE\":\"250KBITS\"}";
    writeBytes(path("many.json"), many);
    ASSERT_EQ(importToItsEnd(transfer, path("many.json"), SettingsTransfer::Origin::Menu), true);
    // The spy is not cleared between the imports of this test, so the index counts them: 0 for the
    // first file, 1 here, then 2 and 3. An import added in between shifts the later ones. Keys
    // left out for the same reason share one line, here twelve of them: ten named and 2 counted.
    EXPECT_EQ(imported.at(1).at(0).toString(),
              "1 setting came back from many.json.\n\n"
              "Left out:\n"
              "- unknown0, unknown1, unknown2, unknown3, unknown4, unknown5, unknown6, unknown7, "
              "unknown8, unknown9 and 2 more: it is not a setting of this application\n\n"
              "The box got the bus parameters.");

    // Nothing came back: the box gets the bus parameters all the same, as after every import. A
    // bus variant or a channel the application has no layouts for is no value of theirs.
    const qsizetype sent = box.commands.size();
    writeBytes(path("none.json"),
               R"({"CAN_BAUDRATE":500,"CAN/LIN":"CAN FD","CAN_CHANNEL":"channel2"})");
    ASSERT_EQ(importToItsEnd(transfer, path("none.json"), SettingsTransfer::Origin::Menu), true);
    EXPECT_EQ(imported.at(2).at(0).toString(),
              "No setting came back from none.json.\n\n"
              "Left out:\n"
              "- CAN0 baudrate: expects a text, the file holds a whole number\n"
              "- CAN/LIN Variant: expects \"CAN Variant\" or \"LIN Variant\", the file holds "
              "another text\n"
              "- Select CAN Channel: expects \"channel0\" or \"channel1\", the file holds another "
              "text\n\n"
              "The box got the bus parameters.");
    // Compared with the count taken just before, since the earlier imports of this test have sent
    // commands of their own.
    ASSERT_EQ(box.commands.size(), sent + 1);
    EXPECT_TRUE(box.commands.last().startsWith("WRITE_ALL_PARAMETERS"));
    // Nothing was stored under these keys before, so a refused text must not leave a default
    // behind either.
    EXPECT_EQ(PrefService::getString("CAN/LIN"), std::nullopt);
    EXPECT_EQ(PrefService::getString("CAN_CHANNEL"), std::nullopt);

    // Tens of thousands of changed layout slots: ten are named, by the elements they stand for,
    // the rest counted.
    QByteArray plotSlots = "{";
    // The slots are numbered from 0 in the keys and from 1 in the summary: slot 0 is told as "Plot
    // Element 1" and slot 9 as "Plot Element 10". Each value carries its slot number, so a mix-up
    // between slots would show.
    for (int slot = 0; slot < 8000; ++slot)
        plotSlots += "\"CAN Variantchannel0SET_PLOT_ELEMENTS" + QByteArray::number(slot) + "\":\"" +
                     QByteArray::number(slot) + "/1\",";
    // Turns the comma left by the last round into the closing brace; otherwise the file would not
    // be valid JSON.
    plotSlots.back() = '}';
    writeBytes(path("slots.json"), plotSlots);
    ASSERT_EQ(importToItsEnd(transfer, path("slots.json"), SettingsTransfer::Origin::Menu), true);
    EXPECT_EQ(
        imported.at(3).at(0).toString(),
        "8,000 settings came back from slots.json.\n\n"
        "The box got the bus parameters. These take effect after a restart (\"restart "
        "application\" in the app bar): Plot Element 1 (CAN Variant channel0), Plot Element 2 "
        "(CAN Variant channel0), Plot Element 3 (CAN Variant channel0), Plot Element 4 (CAN "
        "Variant channel0), Plot Element 5 (CAN Variant channel0), Plot Element 6 (CAN "
        "Variant channel0), Plot Element 7 (CAN Variant channel0), Plot Element 8 (CAN "
        "Variant channel0), Plot Element 9 (CAN Variant channel0), Plot Element 10 (CAN "
        "Variant channel0) and 7,990 more.");
    // The last slot is one of the 7,990 that are merely counted (8,000 less the ten named), and it
    // is stored all the same: the limit shortens the message, not the import.
    EXPECT_EQ(PrefService::getString("CAN Variantchannel0SET_PLOT_ELEMENTS7999"), "7999/1");
}

// A home folder named in Russian, databases in Chinese, a "€" or an emoji in a path: the file
// stays ISO-8859-1 text, such characters travel as \u escapes, and any JSON reader, the import
// included, reads the same texts back.
TEST_F(SettingsFixture, PathsBeyondLatin1AreExportedAsEscapesAndImportedUnchanged) {
    const struct {
        const char* key;
        QVariant value;
        const char* member; // the member as the file holds it, escapes worked out by hand
        bool imported;      // false: a setting the import never takes
    } cases[] = {
        {"APPL_WORK_LOCAL_PATH", u"/home/\u041f\u0451\u0442\u0440/Velmar"_s,
         R"("APPL_WORK_LOCAL_PATH":"/home/\u041f\u0451\u0442\u0440/Velmar")", false},
        {"DBC_FILE_PATH", u"/home/\u7528\u6237/\u6570\u636e\u5e93/body.dbc"_s,
         R"("DBC_FILE_PATH":"/home/\u7528\u6237/\u6570\u636e\u5e93/body.dbc")", true},
        {"LDF_FILE_PATH", u"/srv/\u20ac/seats.ldf"_s, R"("LDF_FILE_PATH":"/srv/\u20ac/seats.ldf")",
         true},
        {"DBC_REFUSED_FILE", u"/home/u/\U0001F697/broken.dbc"_s,
         R"("DBC_REFUSED_FILE":"/home/u/\ud83d\ude97/broken.dbc")", false},
        {"CAN_DATABASES",
         QStringList{u"\u041a\u0443\u0437\u043e\u0432"_s, u"\u8f66\u8eab"_s, "Motor"},
         R"("CAN_DATABASES":["\u041a\u0443\u0437\u043e\u0432","\u8f66\u8eab","Motor"])", true},
        {"NAD_SELECTED_EDITED", u"Motor \u00e9tage \\\u20ac"_s,
         "\"NAD_SELECTED_EDITED\":\"Motor \xe9tage \\\\\\u20ac\"", true},
        {"\u0417\u0430\u043c\u0435\u0442\u043a\u0430", "note",
         R"("\u0417\u0430\u043c\u0435\u0442\u043a\u0430":"note")", false},
    };
    // The keys are narrow strings in UTF-8, one of them in Cyrillic, so they are converted
    // explicitly here and in the loops below.
    for (const auto& c : cases)
        PrefService::setDefaultValues({{QString::fromUtf8(c.key), c.value}});

    // The export reports trouble through this signal; characters that do not fit into Latin-1 are
    // no reason for a message.
    QSignalSpy messages(&transfer, &SettingsTransfer::messageRequested);
    ASSERT_TRUE(transfer.exportsetting(path("out.json")));
    EXPECT_EQ(messages.count(), 0);
    const QByteArray file = fileBytes(path("out.json"));
    for (const auto& c : cases)
        EXPECT_TRUE(file.contains(c.member)) << c.member << "\n" << file.toStdString();
    // One byte per character: the only byte above ASCII is the one Latin-1 letter, not UTF-8.
    QByteArray beyondAscii;
    // The cast matters where char is signed: the byte 0xE9 would then be negative and never
    // greater than 0x7F, and the check would find nothing.
    for (const char byte : file)
        if (uchar(byte) > 0x7F)
            beyondAscii.append(byte);
    EXPECT_EQ(beyondAscii, "\xe9");

    // A JSON reader of its own finds every text as stored.
    const QJsonObject read = QJsonDocument::fromJson(QString::fromLatin1(file).toUtf8()).object();
    // The text was decoded as Latin-1 and handed on as UTF-8, because QJsonDocument reads UTF-8
    // and the lone byte \xe9 would be malformed there.
    for (const auto& c : cases)
        EXPECT_EQ(read.value(QString::fromUtf8(c.key)), QJsonValue::fromVariant(c.value)) << c.key;

    settings.reload();
    PrefService::clear();
    ASSERT_EQ(importToItsEnd(transfer, path("out.json"), SettingsTransfer::Origin::Menu), true);
    // Exported and imported are two different sets: three of the entries are in the file but come
    // back as an invalid QVariant, since the import takes neither their keys nor the unknown
    // Cyrillic one.
    for (const auto& c : cases)
        EXPECT_EQ(PrefService::get(QString::fromUtf8(c.key)), c.imported ? c.value : QVariant())
            << c.key;
}

TEST_F(SettingsFixture, AnExportWithoutAChosenFileSaysSo) {
    QSignalSpy toasts(&transfer, &SettingsTransfer::toastRequested);
    // A null path stands for a save dialog closed without a choice. The export returns false and
    // uses the same words as the import menu.
    EXPECT_FALSE(transfer.exportsetting(QString()));
    ASSERT_EQ(toasts.count(), 1);
    EXPECT_EQ(toasts.at(0).at(0).toString(), "no file is selected");
}

// A full disk used to leave an empty export in place of the old one, without a word.
TEST_F(SettingsFixture, AnExportThatDoesNotFitKeepsTheOldFileAndNamesIt) {
    writeBytes(path("out.json"), "old content");
    // A value of 500 characters alone makes the export longer than the limit of 100 set below, so
    // the write has to fail whatever else the file holds.
    PrefService::setString("drawerName", QString(500, u'd'));
    // The callback reports through its return value, which the EXPECT_EQ below turns into words: 1
    // if the export claimed success, 2 if there was not exactly one message or it did not hold the
    // full path.
    const int outcome = runWithFileSizeLimit(100, [this] {
        QSignalSpy messages(&transfer, &SettingsTransfer::messageRequested);
        if (transfer.exportsetting(path("out.json")))
            return 1;
        return messages.count() == 1 && messages.at(0).at(1).toString().contains(path("out.json"))
                   ? 0
                   : 2;
    });
    EXPECT_EQ(outcome, 0) << "1: reported as exported, 2: no message naming the file";
    // An export that emptied the target before writing would fail here, even if it reported the
    // error properly.
    EXPECT_EQ(fileBytes(path("out.json")), "old content");
}

// A disk that fills while the export is written: the message names the file and the system's
// reason, and the old export stays.
TEST_F(SettingsFixture, AnExportThatFillsTheDiskTellsTheReason) {
    writeBytes(path("out.json"), "old content");
    PrefService::setString("drawerName", QString(10'000, u'd'));
    // Unlike a limit on the file size, a full disk has a reason of its own, and the message must
    // pass that reason on. The codes work as in the test above, with 3 added for an old file that
    // changed.
    const int outcome =
        runOnFullDisk(folder.path(), {QStringLiteral("out.json")}, 64 * 1024, 4096, [this] {
            QSignalSpy messages(&transfer, &SettingsTransfer::messageRequested);
            if (transfer.exportsetting(path("out.json")))
                return 1;
            // With no message, or more than one, the text stays empty and fails the search below,
            // so one code covers a message that did not come and one without the path or the
            // reason.
            const QString text = messages.count() == 1 ? messages.at(0).at(1).toString() : "";
            if (!text.contains(path("out.json")) || !text.contains("No space left on device")) {
                // The number 2 does not say what was wrong with the message, so its text is
                // printed for whoever reads the failed run.
                fprintf(stderr, "message: %s\n", qPrintable(text));
                return 2;
            }
            // Read inside the callback, while the small file system is still in use, and not after
            // it as in the test before.
            return fileBytes(path("out.json")) == "old content" ? 0 : 3;
        });
    // Has to come before the comparison with 0: a machine that cannot mount the file system would
    // otherwise count as a failure and not as skipped.
    if (outcome == FULL_DISK_UNAVAILABLE)
        GTEST_SKIP() << "no small file system can be mounted here";
    EXPECT_EQ(outcome, 0) << "1: reported as exported, 2: no message naming file and reason, "
                             "3: the old export changed";
}

TEST_F(SettingsFixture, WriteAllParametersFields) {
    using Origin = SettingsTransfer::Origin;
    // Nothing is set yet, so this pins the defaults that the cases below change one at a time.
    EXPECT_EQ(SettingsTransfer::writeAllParameters(Origin::Menu), DEFAULT_COMMAND);
    // Texts are matched exactly: "50KBITS" gives -1, while the same with a blank at its end gives
    // 1. Numbers become eight digits: "0x4B00" loses its prefix and turns into 00004B00, and
    // letters keep their case, as 7e8 does. CONNECTION_TYPE is written in hexadecimal, 26 as 1A.
    // An unknown payload gives 0 from the menu and -1 from a dropped file, the one place here
    // where the origin matters.
    const struct {
        const char* key;
        QVariant value;
        Origin origin;
        const char* expected; // a part of the text, or "!..." for a part that must be absent
    } cases[] = {
        {"CAN_BAUDRATE", "50KBITS", Origin::Menu, "CAN_BAUDRATE-1"},
        {"CAN_BAUDRATE", "50KBITS ", Origin::Menu, "CAN_BAUDRATE1"},
        {"LIN_BAUDRATE", "1200", Origin::Menu, "!LIN_BAUDRATE"},
        {"LIN_BAUDRATE", "25000", Origin::Menu, "!LIN_BAUDRATE"},
        {"LIN_BAUDRATE", "2400", Origin::Menu, "LIN_BAUDRATE00002400"},
        {"LIN_BAUDRATE", qlonglong(9600), Origin::Menu, "LIN_BAUDRATE00009600"},
        {"LIN_BAUDRATE", "0x4B00", Origin::Menu, "LIN_BAUDRATE00004B00"},
        {"LIN_BAUDRATE", "abc", Origin::Menu, "!LIN_BAUDRATE"},
        {"CAN/LIN", "LIN Variant", Origin::Menu,
         "[83, 69, 84, 95, 86, 65, 82, 73, 65, 78, 84, 76]"},
        {"ISOTP_TAG", "0x7E0/0x7E8/0x7E0/0x7E8", Origin::Menu,
         "ISOTP_TAG000007E0000007E8000007E0000007E8CAN_FD"},
        {"ISOTP_TAG", "none", Origin::Menu, "!ISOTP_TAG"},
        {"ISOTP_TAG", "0X7E0/7e8/0x7E0/0x7E8", Origin::Menu,
         "ISOTP_TAG000007E0000007e8000007E0000007E8CAN_FD"},
        {"ISOTP_TAG", "0x7G0/0x7E8/0x7E0/0x7E8", Origin::Menu, "!ISOTP_TAG"},
        {"ISOTP_TAG", "0x123456789/0x7E8/0x7E0/0x7E8", Origin::Menu, "!ISOTP_TAG"},
        {"CONNECTION_TYPE", qlonglong(26), Origin::Menu, "CONNECTION_TYPE1AISOTP"},
        {"CAN1_FD_payload", "other", Origin::Menu, "CAN1_FD_payload0isoTp"},
        {"CAN1_FD_payload", "other", Origin::DroppedFile, "CAN1_FD_payload-1isoTp"},
        {"CAN1_FD_payload", "CAN_PLSIZE_64", Origin::Menu, "CAN1_FD_payload7isoTp"},
        {"CAN_FD_BAUDRATE", "CAN DATA 10M", Origin::Menu, "CAN_FD_BAUDRATE10CAN_BAUDRATE"},
        {"CAN_FD_Nominal_BAUDRATE", "CAN 1000K", Origin::Menu, "CAN_FD_Nominal_BAUDRATE3"},
        {"CANFD_PREF_TAG", "1", Origin::Menu, "CANFD_PREF_TAG1CAN1"},
    };
    for (const auto& c : cases) {
        // Without this, a key from an earlier case would still count: an ISOTP_TAG that stops the
        // command would spoil all the cases after it.
        PrefService::clear();
        PrefService::setDefaultValues({{c.key, c.value}});
        // If no command could be built, "none" takes its place. It contains none of the expected
        // parts, so a case that needs one fails with a readable text, and a "!" case passes,
        // whether only its part is absent or the whole command.
        const QString command = SettingsTransfer::writeAllParameters(c.origin).value_or("none");
        const QString expected = QString::fromLatin1(c.expected);
        if (expected.startsWith('!'))
            EXPECT_FALSE(command.contains(expected.mid(1))) << c.key << command.toStdString();
        else
            EXPECT_TRUE(command.contains(expected)) << c.key << command.toStdString();
    }
}
