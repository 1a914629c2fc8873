// The DBC, ARXML and LDF import flows and the database chooser, driven through scripted dialogs
// against the fake box over TCP.
#include "boxlink/appl_port.h"
#include "boxlink/box_link_cipher.h"
#include "boxlink/connect_to_client.h"
#include "boxlink/send_operations.h"
#include "busdb/busdb_keys.h"
#include "busdb/database_chooser.h"
#include "busdb/database_registry.h"
#include "busdb/dbc_import_flow.h"
#include "busdb/enciphered_json_file.h"
#include "busdb/import_keys.h"
#include "busdb/ldf_import_flow.h"
#include "shell/pref_key.h"
#include "support/fake_box.h"
#include "support/fake_box_context.h"
#include "support/file_size_limit.h"
#include "support/full_disk.h"
#include "support/manual_timer_source.h"
#include "support/qt_print.h"
#include "support/scripted_import_dialogs.h"
#include "support/temporary_settings.h"
#include "support/testdata.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

#include <algorithm>
#include <random>

namespace velmar {
namespace {

using namespace std::chrono_literals;

// A file that cannot be opened reads as an empty array, the same as an empty file. SetUp() checks
// the demo DBC for that before a test relies on it.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Replaces what the file held before. The content is flushed when `file` goes out of scope, so it
// can be read as soon as the function returns. A failed ASSERT leaves just this function, and the
// test runs on with the failure recorded.
void writeFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// Read from the source tree while the program starts, before a test runs. Nothing can be asserted
// at that point, so a missing file shows up as an empty array, which SetUp() rejects.
const QByteArray demoDbc = readAll(QStringLiteral(VELMAR_SOURCE_DIR "/assets/images/demo_can.dbc"));

// Runs the import flows with scripted answers, time moved by hand and a fake box on a local TCP
// port. Settings and files live in temporary places, so one test does not see the imports of
// another. A test puts its answers into `dialogs`, starts a flow built on environment(), then
// looks at the settings, the stored files and the commands the box received.
class ImportFlowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(demoDbc.isEmpty());
        databases = work.filePath(QStringLiteral("localFiles/Velmar_data"));
        ASSERT_TRUE(QDir().mkpath(databases));
        // Stored databases have a folder of their own below `work`, apart from the files
        // userFile() makes, so a test can check that this folder stayed empty.
        PrefService::setString(key(APPL_LOCALPATH), databases);
        PrefService::setString(QString::fromLatin1(APPL_WORK_LOCAL_PATH), work.path());

        const quint16 boxPort = box.listenTcp();
        ASSERT_NE(boxPort, 0);
        // The port is connected to the fake box on this machine, at the port number listenTcp()
        // returned. The answer has to be in place before connect() is called.
        context.ipAnswer = [boxPort](auto done) {
            connectToClient(
                QStringLiteral("127.0.0.1"), nullptr, [done](QTcpSocket* socket) { done(socket); },
                boxPort);
        };
        port = std::make_unique<ApplPort>(context, 1);
        // The spy is attached before connect(), as a signal sent during that call would be missed
        // otherwise.
        QSignalSpy connected(port.get(), &ApplPort::connectFinished);
        port->connect();
        // wait() reacts to signals that come after it is called, so one that has already arrived
        // is looked for first; waiting for it would run into the 5 s limit.
        ASSERT_TRUE(connected.count() > 0 || connected.wait(5000));
        ASSERT_TRUE(port->isOpen());
    }

    // Bundles what a flow needs from its surroundings. It holds pointers to `dialogs` and `timers`
    // and lambdas that use this fixture, so a flow must not outlive the test. Tests on the layout
    // settings pass a message count for the loaded model, such as 3 or 20; others keep -1.
    ImportEnvironment environment(int loadedMessageCount = -1) {
        ImportEnvironment env;
        env.dialogs = &dialogs;
        env.timers = &timers;
        env.loadedMessageCount = loadedMessageCount;
        env.writeCommand = [this](const QString& command) { return port->write(command); };
        env.sendList = [this](const QByteArray& bytes) {
            return sendListWithSocket(bytes, port.get());
        };
        env.imported = [this] { ++importedCalls; };
        return env;
    }

    // Every command the box has received up to now: a probe written after them arrives last.
    QList<QByteArray> boxCommandsSoFar() {
        // Each probe has a new number, so that a second call in the same test does not stop at the
        // probe of the first, which the box still lists. The probes of all calls are then filtered
        // out by their common prefix.
        const QByteArray probe = "PROBE" + QByteArray::number(++probes);
        EXPECT_TRUE(port->write(QString::fromLatin1(probe)));
        EXPECT_TRUE(QTest::qWaitFor([&] { return box.commands().contains(probe); }, 5000));
        QList<QByteArray> commands = box.commands();
        commands.removeIf([](const QByteArray& command) { return command.startsWith("PROBE"); });
        return commands;
    }

    // Runs a DBC import to its end; returns whether it reports the database imported.
    bool importDbc(const std::function<void(DbcImportFlow&)>& start, int loaded = -1) {
        // The flow is destroyed when this function returns, so a worker left behind by a dismissed
        // dialog may finish after it. finished() can come before `start` returns, hence the count
        // is looked at before waiting. A wait of more than 20 s gives false, just like an import
        // that ended without a database.
        DbcImportFlow flow(environment(loaded));
        QSignalSpy finished(&flow, &DbcImportFlow::finished);
        start(flow);
        if (finished.isEmpty() && !finished.wait(20000))
            return false;
        return finished.at(0).at(0).toBool();
    }

    // Writes into `work`, outside the folder of stored databases, and returns the full path. A
    // second call with the same name overwrites the file, which lets a test import changed content
    // under an unchanged name.
    QString userFile(const QString& name, const QByteArray& content) {
        const QString path = work.filePath(name);
        writeFile(path, content);
        return path;
    }

    // Members are built in this order and destroyed in reverse, so the temporary settings are in
    // place before the others are made and outlast them, and `port` is gone before the box and the
    // context it uses.
    test::TemporarySettings settings;
    QTemporaryDir work;
    QString databases;
    test::FakeBox box{boxLinkCipher()};
    test::FakeBoxLinkContext context;
    std::unique_ptr<ApplPort> port;
    test::ScriptedImportDialogs dialogs;
    test::ManualTimerSource timers;
    int importedCalls = 0;
    int probes = 0;
};

TEST_F(ImportFlowTest, ADbcImportThroughTheDialogsStopsTheBoxThenSendsTheConfiguration) {
    // Starts on LIN, so that the CAN variant found at the end must have been set by the import.
    PrefService::setString(key(CAN_LIN), key(LIN_VARIANT));
    dialogs.pickedFile = userFile(QStringLiteral("Powertrain.dbc"), demoDbc);
    dialogs.untickedNodes = {QStringLiteral("GW")};

    ASSERT_TRUE(importDbc([](DbcImportFlow& flow) { flow.getDBCFilePath(); }));

    EXPECT_EQ(dialogs.oldFileQuestions, 0); // no last file yet
    EXPECT_EQ(dialogs.pickerTitles, QStringList{"select a dbc File"});
    EXPECT_TRUE(dialogs.nodeDialogIsCan);
    EXPECT_TRUE(dialogs.shownNodes.contains(QStringLiteral("ECM")));
    EXPECT_EQ(dialogs.progressTexts,
              QStringList{"Node Configuration:|please wait...\nit may take minutes..."});
    EXPECT_FALSE(dialogs.progressOpen);

    // The commands travel over TCP and may arrive after the import has reported its end, so the
    // test waits for two of them before it looks.
    ASSERT_TRUE(box.waitForCommands(2));
    EXPECT_EQ(box.commands().at(0), QByteArray("STOP_ALL_TASKS"));
    const QString stored = databases + QStringLiteral("/Powertrain.json");
    const nlohmann::ordered_json database = EncipheredJsonFile::read(stored);
    // The database keeps the configuration as an array of numbers. Turning each back into one
    // byte, 200 into 0xC8 for example, gives the bytes the box should have been sent.
    QByteArray storedConfig;
    for (const nlohmann::ordered_json& byte : database["VelmarBoxData"])
        storedConfig.append(char(byte.get<int>()));
    EXPECT_EQ(box.commands().at(1), storedConfig);
    EXPECT_EQ(PrefService::getString(key(PREF_CAN_NUMBER)),
              QString::number(database["obj_dlc"].size()));
    EXPECT_EQ(PrefService::getString(key(CAN_LIN)), key(CAN_VARIANT));
    EXPECT_EQ(DatabaseRegistry(BusVariant::Can).selected(), QStringLiteral("Powertrain"));
    EXPECT_EQ(PrefService::getString(key(DBC_FILE_PATH)), dialogs.pickedFile);
    EXPECT_TRUE(dialogs.messages.isEmpty());
    EXPECT_EQ(importedCalls, 1);

    // A second import in the same life runs its own worker; the last file is offered.
    dialogs.useNewFile = false;
    // The file and the node answers are the same as before, so the second pair of commands has to
    // match the first: a stop at index 2, and at index 3 the configuration of index 1.
    ASSERT_TRUE(importDbc([](DbcImportFlow& flow) { flow.getDBCFilePath(); }));
    EXPECT_EQ(dialogs.oldFileQuestions, 1);
    EXPECT_EQ(dialogs.offeredLastFile, dialogs.pickedFile);
    ASSERT_TRUE(box.waitForCommands(4));
    EXPECT_EQ(box.commands().at(2), QByteArray("STOP_ALL_TASKS"));
    EXPECT_EQ(box.commands().at(3), box.commands().at(1));
}

