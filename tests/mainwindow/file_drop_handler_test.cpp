// The drop handler's dispatch by extension, with every action recorded, a dropped DBC file
// through the real DBC import, and the trace-file load on its worker.
#include "mainwindow/file_drop_handler.h"

#include "busdb/busdb_keys.h"
#include "mainwindow/bus_database_drop_imports.h"
#include "shell/pref_service.h"
#include "support/qt_print.h"
#include "support/scripted_import_dialogs.h"
#include "support/temporary_settings.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace velmar;
using namespace velmar::test;

namespace {

// Actions that record each call as "<action> <file name>" and finish at once, except the
// imports (of databases and of settings) and the conversion, whose completion the test holds
// until it calls finishPending().
struct RecordedActions {
    QStringList calls;
    // Result of flashEsfImage: with true the drop ends at the .esf file, with false the handler
    // goes on to the next file.
    bool hasPort = true;
    bool greeted = true;
    bool settingsAccepted = true;
    QStringList convertedDbcs;
    std::optional<QString> chosenDbc;
    // Room for one completion only; an action that starts while another is unfinished would
    // overwrite it.
    std::function<void()> pending;

    // The callbacks hold a pointer to this object, so it must stay in place and outlive the
    // handler. They read the answer fields when they run, which lets a test change them between
    // drops.
    DropActions actions() {
        DropActions a;
        const auto record = [this](const QString& action, const QString& path) {
            calls.append(action + ' ' + path);
        };
        a.parse_ldf = [=, this](const QString& path, DropActions::Done done) {
            record("ldf", path);
            pending = done;
        };
        a.parse_dbc = [=, this](const QString& path, DropActions::Done done) {
            record("dbc", path);
            pending = done;
        };
        a.buildWaitDialog2 = [=, this](const QString& path,
                                       std::function<void(const QStringList&)> converted) {
            record("arxml", path);
            // convertedDbcs is read when the conversion is finished, not when it starts.
            pending = [this, converted] { converted(convertedDbcs); };
        };
        a.openMultipledbc = [=, this](const QStringList& paths) {
            // Answers at once, unlike the imports; an empty optional stands for a dialog closed
            // without a choice.
            record("choose", paths.join(','));
            return chosenDbc;
        };
        a.flashEsfImage = [=, this](const QString& path) {
            record("esf", path);
            return hasPort;
        };
        a.flashBinImage = [=](const QString& path, DropActions::Done done) {
            record("bin", path);
            done();
        };
        a.importSettings = [=, this](const QString& path, std::function<void(bool)> done) {
            record("settings", path);
            pending = [this, done] { done(settingsAccepted); };
        };
        a.boxGreeted = [this] { return greeted; };
        a.loadTraceFile = [=](const QString& path) { record("trace", path); };
        // The duration follows the text with no separator. That is why one expected toast reads
        // "supported 7000", its text ending in a space, and another "connected7000".
        a.showToast = [=](const QString& text, int ms) {
            record("toast", text + QString::number(ms));
        };
        return a;
    }
    // Empties `pending` before the call, because the completion may start the next action and
    // store a new one, as a conversion does with the import that follows it. Calling this with
    // nothing pending throws std::bad_function_call.
    void finishPending() { std::exchange(pending, {})(); }
};

} // namespace

TEST(FileDropHandler, ExtensionIsFromTheLastPointOn) {
    // Of "c.tar.csv" only ".csv" counts, and the point in the folder name "a.b" gives README no
    // extension.
    EXPECT_EQ(FileDropHandler::extensionOf("/a.b/c.tar.csv"), ".csv");
    EXPECT_EQ(FileDropHandler::extensionOf("/a.b/README"), "");
}

TEST(FileDropHandler, ADatabaseImportEndsItsDrop) {
    RecordedActions recorded;
    FileDropHandler handler(recorded.actions());
    QSignalSpy handled(&handler, &FileDropHandler::dropHandled);
    // The trace file needs no completion, so the handler reaches b.dbc within this call and stops
    // there. The drop is not yet handled, hence a count of 0.
    handler.onFilesDropped({"a.csv", "b.dbc", "c.ldf"});
    EXPECT_EQ(recorded.calls, (QStringList{"trace a.csv", "dbc b.dbc"}));
    EXPECT_EQ(handled.count(), 0);
    // A second drop waits for the import of the first one.
    handler.onFilesDropped({"d.csv"});
    EXPECT_EQ(recorded.calls.size(), 2);
    recorded.finishPending();
    // Finishing the import discards c.ldf, the rest of the first drop, and takes the waiting
    // second drop in the same call, so both are reported as handled.
    EXPECT_EQ(recorded.calls, (QStringList{"trace a.csv", "dbc b.dbc", "trace d.csv"}));
    EXPECT_EQ(handled.count(), 2);
    EXPECT_FALSE(handler.isBusy());
}

