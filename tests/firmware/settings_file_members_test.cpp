// Reading a settings file chosen for import: only what a setting can hold is built, whatever the
// file holds, and the read runs on a worker.
#include "firmware/settings_file_keys.h"
#include "firmware/settings_file_members.h"
#include "firmware/settings_imports.h"
#include "firmware/settings_transfer.h"
#include "import_to_its_end.h"
#include "recording_box_sink.h"
#include "shell/pref_service.h"
#include "support/held_pool_threads.h"
#include "support/settings_import_quit.h"
#include "support/temporary_settings.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThreadPool>

#include <gtest/gtest.h>

namespace velmar {
namespace settings_file_members_test {
namespace {

using Json = nlohmann::ordered_json;
using namespace settings_file;

Json asObject(const std::vector<Member>& members) {
    Json object = Json::object();
    for (const Member& member : members)
        object[member.key.toStdString()] = member.value;
    return object;
}

std::vector<QString> keysOf(const std::vector<Member>& members) {
    std::vector<QString> keys;
    for (const Member& member : members)
        keys.push_back(member.key);
    return keys;
}

void writeBytes(const QString& path, const QByteArray& content) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(content), content.size());
}

TEST(SettingsFileMembers, ScalarsAndListsOfTextsAreKeptAndAnythingElseStandsForItsKind) {
    const Json otherList = Json::array({nullptr});
    const struct {
        QByteArray text;
        Json members;
    } cases[] = {
        {R"({"a":true,"b":-7,"c":2.5,"d":"x","e":null,"f":18446744073709551615})",
         {{"a", true},
          {"b", -7},
          {"c", 2.5},
          {"d", "x"},
          {"e", nullptr},
          {"f", 18446744073709551615ULL}}},
        {R"({"l":["x","y"],"m":[],"n":["x",1],"o":[["x"]],"p":["x",{"q":"y"}]})",
         {{"l", {"x", "y"}},
          {"m", Json::array()},
          {"n", otherList},
          {"o", otherList},
          {"p", otherList}}},
        // An object, however deep, is an empty one; the texts inside it are none of a list's.
        {R"({"o":{"k":["x"],"j":{"i":"z"}},"t":"after"})", {{"o", Json::object()}, {"t", "after"}}},
        // A repeated key keeps its first place and takes its last value, as JSON readers do.
        {R"({"a":1,"b":2,"a":["x"]})", {{"a", {"x"}}, {"b", 2}}},
        // One byte per character: ISO-8859-1.
        {"{\"d\":\"Motor \xe9tage\",\"\xb5s\":1}", {{"d", "Motor \xc3\xa9tage"}, {"\xc2\xb5s", 1}}},
        {"{}", Json::object()},
    };
    for (const auto& c : cases) {
        const Members read = parseMembers(c.text);
        EXPECT_EQ(read.refusal, QString()) << c.text.toStdString();
        EXPECT_EQ(asObject(read.members), c.members) << c.text.toStdString();
    }
    const Members repeated = parseMembers(R"({"a":1,"b":2,"a":3})");
    EXPECT_EQ(keysOf(repeated.members), (std::vector<QString>{"a", "b"}));
}

// Files just under the bound that a whole-file JSON reader builds into hundreds of megabytes, or
// reads in time that grows with the square of their members: each member is built alone, and
// what no setting can hold is not built at all.
TEST(SettingsFileMembers, FilesUpToTheBoundAreReadMemberByMember) {
    const qsizetype room = MAX_BYTES - 64;

    QByteArray emptyLists = R"({"CAN_BAUDRATE":[)";
    while (emptyLists.size() < room)
        emptyLists += "[],";
    emptyLists += "[]]}";
    const Members lists = parseMembers(emptyLists);
    ASSERT_EQ(lists.refusal, QString());
    EXPECT_EQ(asObject(lists.members), Json({{"CAN_BAUDRATE", Json::array({nullptr})}}));

    QByteArray manyKeys = "{";
    int count = 0;
    while (manyKeys.size() < room)
        manyKeys += "\"k" + QByteArray::number(count++) + "\":0,";
    manyKeys += "\"last\":0}";
    const Members keys = parseMembers(manyKeys);
    ASSERT_EQ(keys.refusal, QString());
    ASSERT_EQ(keys.members.size(), std::size_t(count + 1));
    EXPECT_EQ(keys.members[std::size_t(count) / 2].key, QStringLiteral("k%1").arg(count / 2));
    EXPECT_EQ(keys.members.back().key, QStringLiteral("last"));

    // Members nested as deep as may be, one after the other.
    const QByteArray deepMember = R"("d":)" + QByteArray(63, '[') + QByteArray(63, ']') + ",";
    QByteArray deep = "{";
    while (deep.size() < room - deepMember.size())
        deep += deepMember;
    deep += R"("t":"x"})";
    const Members nested = parseMembers(deep);
    ASSERT_EQ(nested.refusal, QString());
    EXPECT_EQ(asObject(nested.members), Json({{"d", Json::array({nullptr})}, {"t", "x"}}));
}

struct ImportFixture : ::testing::Test {
    test::TemporarySettings settings;
    QTemporaryDir folder;
    test::RecordingBoxSink box;
    SettingsTransfer transfer{&box};
};

// The window's thread does not wait while the file is read: with every worker busy, the import
// has not begun when importFile returns, and it ends once a worker is free.
TEST_F(ImportFixture, TheFileIsReadOnAWorker) {
    const QString path = folder.filePath(QStringLiteral("in.json"));
    writeBytes(path, R"({"CAN_BAUDRATE":"1MBITS"})");
    QSignalSpy imported(&transfer, &SettingsTransfer::imported);
    std::optional<bool> ended;
    {
        test::HeldPoolThreads held;
        transfer.importFile(path, SettingsTransfer::Origin::Menu,
                            [&ended](bool whole) { ended = whole; });
        QCoreApplication::processEvents();
        EXPECT_EQ(ended, std::nullopt);
        EXPECT_EQ(imported.count(), 0);
        EXPECT_EQ(PrefService::getString(QStringLiteral("CAN_BAUDRATE")), std::nullopt);
    }
    ASSERT_TRUE(test::waitUntil([&ended] { return ended.has_value(); }));
    EXPECT_EQ(ended, true);
    EXPECT_EQ(PrefService::getString(QStringLiteral("CAN_BAUDRATE")), QStringLiteral("1MBITS"));
    EXPECT_EQ(imported.count(), 1);
}

// A page taken down by a restart while its import waits for a worker, or one that is leaving (a
// restart was asked for) when its import ends: the page goes without waiting for the read, and the
// import goes on. Its settings are stored once the file is read, and the page built next tells what
// came back and sends the box the bus parameters; the page that goes is told nothing.
TEST_F(ImportFixture, AnImportWhosePageGoesWhileItWaitsIsStoredAndToldByTheNextPage) {
    for (const bool deleted : {true, false}) {
        SCOPED_TRACE(deleted ? "the page deleted" : "the page leaving");
        PrefService::clear();
        box.commands.clear();
        const auto imports = std::make_shared<SettingsImports>();
        const QString path = folder.filePath(QStringLiteral("in.json"));
        writeBytes(path, R"({"CAN_BAUDRATE":"1MBITS","SEED_KEY_PROGRAM":"/tmp/x"})");
        bool toldTheGoingPage = false;
        test::HeldPoolThreads held;
        auto going = std::make_unique<SettingsTransfer>(&box, imports);
        QObject::connect(going.get(), &SettingsTransfer::imported,
                         [&toldTheGoingPage] { toldTheGoingPage = true; });
        going->importFile(path, SettingsTransfer::Origin::Menu,
                          [&toldTheGoingPage](bool) { toldTheGoingPage = true; });
        QCoreApplication::processEvents();
        if (deleted)
            going.reset();
        else
            going->leavePage();
        EXPECT_EQ(PrefService::getString(QStringLiteral("CAN_BAUDRATE")), std::nullopt);
        held.release();
        ASSERT_TRUE(test::waitUntil(
            [] { return PrefService::getString(QStringLiteral("CAN_BAUDRATE")).has_value(); }));
        EXPECT_EQ(PrefService::getString(QStringLiteral("CAN_BAUDRATE")), QStringLiteral("1MBITS"));
        EXPECT_EQ(PrefService::getString(QStringLiteral("SEED_KEY_PROGRAM")), std::nullopt);
        EXPECT_FALSE(toldTheGoingPage);
        EXPECT_TRUE(box.commands.isEmpty());
        going.reset();

        // The next page tells it once its box has greeted, so that the box gets the parameters.
        test::RecordingBoxSink nextBox;
        SettingsTransfer next(&nextBox, imports);
        QSignalSpy imported(&next, &SettingsTransfer::imported);
        QCoreApplication::processEvents();
        EXPECT_TRUE(imported.isEmpty());
        next.boxGreeted();
        ASSERT_EQ(imported.size(), 1);
        EXPECT_EQ(imported.at(0).at(0).toString(),
                  "1 setting came back from in.json.\n\n"
                  "Left out:\n"
                  "- Seed/Key program: it names a program or library to run, or a file that one "
                  "reads\n\n"
                  "The box got the bus parameters.");
        ASSERT_EQ(nextBox.commands.size(), 1);
        EXPECT_TRUE(nextBox.commands.at(0).startsWith("WRITE_ALL_PARAMETERS"));
        EXPECT_FALSE(toldTheGoingPage);
    }
}

// A file refused after its page went is told by the next page as a message that stays: the new
// page's own toasts would replace a toast before it is read.
TEST_F(ImportFixture, AFileRefusedAfterItsPageWentIsToldByTheNextPageUntilAcknowledged) {
    const auto imports = std::make_shared<SettingsImports>();
    const QString path = folder.filePath(QStringLiteral("list.json"));
    writeBytes(path, R"([1])");
    {
        test::HeldPoolThreads held;
        SettingsTransfer gone(&box, imports);
        gone.importFile(path, SettingsTransfer::Origin::DroppedFile);
    }
    SettingsTransfer next(&box, imports);
    QSignalSpy toasts(&next, &SettingsTransfer::toastRequested);
    QSignalSpy messages(&next, &SettingsTransfer::messageRequested);
    ASSERT_TRUE(test::waitUntil([&messages] { return !messages.isEmpty(); }));
    EXPECT_EQ(messages.at(0).at(1).toString(),
              "list.json was not imported: it is not a JSON object");
    EXPECT_TRUE(toasts.isEmpty());
}

// The program ends once a file is read, before the event loop has stored what it brings: what was
// read is stored whole at once, more settings than one step stores among them.
TEST_F(ImportFixture, WhatWasReadIsStoredWholeWhenTheProgramEnds) {
    const QString path = folder.filePath(QStringLiteral("slots.json"));
    const qsizetype count = SettingsImports::STORE_STEP + 100;
    QByteArray plotSlots = "{";
    for (qsizetype slot = 0; slot < count; ++slot)
        plotSlots += "\"CAN Variantchannel0SET_PLOT_ELEMENTS" + QByteArray::number(slot) + "\":\"" +
                     QByteArray::number(slot) + "/2\",";
    plotSlots.back() = '}';
    writeBytes(path, plotSlots);
    SettingsImports imports;
    imports.start(path, SettingsImports::Origin::Menu, nullptr);
    QThreadPool::globalInstance()->waitForDone();
    imports.storeWhatWasRead();
    for (const qsizetype slot : {qsizetype(0), count - 1})
        EXPECT_EQ(PrefService::getString(
                      QStringLiteral("CAN Variantchannel0SET_PLOT_ELEMENTS%1").arg(slot)),
                  QStringLiteral("%1/2").arg(slot));
}

// A program that quits through its event loop, as the application does when its window closes,
// once the files it imports are read and before the loop has stored a step of what they bring:
// the settings file holds what was read, whole (more settings than the steps store before the
// program ends), and of two files the one chosen last wins.
TEST_F(ImportFixture, WhatWasReadIsInTheSettingsFileWhenTheProgramQuits) {
    // Plot slots of both channels, more than two steps store.
    constexpr qsizetype perChannel = 6000;
    static_assert(2 * perChannel > 2 * SettingsImports::STORE_STEP);
    QByteArray plotSlots = R"({"CAN_BAUDRATE":"125KBITS")";
    for (const char* channel : {"channel0", "channel1"})
        for (qsizetype slot = 0; slot < perChannel; ++slot)
            plotSlots += ",\"CAN Variant" + QByteArray(channel) + "SET_PLOT_ELEMENTS" +
                         QByteArray::number(slot) + "\":\"" + QByteArray::number(slot) + "/2\"";
    plotSlots += "}";
    const QString first = folder.filePath(QStringLiteral("slots.json"));
    writeBytes(first, plotSlots);
    const QString last = folder.filePath(QStringLiteral("last.json"));
    writeBytes(last, R"({"CAN_BAUDRATE":"1MBITS"})");
    ASSERT_TRUE(PrefService::flush());

    ASSERT_EQ(test::quitAfterReading(settings.filePath(), QStringLiteral("menu"), {first, last}),
              0);
    settings.reload();
    qsizetype stored = 0;
    for (const char* channel : {"channel0", "channel1"})
        for (qsizetype slot = 0; slot < perChannel; ++slot)
            stored += PrefService::getString(QStringLiteral("CAN Variant%1SET_PLOT_ELEMENTS%2")
                                                 .arg(QLatin1String(channel))
                                                 .arg(slot)) == QStringLiteral("%1/2").arg(slot);
    EXPECT_EQ(stored, 2 * perChannel);
    EXPECT_EQ(PrefService::getString(QStringLiteral("CAN_BAUDRATE")), QStringLiteral("1MBITS"));
}

// An import stored as the program quits, dropped on a page before: the program ends before any page
// has told it, and the box has not got the bus parameters it brings. The page of the next start
// tells it: with a box port once the box has greeted, and the box then gets the bus parameters
// once; without one it says what came back and that the box did not get them, the page being
// built with it. The record of it stays until the user has read that summary: the start after a
// summary left unread tells it again, the start after one that was read tells nothing. The record
// is the machine's own: an export leaves it out, an import never takes it.
TEST_F(ImportFixture, AnImportStoredAsTheProgramQuitsIsToldAtTheNextStart) {
    const QString untold = QString::fromLatin1(settings_file_keys::SETTINGS_IMPORTS_UNTOLD);
    const QString path = folder.filePath(QStringLiteral("in.json"));
    writeBytes(path, R"({"CAN_BAUDRATE":"1MBITS","SEED_KEY_PROGRAM":"/tmp/x",)"
                     R"("CAN1_FD_payload":"CAN_PLSIZE_7"})");
    const QString told =
        "This settings file was imported when the program last ran, and the program ended "
        "before it could say so:\n\n"
        "2 settings came back from in.json.\n\n"
        "Left out:\n"
        "- Seed/Key program: it names a program or library to run, or a file that one reads";
    for (const bool withBox : {true, false}) {
        SCOPED_TRACE(withBox ? "with a box port" : "without a box port");
        PrefService::clear();
        ASSERT_TRUE(PrefService::flush());
        ASSERT_EQ(test::quitAfterReading(settings.filePath(), QStringLiteral("dropped"), {path}),
                  0);
        settings.reload();
        EXPECT_EQ(PrefService::getString(QStringLiteral("CAN_BAUDRATE")), QStringLiteral("1MBITS"));
        ASSERT_TRUE(PrefService::get(untold).isValid());
        EXPECT_FALSE(SettingsTransfer::exportText().contains(untold.toLatin1()));
        EXPECT_EQ(settings_import::refusalReason(untold),
                  QStringLiteral("it records the state of this machine"));

        for (const bool read : {false, true}) {
            SCOPED_TRACE(read ? "the summary read" : "the summary left unread");
            test::RecordingBoxSink nextBox;
            SettingsTransfer next(withBox ? &nextBox : nullptr,
                                  std::make_shared<SettingsImports>());
            QSignalSpy imported(&next, &SettingsTransfer::imported);
            QSignalSpy rebuilds(&next, &SettingsTransfer::softRestartRequested);
            QCoreApplication::processEvents();
            if (withBox) {
                EXPECT_TRUE(imported.isEmpty()) << "told before the box greeted";
                next.boxGreeted();
            }
            ASSERT_EQ(imported.size(), 1);
            if (withBox) {
                EXPECT_EQ(imported.at(0).at(0).toString(),
                          told + "\n\nThe box got the bus parameters.");
                // A dropped file: the payload that no size names is -1.
                EXPECT_EQ(
                    nextBox.commands,
                    QByteArrayList{"WRITE_ALL_PARAMETERS[83, 69, 84, 95, 86, 65, 82, 73, 65, 78, "
                                   "84, 67]CONNECTION_TYPE0ISOTP_TAG000005000000050100000500000"
                                   "00501CAN_FD_BAUDRATE0CAN_BAUDRATE7LIN_BAUDRATE00019200CANFD_"
                                   "PREF_TAG0CAN1_FD_payload-1isoTp_payload0CAN_FD_Nominal_"
                                   "BAUDRATE0"});
            } else {
                EXPECT_EQ(imported.at(0).at(0).toString(),
                          told + "\n\nThe box did not get the bus parameters: this page has no "
                                 "link to a box.");
            }
            EXPECT_TRUE(rebuilds.isEmpty());
            EXPECT_TRUE(PrefService::get(untold).isValid()) << "gone before it was read";
            if (read)
                next.imports()->told(imported.at(0).at(1).value<QList<quint64>>());
            EXPECT_EQ(PrefService::get(untold).isValid(), !read);
            // The next start.
            ASSERT_TRUE(PrefService::flush());
            settings.reload();
        }
        SettingsTransfer after(&box, std::make_shared<SettingsImports>());
        QSignalSpy toldAfter(&after, &SettingsTransfer::imported);
        after.boxGreeted();
        EXPECT_TRUE(toldAfter.isEmpty());
    }
}

// The imports of a run that ended before their summaries were read, many of them, the last one
// not read yet when it ended: the record keeps the latest 16 and counts those it leaves out, and
// the next start tells them all in one summary that names each file, and sends the box the bus
// parameters once, which the last import stored brings.
TEST_F(ImportFixture, TheImportsOfAnEndedRunAreToldInOneSummaryWithOneCommand) {
    const QString untold = QString::fromLatin1(settings_file_keys::SETTINGS_IMPORTS_UNTOLD);
    QStringList files;
    for (int i = 0; i < 20; ++i) {
        files.append(folder.filePath(QStringLiteral("in%1.json").arg(i)));
        writeBytes(files.last(),
                   i == 19 ? R"({"CAN_BAUDRATE":"1MBITS"})" : R"({"CAN_BAUDRATE":"250KBITS"})");
    }
    const QString late = folder.filePath(QStringLiteral("late.json"));
    writeBytes(late, R"({"CAN_BAUDRATE":"125KBITS"})");
    ASSERT_TRUE(PrefService::flush());
    ASSERT_EQ(test::quitAfterReading(settings.filePath(), QStringLiteral("dropped"), files, {late}),
              0);
    settings.reload();
    EXPECT_EQ(PrefService::getString(QStringLiteral("CAN_BAUDRATE")), QStringLiteral("1MBITS"));

    // 21 imports: the latest 16 kept, the first 5 counted.
    QStringList record{QString(), QStringLiteral("left out"), QStringLiteral("5")};
    for (int i = 5; i < 20; ++i)
        record << files[i] << QStringLiteral("dropped file")
               << QStringLiteral("1 setting came back from in%1.json.").arg(i);
    record << late << QStringLiteral("dropped file") << QStringLiteral("not read");
    EXPECT_EQ(PrefService::getStringList(untold), record);

    SettingsTransfer next(&box, std::make_shared<SettingsImports>());
    QSignalSpy imported(&next, &SettingsTransfer::imported);
    next.boxGreeted();
    QCoreApplication::processEvents();
    ASSERT_EQ(imported.size(), 1);
    QString told = "These settings files were imported when the program last ran, and the program "
                   "ended before it could say so:";
    for (int i = 5; i < 20; ++i)
        told += QStringLiteral("\n\n1 setting came back from in%1.json.").arg(i);
    told += "\n\nlate.json was not imported: the program ended before it had read the file.\n\n"
            "5 earlier imports are not listed: the program keeps the latest 16.\n\n"
            "The box got the bus parameters.";
    EXPECT_EQ(imported.at(0).at(0).toString(), told);
    ASSERT_EQ(box.commands.size(), 1);
    EXPECT_TRUE(box.commands.at(0).contains("CAN_BAUDRATE7")) << box.commands.at(0).toStdString();

    next.imports()->told(imported.at(0).at(1).value<QList<quint64>>());
    EXPECT_FALSE(PrefService::get(untold).isValid());
}

// A record of imports not told that is edited by hand or cut off tells nothing, and goes at the
// next start. A whole record longer than the writer keeps is read as the writer keeps it: the
// latest 16, the earlier ones counted.
TEST_F(ImportFixture, ARecordOfImportsNotToldIsReadOnlyWhole) {
    const QString untold = QString::fromLatin1(settings_file_keys::SETTINGS_IMPORTS_UNTOLD);
    const auto entry = [](int i) {
        return QStringList{QStringLiteral("/in%1.json").arg(i), QStringLiteral("menu"),
                           QStringLiteral("%1 settings came back from in%1.json.").arg(i)};
    };
    QStringList twenty;
    for (int i = 0; i < 20; ++i)
        twenty << entry(i);
    const struct {
        const char* what;
        QStringList record;
        // The first word of each paragraph told, but the first and the box's.
        QStringList told;
    } cases[] = {
        {"empty texts", {"", "menu", ""}, {}},
        {"no file", {"", "menu", "1 setting came back from in.json."}, {}},
        {"an unknown kind", entry(0) + QStringList{"/b.json", "elsewhere", "x"}, {}},
        {"cut off", entry(0) + QStringList{"/cut.json", "menu"}, {}},
        {"a count that is no number", QStringList{"", "left out", "many"} + entry(0), {}},
        {"a count that is not first", entry(0) + QStringList{"", "left out", "3"}, {}},
        {"a count alone", {"", "left out", "3"}, {}},
        {"twenty",
         twenty,
         {"4", "5", "6", "7", "8", "9", "10", "11", "12", "13", "14", "15", "16", "17", "18", "19",
          "4"}},
        {"a count", QStringList{"", "left out", "3"} + entry(7), {"7", "3"}},
    };
    for (const auto& [what, record, told] : cases) {
        SCOPED_TRACE(what);
        PrefService::setStringList(untold, record);
        SettingsTransfer next(nullptr, std::make_shared<SettingsImports>());
        QStringList paragraphs;
        QObject::connect(&next, &SettingsTransfer::imported, [&paragraphs](const QString& summary) {
            paragraphs = summary.split(QStringLiteral("\n\n"));
        });
        QCoreApplication::processEvents();
        QStringList firstWords;
        for (const QString& paragraph : paragraphs.mid(1, paragraphs.size() - 2))
            firstWords.append(paragraph.section(u' ', 0, 0));
        EXPECT_EQ(firstWords, told);
        EXPECT_EQ(PrefService::get(untold).isValid(), !told.isEmpty())
            << "a record that is not whole goes";
        PrefService::remove(untold);
    }
}

// Settings changed while an import is stored in steps. A setting set to another value or removed
// after the import started, while its file is read, after the read has ended and before the window
// has taken it, or between the import's steps, keeps that change: the summary lists it as left out
// and counts what came back without it, and does not name it among the settings changed. A setting
// changed before the import started, or written meanwhile with the value it holds (as a page built
// again writes its defaults), takes the file's value.
TEST_F(ImportFixture, AChangeMadeAfterTheImportStartedWinsOverTheImport) {
    // Two steps; the settings changed after the read are stored by the second.
    QByteArray text = R"({"NUMBER_TYPE":"Hex")";
    for (const auto& [channel, count] : {std::pair("channel0", 5000), std::pair("channel1", 3000)})
        for (int slot = 0; slot < count; ++slot)
            text += ",\"CAN Variant" + QByteArray(channel) + "SET_PLOT_ELEMENTS" +
                    QByteArray::number(slot) + "\":\"" + QByteArray::number(slot) + "/2\"";
    text += R"(,"FILTER_PREF_IDS":["0x1A0"],"CAN_BAUDRATE":"125KBITS"})";
    const QString path = folder.filePath(QStringLiteral("in.json"));
    writeBytes(path, text);
    const QString lastSlot = QStringLiteral("CAN Variantchannel1SET_PLOT_ELEMENTS2999");
    const QString slotBefore = QStringLiteral("CAN Variantchannel1SET_PLOT_ELEMENTS2998");
    PrefService::setStringList(QStringLiteral("FILTER_PREF_IDS"), {QStringLiteral("0x7FF")});
    PrefService::setString(QStringLiteral("NUMBER_TYPE"), QStringLiteral("Dec"));
    QSignalSpy imported(&transfer, &SettingsTransfer::imported);
    {
        test::HeldPoolThreads held;
        transfer.importFile(path, SettingsTransfer::Origin::Menu);
        PrefService::setString(QStringLiteral("NUMBER_TYPE"), QStringLiteral("Dec"));
        PrefService::remove(QStringLiteral("FILTER_PREF_IDS"));
    }
    // The file is read; the window has not taken the reading yet.
    QThreadPool::globalInstance()->waitForDone();
    PrefService::setString(QStringLiteral("CAN_BAUDRATE"), QStringLiteral("1MBITS"));
    // The event loop takes the reading, which it stores from its next turn.
    QCoreApplication::sendPostedEvents();
    ASSERT_EQ(PrefService::getString(lastSlot), std::nullopt);
    PrefService::setString(slotBefore, QStringLiteral("7/1"));
    ASSERT_TRUE(test::waitUntil([&imported] { return !imported.isEmpty(); }));

    EXPECT_EQ(PrefService::getString(QStringLiteral("CAN_BAUDRATE")), QStringLiteral("1MBITS"));
    EXPECT_EQ(PrefService::getStringList(QStringLiteral("FILTER_PREF_IDS")), std::nullopt);
    EXPECT_EQ(PrefService::getString(slotBefore), QStringLiteral("7/1"));
    EXPECT_EQ(PrefService::getString(QStringLiteral("NUMBER_TYPE")), QStringLiteral("Hex"));
    EXPECT_EQ(PrefService::getString(lastSlot), QStringLiteral("2999/2"));
    // 8,003 members, three of them kept; all that came back changed a setting, none of them one
    // that the bus parameters apply.
    QString changed = QStringLiteral("Select number type (Data Trace)");
    for (int slot = 1; slot <= 9; ++slot)
        changed += QStringLiteral(", Plot Element %1 (CAN Variant channel0)").arg(slot);
    EXPECT_EQ(imported.at(0).at(0).toString(),
              "8,000 settings came back from in.json.\n\n"
              "Left out:\n"
              "- Plot Element 2999 (CAN Variant channel1), identifiers of the checked messages "
              "(Configuration of Trace Filter), CAN0 baudrate: it was changed after the import "
              "started\n\n"
              "The box got the bus parameters. These take effect after a restart (\"restart "
              "application\" in the app bar): " +
                  changed + " and 7,990 more.");
    ASSERT_EQ(box.commands.size(), 1);
    EXPECT_TRUE(box.commands.at(0).contains("CAN_BAUDRATE7")) << box.commands.at(0).toStdString();
}

// Two files chosen one after the other end in that order, however long each takes to read: the
// one chosen last wins.
TEST_F(ImportFixture, TwoImportsEndInTheOrderTheyWereChosen) {
    const QString first = folder.filePath(QStringLiteral("first.json"));
    const QString last = folder.filePath(QStringLiteral("last.json"));
    // The first takes much longer to read.
    QByteArray slow = R"({"CAN_BAUDRATE":"125KBITS")";
    for (int i = 0; slow.size() < settings_file::MAX_BYTES - 64; ++i)
        slow += ",\"unknown" + QByteArray::number(i) + "\":1";
    slow += "}";
    writeBytes(first, slow);
    writeBytes(last, R"({"CAN_BAUDRATE":"1MBITS"})");
    QStringList told;
    QObject::connect(&transfer, &SettingsTransfer::imported, [&told](const QString& summary) {
        // "1 setting came back from <name>.json. ..."
        told.append(
            summary.section(QStringLiteral(" from "), 1).section(QStringLiteral(".json"), 0, 0));
    });
    {
        test::HeldPoolThreads held;
        transfer.importFile(first, SettingsTransfer::Origin::Menu);
        transfer.importFile(last, SettingsTransfer::Origin::DroppedFile);
    }
    ASSERT_TRUE(test::waitUntil([&told] { return told.size() == 2; }));
    EXPECT_EQ(told, QStringList({"first", "last"}));
    EXPECT_EQ(PrefService::getString(QStringLiteral("CAN_BAUDRATE")), QStringLiteral("1MBITS"));
}

} // namespace
} // namespace settings_file_members_test
} // namespace velmar
