// Stored database files, the registry, the layout lists and the bus model read from them.
#include "busdb/bus_model_reader.h"
#include "busdb/busdb_keys.h"
#include "busdb/class_ids_obj.h"
#include "busdb/database_registry.h"
#include "busdb/dbc_file_parser.h"
#include "busdb/enciphered_json_file.h"
#include "busdb/file_password.h"
#include "busdb/import_keys.h"
#include "busdb/layout_file_sync.h"
#include "platform/aes_crypt.h"
#include "support/full_disk.h"
#include "support/temporary_settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringEncoder>
#include <QtConcurrent/QtConcurrentRun>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include <unistd.h>

namespace velmar {
namespace {

using Json = nlohmann::ordered_json;
using ::testing::ElementsAre;

// A settings store with a database folder.
class StoredDatabaseTest : public ::testing::Test {
protected:
    // A test that needs the state without a folder sets this setting to an empty text again
    // itself.
    void SetUp() override { PrefService::setString(APPL_LOCALPATH, _settings.folder()); }

    QString pathOf(const QString& name) const { return DatabaseRegistry::filePath(name); }

    // Enciphers with the password set at this moment. The file is not registered by this: a model
    // read finds it after select() has named it as well.
    void store(const QString& name, const Json& root) const {
        EncipheredJsonFile::write(pathOf(name), root, QStringLiteral("test"));
    }

    // Writes the list and the selection as given, without checking one against the other or
    // looking for the files. Tests rely on that to select a name that is not registered, or to
    // register one that has no file.
    void select(BusVariant variant, const QStringList& names, const QString& selected) const {
        const bool lin = variant == BusVariant::Lin;
        PrefService::setStringList(lin ? LIN_DATABASES : CAN_DATABASES, names);
        PrefService::setString(lin ? LIN_DATABASES_SELECTED : CAN_DATABASES_SELECTED, selected);
    }

    // Builds a CAN database with one message per identifier, in the given order and with
    // duplicates kept. The name M<p> carries the position in ids, so two messages with the same
    // identifier can still be told apart after sorting. Each message has an 8-bit field S and a
    // filler line whose width is the text "x".
    static Json canDatabase(const std::vector<qint64>& ids) {
        Json root;
        root["CAN_CHANNEL"] = "CAN";
        root["obj_id"] = ids;
        root["obj_dlc"] = std::vector<qint64>(ids.size(), 8);
        // The null offset has to come back as a missing value and not as 0, while the other three
        // members are plain numbers.
        root["CanSignalAttr"] = {{"S",
                                  {{"signaFactor", 0.5},
                                   {"signaoffset", nullptr},
                                   {"signalMin", 0.0},
                                   {"signalMax", 10.0}}}};
        // Keyed by identifier, so duplicates share one entry here, whereas the three arrays below
        // get one entry for each message.
        Json senders = Json::object();
        Json headers = Json::array();
        Json fields = Json::array();
        Json inits = Json::array();
        for (size_t p = 0; p < ids.size(); ++p) {
            senders[std::to_string(ids[p])] = "ECU";
            // The identifier is written in decimal behind the 0x, so 0x0A appears as 0x10 and
            // 0x100 as 0x256. The expected headers in the tests follow this.
            headers.push_back("TX CAN Message  M" + std::to_string(p) + ":  0x" +
                              std::to_string(ids[p]));
            fields.push_back({"S  :   8", "Reserved_bits_0  :   x"});
            inits.push_back({"S  :   0", "Reserved_bits_0  :   0"});
        }
        root["node_sender"] = senders;
        root["Header_Map"] = headers;
        root["Data_Map"] = fields;
        root["Init_Data_Map"] = inits;
        return root;
    }

