// The layout the user set (icons, plots, gauges, tiles, bottom bar) lives in the settings until a
// save point writes it into the selected database's file, and each new page reads that file's
// lists back. A save that finds the disk full must not let the next page bring the older lists
// back: the layout stays as set, the user is told which file and why, and a later save writes it.
#include "busdb/busdb_keys.h"
#include "busdb/class_ids_obj.h"
#include "busdb/database_registry.h"
#include "busdb/enciphered_json_file.h"
#include "busdb/import_keys.h"
#include "busdb/layout_file_sync.h"
#include "busdb/ldf_import_flow.h"
#include "busdb/parameter_can_obj.h"
#include "busdb/ui/database_chooser_dialog.h"
#include "cards/card_event.h"
#include "mainwindow/app_bar_actions.h"
#include "mainwindow/frame_dispatcher.h"
#include "mainwindow/home_page_keys.h"
#include "mainwindow/my_home_page_state.h"
#include "mainwindow/ui/box_setting_dialog.h"
#include "mainwindow/ui/main_page_dialogs.h"
#include "mainwindow/ui/my_home_page.h"
#include "settingspage/ui/preference_appl_page.h"
#include "shell/pref_key.h"
#include "shell/pref_service.h"
#include "shell/ui/dropdown_preference.h"
#include "shell/ui/restartable_root.h"
#include "shell/ui/snack_bar.h"
#include "support/demo_database.h"
#include "support/fake_box_context.h"
#include "support/full_disk.h"
#include "support/manual_timer_source.h"
#include "support/scripted_import_dialogs.h"
#include "support/temporary_settings.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QTimer>
#include <QToolButton>

#include <cstdio>

namespace velmar {
namespace {

using namespace std::chrono_literals;

// Icon slot 3 of the CAN variant on channel 0. Values name a message and a stored field line of
// the demo database: "0/0" is EngineData's EngineSpeed (bits 0 to 15 of identifier 0x100),
// "1/0" EngineStatus's EngineState (bits 0 to 2 of 0x101).
const QString ICON3_KEY = QStringLiteral("CAN Variantchannel0ICON_ELEMENTS3");

// A second database of two messages, written by hand.
const QByteArray TWO_MESSAGE_DBC = "VERSION \"\"\n\nBU_: ECU1 ECU2\n\n"
                                   "BO_ 256 Engine: 8 ECU1\n"
                                   " SG_ Speed : 0|16@1+ (1,0) [0|65535] \"rpm\" ECU2\n\n"
                                   "BO_ 512 Brake: 2 ECU2\n"
                                   " SG_ Pressure : 0|8@1+ (1,0) [0|255] \"bar\" ECU1\n";

class UnsavedLayoutTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(test::importDemoDatabase(work, dialogs), QString());
        PrefService::setBool(key(home_keys::LOCAL_SERVER_ENABLE), false);
        databaseFile = DatabaseRegistry::filePath(QStringLiteral("demo_can"));
        // The file holds the layout saved last: EngineSpeed on icon 3.
        PrefService::setString(ICON3_KEY, QStringLiteral("0/0"));
        LayoutFileSync::saveSettingTofile(int(ClassIdsObj().getParameter()->messageCount()));
        ASSERT_EQ(fileIcon(), "0/0");
        // The tests fork: no worker thread of the import may be left in the pool.
        ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(20000));
    }

    HomePageSetup setup() {
        HomePageSetup result;
        result.dialogs = &dialogs;
        result.boxLink = &context;
        result.timers = &timers;
        result.preparePort = [](ApplPort& port) {
            port.setSerialDetection([] { return QList<USB_INFO>{}; });
        };
        return result;
    }

    MyHomePage* page() const { return root ? root->findChild<MyHomePage*>() : nullptr; }

    // A shown page whose cards run (after the first connection attempt found no box).
    bool startPage() {
        root = std::make_unique<RestartableRoot>(
            [this] { return std::make_unique<MyHomePage>(setup()); });
        root->resize(900, 700);
        root->show();
        return cardsRun();
    }

    // On the shown page the user puts EngineState on icon 3 (as the signal chooser stores it).
    void changeIcon() const {
        PrefService::setString(ICON3_KEY, QStringLiteral("1/0"));
        PrefService::setBool(key(CONFIG_CHANGER), true);
    }

    bool cardsRun() const {
        return QTest::qWaitFor([this] { return page() && page()->state().dispatcher() != nullptr; },
                               10000);
    }

    // What the current page's icon 3 shows as its signal.
    QString iconSignal() const {
        return page()->state().dispatcher()->iconSlots().iconSignalNames[3];
    }

    std::string fileIcon(int slot = 3) const {
        const auto list = EncipheredJsonFile::read(databaseFile)
                              .value("SET_ICON_ELEMENTSList", nlohmann::ordered_json::array());
        return int(list.size()) > slot ? list[slot].get<std::string>() : std::string("none");
    }

    bool changed() const { return PrefService::getBool(key(CONFIG_CHANGER)).value_or(false); }

    // The text of the layout's snack bar, empty when none shows.
    QString layoutNotice() const {
        SnackBar* bar = SnackBar::current(root.get(), QStringLiteral("layout"));
        return bar ? bar->text() : QString();
    }

    // Runs `body` where the database folder is a full disk that keeps a copy of the database.
    // Returns the body's result; reports and returns -2 when no such disk can be made.
    int onFullDisk(const std::function<int()>& body) {
        const int outcome = test::runOnFullDisk(
            DatabaseRegistry::folder(), {QStringLiteral("demo_can.json")}, 1024 * 1024, 0, [&] {
                const int result = body();
                root.reset();
                return result;
            });
        return outcome == test::FULL_DISK_UNAVAILABLE ? -2 : outcome;
    }

    // Chooses `name` in the database chooser of the page's menu, as the user does.
    void chooseDatabase(const QString& name) {
        QTimer chooser;
        QObject::connect(&chooser, &QTimer::timeout, [&] {
            auto* dialog = root->findChild<DatabaseChooserDialog*>();
            if (!dialog || !dialog->isVisible())
                return;
            chooser.stop();
            dialog->findChild<QComboBox*>()->setCurrentText(name);
            dialog->select();
        });
        chooser.start(10);
        page()->runMenuEntry(AppBarActionsEnum::database);
    }

    void freeDisk() const { QFile::remove(DatabaseRegistry::folder() + QStringLiteral("/filler")); }

    test::TemporarySettings settings;
    QTemporaryDir work;
    test::FakeBoxLinkContext context;
    test::ScriptedImportDialogs dialogs;
    test::ManualTimerSource timers;
    QString databaseFile;
    std::unique_ptr<RestartableRoot> root;
};