TEST_F(ImportFlowTest, FilesOtherThanDbcOrArxmlAndAClosedNodeDialogChangeNothingOnTheBox) {
    // The extension is compared with its case, so ".DBC" is refused like another file type; the
    // empty path is a closed file picker and gets the same toast. takeLast() also removes the
    // text, so the next round cannot pass on an old one.
    for (const QString& picked : {QStringLiteral("Engine.DBC"), QString()}) {
        dialogs.pickedFile = picked;
        EXPECT_FALSE(importDbc([](DbcImportFlow& flow) { flow.getDBCFilePath(); }));
        EXPECT_EQ(dialogs.toasts.takeLast(), QStringLiteral("Please select DBC or arxml file"));
    }
    // This file is good and reaches the node dialog, where the script closes it. It is the one
    // dialog counted at the end; the file with an empty "BU_:" list must not add a second.
    dialogs.nodeDialogOk = false;
    dialogs.pickedFile = userFile(QStringLiteral("Body.dbc"), demoDbc);
    EXPECT_FALSE(importDbc([](DbcImportFlow& flow) { flow.getDBCFilePath(); }));
    // Without nodes the import ends before any dialog.
    dialogs.nodeDialogOk = true;
    dialogs.pickedFile = userFile(QStringLiteral("Empty.dbc"), "VERSION \"\"\nBU_:\n");
    EXPECT_FALSE(importDbc([](DbcImportFlow& flow) { flow.getDBCFilePath(); }));
    EXPECT_EQ(dialogs.nodeDialogs, 1);

    EXPECT_TRUE(boxCommandsSoFar().isEmpty());
    EXPECT_EQ(importedCalls, 0);
    EXPECT_TRUE(QDir(databases).isEmpty());
    EXPECT_TRUE(DatabaseRegistry(BusVariant::Can).names().isEmpty());
}

// A refused file leaves the box running the configuration it has: no "STOP_ALL_TASKS", nothing new.
TEST_F(ImportFlowTest, AFailedParseSaysSoAndKeepsTheBoxTheStoredDatabaseAndTheLayout) {
    ASSERT_TRUE(importDbc([&](DbcImportFlow& flow) {
        flow.parse_dbc(userFile(QStringLiteral("Chassis.dbc"), demoDbc));
    }));
    // A good import comes first, so that there is a configuration on the box and a stored file
    // that the failed one could damage. These two commands are what the box must still have as its
    // whole list later.
    const QList<QByteArray> configured = boxCommandsSoFar();
    ASSERT_EQ(configured.size(), 2);
    EXPECT_EQ(configured.at(0), QByteArray("STOP_ALL_TASKS"));
    const QString stored = databases + QStringLiteral("/Chassis.json");
    const QByteArray before = readAll(stored);
    const QString icon = QStringLiteral("CAN Variantchannel0ICON_ELEMENTS0");
    // The reset writes "0/" for element 0, so finding "3/1" later shows that the layout was not
    // touched.
    PrefService::setString(icon, QStringLiteral("3/1"));

    // Same name, now without a message: the parse fails.
    EXPECT_FALSE(importDbc(
        [&](DbcImportFlow& flow) {
            // The file names the nodes A and B, so it gets through the node dialog and fails in
            // the parse.
            flow.parse_dbc(userFile(QStringLiteral("Chassis.dbc"), "VERSION \"\"\nBU_: A B\n"));
        },
        20));
    EXPECT_EQ(readAll(stored), before);
    EXPECT_EQ(PrefService::getString(icon), QStringLiteral("3/1"));
    EXPECT_EQ(dialogs.toasts.last(), QStringLiteral("can't parse dbc file "));
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages.at(0).contains(QStringLiteral("could not be imported")))
        << dialogs.messages.at(0).toStdString();
    // The message must not speak of a stop, because the box was not stopped: its commands are
    // compared with the earlier list just below.
    EXPECT_FALSE(dialogs.messages.at(0).contains(QStringLiteral("stop")));
    EXPECT_EQ(boxCommandsSoFar(), configured);
    EXPECT_EQ(importedCalls, 1);

    // A good import with a model loaded resets the layout: element k shows message k.
    ASSERT_TRUE(importDbc(
        [&](DbcImportFlow& flow) {
            flow.parse_dbc(userFile(QStringLiteral("Chassis.dbc"), demoDbc));
        },
        20));
    EXPECT_EQ(PrefService::getString(icon), QStringLiteral("0/"));
    // With 20 messages loaded the indexes run from 0 to 19, so this is the last one, and it shows
    // message 19.
    EXPECT_EQ(PrefService::getString(QStringLiteral("CAN Variantchannel0SET_PLOT_ELEMENTS19")),
              QStringLiteral("19/"));
    EXPECT_EQ(PrefService::getString(QStringLiteral("CAN Variantchannel0BottomNavigationBar4")),
              QStringLiteral("4/"));
}

// An import first saves the changed layout into the selected database, then replaces the layout
// settings. A save that found the disk full cleared the changed flag without a word, and the
// import went on: the user's layout was lost. The import now stops and says why; the layout and
// its flag stay for the next save. A DBC import stops before its node dialog, an LDF import
// after it.
TEST_F(ImportFlowTest, AnImportWhoseLayoutSaveFailsStopsAndSaysWhyKeepingTheLayout) {
    const QString selected = databases + QStringLiteral("/Body.json");
    EncipheredJsonFile::write(selected, {{"obj_id", {1}}}, QStringLiteral("test"));
    PrefService::setStringList(key(CAN_DATABASES), {QStringLiteral("Body")});
    PrefService::setString(key(CAN_DATABASES_SELECTED), QStringLiteral("Body"));
    const QString icon = QStringLiteral("CAN Variantchannel0ICON_ELEMENTS0");
    const QString dbc = userFile(QStringLiteral("Chassis.dbc"), demoDbc);
    const QString ldf =
        userFile(QStringLiteral("Seats.ldf"),
                 readAll(QStringLiteral(VELMAR_SOURCE_DIR "/assets/images/demo_lin.ldf")));
    // Body is the selected database, so the import has to save the changed layout into it first.
    // On the full disk that write fails, and the bytes read here must still be in the file
    // afterwards.
    const QByteArray before = readAll(selected);
    // Forked below: no worker thread of an earlier import may be left in the pool.
    ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(20000));
    for (const bool lin : {false, true}) {
        // Both settings are written again in each round, so that the LDF round starts with a
        // changed layout as the DBC round does.
        PrefService::setString(icon, QStringLiteral("3/1"));
        PrefService::setBool(key(CONFIG_CHANGER), true);
        // The lambda runs in a forked process, so it reports through its return value: 0 for
        // success, or the number of the first check that failed. What the child does to `dialogs`
        // stays in the child, which is why the second round counts its messages and node dialogs
        // from zero again.
        const int outcome =
            test::runOnFullDisk(databases, {QStringLiteral("Body.json")}, 64 * 1024, 0, [&] {
                // `ended` becomes true for an end without an import, so a flow that reports
                // success and one that reports nothing both fail the check below. The test
                // advances no timer and runs no event loop here: the stop has to come during the
                // parse call itself, and the signal has to be connected before it.
                bool ended = false;
                std::unique_ptr<QObject> flow;
                if (lin) {
                    auto* ldfFlow = new LdfImportFlow(environment(3));
                    flow.reset(ldfFlow);
                    QObject::connect(ldfFlow, &LdfImportFlow::finished,
                                     [&](bool imported) { ended = !imported; });
                    ldfFlow->parse_ldf(ldf);
                } else {
                    auto* dbcFlow = new DbcImportFlow(environment(3));
                    flow.reset(dbcFlow);
                    QObject::connect(dbcFlow, &DbcImportFlow::finished,
                                     [&](bool imported) { ended = !imported; });
                    dbcFlow->parse_dbc(dbc);
                }
                // value(0) gives an empty string when there is no message, where at(0) would be
                // out of range; the check on the number of messages then fails in the normal way.
                const QString message = dialogs.messages.value(0);
                if (!ended || dialogs.nodeDialogs != (lin ? 1 : 0) ||
                    dialogs.messages.size() != 1 || !message.contains(selected) ||
                    !message.contains(QStringLiteral("No space left on device")) ||
                    !message.contains(QStringLiteral("Nothing was imported"))) {
                    fprintf(stderr, "ended %d, messages: %s\n", ended,
                            qPrintable(dialogs.messages.join('\n')));
                    return 1;
                }
                // The flag has to stay set, or the next save would pass over the layout that was
                // not written. A missing flag counts as cleared.
                if (!PrefService::getBool(key(CONFIG_CHANGER)).value_or(false) ||
                    PrefService::getString(icon) != QStringLiteral("3/1"))
                    return 2;
                if (dialogs.progressOpen || !dialogs.progressTexts.isEmpty() || importedCalls != 0)
                    return 3;
                return readAll(selected) == before ? 0 : 4;
            });
        // Where the small file system cannot be mounted, nothing has been checked, so the test
        // counts as skipped and not as passed.
        if (outcome == test::FULL_DISK_UNAVAILABLE)
            GTEST_SKIP() << "no small file system can be mounted here";
        EXPECT_EQ(outcome, 0) << (lin ? "LDF" : "DBC")
                              << " 1: not stopped with a message naming the file and the reason, "
                                 "2: the layout or its flag not kept, 3: the import went on, "
                                 "4: the stored database changed";
    }
    EXPECT_TRUE(boxCommandsSoFar().isEmpty());
}