    // GoogleTest makes a new fixture for each test, and this member is built before SetUp() asks
    // it for the folder.
    test::TemporarySettings _settings;
};

// The positions 0 to 4 hold 0x200, 0x100, 0x200, 0x0A and 0x18FEEB00. Sorted, they give the
// positions 3, 1, 0, 2, 4: the two messages with 0x200 keep their order, M0 before M2, and the
// headers and initial values have to move along with their identifiers.
TEST_F(StoredDatabaseTest, ModelOrdersMessagesByIdentifierKeepingFileOrderForEqualOnes) {
    store("body", canDatabase({0x200, 0x100, 0x200, 0x0A, 0x18FEEB00}));
    select(BusVariant::Can, {"body"}, "body");
    const auto model = BusModelReader::read();
    ASSERT_TRUE(model);
    EXPECT_THAT(model->dictionaryMessageIds, ElementsAre(0x0A, 0x100, 0x200, 0x200, 0x18FEEB00));
    // Hexadecimal in capitals without a prefix and with at least two digits: 0x0A gives "0A".
    EXPECT_THAT(model->dictionaryMessageIdsIdsString(),
                ElementsAre("0A", "100", "200", "200", "18FEEB00"));
    EXPECT_THAT(model->listDataHeader(),
                ElementsAre("TX CAN Message  M3:  0x10", "TX CAN Message  M1:  0x256",
                            "TX CAN Message  M0:  0x512", "TX CAN Message  M2:  0x512",
                            "TX CAN Message  M4:  0x419359488"));
    // The keys have to come back in message order. A map sorted by its keys would put M0 first
    // instead of M3.
    EXPECT_EQ(model->listDatainit.keys(), model->listDataHeader());
    // A width that is no number counts as 0.
    EXPECT_THAT(model->dictionaryMessageIdsBits()[0], ElementsAre(8, 0));
    ASSERT_TRUE(model->signalAttributes);
    EXPECT_EQ(model->signalAttributes->size(), 1);
    const SignalAttributeValues s = model->signalAttributes->value("S");
    EXPECT_EQ(s.signaFactor, 0.5);
    EXPECT_FALSE(s.signaoffset.has_value());
    // Senders are looked up by the decimal text of the identifier: 256 is 0x100.
    EXPECT_EQ(model->NodeSender.value("256"), "ECU");
    // Two messages carry 0x200, at the indexes 2 and 3; the lookup gives the first of them, and -1
    // for an identifier that no message has.
    EXPECT_EQ(model->messageIndexOf(0x200), 2);
    EXPECT_EQ(model->messageIndexOf(0x300), -1);
}

TEST_F(StoredDatabaseTest, LinModelLeavesOutFramesWithoutLayout) {
    // Frames: unconditional 0x10, event-triggered 0x3A (length 0, no layout entry), diagnostic
    // 0x3C, then two sporadic frames without identifier (255).
    Json root;
    root["VARIANT"] = "LIN";
    // Two layouts stand against five identifiers, so position alone does not pair them: 0x3C is
    // third in obj_id but owns the second layout, the 64-bit field D that is checked at the end.
    root["Data_Map"] = {{"A  :  8"}, {"D  :  64"}};
    root["Init_Data_Map"] = {{"A  :  0"}, {"D  :  0"}};
    root["Header_Map"] = {"TX Message Front :  0x10", "TX Message MasterReq :  0x3C"};
    root["node_sender"] = {{"16", "Master"}, {"58", ""}, {"60", "Master"}, {"255", "Slave"}};
    root["obj_id"] = {16, 58, 60, 255, 255};
    root["obj_dlc"] = {1, 0, 8, 0, 0};
    root["SCHEDULER_LIST"] = Json::array();
    store("lin", root);
    select(BusVariant::Lin, {"lin"}, "lin");
    // This setting makes the read use the LIN registry instead of the CAN one. A LIN read also
    // needs the stored frame count, and without it gives no model instead of an error.
    PrefService::setString(CAN_LIN, LIN_VARIANT);
    EXPECT_FALSE(BusModelReader::read()) << "no frame count yet";
    PrefService::setInt(LIN_LIST_COUNT, 3);
    const auto model = BusModelReader::read();
    ASSERT_TRUE(model);
    EXPECT_THAT(model->dictionaryMessageIds, ElementsAre(0x10, 0x3C));
    EXPECT_THAT(model->listDataHeader(),
                ElementsAre("TX Message Front :  0x10", "TX Message MasterReq :  0x3C"));
    // The file names Slave for 255, so the sender the model gives for this identifier is not the
    // stored one.
    EXPECT_EQ(model->NodeSender.value("255"), "Master");
    // The stored root has no CanSignalAttr member; the model shows this as a missing value, which
    // differs from an empty map.
    EXPECT_FALSE(model->signalAttributes.has_value());
    // Without a stored signal layout each field line is a little-endian field at its bit.
    ASSERT_EQ(model->signalDefinitions[1].size(), 1);
    EXPECT_EQ(model->signalDefinitions[1][0].length, 64);
    EXPECT_EQ(model->signalForField(0, 0)->name, "A");
}

// A model needs three things at once: a selected name, that name in the variant's list, and a
// folder. The file of "body" exists throughout, and each step takes away one of the other
// conditions. The outcome is no model, not an exception.
TEST_F(StoredDatabaseTest, NoModelWithoutASelectedRegisteredFile) {
    store("body", canDatabase({1}));
    select(BusVariant::Can, {"body"}, "other");
    EXPECT_FALSE(BusModelReader::read());
    select(BusVariant::Can, {}, "body");
    EXPECT_FALSE(BusModelReader::read());
    select(BusVariant::Can, {"body"}, "body");
    PrefService::setString(APPL_LOCALPATH, "");
    EXPECT_FALSE(BusModelReader::read());
}

// When the selected file is missing, the read gives no model but drops the name from the list and
// selects the one that remains, so a later read can succeed. The registry of the other variant
// must stay untouched, even though its files do not exist either.
TEST_F(StoredDatabaseTest, MissingSelectedFileRepairsOnlyItsVariantsRegistry) {
    store("second", canDatabase({1}));
    select(BusVariant::Can, {"gone", "second"}, "gone");
    select(BusVariant::Lin, {"lin1", "lin2"}, "lin1");
    EXPECT_FALSE(BusModelReader::read());
    EXPECT_EQ(PrefService::getStringList(CAN_DATABASES), QStringList({"second"}));
    EXPECT_EQ(PrefService::getString(CAN_DATABASES_SELECTED), "second");
    EXPECT_EQ(PrefService::getStringList(LIN_DATABASES), QStringList({"lin1", "lin2"}));

    // With a single registered name there is nothing to fall back on, so list and selection stay
    // as they are.
    select(BusVariant::Can, {"gone"}, "gone");
    EXPECT_FALSE(BusModelReader::read());
    EXPECT_EQ(PrefService::getStringList(CAN_DATABASES), QStringList({"gone"}));
    EXPECT_EQ(PrefService::getString(CAN_DATABASES_SELECTED), "gone");

    // The same the other way round, with LIN active. The frame count is set so that the missing
    // file is what stops the read. Neither lin1 nor lin2 has a file, yet lin2 stays: one read
    // drops just the selected name.
    PrefService::setString(CAN_LIN, LIN_VARIANT);
    PrefService::setInt(LIN_LIST_COUNT, 4);
    select(BusVariant::Can, {"gone", "second"}, "gone");
    EXPECT_FALSE(BusModelReader::read());
    EXPECT_EQ(PrefService::getStringList(LIN_DATABASES), QStringList({"lin2"}));
    EXPECT_EQ(PrefService::getStringList(CAN_DATABASES), QStringList({"gone", "second"}));
}

// Unlike a missing file, one that exists but cannot be used raises an exception. The holder must
// then still have the model of the last good read, which is compared with first after the
// failures.
TEST_F(StoredDatabaseTest, UnreadableStoredFilesAreErrorsAndTheHolderKeepsItsModel) {
    store("body", canDatabase({1}));
    select(BusVariant::Can, {"body", "broken"}, "body");
    ClassIdsObj holder;
    const auto first = holder.getParameter();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->dictionaryDiagnoseList.size(), 4);