// A hard restart saves the changed layout and cleared the flag even when the save failed; the
// next page then read EngineSpeed back from the file and the user's EngineState was gone.
TEST_F(UnsavedLayoutTest, AHardRestartThatCannotSaveKeepsTheLayoutTellsWhyAndSavesItLater) {
    const int outcome = onFullDisk([&] {
        if (!startPage() || iconSignal() != QStringLiteral("EngineSpeed"))
            return 1;
        changeIcon();
        QSignalSpy rebuilt(root.get(), &RestartableRoot::rebuilt);
        page()->state().restartAppl(true);
        timers.advance(1000ms); // the pause after "RESET_COMMAND"
        if (!QTest::qWaitFor([&] { return rebuilt.count() == 1; }, 10000) || !cardsRun())
            return 2;
        if (iconSignal() != QStringLiteral("EngineState") ||
            PrefService::getString(ICON3_KEY) != QStringLiteral("1/0") || !changed() ||
            fileIcon() != "0/0") {
            fprintf(stderr, "icon: %s, setting %s, flag %d\n", qPrintable(iconSignal()),
                    qPrintable(PrefService::getString(ICON3_KEY).value_or("none")), changed());
            return 3;
        }
        if (!QTest::qWaitFor([&] { return !layoutNotice().isEmpty(); }, 2000) ||
            !layoutNotice().contains(databaseFile) ||
            !layoutNotice().contains(QStringLiteral("No space left on device"))) {
            fprintf(stderr, "notice: %s\n", qPrintable(layoutNotice()));
            return 4;
        }
        // A silent box restarts a page with an unsaved layout hard, to save it: not again and
        // again while that save fails.
        emit page()->state().cardEvent(CardEvent{NoData});
        timers.advance(3000ms);
        QCoreApplication::processEvents();
        if (rebuilt.count() != 1)
            return 5;
        timers.advance(10s); // the notice goes
        // With room again the next restart writes the layout; the page after it has nothing to
        // tell and reads the file's lists again.
        freeDisk();
        page()->state().restartAppl(true);
        timers.advance(1000ms);
        if (!QTest::qWaitFor([&] { return rebuilt.count() == 2; }, 10000) || !cardsRun())
            return 6;
        if (fileIcon() != "1/0" || changed() || iconSignal() != QStringLiteral("EngineState"))
            return 7;
        QCoreApplication::processEvents();
        return layoutNotice().isEmpty() ? 0 : 8;
    });
    if (outcome == -2)
        GTEST_SKIP() << "no small file system can be mounted here";
    EXPECT_EQ(outcome, 0) << "1: the page did not start with the saved layout, 2: no restart, "
                             "3: the next page lost the layout, 4: no notice naming the file and "
                             "the reason, 5: the silent box restarted the page again, 6: no "
                             "second restart, 7: the later save did not write it, 8: a notice "
                             "after the save";
}