// The node dialog's channel row stores the channel at once, and the layout settings are named
// after the channel: the save that followed the dialog wrote the other channel's settings into
// the database left, and the user's change was lost.
TEST_F(ImportFlowTest, AChannelPickedInTheNodeDialogLeavesTheLayoutOfTheChannelLeftSaved) {
    const QString selected = databases + QStringLiteral("/Body.json");
    EncipheredJsonFile::write(selected, {{"obj_id", {1, 2, 3}}}, QStringLiteral("test"));
    PrefService::setStringList(key(CAN_DATABASES), {QStringLiteral("Body")});
    PrefService::setString(key(CAN_DATABASES_SELECTED), QStringLiteral("Body"));
    PrefService::setString(key(CAN_LIN), key(CAN_VARIANT));
    PrefService::setString(key(CAN_CHANNEL), key(CHANNEL0));
    // The user's change on channel 0, not saved yet; channel 1 holds what it held long ago.
    PrefService::setString(QStringLiteral("CAN Variantchannel0ICON_ELEMENTS0"), "2/1");
    // The two channels hold different values for the same element, so the value in the file tells
    // which channel was saved: "2/1" for the one left, "0/0" for the one picked.
    PrefService::setString(QStringLiteral("CAN Variantchannel1ICON_ELEMENTS0"), "0/0");
    PrefService::setBool(key(CONFIG_CHANGER), true);
    // Runs while the scripted node dialog is open and does what its channel row does: it stores
    // channel 1 at once, before the import goes on.
    dialogs.whileNodeDialogOpen = [] { PrefService::setString(key(CAN_CHANNEL), key(CHANNEL1)); };

    ASSERT_TRUE(importDbc(
        [&](DbcImportFlow& flow) {
            flow.parse_dbc(userFile(QStringLiteral("Chassis.dbc"), demoDbc));
        },
        3));
    const auto icons = EncipheredJsonFile::read(selected)["SET_ICON_ELEMENTSList"];
    // The icon list has 30 entries although the loaded model has 3 messages, while the plot list
    // below has 3, the message count passed to the flow.
    ASSERT_EQ(icons.size(), 30u);
    EXPECT_EQ(icons[0], "2/1");
    EXPECT_EQ(EncipheredJsonFile::read(selected)["SET_PLOT_ELEMENTSList"].size(), 3u);
    // value_or(true) makes a missing flag fail as well: the successful save has to leave it stored
    // as false.
    EXPECT_FALSE(PrefService::getBool(key(CONFIG_CHANGER)).value_or(true));
}

TEST_F(ImportFlowTest, ADismissedProgressDialogDropsTheResultAndStoresNothing) {
    // The dialog is dismissed as soon as it is shown, before the import can have delivered its
    // result. dismissProgress may be empty, so it is tested before the call.
    dialogs.onProgressShown = [this] {
        if (dialogs.dismissProgress)
            dialogs.dismissProgress();
    };
    EXPECT_FALSE(importDbc([&](DbcImportFlow& flow) {
        flow.parse_dbc(userFile(QStringLiteral("Cancelled.dbc"), demoDbc));
    }));
    // The worker finishes in the background; its result must go nowhere.
    ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(20000));
    // A result the worker posted to this thread would still wait in the event queue. Processing
    // the queue lets it arrive, so the checks below show that it was dropped and is not merely
    // late.
    QCoreApplication::processEvents();
    EXPECT_FALSE(QFile::exists(databases + QStringLiteral("/Cancelled.json")));
    EXPECT_TRUE(DatabaseRegistry(BusVariant::Can).names().isEmpty());
    EXPECT_EQ(dialogs.toasts, QStringList{"can't parse dbc file "});
    EXPECT_TRUE(boxCommandsSoFar().isEmpty());
}

TEST_F(ImportFlowTest, AStoredFileThatCannotBeWrittenIsNotReportedAsImported) {
    // A folder where the file should go: the write fails.
    ASSERT_TRUE(QDir(databases).mkdir(QStringLiteral("Blocked.json")));
    // The file parses, and the failure comes with the write. The box gets no command at all, so
    // its stop has to come after the database is stored; with the order turned round, the box
    // would stand still without a new configuration.
    EXPECT_FALSE(importDbc([&](DbcImportFlow& flow) {
        flow.parse_dbc(userFile(QStringLiteral("Blocked.dbc"), demoDbc));
    }));
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages.at(0).contains(QStringLiteral("could not be stored")));
    EXPECT_TRUE(DatabaseRegistry(BusVariant::Can).names().isEmpty());
    EXPECT_TRUE(boxCommandsSoFar().isEmpty());
}

TEST_F(ImportFlowTest, TheDemoImportSimulatesEveryNodeWithoutADialog) {
    // importAsset() takes the name of an installed file and asks for no nodes. That name is then
    // kept as the last file in the same setting as a picked path, so the next import can offer it.
    ASSERT_TRUE(importDbc([](DbcImportFlow& flow) { flow.importAsset(key(DEMO_CAN_ASSET)); }));
    EXPECT_EQ(dialogs.nodeDialogs, 0);
    EXPECT_EQ(DatabaseRegistry(BusVariant::Can).selected(), QStringLiteral("demo_can"));
    EXPECT_EQ(PrefService::getString(key(DBC_FILE_PATH)), key(DEMO_CAN_ASSET));
    EXPECT_TRUE(QFile::exists(databases + QStringLiteral("/demo_can.json")));
}

// After the first start's demo import the last file is the demo, installed with the application
// under a name that is no path on disk: "Use Last file:" offers it, and using it imports the
// installed demo as the first start did, through the node dialog as any file, so that the box gets
// the same configuration; for the LDF demo too.
TEST_F(ImportFlowTest, UsingTheLastFileAfterTheDemoImportImportsTheInstalledDemo) {
    ASSERT_TRUE(importDbc([](DbcImportFlow& flow) { flow.importAsset(key(DEMO_CAN_ASSET)); }));
    dialogs.useNewFile = false;
    ASSERT_TRUE(importDbc([](DbcImportFlow& flow) { flow.getDBCFilePath(); }));
    EXPECT_EQ(dialogs.offeredLastFile, key(DEMO_CAN_ASSET));
    // The first import succeeded, so the demo is offered as a file that reads, and no picker is
    // opened. The first import asked for no nodes either, so the one node dialog counted here
    // belongs to the second.
    EXPECT_FALSE(dialogs.offeredAsRefused);
    EXPECT_TRUE(dialogs.pickerTitles.isEmpty());
    EXPECT_EQ(dialogs.nodeDialogs, 1);
    EXPECT_TRUE(dialogs.toasts.isEmpty()) << dialogs.toasts.join(u'\n').toStdString();
    EXPECT_EQ(DatabaseRegistry(BusVariant::Can).selected(), QStringLiteral("demo_can"));
    EXPECT_EQ(PrefService::getString(key(DBC_FILE_PATH)), key(DEMO_CAN_ASSET));
    const QList<QByteArray> commands = boxCommandsSoFar();
    ASSERT_EQ(commands.size(), 4);
    // Each import sent a stop and a configuration, so the second pair starts at index 2. The
    // dialog left the nodes ticked, as the first import had them, which makes the two
    // configurations equal.
    EXPECT_EQ(commands.at(2), QByteArray("STOP_ALL_TASKS"));
    EXPECT_EQ(commands.at(3), commands.at(1));

    PrefService::setString(key(LDF_FILE_PATH), key(DEMO_LIN_ASSET));
    LdfImportFlow demo(environment());
    demo.load_default_ldf(key(DEMO_LIN_ASSET));
    // The demo flow ends 4 s after its start: 2 s with the progress dialog and 2 s after it. A
    // flow started by parse_ldf() ends after the first 2 s, as the shorter step further down
    // shows.
    timers.advance(4000ms);
    LdfImportFlow flow(environment());
    QSignalSpy finished(&flow, &LdfImportFlow::finished);
    const QString path = flow.getLinFilePath();
    EXPECT_EQ(dialogs.offeredLastFile, key(DEMO_LIN_ASSET));
    ASSERT_EQ(path, key(DEMO_LIN_ASSET)) << dialogs.toasts.join(u'\n').toStdString();
    flow.parse_ldf(path);
    EXPECT_EQ(dialogs.shownNodes, (QStringList{"Gateway", "SeatModule", "MirrorModule"}));
    timers.advance(2000ms);
    ASSERT_EQ(finished.size(), 1);
    EXPECT_TRUE(finished.at(0).at(0).toBool());
    EXPECT_TRUE(dialogs.toasts.isEmpty()) << dialogs.toasts.join(u'\n').toStdString();
    EXPECT_TRUE(dialogs.messages.isEmpty());
    EXPECT_EQ(DatabaseRegistry(BusVariant::Lin).selected(), QStringLiteral("demo_lin"));
    // The first four commands belong to the two CAN imports. Of the three left, the first is the
    // configuration sent by load_default_ldf(), which has no stop before it; parse_ldf() then
    // sends a stop and the same configuration.
    const QList<QByteArray> linCommands = boxCommandsSoFar().mid(4);
    ASSERT_EQ(linCommands.size(), 3);
    EXPECT_EQ(linCommands.at(1), QByteArray("STOP_ALL_TASKS"));
    EXPECT_EQ(linCommands.at(2), linCommands.at(0));
}