// While held (a settings import's summary waits to be read), no next file is taken, neither of
// the drop being handled nor of a drop that arrives meanwhile; every hold must be released.
TEST(FileDropHandler, AHeldHandlerTakesNoFileUntilEveryHoldIsReleased) {
    RecordedActions recorded;
    FileDropHandler handler(recorded.actions());
    QSignalSpy handled(&handler, &FileDropHandler::dropHandled);
    handler.onFilesDropped({"p.json", "b.csv"});
    handler.hold(); // the import's summary comes up as the import ends
    handler.hold(); // and another one
    // The import is finished, but two holds are open, so b.csv stays untaken and c.txt queues
    // behind it.
    recorded.finishPending();
    handler.onFilesDropped({"c.txt"});
    EXPECT_EQ(recorded.calls, QStringList{"settings p.json"});
    handler.release();
    EXPECT_EQ(recorded.calls, QStringList{"settings p.json"});
    EXPECT_TRUE(handler.isBusy());
    handler.release();
    EXPECT_EQ(recorded.calls,
              (QStringList{"settings p.json", "trace b.csv",
                           "toast only (.dbc,.ldf,.esf and .csv) files are supported 7000"}));
    // Counted per drop, not per file: {p.json, b.csv} is one and {c.txt} the other.
    EXPECT_EQ(handled.count(), 2);
    EXPECT_FALSE(handler.isBusy());

    // Held while idle: a drop waits, and is taken at the release; a release too many changes
    // nothing.
    handler.hold();
    handler.onFilesDropped({"d.csv"});
    EXPECT_EQ(recorded.calls.size(), 3);
    handler.release();
    handler.release();
    EXPECT_EQ(recorded.calls.last(), QStringLiteral("trace d.csv"));
    // Being taken at once shows that the surplus release left no trace in the handler's state.
    handler.onFilesDropped({"e.csv"});
    EXPECT_EQ(recorded.calls.last(), QStringLiteral("trace e.csv"));
}

TEST(FileDropHandler, EachExtensionGoesToItsAction) {
    const QString unsupported = "toast only (.dbc,.ldf,.esf and .csv) files are supported 7000";
    // Each row puts b.csv behind the file under test as a probe: "trace b.csv" appears only if the
    // drop goes on. It stops after an .ldf import, an .esf flash that had a port, and a settings
    // import that was not accepted. "a.LDF" is unsupported because the extension is compared with
    // its case.
    const struct {
        QStringList drop;
        bool hasPort, greeted, settingsAccepted;
        QStringList calls;
    } cases[] = {
        {{"a.LDF", "b.csv"}, true, true, true, {unsupported, "trace b.csv"}},
        {{"a.ldf", "b.csv"}, true, true, true, {"ldf a.ldf"}},
        {{"fw.esf", "b.csv"}, true, true, true, {"esf fw.esf"}},
        {{"fw.esf", "b.csv"}, false, true, true, {"esf fw.esf", "trace b.csv"}},
        {{"fw.bin", "b.csv"}, true, true, true, {"bin fw.bin", "trace b.csv"}},
        {{"p.json", "b.csv"}, true, true, true, {"settings p.json", "trace b.csv"}},
        {{"p.json", "b.csv"},
         true,
         false,
         true,
         {"toast preferences can only be loaded when the velmarBox is connected7000",
          "trace b.csv"}},
        {{"p.json", "b.csv"}, true, true, false, {"settings p.json"}},
        {{"noextension", "b.csv"}, true, true, true, {unsupported, "trace b.csv"}},
    };
    for (const auto& c : cases) {
        RecordedActions recorded;
        recorded.hasPort = c.hasPort;
        recorded.greeted = c.greeted;
        recorded.settingsAccepted = c.settingsAccepted;
        FileDropHandler handler(recorded.actions());
        handler.onFilesDropped(c.drop);
        // A completion can leave another one pending, so this runs until none is left; rows whose
        // actions finish at once skip it.
        while (recorded.pending)
            recorded.finishPending();
        EXPECT_EQ(recorded.calls, c.calls) << c.drop.join(',').toStdString();
    }
}