// The box asks for its configuration after each reset, and the chooser copies the chosen
// database's lists: both used to copy the file's older lists over the layout a failed save left
// in the settings.
TEST_F(UnsavedLayoutTest, TheBoxsConfigurationRequestAndTheChooserKeepALayoutNotSaved) {
    const int outcome = onFullDisk([&] {
        if (!startPage())
            return 1;
        changeIcon();
        QSignalSpy rebuilt(root.get(), &RestartableRoot::rebuilt);
        page()->state().restartAppl(true);
        timers.advance(1000ms);
        if (!QTest::qWaitFor([&] { return rebuilt.count() == 1; }, 10000) || !cardsRun())
            return 2;
        emit page()->state().cardEvent(CardEvent{ConfigurationRequest});
        if (PrefService::getString(ICON3_KEY) != QStringLiteral("1/0") || !changed())
            return 3;
        // The chooser's save before it opens fails too and says so; the same database chosen
        // again keeps the layout.
        timers.advance(10s); // the start's notice goes
        chooseDatabase(QStringLiteral("demo_can"));
        if (PrefService::getString(ICON3_KEY) != QStringLiteral("1/0"))
            return 4;
        QCoreApplication::processEvents();
        return layoutNotice().contains(QStringLiteral("No space left on device")) &&
                       layoutNotice().contains(QStringLiteral("Choosing another database"))
                   ? 0
                   : 5;
    });
    if (outcome == -2)
        GTEST_SKIP() << "no small file system can be mounted here";
    EXPECT_EQ(outcome, 0) << "1, 2: no page, 3: the request read the older lists back, "
                             "4: choosing the same database read them back, 5: the chooser's "
                             "failed save not told";
}

// The chooser replaces the layout settings with the chosen database's lists, and the page it
// leaves does not save into the database it showed: a changed layout not yet saved was lost.
TEST_F(UnsavedLayoutTest, ChoosingAnotherDatabaseFirstSavesTheLayoutOfTheOneLeft) {
    QFile small(work.filePath(QStringLiteral("Small.dbc")));
    ASSERT_TRUE(small.open(QIODevice::WriteOnly));
    small.write(TWO_MESSAGE_DBC);
    small.close();
    ASSERT_EQ(
        test::runDbcImport(dialogs, [&](DbcImportFlow& flow) { flow.parse_dbc(small.fileName()); }),
        QString());
    PrefService::setString(key(CAN_DATABASES_SELECTED), QStringLiteral("demo_can"));
    ASSERT_TRUE(startPage());
    changeIcon();
    QSignalSpy rebuilt(root.get(), &RestartableRoot::rebuilt);

    chooseDatabase(QStringLiteral("Small"));
    EXPECT_EQ(fileIcon(), "1/0");
    ASSERT_TRUE(QTest::qWaitFor([&] { return rebuilt.count() == 1; }, 10000));
    ASSERT_TRUE(cardsRun());
    EXPECT_EQ(page()->state().parameter()->messageCount(), 2);

    // Back on the demo database its icon 3 shows the user's EngineState again.
    chooseDatabase(QStringLiteral("demo_can"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return rebuilt.count() == 2; }, 10000));
    ASSERT_TRUE(cardsRun());
    EXPECT_EQ(iconSignal(), QStringLiteral("EngineState"));
    root.reset();
}