// A converter stand-in that appends each run's arguments to "runs.txt" (a blank line after each
// run). Its first run writes two DBC files named after the output, a "bus.DBC" that is not one,
// and a file that is no DBC into the output's folder, and records that folder in "folder.txt".
// The content of "exit.txt", when present, is its exit code.
QString fakeConverter(const QString& folder) {
    const QString script = folder + QStringLiteral("/fake-canconvert");
    QFile file(script);
    file.open(QIODevice::WriteOnly);
    // The script gets "-s", an input and an output, so $2 is the input and $3 the output. The
    // arguments are noted before anything can end the run, so a failing run is recorded too. Equal
    // input and output mean a pass over a file already converted, which writes nothing more. The
    // copies need "source.dbc" beside the script, so a test has to put it there.
    file.write("#!/bin/sh\n"
               "tools=$(dirname \"$0\")\n"
               "printf '%s\\n' \"$@\" '' >> \"$tools/runs.txt\"\n"
               "[ -f \"$tools/exit.txt\" ] && exit \"$(cat \"$tools/exit.txt\")\"\n"
               "[ \"$2\" = \"$3\" ] && exit 0\n"
               "out_dir=$(dirname \"$3\"); base=$(basename \"$3\" .dbc)\n"
               "printf '%s' \"$out_dir\" > \"$tools/folder.txt\"\n"
               "cp \"$tools/source.dbc\" \"$out_dir/${base}_Body.dbc\"\n"
               "cp \"$tools/source.dbc\" \"$out_dir/${base}_Chassis.dbc\"\n"
               "cp \"$tools/source.dbc\" \"$out_dir/${base}_Gateway.DBC\"\n"
               "echo log > \"$out_dir/${base}.log\"\n");
    file.close();
    // The script cannot be started without the execute permission. The file is closed before that,
    // so its whole text is on disk when a flow runs it.
    file.setPermissions(file.permissions() | QFile::ExeOwner);
    return script;
}

TEST_F(ImportFlowTest, AnArxmlFileIsConvertedInATemporaryFolderAndTheChosenClusterIsImported) {
    // The converter, the user's files and `work` have separate folders, so that each can be listed
    // to see where the import wrote.
    QTemporaryDir tools;
    QTemporaryDir userFolder;
    writeFile(tools.filePath(QStringLiteral("source.dbc")), demoDbc);
    PrefService::setString(key(ARXML_CONVERTER_PATH), fakeConverter(tools.path()));
    dialogs.pickedFile = userFolder.filePath(QStringLiteral("Vehicle.arxml"));
    writeFile(dialogs.pickedFile, "<AUTOSAR/>");
    // An older file beside the ARXML is neither offered nor run through the converter; one of a
    // produced name is replaced.
    writeFile(userFolder.filePath(QStringLiteral("Vehicle_old.dbc")), demoDbc);
    writeFile(userFolder.filePath(QStringLiteral("Vehicle_Body.dbc")), "stale");
    const QString body = userFolder.filePath(QStringLiteral("Vehicle_Body.dbc"));
    const QString chassis = userFolder.filePath(QStringLiteral("Vehicle_Chassis.dbc"));
    dialogs.chosenDbc = chassis;

    ASSERT_TRUE(importDbc([](DbcImportFlow& flow) { flow.getDBCFilePath(); }));

    const QString converted =
        QString::fromUtf8(readAll(tools.filePath(QStringLiteral("folder.txt"))));
    ASSERT_FALSE(converted.isEmpty());
    EXPECT_FALSE(converted.startsWith(work.path()));
    EXPECT_FALSE(QFileInfo::exists(converted)); // the temporary folder is gone
    // Three runs are expected: the ARXML into Vehicle.dbc, then each of the two DBC files onto
    // itself. "Vehicle_Gateway.DBC" gets no run because its extension is in capitals. arg() takes
    // both paths in one call, so a "%2" inside the first path would not be filled in again.
    const QString runs = QStringLiteral("-s\n%1\n%2/Vehicle.dbc\n\n"
                                        "-s\n%2/Vehicle_Body.dbc\n%2/Vehicle_Body.dbc\n\n"
                                        "-s\n%2/Vehicle_Chassis.dbc\n%2/Vehicle_Chassis.dbc\n\n")
                             .arg(dialogs.pickedFile, converted);
    EXPECT_EQ(QString::fromUtf8(readAll(tools.filePath(QStringLiteral("runs.txt")))), runs);

    // The files are offered under their paths beside the ARXML and not in the temporary folder.
    // That folder is gone after the import, while the chosen path is kept as the last file and has
    // to stay good.
    EXPECT_EQ(dialogs.offeredDbcs, (QStringList{body, chassis}));
    EXPECT_EQ(readAll(body), demoDbc);
    // Of what the converter wrote, the ".DBC" file and the log are not copied and vanish with the
    // temporary folder; the older DBC of the user is still there.
    EXPECT_EQ(QDir(userFolder.path()).entryList(QDir::Files, QDir::Name),
              (QStringList{"Vehicle.arxml", "Vehicle_Body.dbc", "Vehicle_Chassis.dbc",
                           "Vehicle_old.dbc"}));
    EXPECT_EQ(QDir(work.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{"localFiles"});
    EXPECT_EQ(DatabaseRegistry(BusVariant::Can).selected(), QStringLiteral("Vehicle_Chassis"));
    // The last file is the chosen DBC and not the ARXML, so the next import can offer it without a
    // new conversion.
    EXPECT_EQ(PrefService::getString(key(DBC_FILE_PATH)), chassis);
}

TEST_F(ImportFlowTest, AFailedConversionSaysSoAndLeavesNothingBehind) {
    QTemporaryDir tools;
    QTemporaryDir userFolder;
    writeFile(tools.filePath(QStringLiteral("source.dbc")), demoDbc);
    // The fake converter notes its arguments and then ends with this code, before it writes a DBC
    // or "folder.txt".
    writeFile(tools.filePath(QStringLiteral("exit.txt")), "3");
    PrefService::setString(key(ARXML_CONVERTER_PATH), fakeConverter(tools.path()));
    dialogs.pickedFile = userFolder.filePath(QStringLiteral("Vehicle.arxml"));
    writeFile(dialogs.pickedFile, "<AUTOSAR/>");

    EXPECT_FALSE(importDbc([](DbcImportFlow& flow) { flow.getDBCFilePath(); }));
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages.at(0).contains(QStringLiteral("exit code 3")));
    EXPECT_EQ(QDir(userFolder.path()).entryList(QDir::Files), QStringList{"Vehicle.arxml"});
    const QString runs = QString::fromUtf8(readAll(tools.filePath(QStringLiteral("runs.txt"))));
    // The third line of the first run is the output path, which leads to the temporary folder;
    // "folder.txt" does not exist after a failed run. Should the line be missing, value(2) is
    // empty and the ASSERT below stops the test.
    const QString output = runs.split(u'\n').value(2);
    ASSERT_TRUE(output.endsWith(QStringLiteral("/Vehicle.dbc")));
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(output).path()));
    EXPECT_TRUE(box.commands().isEmpty());
}

TEST_F(ImportFlowTest, AMissingConverterEndsTheImportWithAMessage) {
    PrefService::setString(key(ARXML_CONVERTER_PATH), work.filePath(QStringLiteral("no-such")));
    dialogs.pickedFile = userFile(QStringLiteral("Vehicle.arxml"), "<AUTOSAR/>");
    EXPECT_FALSE(importDbc([](DbcImportFlow& flow) { flow.getDBCFilePath(); }));
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages.at(0).contains(QStringLiteral("cannot be started")));
    EXPECT_TRUE(box.commands().isEmpty());
}

TEST_F(ImportFlowTest, TheRealCanconvertTurnsAnArxmlFileBackIntoADatabase) {
    const QString canconvert = QStandardPaths::findExecutable(QStringLiteral("canconvert"));
    if (canconvert.isEmpty())
        GTEST_SKIP() << "canconvert (canmatrix-utils) is not installed";
    // The ARXML is made from our demo DBC by the same program.
    const QString source = userFile(QStringLiteral("Source.dbc"), demoDbc);
    const QString arxml = work.filePath(QStringLiteral("Demo.arxml"));
    QProcess make;
    make.start(canconvert, {QStringLiteral("-s"), source, arxml});
    // Blocks for up to 60 s. It gives false as well when the program could not be started, so one
    // check covers both.
    ASSERT_TRUE(make.waitForFinished(60000));
    ASSERT_TRUE(QFile::exists(arxml)) << make.readAllStandardError().toStdString();
    dialogs.pickedFile = arxml;
    // nullopt answers a choice as if the user had closed it, so an import that did ask would end
    // without a database and fail the test.
    dialogs.chosenDbc = std::nullopt; // one cluster: no choice asked

    ASSERT_TRUE(importDbc([](DbcImportFlow& flow) { flow.getDBCFilePath(); }))
        << dialogs.messages.join('\n').toStdString();
    const auto selected = DatabaseRegistry(BusVariant::Can).selected();
    ASSERT_TRUE(selected.has_value());
    const nlohmann::ordered_json database =
        EncipheredJsonFile::read(DatabaseRegistry::filePath(*selected));
    EXPECT_GE(database["obj_id"].size(), 10u);
}

// ---- LDF ----