TEST(FileDropHandler, ASettingsImportIsAwaitedBeforeTheNextFile) {
    RecordedActions recorded;
    FileDropHandler handler(recorded.actions());
    handler.onFilesDropped({"p.json", "b.csv"});
    // b.csv must not be loaded while the settings are still being imported.
    EXPECT_EQ(recorded.calls, QStringList{"settings p.json"});
    recorded.finishPending();
    EXPECT_EQ(recorded.calls, (QStringList{"settings p.json", "trace b.csv"}));
    EXPECT_FALSE(handler.isBusy());
}

TEST(FileDropHandler, AnArxmlFileConvertsChoosesImportsAndGoesOn) {
    RecordedActions recorded;
    recorded.convertedDbcs = {"bus_a.dbc", "bus_b.dbc"};
    recorded.chosenDbc = "bus_b.dbc";
    FileDropHandler handler(recorded.actions());
    handler.onFilesDropped({"bus.arxml", "t.csv"});
    // Runs the choice as well, which answers at once, and starts the import of bus_b.dbc, whose
    // completion is then pending for the next call.
    recorded.finishPending(); // the conversion
    recorded.finishPending(); // the import
    // t.csv is still taken after this import, whereas a .dbc file dropped directly ends its drop.
    EXPECT_EQ(recorded.calls, (QStringList{"arxml bus.arxml", "choose bus_a.dbc,bus_b.dbc",
                                           "dbc bus_b.dbc", "trace t.csv"}));

    // One DBC is taken without a choice; a failed conversion or no choice goes on.
    recorded.calls.clear();
    recorded.convertedDbcs = {"only.dbc"};
    handler.onFilesDropped({"bus.arxml"});
    recorded.finishPending();
    EXPECT_EQ(recorded.calls, (QStringList{"arxml bus.arxml", "dbc only.dbc"}));
    // Ends the import so that the handler is idle; otherwise the next drop would only be queued.
    recorded.finishPending();

    recorded.calls.clear();
    // chosenDbc still holds "bus_b.dbc", so the absence of a "choose" call shows that an empty
    // result skips the dialog.
    recorded.convertedDbcs = {};
    handler.onFilesDropped({"bus.arxml", "t.csv"});
    recorded.finishPending();
    EXPECT_EQ(recorded.calls, (QStringList{"arxml bus.arxml", "trace t.csv"}));
}

TEST(FileDropHandler, ADroppedDbcGoesThroughTheRealImport) {
    TemporarySettings settings;
    QTemporaryDir work;
    PrefService::setString("APPL_WORK_LOCAL_PATH", work.path());
    PrefService::setString("APPL_LOCALPATH", work.path());
    ScriptedImportDialogs dialogs;
    ImportEnvironment environment;
    environment.dialogs = &dialogs;
    environment.writeCommand = [](const QString&) { return false; };
    environment.sendList = [](const QByteArray&) { return false; };
    RecordedActions recorded;
    DropActions actions = recorded.actions();
    QObject owner;
    // Swaps the database imports in `actions` for the real ones; the other callbacks, such as
    // loadTraceFile, still record.
    useBusDatabaseImports(actions, environment, &owner);
    FileDropHandler handler(actions);
    QSignalSpy handled(&handler, &FileDropHandler::dropHandled);
    handler.onFilesDropped({VELMAR_SOURCE_DIR "/assets/images/demo_can.dbc", "t.csv"});
    // The signal may already have come during onFilesDropped(). wait() returns true only for a new
    // emission, so the count is checked first to avoid a 20 s timeout.
    ASSERT_TRUE(handled.count() == 1 || handled.wait(20000));
    EXPECT_EQ(dialogs.nodeDialogs, 1);
    EXPECT_EQ(PrefService::getString(DBC_FILE_PATH),
              QStringLiteral(VELMAR_SOURCE_DIR "/assets/images/demo_can.dbc"));
    // Empty for two reasons: the .dbc file did not reach the recording parse_dbc, and its import
    // ended the drop before t.csv.
    EXPECT_TRUE(recorded.calls.isEmpty()) << recorded.calls.join('|').toStdString();
}