// The layout settings are named after the bus variant and the channel, and the database a save
// writes into follows the variant. A switch stored the new variant or channel first and saved
// after it: the layout the user left was lost, and the other variant's or channel's settings went
// into a database file, with this page's model.
enum class Switch {
    MenuVariant,
    SettingsVariant,
    SettingsVariantAndBack,
    ChannelDialog,
    NodeDialog
};

struct SwitchCase {
    const char* name;
    Switch how;
};

void PrintTo(const SwitchCase& switchCase, std::ostream* out) {
    *out << switchCase.name;
}

class LayoutSwitchTest : public UnsavedLayoutTest,
                         public ::testing::WithParamInterface<SwitchCase> {
protected:
    void SetUp() override {
        UnsavedLayoutTest::SetUp();
        if (HasFatalFailure())
            return;
        // The demo LIN database, as imported: its file holds no layout lists yet.
        PrefService::setString(key(LDF_FILE_PATH), key(DEMO_LIN_ASSET));
        ImportEnvironment environment;
        environment.dialogs = &dialogs;
        environment.timers = &timers;
        environment.writeCommand = [](const QString&) { return false; };
        environment.sendList = [](const QByteArray&) { return false; };
        LdfImportFlow flow(environment);
        QSignalSpy finished(&flow, &LdfImportFlow::finished);
        flow.load_default_ldf(key(DEMO_LIN_ASSET));
        timers.advance(4000ms);
        ASSERT_EQ(finished.size(), 1);
        ASSERT_TRUE(finished.at(0).at(0).toBool());
        linFile = DatabaseRegistry::filePath(QStringLiteral("demo_lin"));
        ASSERT_FALSE(holdsLayout(linFile));
        PrefService::setString(key(CAN_LIN), key(CAN_VARIANT));
        PrefService::setString(key(CAN_CHANNEL), key(CHANNEL0));
        // Channel 1 holds what an old session left there.
        PrefService::setString(CHANNEL1_ICON3_KEY, QStringLiteral("2/0"));
    }

    static bool holdsLayout(const QString& file) {
        return EncipheredJsonFile::read(file).contains("SET_ICON_ELEMENTSList");
    }

    std::size_t filePlotCount() const {
        return EncipheredJsonFile::read(databaseFile)
            .value("SET_PLOT_ELEMENTSList", nlohmann::ordered_json::array())
            .size();
    }

    // The menu's "CAN/LIN Simulation", answered with `variant`.
    void chooseVariantInMenu(const QString& variant) {
        page()->runMenuEntry(AppBarActionsEnum::can_lin_varaint);
        auto* dialog = page()->findChild<LinCanVariantDialog*>();
        ASSERT_NE(dialog, nullptr);
        dialog->variants()->setCurrentText(variant);
        dialog->select();
    }

    // The settings page's "CAN/LIN Variant" set to each of `variants`, then the page left.
    void chooseVariantsInSettings(const QStringList& variants) {
        page()->runMenuEntry(AppBarActionsEnum::setting);
        PreferenceApplPage* settingsPage = page()->settingsPage();
        ASSERT_NE(settingsPage, nullptr);
        DropdownPreference<QString>* dropdown = nullptr;
        for (auto* row : settingsPage->findChildren<DropdownPreference<QString>*>())
            if (row->title() == QStringLiteral("CAN/LIN Variant"))
                dropdown = row;
        ASSERT_NE(dropdown, nullptr);
        for (const QString& variant : variants) {
            const int index = dropdown->comboBox()->findText(variant);
            ASSERT_GE(index, 0);
            emit dropdown->comboBox()->activated(index);
        }
        settingsPage->leave();
    }

    // The channel dialog of the app bar, set to `channel` and left open.
    BoxSettingDialog* chooseChannelInDialog(const QString& channel) {
        page()->appBar()->findChild<QToolButton*>(QStringLiteral("channel"))->click();
        auto* dialog = root->findChild<BoxSettingDialog*>();
        if (!dialog)
            return nullptr;
        auto* choices = dialog->findChild<QComboBox*>(QStringLiteral("choices"));
        const int index = choices->findText(channel);
        choices->setCurrentIndex(index);
        emit choices->textActivated(channel);
        return dialog;
    }

    // A DBC import whose node dialog is set to `channel`, then cancelled.
    void chooseChannelInNodeDialog(const QString& channel) {
        QFile small(work.filePath(QStringLiteral("Small.dbc")));
        ASSERT_TRUE(small.open(QIODevice::WriteOnly));
        small.write(TWO_MESSAGE_DBC);
        small.close();
        dialogs.pickedFile = small.fileName();
        dialogs.nodeDialogOk = false;
        dialogs.whileNodeDialogOpen = [channel] {
            PrefService::setString(key(CAN_CHANNEL), channel);
        };
        page()->runMenuEntry(AppBarActionsEnum::import_DBC_file);
        ASSERT_EQ(dialogs.nodeDialogs, 1);
    }

    // The page's hard restart, to its new page.
    bool restartHard() {
        QSignalSpy rebuilt(root.get(), &RestartableRoot::rebuilt);
        page()->state().restartAppl(true);
        timers.advance(3000ms);
        return QTest::qWaitFor([&] { return rebuilt.count() == 1; }, 10000);
    }

    static inline const QString CHANNEL1_ICON3_KEY =
        QStringLiteral("CAN Variantchannel1ICON_ELEMENTS3");
    QString linFile;
};