    select(BusVariant::Can, {"body", "broken"}, "broken");
    QFile file(pathOf("broken"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not enciphered");
    file.close();
    EXPECT_THROW(holder.getParameter(), StoredFileError);
    EXPECT_EQ(holder.parameter, first);

    // From here the file deciphers and parses, but its members do not make a model: one is absent,
    // then one has the wrong type. That is a ModelReadError, whereas trouble with the container or
    // the password is a StoredFileError.
    Json missingKey = canDatabase({1});
    missingKey.erase("Data_Map");
    store("broken", missingKey);
    EXPECT_THROW(holder.getParameter(), ModelReadError);
    Json wrongType = canDatabase({1});
    wrongType["obj_id"] = "one";
    store("broken", wrongType);
    EXPECT_THROW(holder.getParameter(), ModelReadError);
    EXPECT_EQ(holder.parameter, first);

    // Written past store() to use a password other than the one set. The content does not matter,
    // as reading fails before it is looked at.
    AesCrypt::writeFile(pathOf("broken"), "{}", "another password", "test");
    try {
        holder.getParameter();
        FAIL() << "no error";
    } catch (const StoredFileError& error) {
        EXPECT_NE(std::string(error.what()).find("password is wrong"), std::string::npos);
    }
}

// The load's job runs on a worker and holds the holder it writes into: whoever made it may have
// let the holder go (a window closed meanwhile).
TEST_F(StoredDatabaseTest, LoadOnAWorkerGivesTheSameModelAndKeepsItOnAnUnreadableFile) {
    store("body", canDatabase({3, 1}));
    select(BusVariant::Can, {"body", "broken"}, "body");
    auto holder = std::make_shared<ClassIdsObj>();
    const std::weak_ptr<ClassIdsObj> held = holder;
    // std::exchange moves the test's own reference into the job and leaves holder null. From here
    // the job alone can keep the object alive, which the weak pointer observes without adding a
    // reference.
    ClassIdsObj::LoadJob job = ClassIdsObj::loadJob(std::exchange(holder, nullptr));
    ASSERT_FALSE(held.expired()) << "the job holds the holder";
    // The job reports a failure as a text instead of throwing, so the caller can take it from the
    // result of a worker; an empty text means success.
    ASSERT_EQ(job(), QString());
    ASSERT_TRUE(held.lock()->parameter);
    // Clearing the job destroys what it captured, and with it the last reference to the holder.
    job = nullptr;
    EXPECT_TRUE(held.expired()) << "and lets it go with itself";

    holder = std::make_shared<ClassIdsObj>();
    // result() blocks until the job has ended, so the model written on the worker can be read here
    // without further locking.
    ASSERT_EQ(QtConcurrent::run(ClassIdsObj::loadJob(holder)).result(), QString());
    const auto loaded = holder->parameter;
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->dictionaryMessageIds, (QList<qint64>{1, 3}));
    EXPECT_EQ(loaded->dictionaryDiagnoseList.size(), 4);

    select(BusVariant::Can, {"body", "broken"}, "broken");
    AesCrypt::writeFile(pathOf("broken"), "{}", "another password", "test");
    const QString error = QtConcurrent::run(ClassIdsObj::loadJob(holder)).result();
    EXPECT_NE(error.indexOf("password is wrong"), -1) << error.toStdString();
    EXPECT_EQ(holder->parameter, loaded);

    select(BusVariant::Can, {"body", "broken"}, "unregistered");
    // The parameter is checked before the job is called, so it is loadJob() itself that clears the
    // old model when the selected name is not registered. The job then has nothing to do and
    // reports no error. An unreadable file, as above, leaves the old model in place.
    job = ClassIdsObj::loadJob(holder);
    EXPECT_FALSE(holder->parameter) << "nothing to read: cleared at once";
    EXPECT_EQ(job(), QString());
}

// The entry stored in DIAG_LIST1 comes back unchanged under ReadDataByIdentifier, with its
// trailing space. The session and switch lists are filled although no entry was stored for them.
// All four names are present even where a list is empty, so callers can look each of them up.
TEST_F(StoredDatabaseTest, DiagnosticListsComeFromSettingsOrDefaults) {
    PrefService::setStringList("DIAG_LIST2", {});
    PrefService::setStringList("DIAG_LIST1", {"- UDS Service DID : 22 F1 90 "});
    const auto lists = ClassIdsObj::fnGetListDataDiagnostic();
    EXPECT_THAT(lists.keys(), ElementsAre("DiagnosticSessionControl", "ReadDataByIdentifier",
                                          "WriteDataByIdentifier", "WriteDataByIdentifier_switch"));
    EXPECT_EQ(lists.value("DiagnosticSessionControl").size(), 4);
    EXPECT_EQ(lists.value("ReadDataByIdentifier"), QStringList({"- UDS Service DID : 22 F1 90 "}));
    EXPECT_TRUE(lists.value("WriteDataByIdentifier").isEmpty());
    EXPECT_EQ(lists.value("WriteDataByIdentifier_switch"),
              QStringList({"- UDS Service DID : 2E FF F0"}));
}

// Goes the whole way of an import: the parser writes the database file under the name taken from
// the source path, registerImport() lists and selects it, and the holder reads it back as a model.
// Parsing alone would not be enough, since a model read goes through the registry.
TEST_F(StoredDatabaseTest, ImportedDbcGivesAModelThatDecodesWithRealPositions) {
    const QString name = DatabaseRegistry::databaseName("/somewhere/Body.dbc");
    DbcFileParser parser;
    const DbcParseResult result =
        parser.parseFile(pathOf(name),
                         "BO_ 496 Example: 8 PCM1\n"
                         " SG_ Temperature : 0|12@0- (0.01,250) [229.52|270.47] \"degK\" FOO\n"
                         " SG_ Enable : 7|1@0+ (1,0) [0|0] \"-\" Vector__XXX\n"
                         "VAL_ 496 Enable 0 \"Disabled\" 1 \"Enabled\" ;\n",
                         false, "channel0", {}, DatabaseRegistry::folder());
    ASSERT_FALSE(result.isError());
    DatabaseRegistry(BusVariant::Can).registerImport(name);
    ClassIdsObj holder;
    const auto model = holder.getParameter();
    ASSERT_TRUE(model);
    ASSERT_EQ(model->messageCount(), 1);
    const QStringList& lines = *model->listDataChild.find(model->listDataHeader()[0]);
    // A field line carries just name and width. Start bit and byte order come from the signal
    // definition that signalForField() gives for message and line.
    ASSERT_EQ(lines[0], "Temperature  :   12");
    const SignalDefinition* temperature = model->signalForField(0, 0);
    ASSERT_TRUE(temperature);
    EXPECT_EQ(temperature->byteOrder, SignalDefinition::ByteOrder::BigEndian);
    // Big-endian from bit 0 of byte 0, 12 bits long: the lowest bit of c1 is 1, all of b6 is
    // 10110110 and the top three bits of 20 are 001. Together they are 0xDB1 = 3505, as a signed
    // 12-bit number 3505 - 4096 = -591, and -591 * 0.01 + 250 = 244.09.
    EXPECT_NEAR(temperature->physicalValue(QByteArray::fromHex("c1b620")), 244.09, 1e-9);
    // Motorola fields overlap in the little-endian line layout: Enable follows at line 1.
    const SignalDefinition* enable = model->signalForField(0, 1);
    ASSERT_TRUE(enable);
    EXPECT_EQ(enable->valueDescriptions.value(1).second, "Enabled");
    EXPECT_FALSE(model->signalForField(0, 2)) << "a filler line has no signal";
}

// The first import into an empty registry becomes the selected one; Chassis does not take the
// selection over, and importing Body again adds no second entry. Without a folder nothing is
// written, so the LIN list stays unset instead of becoming empty. A database name loses its
// folders and its last extension.
TEST_F(StoredDatabaseTest, RegistryRegistersOnceAndOnlyWithAFolder) {
    const DatabaseRegistry registry(BusVariant::Can);
    registry.registerImport("Body");
    registry.registerImport("Chassis");
    registry.registerImport("Body");
    EXPECT_EQ(registry.names(), QStringList({"Body", "Chassis"}));
    EXPECT_EQ(registry.selected(), "Body");
    PrefService::setString(APPL_LOCALPATH, "");
    DatabaseRegistry(BusVariant::Lin).registerImport("lin");
    EXPECT_FALSE(PrefService::getStringList(LIN_DATABASES).has_value());
    EXPECT_EQ(DatabaseRegistry::databaseName("images/demo_can.dbc"), "demo_can");
    EXPECT_EQ(DatabaseRegistry::databaseName("C:/x/a.b.ldf"), "a.b");
    EXPECT_EQ(DatabaseRegistry::databaseName("noext"), "noext");
}

TEST_F(StoredDatabaseTest, LayoutListsMoveBetweenSettingsAndFile) {
    store("body", canDatabase({1}));
    select(BusVariant::Can, {"body"}, "body");
    PrefService::setString(CAN_CHANNEL, CHANNEL1);
    // With "CAN/LIN" unset the prefix is "CAN Variant" and "channel0" whatever the channel.
    EXPECT_EQ(LayoutFileSync::settingPrefix(), "CAN Variantchannel0");
    // Comparing the whole set of keys also catches a restore that would write empty texts for
    // lists the file does not have.
    const QStringList before = PrefService::getKeys();
    LayoutFileSync::initSettingTofile();
    EXPECT_EQ(PrefService::getKeys(), before) << "a freshly imported file has no layout lists";

    PrefService::setString(CAN_LIN, CAN_VARIANT);
    EXPECT_EQ(LayoutFileSync::settingPrefix(), "CAN Variantchannel1");
    PrefService::setString("CAN Variantchannel1ICON_ELEMENTS3", "0/1");
    // These settings count from 1 while the list in the file counts from 0: BottomNavigationBar1
    // becomes entry 0. The icon and plot settings use the index of the list itself, so
    // ICON_ELEMENTS3 is entry 3.
    PrefService::setString("CAN Variantchannel1BottomNavigationBar1", "2/0");
    PrefService::setString("CAN Variantchannel1SET_PLOT_ELEMENTS11", "11/2;3");
    // The argument is the length of the plot list: with 12 entries, index 11 is the last one and
    // still gets saved. The other lists have lengths of their own, whatever is passed here.
    // Settings that were not set are saved as empty texts, which keeps the later entries at their
    // index.
    LayoutFileSync::saveSettingTofile(12);
    const Json root = EncipheredJsonFile::read(pathOf("body"));
    EXPECT_EQ(root["SET_ICON_ELEMENTSList"].size(), 30u);
    EXPECT_EQ(root["SET_ICON_ELEMENTSList"][3], "0/1");
    EXPECT_EQ(root["SET_ICON_ELEMENTSList"][0], "");
    EXPECT_EQ(root["SET_PLOT_ELEMENTSList"].size(), 12u);
    EXPECT_EQ(root["SET_PLOT_ELEMENTSList"][11], "11/2;3");
    EXPECT_EQ(root["SET_GAUGE_ELEMENTSList"].size(), 6u);
    EXPECT_EQ(root["BottomNavigationBarPARList"], Json({"2/0", "", "", ""}));
    EXPECT_EQ(root["SET_GRID_STAT_ELEMENTSList"].size(), 6u);
    EXPECT_EQ(root["obj_id"], Json({1})) << "other keys stay";

    Json withLists = root;
    withLists["BottomNavigationBarPARList"] = {"a/1", "b/2", "c/3", "d/4"};
    store("body", withLists);
    // The lists in the file carry no variant or channel: they are restored under the prefix that
    // is current at that moment. Saved from "CAN Variantchannel1", they now arrive under "LIN
    // Variantchannel0", and the channel chosen for CAN plays no part in that.
    PrefService::setString(CAN_LIN, LIN_VARIANT);
    select(BusVariant::Lin, {"body"}, "body");
    LayoutFileSync::initSettingTofile();
    EXPECT_EQ(PrefService::getString("LIN Variantchannel0BottomNavigationBar1"), "a/1");
    EXPECT_EQ(PrefService::getString("LIN Variantchannel0BottomNavigationBar4"), "d/4");
    EXPECT_EQ(PrefService::getString("LIN Variantchannel0ICON_ELEMENTS3"), "0/1");
}

// A layout save that the disk has no room for used to clear the changed flag, so that the next
// start read the file's older lists back over the user's layout without a word. The changes now
// wait in the settings, ahead of that file's lists, until a save writes them.
TEST_F(StoredDatabaseTest, ALayoutSaveThatFailsKeepsTheChangesUntilASaveWritesThem) {
    Json withLists = canDatabase({1});
    // Entry 3 tells where a value came from: 0/1 is the file of body, 0/9 the file of other, and
    // 0/2 the user's unsaved change.
    withLists["SET_ICON_ELEMENTSList"] = Json::array({"", "", "", "0/1"});
    store("body", withLists);
    withLists["SET_ICON_ELEMENTSList"] = Json::array({"", "", "", "0/9"});
    store("other", withLists);
    select(BusVariant::Can, {"body", "other"}, "body");
    const QString icon = QStringLiteral("CAN Variantchannel0ICON_ELEMENTS3");
    const auto fileIcon = [this](const QString& name) {
        return EncipheredJsonFile::read(pathOf(name))["SET_ICON_ELEMENTSList"][3];
    };
    const auto changed = [] { return PrefService::getBool(CONFIG_CHANGER).value_or(false); };
    PrefService::setString(icon, "0/2"); // the user's change, not saved yet
    PrefService::setBool(CONFIG_CHANGER, true);
    const QString folder = _settings.folder();
    // Each step builds on the state the one before it left, so the first that fails ends the run
    // with its own number; 0 means that all of them held.
    const int outcome = test::runOnFullDisk(
        folder, {"body.json", "other.json", "settings.json"}, 64 * 1024, 0, [&] {
            const std::optional<QString> failure = LayoutFileSync::saveChangedLayout(1);
            if (!failure || !failure->contains(pathOf("body")) ||
                !failure->contains("No space left on device")) {
                fprintf(stderr, "failure: %s\n", qPrintable(failure.value_or("none")));
                return 1;
            }
            // Both have to survive the failed save: the flag, because it marks the settings as
            // newer than the file, and the file, because its old lists are still the last complete
            // ones.
            if (!changed() || fileIcon("body") != "0/1")
                return 2;
            if (LayoutFileSync::unsavedLayoutFailure() != failure)
                return 3;
            // While the failure stands for this database, the restore must leave the setting
            // alone; reading the file would turn 0/2 back into 0/1.
            LayoutFileSync::initSettingTofile();
            if (PrefService::getString(icon) != "0/2")
                return 4;
            // Another database, or another channel, has a layout of its own.
            PrefService::setString(CAN_DATABASES_SELECTED, "other");
            if (LayoutFileSync::unsavedLayoutFailure())
                return 5;
            LayoutFileSync::initSettingTofile();
            if (PrefService::getString(icon) != "0/9")
                return 6;
            PrefService::setString(CAN_DATABASES_SELECTED, "body");
            // The restore from other has just written 0/9 over the same key, as the prefix does
            // not contain the database name. The user's value is therefore put back before the
            // saving that follows.
            PrefService::setString(icon, "0/2");
            // Both settings are needed to reach another prefix, since the channel does not count
            // while CAN_LIN is unset. For the same reason removing CAN_LIN below is enough to get
            // back to channel0.
            PrefService::setString(CAN_LIN, CAN_VARIANT);
            PrefService::setString(CAN_CHANNEL, CHANNEL1);
            if (LayoutFileSync::unsavedLayoutFailure())
                return 7;
            PrefService::remove(CAN_LIN);
            // With room again the next save writes the changes and the file is read again.
            if (!QFile::remove(folder + "/filler") || LayoutFileSync::saveChangedLayout(1))
                return 8;
            if (changed() || fileIcon("body") != "0/2" || LayoutFileSync::unsavedLayoutFailure())
                return 9;
            // A value found in neither file nor in the user's change: if 0/2 comes back, the
            // restore has really read the file.
            PrefService::setString(icon, "x");
            LayoutFileSync::initSettingTofile();
            return PrefService::getString(icon) == "0/2" ? 0 : 10;
        });
    if (outcome == test::FULL_DISK_UNAVAILABLE)
        GTEST_SKIP() << "no small file system can be mounted here";
    EXPECT_EQ(outcome, 0) << "1: no failure naming file and reason, 2: the flag cleared or the "
                             "file changed, 3: the failure not kept, 4: the file's older list "
                             "read back, 5-7: the failure held against another database or "
                             "channel, 8: the save with room failed, 9: not written, 10: the "
                             "file not read again";
}

TEST_F(StoredDatabaseTest, MembersReadBesideTheModelAreHandedOverOnceForTheirOwnFile) {
    Json stored = canDatabase({1});
    stored["BottomNavigationBarPARList"] = {"a/1"};
    stored["Signals_Values_Map"] = {{"S", {{"0", "Off"}}}};
    store("body", stored);
    select(BusVariant::Can, {"body"}, "body");
    const auto classIds = std::make_shared<ClassIdsObj>();
    ClassIdsObj& holder = *classIds;
    // Names the members the load is to keep beside the model, so that later steps can take them
    // without deciphering the file again: the value tables and all lists of the layout restore.
    std::vector<std::string_view> keep{"Signals_Values_Map"};
    keep.insert(keep.end(), LayoutFileSync::fileKeys().begin(), LayoutFileSync::fileKeys().end());
    ASSERT_EQ(ClassIdsObj::loadJob(classIds, keep)(), QString());
    const std::array<std::string_view, 1> valueTables{"Signals_Values_Map"};
    const std::array<std::string_view, 1> notKept{"obj_id"};
    // A refused request takes nothing away: after the wrong file and the member that was not kept,
    // the right request still gets its tables.
    EXPECT_FALSE(holder.takeStoredMembers(pathOf("other"), valueTables)) << "another file";
    EXPECT_FALSE(holder.takeStoredMembers(pathOf("body"), notKept));
    EXPECT_EQ(holder.takeStoredMembers(pathOf("body"), valueTables),
              Json({{"Signals_Values_Map", {{"S", {{"0", "Off"}}}}}}));
    EXPECT_FALSE(holder.takeStoredMembers(pathOf("body"), valueTables)) << "handed over once";

    // The layout restore takes its lists from the holder (the file changed since is not read
    // again), and reads the file when the holder has handed them over.
    stored["BottomNavigationBarPARList"] = {"b/2"};
    store("body", stored);
    const std::array<std::string_view, 2> iconsAndBar{"SET_ICON_ELEMENTSList",
                                                      "BottomNavigationBarPARList"};
    // Taking members empties the object they are taken from, so this is tried on a copy; the
    // holder still has its bar list for the restore below.
    ClassIdsObj copy = holder;
    EXPECT_EQ(copy.takeStoredMembers(pathOf("body"), iconsAndBar),
              Json({{"BottomNavigationBarPARList", {"a/1"}}}))
        << "a member the file does not hold is left out";
    LayoutFileSync::initSettingTofile(&holder);
    EXPECT_EQ(PrefService::getString("CAN Variantchannel0BottomNavigationBar1"), "a/1");
    // The holder has given its lists away in the first restore, so this one falls back on the file
    // and finds the newer b/2.
    LayoutFileSync::initSettingTofile(&holder);
    EXPECT_EQ(PrefService::getString("CAN Variantchannel0BottomNavigationBar1"), "b/2");
}

TEST_F(StoredDatabaseTest, LayoutRestoreRefusesAFileThatCannotBeReadWhole) {
    select(BusVariant::Can, {"body"}, "body");
    // Gives the message of the failed restore, or "no error" if it went through. An exception of
    // another type is not caught and fails the test.
    const auto errorOf = [] {
        try {
            LayoutFileSync::initSettingTofile();
        } catch (const StoredFileError& error) {
            return std::string(error.what());
        }
        return std::string("no error");
    };
    // Broken after the layout lists: the text is still read through to its end.
    AesCrypt::writeFile(pathOf("body"),
                        R"({"BottomNavigationBarPARList": ["a/1"], "obj_id": [1,]})",
                        filePassword(), "test");
    EXPECT_THAT(errorOf(), testing::HasSubstr("body.json: the text is not valid JSON"));
    // Valid JSON, but an array at the top. The key's name occurring as an element must not be
    // mistaken for the member.
    AesCrypt::writeFile(pathOf("body"), R"(["BottomNavigationBarPARList"])", filePassword(),
                        "test");
    EXPECT_EQ(errorOf(), "body.json does not hold a database.");
    store("body", canDatabase({1}));
    PrefService::setString(APPL_FILE_PASSWORD, "another one");
    EXPECT_EQ(errorOf(), [&] {
        try {
            EncipheredJsonFile::read(pathOf("body"));
        } catch (const StoredFileError& error) {
            return std::string(error.what());
        }
        return std::string("read");
    }()) << "a file that fails to decipher gives the same message as a full read";
    // No failed restore may leave part of a layout behind. In the first file the bar list was
    // intact and stood before the fault, so the lists may go into the settings only after the
    // whole text has been read.
    EXPECT_FALSE(PrefService::getString("CAN Variantchannel0BottomNavigationBar1").has_value());
}

TEST_F(StoredDatabaseTest, JsonTextIsOrderedIndentedAndUtf16WithAByteOrderMark) {
    Json root;
    root["z"] = 1;
    root["a"] = {1, 2};
    // Members keep the order in which they were added, z before a, instead of being sorted. The
    // compact dump below shows that this order also survives writing and reading.
    EXPECT_EQ(EncipheredJsonFile::toText(root),
              "{\n  \"z\": 1,\n  \"a\": [\n    1,\n    2\n  ]\n}");
    store("ordered", root);
    EXPECT_EQ(EncipheredJsonFile::read(pathOf("ordered")).dump(), R"({"z":1,"a":[1,2]})");

    const QString text = QString::fromUtf8("{\"name\": \"Zündung ✓\"}");
    for (const auto encoding : {QStringConverter::Utf16LE, QStringConverter::Utf16BE}) {
        // The mark lets the reader tell the two byte orders apart; both have to give the same
        // name.
        QStringEncoder encoder(encoding, QStringConverter::Flag::WriteBom);
        AesCrypt::writeFile(pathOf("utf16"), encoder.encode(text), filePassword(), "test");
        EXPECT_EQ(EncipheredJsonFile::read(pathOf("utf16"))["name"], "Zündung ✓");
    }
    AesCrypt::writeFile(pathOf("text"), "no json", filePassword(), "test");
    EXPECT_THROW(EncipheredJsonFile::read(pathOf("text")), StoredFileError);
    // Asked for directly, a missing file is an error, whereas a model read answers a missing
    // selected file with no model.
    EXPECT_THROW(EncipheredJsonFile::read(pathOf("absent")), StoredFileError);
}

// A stored file replaced by another program or lying on a network share may be cut while it is
// deciphered: the read then fails with a message, never with a bus error.
TEST_F(StoredDatabaseTest, AFileCutWhileItIsReadIsAnErrorOrReadWhole) {
    // One megabyte is several of the pieces in which a file is deciphered, so a cut can fall
    // between two of them.
    const QByteArray plain(1 << 20, 'x');
    AesCrypt::writeFile(pathOf("cut"), plain, filePassword(), "test");
    QFile stored(pathOf("cut"));
    ASSERT_TRUE(stored.open(QIODevice::ReadWrite));
    const QByteArray container = stored.readAll();
    std::atomic<bool> reading = true;
    // The thread uses the flag, the bytes and the open file of this test, so it has to be joined
    // before they go. pwrite() at offset 0 is independent of the file position, which readAll()
    // has moved to the end.
    std::thread cutter([&, fd = stored.handle()] {
        while (reading) { // cut to nothing, then written whole again
            if (::ftruncate(fd, 0) != 0 ||
                ::pwrite(fd, container.constData(), size_t(container.size()), 0) < 0)
                return;
        }
    });
    int whole = 0;
    int refused = 0;
    for (int read = 0; read < 40; ++read) {
        try {
            // A read that returns other bytes counts neither as whole nor as refused, so the sum
            // below falls short of 40.
            whole += EncipheredJsonFile::readPlain(pathOf("cut")) == plain ? 1 : 0;
        } catch (const StoredFileError&) {
            ++refused;
        }
    }
    // Must come before the join: the cutter loops for as long as this is set.
    reading = false;
    cutter.join();
    EXPECT_EQ(whole + refused, 40) << "a read gave other bytes than were stored";
    EXPECT_GT(refused, 0) << "the file was never cut during a read";
}

// A stored file is deciphered a quarter megabyte at a time as it is read: a change or a cut
// anywhere in a file of several such pieces is refused with a message that names the file, and the
// file stays as it was.
TEST_F(StoredDatabaseTest, ADamagedOrCutStoredFileIsRefusedAndKeptAsItWas) {
    // 700000 bytes are two full pieces of 262144 and a rest of 175712. The pattern repeats every
    // 23 bytes, which divides neither a piece nor a cipher block, so pieces put together in the
    // wrong order would not compare equal.
    QByteArray plain(700000, Qt::Uninitialized);
    for (qsizetype i = 0; i < plain.size(); ++i)
        plain[i] = char('a' + i % 23);
    AesCrypt::writeFile(pathOf("whole"), plain, filePassword(), "test");
    QFile whole(pathOf("whole"));
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray container = whole.readAll();
    // The seal over the body and the byte before it take the last 33 bytes.
    const qsizetype bodyEnd = container.size() - 33;
    const auto flipped = [&](qsizetype at) {
        QByteArray changed = container;
        changed[at] = char(changed[at] ^ 0x01);
        return changed;
    };
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* message;
    };
    // Counted back from bodyEnd, 600000 lies in the first piece and 350000 in the second. Taking
    // off 16 bytes, one AES block, still leaves whole blocks, so the check over the content
    // refuses it. One byte fewer or more is refused for its length, which is why an appended byte
    // is also said to end too early.
    const Case cases[] = {
        {"changed in the first piece", flipped(bodyEnd - 600000), "fails the check"},
        {"changed in the middle piece", flipped(bodyEnd - 350000), "fails the check"},
        {"changed in the last block", flipped(bodyEnd - 1), "fails the check"},
        {"seal changed", flipped(container.size() - 1), "fails the check"},
        {"one byte short", container.chopped(1), "ends too early"},
        {"one block short", container.chopped(16), "fails the check"},
        {"cut in the middle piece", container.left(bodyEnd - 350001), "ends too early"},
        {"cut to its header", container.left(40), "ends too early"},
        {"a byte appended", container + 'x', "ends too early"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            // The inner scope closes the file, and so flushes what QFile has buffered, before it
            // is read.
            QFile damaged(pathOf("damaged"));
            ASSERT_TRUE(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
            ASSERT_EQ(damaged.write(c.bytes), c.bytes.size());
        }
        try {
            EncipheredJsonFile::readPlain(pathOf("damaged"));
            // Unlike FAIL(), this does not leave the test, so the remaining cases still run.
            ADD_FAILURE() << "no error";
        } catch (const StoredFileError& error) {
            const QString message = QString::fromUtf8(error.what());
            EXPECT_TRUE(message.startsWith(QFileInfo(pathOf("damaged")).fileName() + ": "))
                << error.what();
            EXPECT_TRUE(message.contains(QLatin1String("damaged"))) << error.what();
            EXPECT_TRUE(message.contains(QLatin1String(c.message))) << error.what();
        }
        QFile damaged(pathOf("damaged"));
        ASSERT_TRUE(damaged.open(QIODevice::ReadOnly));
        EXPECT_EQ(damaged.readAll(), c.bytes);
    }
    // The undamaged file shows that the refusals come from the changes: read in several pieces, it
    // gives back exactly the stored bytes.
    EXPECT_EQ(EncipheredJsonFile::readPlain(pathOf("whole")), plain);
}

TEST_F(StoredDatabaseTest, FilePasswordIsASettingWithADefault) {
    EXPECT_EQ(filePassword().size(), 39);
    store("body", canDatabase({1}));
    // Changing the password does not encipher existing files again: "body", written with the
    // default, can no longer be read.
    PrefService::setString(APPL_FILE_PASSWORD, "another one");
    EXPECT_EQ(filePassword(), "another one");
    EXPECT_THROW(EncipheredJsonFile::read(pathOf("body")), StoredFileError);
}

} // namespace
} // namespace velmar