TEST_F(ImportFlowTest, TheDemoLdfImportSendsTheConfigurationAndSwitchesToLin) {
    PrefService::setString(key(LDF_FILE_PATH), key(DEMO_LIN_ASSET));
    LdfImportFlow flow(environment());
    QSignalSpy finished(&flow, &LdfImportFlow::finished);
    // The demo flow has two pauses of 2 s. With manual timers the test can stop between them and
    // see the progress dialog closed while the import has not been reported yet.
    flow.load_default_ldf(key(DEMO_LIN_ASSET));
    EXPECT_TRUE(dialogs.progressOpen);
    timers.advance(2000ms);
    EXPECT_FALSE(dialogs.progressOpen);
    EXPECT_TRUE(finished.isEmpty()); // 2 s after the message
    timers.advance(2000ms);
    ASSERT_EQ(finished.size(), 1);
    EXPECT_TRUE(finished.at(0).at(0).toBool());
    ASSERT_TRUE(box.waitForCommands(1));
    EXPECT_EQ(PrefService::getString(key(CAN_LIN)), key(LIN_VARIANT));
    EXPECT_EQ(DatabaseRegistry(BusVariant::Lin).selected(), QStringLiteral("demo_lin"));
    EXPECT_EQ(dialogs.nodeDialogs, 0);
}

TEST_F(ImportFlowTest, AnLdfImportStopsTheBoxOnlyOnceTheNewConfigurationIsRead) {
    const QString path =
        userFile(QStringLiteral("Seats.ldf"),
                 readAll(QStringLiteral(VELMAR_SOURCE_DIR "/assets/images/demo_lin.ldf")));
    LdfImportFlow flow(environment());
    QSignalSpy finished(&flow, &LdfImportFlow::finished);
    // The checks on both sides of the pause give the order: the progress dialog opens, the pause
    // passes, then the file is read, the box is stopped and the configuration is sent. A file that
    // does not read therefore leaves the box running.
    flow.parse_ldf(path);
    EXPECT_TRUE(dialogs.progressOpen);
    EXPECT_TRUE(boxCommandsSoFar().isEmpty()); // the file is read after the 2 s pause
    timers.advance(2000ms);
    ASSERT_EQ(finished.size(), 1);
    EXPECT_TRUE(finished.at(0).at(0).toBool());
    EXPECT_EQ(importedCalls, 1);
    const QList<QByteArray> commands = boxCommandsSoFar();
    ASSERT_EQ(commands.size(), 2);
    EXPECT_EQ(commands.at(0), QByteArray("STOP_ALL_TASKS"));
    EXPECT_TRUE(commands.at(1).startsWith("CONFIG_LIN_ID"));
    EXPECT_EQ(DatabaseRegistry(BusVariant::Lin).selected(), QStringLiteral("Seats"));
}

TEST_F(ImportFlowTest, AFailedLdfImportKeepsTheVariantTheRegistryAndTheLayout) {
    QByteArray ldf = readAll(QStringLiteral(VELMAR_SOURCE_DIR "/assets/images/demo_lin.ldf"));
    // "ten" is no number, so the schedule cannot be read, while the node list stays whole. The
    // import thus fails after the node dialog, in the step behind the pause. replace() changes
    // nothing if the searched text is missing; the import would then succeed and the test would
    // fail.
    ldf.replace("AssignNAD { SeatModule } delay 10 ms", "AssignNAD { SeatModule } delay ten ms");
    const QString path = userFile(QStringLiteral("Broken.ldf"), ldf);
    const QString icon = QStringLiteral("CAN Variantchannel0ICON_ELEMENTS0");
    PrefService::setString(icon, QStringLiteral("3/1"));
    dialogs.pickedFile = path;

    LdfImportFlow flow(environment(5));
    QSignalSpy finished(&flow, &LdfImportFlow::finished);
    // getLinFilePath() chooses and returns the path but does not start the import, unlike
    // getDBCFilePath(), which goes on by itself. The caller hands the path to parse_ldf().
    ASSERT_EQ(flow.getLinFilePath(), path);
    flow.parse_ldf(path);
    EXPECT_EQ(dialogs.shownNodes, (QStringList{"Gateway", "SeatModule", "MirrorModule"}));
    EXPECT_FALSE(dialogs.nodeDialogIsCan);
    timers.advance(2000ms);
    ASSERT_EQ(finished.size(), 1);
    EXPECT_FALSE(finished.at(0).at(0).toBool());
    EXPECT_FALSE(dialogs.progressOpen);
    EXPECT_EQ(dialogs.messages.size(), 1);
    // The setting did not exist at the start, so having no value now shows that the variant was
    // not switched to LIN.
    EXPECT_FALSE(PrefService::getString(key(CAN_LIN)).has_value());
    EXPECT_TRUE(DatabaseRegistry(BusVariant::Lin).names().isEmpty());
    EXPECT_EQ(PrefService::getString(icon), QStringLiteral("3/1"));
    // The box keeps running what it has: no "STOP_ALL_TASKS", no configuration.
    EXPECT_TRUE(boxCommandsSoFar().isEmpty());
    EXPECT_EQ(importedCalls, 0);
}