using VariantSwitchTest = LayoutSwitchTest;

// The changed layout on CAN goes into the CAN database; the LIN database gets no layout from this
// page (a LIN page of its own writes its own). Switched there and back, the page's own save
// writes the CAN layout as always.
TEST_P(VariantSwitchTest, SavesTheChangedLayoutIntoTheDatabaseOfTheVariantLeft) {
    ASSERT_TRUE(startPage());
    const std::size_t canMessages = page()->state().parameter()->messageCount();
    changeIcon();
    QSignalSpy rebuilt(root.get(), &RestartableRoot::rebuilt);
    const QString variantAfter =
        GetParam().how == Switch::SettingsVariantAndBack ? key(CAN_VARIANT) : key(LIN_VARIANT);

    if (GetParam().how == Switch::MenuVariant)
        ASSERT_NO_FATAL_FAILURE(chooseVariantInMenu(key(LIN_VARIANT)));
    else if (GetParam().how == Switch::SettingsVariant)
        ASSERT_NO_FATAL_FAILURE(chooseVariantsInSettings({key(LIN_VARIANT)}));
    else
        ASSERT_NO_FATAL_FAILURE(chooseVariantsInSettings({key(LIN_VARIANT), key(CAN_VARIANT)}));
    timers.advance(3000ms); // the hard restart's wait, "RESET_COMMAND" and its pause
    ASSERT_TRUE(QTest::qWaitFor([&] { return rebuilt.count() == 1; }, 10000));

    EXPECT_EQ(PrefService::getString(key(CAN_LIN)), variantAfter);
    EXPECT_EQ(fileIcon(), "1/0");
    EXPECT_EQ(filePlotCount(), canMessages);
    EXPECT_FALSE(holdsLayout(linFile));
    EXPECT_FALSE(changed());
    root.reset();
}

INSTANTIATE_TEST_SUITE_P(Paths, VariantSwitchTest,
                         ::testing::Values(SwitchCase{"MenuVariantDialog", Switch::MenuVariant},
                                           SwitchCase{"SettingsPage", Switch::SettingsVariant},
                                           SwitchCase{"SettingsPageThereAndBack",
                                                      Switch::SettingsVariantAndBack}),
                         [](const auto& info) { return std::string(info.param.name); });

using ChannelSwitchTest = LayoutSwitchTest;