// A cut or broken node list ends the import with a message; nothing reaches the box or the store.
TEST_F(ImportFlowTest, ABrokenLdfNodeListEndsTheImportWithAMessage) {
    const QByteArray ldf = readAll(QStringLiteral(VELMAR_SOURCE_DIR "/assets/images/demo_lin.ldf"));
    const qsizetype nodes = ldf.indexOf("Nodes {");
    ASSERT_GE(nodes, 0);
    // The first semicolon behind "Slaves" ends the slave list. Cutting the text right before it
    // leaves a list that begins but does not end.
    const qsizetype slavesEnd = ldf.indexOf(';', ldf.indexOf("Slaves", nodes));
    const struct {
        const char* name;
        QByteArray text;
    } cases[] = {
        {"cut inside Nodes", ldf.left(nodes) + "Nodes {\n  Master:"},
        {"Slaves without \";\"", ldf.left(slavesEnd) + "\n"},
        {"no slaves", ldf.left(nodes) + "Nodes {\n  Master: Gateway, 5 ms, 0.1 ms;\n}\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.messages.clear();
        const QString path = userFile(QStringLiteral("Cut.ldf"), c.text);
        LdfImportFlow flow(environment(5));
        QSignalSpy finished(&flow, &LdfImportFlow::finished);
        flow.parse_ldf(path);
        // No timer is advanced here: without a usable node list the flow ends before the node
        // dialog and before the 2 s pause.
        ASSERT_EQ(finished.size(), 1);
        EXPECT_FALSE(finished.at(0).at(0).toBool());
        ASSERT_EQ(dialogs.messages.size(), 1);
        EXPECT_TRUE(dialogs.messages.at(0).contains(QStringLiteral("could not be imported")))
            << dialogs.messages.at(0).toStdString();
        EXPECT_EQ(dialogs.nodeDialogs, 0);
        EXPECT_FALSE(PrefService::getString(key(CAN_LIN)).has_value());
        EXPECT_TRUE(DatabaseRegistry(BusVariant::Lin).names().isEmpty());
    }
    EXPECT_TRUE(box.commands().isEmpty());
}

// Schedule warnings are toasts, one after the other.
TEST_F(ImportFlowTest, LdfScheduleWarningsAreShownOneAfterTheOther) {
    QByteArray ldf = readAll(QStringLiteral(VELMAR_SOURCE_DIR "/assets/images/demo_lin.ldf"));
    const qsizetype tables = ldf.indexOf("Schedule_tables {");
    const qsizetype tablesEnd = ldf.indexOf("Signal_encoding_types");
    ASSERT_GE(tables, 0);
    // The text before the schedule tables and from the encoding types on is kept. The one table
    // put between them schedules neither MasterReq nor SlaveResp, which gives two warnings in a
    // file that is otherwise good.
    ldf = ldf.left(tables) +
          "Schedule_tables {\n  Normal {\n    GatewayCommand delay 10 ms ;\n  }\n}\n\n" +
          ldf.mid(tablesEnd);
    const QString path = userFile(QStringLiteral("Warn.ldf"), ldf);
    LdfImportFlow flow(environment());
    QSignalSpy finished(&flow, &LdfImportFlow::finished);
    flow.parse_ldf(path);
    timers.advance(2000ms);
    ASSERT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.at(0).toStdString();
    ASSERT_EQ(finished.size(), 1);
    EXPECT_TRUE(finished.at(0).at(0).toBool());
    // The warnings do not stop the import. The first is shown as it ends; the second needs more
    // time and comes within the 3 s advanced below.
    EXPECT_EQ(dialogs.toasts, QStringList{QStringLiteral("no MasterReq is scheduled ")});
    timers.advance(3000ms);
    EXPECT_EQ(dialogs.toasts, (QStringList{QStringLiteral("no MasterReq is scheduled "),
                                           QStringLiteral("no SlaveResp is scheduled ")}));
}

TEST_F(ImportFlowTest, TheLdfFileChoiceRefusesWrongAndMissingFiles) {
    LdfImportFlow flow(environment());
    // This file was not created either, yet the toast is about its type: the extension is checked
    // before the file is looked for.
    dialogs.pickedFile = work.filePath(QStringLiteral("a.txt"));
    EXPECT_EQ(flow.getLinFilePath(), QString());
    dialogs.pickedFile = work.filePath(QStringLiteral("gone.ldf"));
    EXPECT_EQ(flow.getLinFilePath(), QString());
    EXPECT_EQ(dialogs.toasts, (QStringList{"Please select LDf file", "file not exist"}));
}

// ---- how imports end ----

// A DBC as some makers publish it: messages, but no "BU_:" line.
const QByteArray dbcWithoutNodeList = "VERSION \"\"\n\n"
                                      "BO_ 256 Speed: 8 ECU\n"
                                      " SG_ Value : 0|16@1+ (1,0) [0|65535] \"\" Vector__XXX\n";

// 4,000 bytes of noise, the same every run: a file of no format at all.
QByteArray noise() {
    // The fixed seed makes the sequence repeat. The distribution works on int, since the standard
    // does not provide for character types there, and each value from 0 to 255 is then narrowed to
    // one byte.
    std::mt19937 generator(4000);
    std::uniform_int_distribution<int> byte(0, 255);
    QByteArray bytes(4000, Qt::Uninitialized);
    for (char& c : bytes)
        c = char(byte(generator));
    return bytes;
}

// Every way a DBC, ARXML or LDF import ends without a database says why, on screen, unless the
// user ended it by closing a question or dialog.
TEST_F(ImportFlowTest, EveryImportThatEndsWithoutADatabaseSaysWhyUnlessTheUserEndedIt) {
    QTemporaryDir tools;
    writeFile(tools.filePath(QStringLiteral("source.dbc")), demoDbc);
    const QString converter = fakeConverter(tools.path());
    const QByteArray demoLdf =
        readAll(QStringLiteral(VELMAR_SOURCE_DIR "/assets/images/demo_lin.ldf"));
    QByteArray brokenLdf = demoLdf;
    brokenLdf.replace("AssignNAD { SeatModule } delay 10 ms",
                      "AssignNAD { SeatModule } delay ten ms");

    const auto dbc = [this](const std::function<void(DbcImportFlow&)>& start) {
        return importDbc(start);
    };
    const auto ldf = [this](const std::function<void(LdfImportFlow&)>& start) {
        LdfImportFlow flow(environment());
        QSignalSpy finished(&flow, &LdfImportFlow::finished);
        start(flow);
        // 4 s are enough for the longer of the two LDF flows, the demo with its two pauses. A flow
        // that reports no end at all counts as not imported.
        timers.advance(4000ms);
        return !finished.isEmpty() && finished.at(0).at(0).toBool();
    };
    // An empty code removes "exit.txt", so that the converter does its work; another text makes it
    // fail with that code.
    const auto arxml = [&](const char* exitCode) {
        writeFile(tools.filePath(QStringLiteral("exit.txt")), exitCode);
        if (QByteArray(exitCode).isEmpty())
            QFile::remove(tools.filePath(QStringLiteral("exit.txt")));
        PrefService::setString(key(ARXML_CONVERTER_PATH), converter);
        dialogs.pickedFile = userFile(QStringLiteral("Vehicle.arxml"), "<AUTOSAR/>");
        return dbc([](DbcImportFlow& flow) { flow.getDBCFilePath(); });
    };

    // Each entry brings about one ending and holds the text that must be shown. `run` is stored
    // and called later, because its answers have to go into a `dialogs` object that has just been
    // reset.
    const struct {
        const char* name;
        std::function<bool()> run; // true: imported
        const char* said;          // in a toast or message; null: nothing is said
    } endings[] = {
        {"DBC without a node list",
         [&] {
             return dbc([&](DbcImportFlow& flow) {
                 flow.parse_dbc(userFile(QStringLiteral("NoNodes.dbc"), dbcWithoutNodeList));
             });
         },
         "NoNodes.dbc: The DBC file has no node list (no \"BU_:\" line)."},
        {"empty DBC",
         [&] {
             return dbc([&](DbcImportFlow& flow) {
                 flow.parse_dbc(userFile(QStringLiteral("Nothing.dbc"), ""));
             });
         },
         "Nothing.dbc: The file is empty."},
        {"DBC of blank lines",
         [&] {
             // Spaces, tabs and line ends alone count as an empty file, not as a file of an
             // unknown format.
             return dbc([&](DbcImportFlow& flow) {
                 flow.parse_dbc(userFile(QStringLiteral("Blank.dbc"), " \r\n\t\n\n"));
             });
         },
         "Blank.dbc: The file is empty."},
        {"noise named .dbc",
         [&] {
             return dbc([&](DbcImportFlow& flow) {
                 flow.parse_dbc(userFile(QStringLiteral("Noise.dbc"), noise()));
             });
         },
         "Noise.dbc: The file is not a DBC file: none of its lines begins with a DBC keyword."},
        {"DBC naming no node",
         [&] {
             return dbc([&](DbcImportFlow& flow) {
                 flow.parse_dbc(userFile(QStringLiteral("Empty.dbc"), "VERSION \"\"\nBU_:\n"));
             });
         },
         "Empty.dbc: The DBC file names no node."},
        {"dropped DBC gone before it is read",
         [&] {
             return dbc([&](DbcImportFlow& flow) {
                 flow.parse_dbc(work.filePath(QStringLiteral("Gone.dbc")));
             });
         },
         "Gone.dbc: The DBC file"},
        {"no folder for stored databases",
         [&] {
             // The setting is put back before the lambda returns, because later entries need the
             // folder to get as far as their own ending.
             PrefService::remove(key(APPL_LOCALPATH));
             const bool imported = dbc([&](DbcImportFlow& flow) {
                 flow.parse_dbc(userFile(QStringLiteral("Body.dbc"), demoDbc));
             });
             PrefService::setString(key(APPL_LOCALPATH), databases);
             return imported;
         },
         "Body.dbc: No folder for stored databases is set."},
        {"demo DBC missing",
         [&] {
             return dbc(
                 [](DbcImportFlow& flow) { flow.importAsset(QStringLiteral("images/none.dbc")); });
         },
         "none.dbc: The file cannot be read."},
        {"file neither DBC nor ARXML",
         [&] {
             dialogs.pickedFile = work.filePath(QStringLiteral("Engine.DBC"));
             return dbc([](DbcImportFlow& flow) { flow.getDBCFilePath(); });
         },
         "Please select DBC or arxml file"},
        {"DBC that does not parse",
         [&] {
             // One node but no message: the file gets past the node dialog and fails in the parse,
             // which has a toast of its own.
             return dbc([&](DbcImportFlow& flow) {
                 flow.parse_dbc(userFile(QStringLiteral("Bad.dbc"), "VERSION \"\"\nBU_: A\n"));
             });
         },
         "can't parse dbc file "},
        {"progress dialog dismissed",
         [&] {
             dialogs.onProgressShown = [this] {
                 if (dialogs.dismissProgress)
                     dialogs.dismissProgress();
             };
             return dbc([&](DbcImportFlow& flow) {
                 flow.parse_dbc(userFile(QStringLiteral("Chassis.dbc"), demoDbc));
             });
         },
         "can't parse dbc file "},
        {"stored file cannot be written",
         [&] {
             QDir(databases).mkdir(QStringLiteral("Blocked.json"));
             return dbc([&](DbcImportFlow& flow) {
                 flow.parse_dbc(userFile(QStringLiteral("Blocked.dbc"), demoDbc));
             });
         },
         "could not be stored"},
        {"ARXML conversion fails", [&] { return arxml("3"); }, "exit code 3"},
        {"LDF that cannot be read",
         [&] {
             return ldf([&](LdfImportFlow& flow) {
                 flow.parse_ldf(work.filePath(QStringLiteral("Gone.ldf")));
             });
         },
         "Gone.ldf: The LDF file cannot be read"},
        {"empty LDF",
         [&] {
             return ldf([&](LdfImportFlow& flow) {
                 flow.parse_ldf(userFile(QStringLiteral("Nothing.ldf"), ""));
             });
         },
         "Nothing.ldf: The file is empty."},
        {"noise named .ldf",
         [&] {
             return ldf([&](LdfImportFlow& flow) {
                 flow.parse_ldf(userFile(QStringLiteral("Noise.ldf"), noise()));
             });
         },
         "Noise.ldf: The file is not an LDF file: none of its lines begins with an LDF keyword."},
        {"LDF of comments alone",
         [&] {
             // The keyword stands inside a comment, so it does not count, and the file is refused
             // for its format before its nodes are looked for.
             return ldf([&](LdfImportFlow& flow) {
                 flow.parse_ldf(userFile(QStringLiteral("Comments.ldf"),
                                         "/* Seats */\n// LIN_description_file;\n"));
             });
         },
         "Comments.ldf: The file is not an LDF file"},
        {"LDF without master and slave",
         [&] {
             // One keyword line is enough to pass as an LDF file, so this import gets on to the
             // node list and fails there, with another message than the entry before.
             return ldf([&](LdfImportFlow& flow) {
                 flow.parse_ldf(userFile(QStringLiteral("Nodes.ldf"), "LIN_description_file;\n"));
             });
         },
         "could not be imported"},
        {"LDF that does not read",
         [&] {
             return ldf([&](LdfImportFlow& flow) {
                 flow.parse_ldf(userFile(QStringLiteral("Broken.ldf"), brokenLdf));
             });
         },
         "could not be imported"},
        {"demo LDF missing",
         [&] {
             return ldf([](LdfImportFlow& flow) {
                 flow.load_default_ldf(QStringLiteral("images/none.ldf"));
             });
         },
         "none.ldf: The file cannot be read."},
        {"file not an LDF",
         [&] {
             dialogs.pickedFile = work.filePath(QStringLiteral("a.txt"));
             return ldf([](LdfImportFlow& flow) { EXPECT_TRUE(flow.getLinFilePath().isEmpty()); });
         },
         "Please select LDf file"},
        // The user's own endings.
        {"last-file question closed",
         [&] {
             // A recorded last file makes the question appear, and nullopt closes it without an
             // answer. The file need not exist, as the import ends before it would be read.
             PrefService::setString(key(DBC_FILE_PATH), work.filePath(QStringLiteral("Last.dbc")));
             dialogs.useNewFile = std::nullopt;
             return dbc([](DbcImportFlow& flow) { flow.getDBCFilePath(); });
         },
         nullptr},
        {"DBC node dialog closed",
         [&] {
             dialogs.nodeDialogOk = false;
             return dbc([&](DbcImportFlow& flow) {
                 flow.parse_dbc(userFile(QStringLiteral("Doors.dbc"), demoDbc));
             });
         },
         nullptr},
        {"choice among converted DBC files closed",
         [&] {
             // The empty code lets the converter succeed with its two DBC files, so the choice
             // between them is shown and then closed.
             dialogs.chosenDbc = std::nullopt;
             return arxml("");
         },
         nullptr},
        {"LDF node dialog closed",
         [&] {
             dialogs.nodeDialogOk = false;
             return ldf([&](LdfImportFlow& flow) {
                 flow.parse_ldf(userFile(QStringLiteral("Seats.ldf"), demoLdf));
             });
         },
         nullptr},
        {"LDF last-file question closed",
         [&] {
             PrefService::setString(key(LDF_FILE_PATH), work.filePath(QStringLiteral("Last.ldf")));
             dialogs.useNewFile = std::nullopt;
             return ldf([](LdfImportFlow& flow) { EXPECT_TRUE(flow.getLinFilePath().isEmpty()); });
         },
         nullptr},
    };
    for (const auto& ending : endings) {
        SCOPED_TRACE(ending.name);
        // A new script for each entry drops the answers and texts of the one before. Flows keep
        // the address of `dialogs`, which an assignment does not change. The settings are not
        // reset, so what an entry changes there and does not put back is still there for the next
        // one.
        dialogs = test::ScriptedImportDialogs();
        EXPECT_FALSE(ending.run());
        const QStringList said = dialogs.toasts + dialogs.messages;
        if (!ending.said) {
            EXPECT_TRUE(said.isEmpty()) << said.join(u'\n').toStdString();
            continue;
        }
        EXPECT_TRUE(std::ranges::any_of(said, [&](const QString& text) {
            return text.contains(QString::fromUtf8(ending.said));
        })) << said.join(u'\n').toStdString();
    }
    // Checked once for all entries: none of these endings may have stopped the box or sent it a
    // configuration, however far the import had come.
    EXPECT_TRUE(boxCommandsSoFar().isEmpty());
    EXPECT_EQ(importedCalls, 0);
}

// The next import offers a file that ended without a database as the last file: the import
// records the path before it reads the file, as it does for every file chosen.
TEST_F(ImportFlowTest, ADbcWithoutANodeListIsToldAndOfferedAgainAsTheLastFile) {
    dialogs.pickedFile = userFile(QStringLiteral("NoNodes.dbc"), dbcWithoutNodeList);
    EXPECT_FALSE(importDbc([](DbcImportFlow& flow) { flow.getDBCFilePath(); }));
    EXPECT_EQ(dialogs.toasts,
              QStringList{"NoNodes.dbc: The DBC file has no node list (no \"BU_:\" line)."});
    EXPECT_EQ(dialogs.nodeDialogs, 0);

    // The second import takes the offered file, fails in the same way and adds a second toast.
    dialogs.useNewFile = false;
    EXPECT_FALSE(importDbc([](DbcImportFlow& flow) { flow.getDBCFilePath(); }));
    EXPECT_EQ(dialogs.offeredLastFile, dialogs.pickedFile);
    EXPECT_EQ(dialogs.toasts.size(), 2);
}

// The next "Use Last file:" question makes a new file its default when the last import refused
// its file, so that Enter does not read that file again; the last file stays the default after
// an ending that was not the file's fault and after a file that reads. The refusal holds over a
// restart.
TEST_F(ImportFlowTest, AFileTheLastImportRefusedIsNotTheDefaultOfTheNextQuestion) {
    const QByteArray demoLdf =
        readAll(QStringLiteral(VELMAR_SOURCE_DIR "/assets/images/demo_lin.ldf"));
    QByteArray brokenLdf = demoLdf;
    brokenLdf.replace("AssignNAD { SeatModule } delay 10 ms",
                      "AssignNAD { SeatModule } delay ten ms");
    const auto parseDbc = [this](const QString& name, const QByteArray& content) {
        importDbc([&](DbcImportFlow& flow) { flow.parse_dbc(userFile(name, content)); });
    };
    const auto parseLdf = [this](const QString& path) {
        LdfImportFlow flow(environment());
        flow.parse_ldf(path);
        timers.advance(4000ms);
    };
    // The question of the next import, closed unanswered: whether its default was a new file;
    // nullopt when no question was asked.
    const auto asked = [this](const std::function<void()>& import) -> std::optional<bool> {
        // The questions are counted, so an import that asks none gives nullopt, which equals
        // neither true nor false and fails the comparison in the loop. Closing the question ends
        // that import before it reads a file, so asking does not change the refusal it is asking
        // about.
        const int before = dialogs.oldFileQuestions;
        dialogs.useNewFile = std::nullopt;
        import();
        if (dialogs.oldFileQuestions != before + 1)
            return std::nullopt;
        return dialogs.offeredAsRefused;
    };
    const auto nextDbcDefaultIsNewFile = [&] {
        return asked([&] { importDbc([](DbcImportFlow& flow) { flow.getDBCFilePath(); }); });
    };
    const auto nextLdfDefaultIsNewFile = [&] {
        // The temporary flow lives until the end of this expression, which is long enough because
        // getLinFilePath() has its answer when it returns.
        return asked([&] { LdfImportFlow(environment()).getLinFilePath(); });
    };

    // `run` brings the settings into a state, and `nextDefaultIsNewFile` then asks the flow of the
    // same file type; true is expected where the last import refused its file.
    const struct {
        const char* name;
        std::function<void()> run;
        std::function<std::optional<bool>()> nextDefaultIsNewFile;
        bool expected;
    } cases[] = {
        {"noise named .dbc", [&] { parseDbc(QStringLiteral("Noise.dbc"), noise()); },
         nextDbcDefaultIsNewFile, true},
        {"DBC without a node list",
         [&] { parseDbc(QStringLiteral("NoNodes.dbc"), dbcWithoutNodeList); },
         nextDbcDefaultIsNewFile, true},
        {"DBC that does not parse",
         [&] { parseDbc(QStringLiteral("Bad.dbc"), "VERSION \"\"\nBU_: A\n"); },
         nextDbcDefaultIsNewFile, true},
        {"the refused DBC, question closed",
         [&] {
             // The question is asked here and once more by the loop. Closing it the first time
             // must not clear the refusal.
             parseDbc(QStringLiteral("Noise.dbc"), noise());
             nextDbcDefaultIsNewFile();
         },
         nextDbcDefaultIsNewFile, true},
        {"a DBC that reads after a refused one",
         [&] {
             parseDbc(QStringLiteral("Noise.dbc"), noise());
             parseDbc(QStringLiteral("Chassis.dbc"), demoDbc);
         },
         nextDbcDefaultIsNewFile, false},
        {"node dialog closed after a refused DBC",
         [&] {
             // The second file was read well enough to show its nodes, so it takes the place of
             // the refused one as the last file, although the user went no further.
             parseDbc(QStringLiteral("Noise.dbc"), noise());
             dialogs.nodeDialogOk = false;
             parseDbc(QStringLiteral("Doors.dbc"), demoDbc);
         },
         nextDbcDefaultIsNewFile, false},
        {"progress dialog dismissed",
         [&] {
             dialogs.onProgressShown = [this] {
                 if (dialogs.dismissProgress)
                     dialogs.dismissProgress();
             };
             parseDbc(QStringLiteral("Cancelled.dbc"), demoDbc);
         },
         nextDbcDefaultIsNewFile, false},
        {"no folder for stored databases",
         [&] {
             // The missing folder is a matter of the settings and not of the file, so the file is
             // not marked as refused. The folder is set again for the cases that follow.
             PrefService::remove(key(APPL_LOCALPATH));
             parseDbc(QStringLiteral("Body.dbc"), demoDbc);
             PrefService::setString(key(APPL_LOCALPATH), databases);
         },
         nextDbcDefaultIsNewFile, false},
        {"LDF that cannot be read", [&] { parseLdf(work.filePath(QStringLiteral("Gone.ldf"))); },
         nextLdfDefaultIsNewFile, true},
        {"noise named .ldf", [&] { parseLdf(userFile(QStringLiteral("Noise.ldf"), noise())); },
         nextLdfDefaultIsNewFile, true},
        {"LDF that does not read",
         [&] { parseLdf(userFile(QStringLiteral("Broken.ldf"), brokenLdf)); },
         nextLdfDefaultIsNewFile, true},
        {"an LDF that reads after a refused one",
         [&] {
             parseLdf(userFile(QStringLiteral("Noise.ldf"), noise()));
             parseLdf(userFile(QStringLiteral("Seats.ldf"), demoLdf));
         },
         nextLdfDefaultIsNewFile, false},
        {"LDF node dialog closed after a refused one",
         [&] {
             parseLdf(userFile(QStringLiteral("Noise.ldf"), noise()));
             dialogs.nodeDialogOk = false;
             parseLdf(userFile(QStringLiteral("Doors.ldf"), demoLdf));
         },
         nextLdfDefaultIsNewFile, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // This resets the scripted answers but not the settings. A refusal left by one case is
        // still stored when the next begins, so each case has to bring about the state it is named
        // after.
        dialogs = test::ScriptedImportDialogs();
        c.run();
        EXPECT_EQ(c.nextDefaultIsNewFile(), c.expected);
    }

    // A restart reads the refusal back from the settings.
    parseDbc(QStringLiteral("Noise.dbc"), noise());
    parseLdf(userFile(QStringLiteral("Noise.ldf"), noise()));
    // The order matters: both refusals are stored, the settings are read again, and the questions
    // come last. Both refusals hold at once, so the one for LDF does not overwrite the one for
    // DBC.
    settings.reload();
    EXPECT_EQ(nextDbcDefaultIsNewFile(), true);
    EXPECT_EQ(nextLdfDefaultIsNewFile(), true);
}

// Every DBC of the public suite reaches the node dialog or ends with a toast that says why.
TEST_F(ImportFlowTest, EveryPublicDbcReachesTheNodeDialogOrSaysWhyNot) {
    VELMAR_SKIP_WITHOUT_TESTDATA("dbc");
    const QDir folder(test::testdataPath(QStringLiteral("dbc")));
    const QStringList files = folder.entryList({QStringLiteral("*.dbc")}, QDir::Files);
    ASSERT_FALSE(files.isEmpty());
    dialogs.nodeDialogOk = false; // no parse: only how the import begins is checked
    for (const QString& name : files) {
        SCOPED_TRACE(name.toStdString());
        // The counter adds up over all files, so a dialog for this file shows as a change against
        // the value taken here.
        const int dialogsBefore = dialogs.nodeDialogs;
        dialogs.toasts.clear();
        EXPECT_FALSE(
            importDbc([&](DbcImportFlow& flow) { flow.parse_dbc(folder.filePath(name)); }));
        if (dialogs.nodeDialogs == dialogsBefore) {
            // A file that did not get to the node dialog must give exactly one toast, and it
            // begins with the file's name, so that the user can tell which file is meant.
            ASSERT_EQ(dialogs.toasts.size(), 1);
            EXPECT_TRUE(dialogs.toasts[0].startsWith(name + QStringLiteral(": ")))
                << dialogs.toasts[0].toStdString();
        }
    }
}

// ---- database chooser ----

class DatabaseChooserTest : public ImportFlowTest {
protected:
    // An empty "obj_id" array is enough for a file to count as a CAN database here; files with
    // "SCHEDULER_LIST" stand for LIN. The file is written but not registered, which is left to
    // each test.
    void storeCan(const QString& name) {
        nlohmann::ordered_json object = {{"obj_id", nlohmann::ordered_json::array()}};
        EncipheredJsonFile::write(DatabaseRegistry::filePath(name), object, "test");
    }
};

TEST_F(DatabaseChooserTest, AVanishedFileIsDroppedAndTheSelectionKept) {
    for (const char* name : {"A", "B", "C"})
        storeCan(QString::fromLatin1(name));
    PrefService::setStringList(key(CAN_DATABASES), {"A", "B", "C"});
    PrefService::setString(key(CAN_DATABASES_SELECTED), QStringLiteral("B"));
    // The file is deleted while its name is still in the list, so prepare() has to notice and take
    // the name out.
    QFile::remove(DatabaseRegistry::filePath(QStringLiteral("A")));

    DatabaseChooser chooser;
    ASSERT_TRUE(chooser.prepare());
    EXPECT_EQ(chooser.names(), (QStringList{"B", "C"}));
    EXPECT_EQ(chooser.currentChoice(), QStringLiteral("B"));
    // B was selected before A was dropped and is still the choice, though it has moved from the
    // second place to the first. The shortened list is in the settings too, so A does not come
    // back the next time.
    EXPECT_EQ(chooser.select(), QStringLiteral("B"));
    EXPECT_EQ(PrefService::getStringList(key(CAN_DATABASES)), (QStringList{"B", "C"}));

    // A file that vanishes while the dialog is open: refused, and the choice moves on.
    chooser.setCurrentChoice(QStringLiteral("C"));
    QFile::remove(DatabaseRegistry::filePath(QStringLiteral("C")));
    // nullopt tells the caller that C cannot be used. The chooser has dropped it and moved on to
    // B, so the user can go on with what is left.
    EXPECT_EQ(chooser.select(), std::nullopt);
    EXPECT_EQ(chooser.names(), QStringList{"B"});
    EXPECT_EQ(chooser.currentChoice(), QStringLiteral("B"));
}

TEST_F(DatabaseChooserTest, UnregisteredFilesOfTheVariantAreRegistered) {
    storeCan(QStringLiteral("A"));
    storeCan(QStringLiteral("Extra"));
    storeCan(QStringLiteral("internalFile"));
    // Three files in the folder must stay out of the CAN list: "internalFile", stored above, this
    // LIN database and one that cannot be deciphered. Of the unregistered files that leaves
    // "Extra" to add.
    EncipheredJsonFile::write(DatabaseRegistry::filePath(QStringLiteral("Lin1")),
                              {{"SCHEDULER_LIST", nlohmann::ordered_json::array()}}, "test");
    writeFile(DatabaseRegistry::filePath(QStringLiteral("Garbage")), "not enciphered");
    PrefService::setStringList(key(CAN_DATABASES), {"A"});

    DatabaseChooser chooser;
    ASSERT_TRUE(chooser.prepare());
    EXPECT_EQ(chooser.names(), (QStringList{"A", "Extra"}));
}

TEST_F(DatabaseChooserTest, LoadCopiesACheckedFileIntoTheFolderOrRefusesIt) {
    storeCan(QStringLiteral("A"));
    PrefService::setStringList(key(CAN_DATABASES), {"A"});
    QTemporaryDir outside;
    const QString good = outside.filePath(QStringLiteral("Fleet.json"));
    EncipheredJsonFile::write(good, {{"obj_id", nlohmann::ordered_json::array()}}, "test");
    const QString lin = outside.filePath(QStringLiteral("Seats.json"));
    EncipheredJsonFile::write(lin, {{"SCHEDULER_LIST", nlohmann::ordered_json::array()}}, "test");
    const QString garbage = outside.filePath(QStringLiteral("Garbage.json"));
    // This is valid JSON but plain text, while databases are stored enciphered, so it has to be
    // refused.
    writeFile(garbage, "{}");

    DatabaseChooser chooser;
    ASSERT_TRUE(chooser.prepare());
    for (const QString& refused : {lin, garbage}) {
        // A refusal comes without a name and with a reason to show, and it leaves the registered
        // list as it was.
        const auto result = chooser.load(refused);
        EXPECT_FALSE(result.name.has_value());
        EXPECT_FALSE(result.error.isEmpty());
    }
    EXPECT_EQ(PrefService::getStringList(key(CAN_DATABASES)), QStringList{"A"});

    const auto result = chooser.load(good);
    EXPECT_EQ(result.name, QStringLiteral("Fleet"));
    // The copy is byte for byte the chosen file. It becomes the selected database, and its name is
    // added behind the ones already there.
    EXPECT_EQ(readAll(DatabaseRegistry::filePath(QStringLiteral("Fleet"))), readAll(good));
    EXPECT_EQ(DatabaseRegistry(BusVariant::Can).selected(), QStringLiteral("Fleet"));
    EXPECT_EQ(PrefService::getStringList(key(CAN_DATABASES)), (QStringList{"A", "Fleet"}));
}

TEST_F(DatabaseChooserTest, ACopyThatDoesNotFitKeepsTheStoredFileAndNamesIt) {
    storeCan(QStringLiteral("Fleet"));
    PrefService::setStringList(key(CAN_DATABASES), {"Fleet"});
    const QString stored = DatabaseRegistry::filePath(QStringLiteral("Fleet"));
    const QByteArray before = readAll(stored);
    QTemporaryDir outside;
    const QString chosen = outside.filePath(QStringLiteral("Fleet.json"));
    // The chosen file has the name of the stored one but other content, so a copy that replaced or
    // cut the stored file would show in the comparison at the end.
    EncipheredJsonFile::write(chosen, {{"obj_id", {1, 2, 3}}}, "test");

    DatabaseChooser chooser;
    ASSERT_TRUE(chooser.prepare());
    // Inside the call a file cannot grow beyond 16 bytes, which is too little for the copy. The
    // lambda answers by number: 0 if the load failed and its error names the stored file, 1 if
    // not.
    EXPECT_EQ(test::runWithFileSizeLimit(
                  16,
                  [&] {
                      const auto result = chooser.load(chosen);
                      return !result.name && result.error.contains(QDir::toNativeSeparators(stored))
                                 ? 0
                                 : 1;
                  }),
              0);
    EXPECT_EQ(readAll(stored), before);
}

TEST_F(DatabaseChooserTest, NoRegisteredDatabaseMeansNoDialog) {
    // The file is on disk, but its name is not in the settings. With one name registered,
    // prepare() would take in further files of the folder; with none it returns false, and the
    // dialog is not to be opened.
    storeCan(QStringLiteral("A"));
    DatabaseChooser chooser;
    EXPECT_FALSE(chooser.prepare());
}

} // namespace
} // namespace velmar