// Channel 0's changed layout goes into the database before channel 1's settings name the layout;
// these then take the database's lists, so that the page's next save writes them with the
// user's later changes only, not what an old session left on channel 1.
TEST_P(ChannelSwitchTest, SavesTheLayoutOfTheChannelLeftAndGoesOnWithTheDatabasesLists) {
    ASSERT_TRUE(startPage());
    changeIcon();

    if (GetParam().how == Switch::ChannelDialog) {
        BoxSettingDialog* dialog = chooseChannelInDialog(key(CHANNEL1));
        ASSERT_NE(dialog, nullptr);
        dialog->button(QStringLiteral("OK"))->click();
    } else {
        ASSERT_NO_FATAL_FAILURE(chooseChannelInNodeDialog(key(CHANNEL1)));
    }
    EXPECT_EQ(PrefService::getString(key(CAN_CHANNEL)), key(CHANNEL1));
    EXPECT_EQ(fileIcon(), "1/0");
    EXPECT_EQ(PrefService::getString(CHANNEL1_ICON3_KEY), QStringLiteral("1/0"));
    EXPECT_FALSE(changed());

    // The user goes on on channel 1: icon 4 gets EngineState.
    PrefService::setString(QStringLiteral("CAN Variantchannel1ICON_ELEMENTS4"),
                           QStringLiteral("1/0"));
    PrefService::setBool(key(CONFIG_CHANGER), true);
    ASSERT_TRUE(restartHard());
    EXPECT_EQ(fileIcon(3), "1/0");
    EXPECT_EQ(fileIcon(4), "1/0");
    EXPECT_FALSE(changed());
    root.reset();
}

INSTANTIATE_TEST_SUITE_P(Paths, ChannelSwitchTest,
                         ::testing::Values(SwitchCase{"ChannelDialog", Switch::ChannelDialog},
                                           SwitchCase{"CancelledNodeDialogOfADbcImport",
                                                      Switch::NodeDialog}),
                         [](const auto& info) { return std::string(info.param.name); });

// A save before a switch that finds the disk full is told at once, and the variant or channel
// stays: the layout left behind would no longer be saved, and the other variant's or channel's
// page would clear the changed flag with its own save. The settings page saves when it opens and
// tells its failure the same way.
TEST_F(LayoutSwitchTest, ASaveBeforeASwitchThatFailsIsToldAndLosesNothing) {
    for (const SwitchCase& row : {SwitchCase{"menu's variant dialog", Switch::MenuVariant},
                                  SwitchCase{"channel dialog", Switch::ChannelDialog},
                                  SwitchCase{"settings page", Switch::SettingsVariant}}) {
        SCOPED_TRACE(row.name);
        const Switch how = row.how;
        const int outcome = onFullDisk([&] {
            if (!startPage())
                return 1;
            changeIcon();
            QSignalSpy rebuilt(root.get(), &RestartableRoot::rebuilt);
            QString told;
            if (how == Switch::MenuVariant) {
                chooseVariantInMenu(key(LIN_VARIANT));
                told = QStringLiteral("The bus variant stays as it is");
                if (PrefService::getString(key(CAN_LIN)) != key(CAN_VARIANT))
                    return 2;
            } else if (how == Switch::ChannelDialog) {
                BoxSettingDialog* dialog = chooseChannelInDialog(key(CHANNEL1));
                if (!dialog)
                    return 1;
                told = QStringLiteral("The channel stays channel0");
                if (PrefService::getString(key(CAN_CHANNEL)) != key(CHANNEL0) ||
                    dialog->findChild<QComboBox*>()->currentText() != key(CHANNEL0) ||
                    PrefService::getString(CHANNEL1_ICON3_KEY) != QStringLiteral("2/0"))
                    return 2;
            } else {
                page()->runMenuEntry(AppBarActionsEnum::setting);
                told = QStringLiteral("Switching the bus variant now leaves it unsaved");
                if (!page()->settingsPage())
                    return 1;
            }
            if (PrefService::getString(ICON3_KEY) != QStringLiteral("1/0") || !changed())
                return 3;
            if (!QTest::qWaitFor([&] { return !layoutNotice().isEmpty(); }, 2000) ||
                !layoutNotice().contains(QStringLiteral("No space left on device")) ||
                !layoutNotice().contains(told)) {
                fprintf(stderr, "notice: %s\n", qPrintable(layoutNotice()));
                return 4;
            }
            timers.advance(3000ms);
            QCoreApplication::processEvents();
            return rebuilt.isEmpty() ? 0 : 5;
        });
        if (outcome == -2)
            GTEST_SKIP() << "no small file system can be mounted here";
        EXPECT_EQ(outcome, 0) << "1: no page or dialog, 2: the switch went otherwise, 3: the "
                                 "layout's settings or flag lost, 4: not told, 5: a restart";
    }
}

} // namespace
} // namespace velmar
