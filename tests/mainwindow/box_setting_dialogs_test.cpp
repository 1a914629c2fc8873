// The box-setting dialogs on screen (offscreen) with the fake box at the far end of a real box
// port: each button's exact command as the box receives it, the settings written, the restarts.
#include "boxlink/box_link_keys.h"
#include "busdb/busdb_keys.h"
#include "cards/cards_keys.h"
#include "mainwindow/box_setting_commands.h"
#include "mainwindow/box_setting_keys.h"
#include "mainwindow/mainwindow_keys.h"
#include "mainwindow/ui/box_setting_dialog.h"
#include "mainwindow/ui/box_setting_dialogs.h"
#include "shell/pref_key.h"
#include "shell/pref_service.h"
#include "shell/ui/show_toast.h"
#include "support/box_port_over_tcp.h"
#include "support/qt_print.h"
#include "support/temporary_settings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace velmar {
namespace {

using namespace test;
namespace commands = box_setting_commands;
namespace setting_keys = box_setting_keys;

// Fixture for the dialogs with a visible host window as their parent. A test first sets what a
// dialog reads on opening (boxMode, stored preferences), then calls dialogs(), builds one dialog
// and works it through click() and choose(). What happened is read from received(), the restarts
// counter, the preferences and the toasts.
class BoxSettingDialogsTest : public ::testing::Test {
protected:
    void SetUp() override {
        host.resize(800, 600);
        host.show();
    }

    // The dialogs on the fake box's port (connected) or without a port.
    BoxSettingDialogs& dialogs(bool withPort = true) {
        // With true, a fresh connected link replaces any earlier one, so its box starts with an
        // empty command list. With false, link is left as it is: null gives no port at all, while
        // a test that made an unconnected link beforehand gets a port object without a box behind
        // it.
        if (withPort) {
            link = std::make_unique<BoxPortOverTcp>();
            link->connect();
        }
        BoxSettingServices services;
        // Looks at link on each call instead of keeping a pointer, so the dialogs see the port the
        // fixture holds at that moment, or null without one.
        services.port = [this] { return link ? &link->port : nullptr; };
        services.restartHard = [this] { ++restarts; };
        services.boxModeIndex = [this] { return boxMode; };
        // A second call replaces the earlier object, so a reference returned by an earlier call
        // must not be used after it.
        _dialogs = std::make_unique<BoxSettingDialogs>(services, &host);
        return *_dialogs;
    }

    // Waits for the commands the box has received, and returns them.
    QStringList received(int count) {
        // The count is the total since the box was made, not the number of new commands: after one
        // command has been checked, the next one needs received(2). A count of 0 skips the wait
        // and returns what has arrived so far.
        if (count > 0) {
            EXPECT_TRUE(link->box.waitForCommands(count)) << count << " commands";
        }
        QStringList texts;
        for (const QByteArray& command : link->box.commands())
            texts << QString::fromLatin1(command);
        return texts;
    }

    // The text is the button's label or its object name, as with "nadMode", whose label changes.
    // Labels must match to the character, including the trailing blank in "ok ". A failed ASSERT
    // here leaves only this helper; the calling test goes on.
    static void click(BoxSettingDialog* dialog, const QString& text) {
        QPushButton* button = dialog->button(text);
        ASSERT_NE(button, nullptr) << text.toStdString();
        button->click();
    }

    // Picks an entry as a user would. QComboBox emits activated and textActivated only on user
    // interaction, not on setCurrentIndex, so both are emitted by hand; without them, handlers
    // connected to these signals would not see the choice.
    static void choose(BoxSettingDialog* dialog, const QString& text) {
        auto* box = dialog->findChild<QComboBox*>(QStringLiteral("choices"));
        ASSERT_NE(box, nullptr);
        const int index = box->findText(text);
        ASSERT_GE(index, 0) << text.toStdString();
        box->setCurrentIndex(index);
        emit box->activated(index);
        emit box->textActivated(text);
    }

    // Needs a dialog that has the "choices" combo box, since the result of findChild is used
    // without a check.
    static QString shownChoice(BoxSettingDialog* dialog) {
        return dialog->findChild<QComboBox*>(QStringLiteral("choices"))->currentText();
    }

    // Opens the dialogs one after the other (one of them twice) and checks that each one's own
    // area is centred on the host's, within the dialog's own frame of 2 px that a borderless host
    // cannot tell, and that its frame lies on the screen.
    void expectEachDialogCentredOnTheHost() {
        BoxSettingDialogs& all = dialogs(false);
        // Connection mode comes twice, with another dialog between, so that opening a dialog again
        // is checked as well as opening it for the first time.
        const std::vector<std::pair<const char*, std::function<BoxSettingDialog*()>>> builders = {
            {"connection mode", [&] { return all.buildConnectionMode(); }},
            {"mode", [&] { return all.buildMode(); }},
            {"connection mode again", [&] { return all.buildConnectionMode(); }},
            {"actions", [&] { return all.buildActions(); }},
            {"nad", [&] { return all.buildLinNad(); }},
        };
        const QRect screen = host.screen()->availableGeometry();
        for (const auto& [name, build] : builders) {
            SCOPED_TRACE(name);
            BoxSettingDialog* dialog = build();
            QCoreApplication::processEvents();
            EXPECT_TRUE(dialog->isWindow());
            // geometry() leaves out the window frame, so the centres of the two client areas are
            // compared. The Manhattan length adds both axes: 2 px across and 2 px down give the
            // allowed 4.
            const QPoint offset = dialog->geometry().center() - host.geometry().center();
            EXPECT_LE(offset.manhattanLength(), 4)
                << describe(dialog->geometry()) << " on " << describe(host.geometry());
            EXPECT_TRUE(screen.contains(dialog->frameGeometry()))
                << describe(dialog->frameGeometry()) << " on " << describe(screen);
            // Closes this dialog and lets its events run before the next one is built, so that the
            // dialogs are placed one at a time.
            dialog->reject();
            QCoreApplication::processEvents();
        }
    }

    // An empty string means that the window shows no toast, which lets a test compare the text
    // directly without a null check.
    static QString toastText(const QWidget* window) {
        const ShowToast* toast = ShowToast::current(window);
        return toast ? toast->text() : QString();
    }

    // Members are destroyed in reverse order: first the dialogs, then the link whose port they
    // use, then the host that is their parent, and the temporary settings last. Keep this order
    // when adding members.
    TemporarySettings settings;
    QWidget host;
    std::unique_ptr<BoxPortOverTcp> link;
    int restarts = 0;
    int boxMode = 0;

private:
    std::unique_ptr<BoxSettingDialogs> _dialogs;
};

TEST(BoxSettingCommands, TextsOfTheCommands) {
    EXPECT_EQ(commands::listenOnlyBus(1, true), "LISTEN_ONLY_BUS11");
    EXPECT_EQ(commands::listenOnlyBus(0, false), "LISTEN_ONLY_BUS00");
    // The mode is written as one hexadecimal digit, so 11 becomes B and the text keeps its length;
    // the standalone flag follows as 1 or 0.
    EXPECT_EQ(commands::listenOnlyBus(11, false), "LISTEN_ONLY_BUSB0");
    EXPECT_EQ(commands::connectionType(1), "CONNECTION_TYPE1");
    EXPECT_EQ(commands::setChannel("channel1"), "SET_CHANNELchannel1");
    EXPECT_EQ(commands::startScheduler(0), "CONFIG_START_SCHEDULER02");
    EXPECT_EQ(commands::startScheduler(3), "CONFIG_START_SCHEDULER05");
    // The table's index plus 2 is sent as two hexadecimal digits: 14 + 2 = 16, which is 10. The
    // offset keeps table 0 (sent as 02) apart from the stop command's 00.
    EXPECT_EQ(commands::startScheduler(14), "CONFIG_START_SCHEDULER10");
    EXPECT_EQ(commands::stopScheduler(), "CONFIG_START_SCHEDULER00");
    EXPECT_EQ(commands::initNadChar(7), "INIT_NAD_CHAR07");
    EXPECT_EQ(commands::initNadChar(0xAA), "INIT_NAD_CHARAA");
    // The names are joined by line breaks and a "0" follows the last one directly, without a break
    // before it.
    EXPECT_EQ(commands::actionsTasks({"a", "b"}), "ACTIONS_TASKSa\nb0");
    EXPECT_EQ(commands::actionsSelected(2), "ACTIONS_SELECTED0003");
    // The position counts from 1 and takes four hexadecimal digits: index 299 is position 300,
    // which is 012C.
    EXPECT_EQ(commands::actionsSelected(299), "ACTIONS_SELECTED012C");
}

// The number is read as hexadecimal even without a prefix, so "Seat: 10" is 0x10, that is 16 and
// not ten. It must fit one byte: 0xFF passes and 0x100 does not. A sign, a blank between digits, a
// bare "0x" or no digits at all give no NAD.
TEST(BoxSettingCommands, NadEntriesAreHexAfterAnOptional0x) {
    const QList<std::pair<QString, std::optional<int>>> cases{{"0x2A", 0x2A},
                                                              {"0xAA", 0xAA},
                                                              {"Door: 0x0A", 0x0A},
                                                              {"Door: 0X0a", 0x0A},
                                                              {"Seat: 7", 0x07},
                                                              {"Seat: 10", 0x10},
                                                              {"Lamp: 0xFF", 0xFF},
                                                              {"Lamp: 0x100", std::nullopt},
                                                              {"Lamp: ", std::nullopt},
                                                              {"Lamp: zz", std::nullopt},
                                                              {"Lamp: 0x", std::nullopt},
                                                              {"Lamp: -1", std::nullopt},
                                                              {"", std::nullopt},
                                                              {"Lamp: 1 2", std::nullopt}};
    for (const auto& [entry, nad] : cases)
        EXPECT_EQ(commands::nadOfEntry(entry), nad) << entry.toStdString();
}

// Line breaks separate the names in the ACTIONS_TASKS command, so a name that contained one would
// arrive as two names and shift the positions of those after it. A name made only of blanks counts
// as empty.
TEST(BoxSettingCommands, ActionNamesMustBeOneNonEmptyLine) {
    EXPECT_TRUE(commands::isValidActionName("open door"));
    EXPECT_FALSE(commands::isValidActionName(""));
    EXPECT_FALSE(commands::isValidActionName("   "));
    EXPECT_FALSE(commands::isValidActionName("open\ndoor"));
    EXPECT_FALSE(commands::isValidActionName("open\r"));
}

// The reported index 3 opens the dialog on listen-only with the standalone box ticked. Sending
// without a change gives both back as the digits 1 and 1, and then asks for one restart.
TEST_F(BoxSettingDialogsTest, ModeReportedAsListenOnlyStandaloneSendsAndRestarts) {
    boxMode = 3;
    BoxSettingDialog* dialog = dialogs().buildMode();
    EXPECT_EQ(dialog->windowTitle(), "Select VELMARBOX mode:");
    EXPECT_EQ(shownChoice(dialog), "Listen Only mode");
    EXPECT_TRUE(dialog->findChild<QCheckBox*>()->isChecked());
    click(dialog, "send");
    EXPECT_EQ(received(1), QStringList{"LISTEN_ONLY_BUS11"});
    EXPECT_EQ(restarts, 1);
}

// Index 1 alone would be sent as simulation with standalone. Changing both controls turns both
// digits round, which shows that the command follows the dialog and not the mode the box reported.
TEST_F(BoxSettingDialogsTest, ModeChoiceAndStandaloneFlagAreSent) {
    boxMode = 1; // simulation, standalone
    BoxSettingDialog* dialog = dialogs().buildMode();
    EXPECT_EQ(shownChoice(dialog), "simulation mode");
    EXPECT_TRUE(dialog->findChild<QCheckBox*>()->isChecked());
    choose(dialog, "Listen Only mode");
    dialog->findChild<QCheckBox*>()->setChecked(false);
    click(dialog, "send");
    EXPECT_EQ(received(1), QStringList{"LISTEN_ONLY_BUS10"});
}

// The dialog closes even though nothing could be sent, but the application is not restarted, as
// the box's mode has not changed.
TEST_F(BoxSettingDialogsTest, ModeWithoutPortNeitherSendsNorRestarts) {
    BoxSettingDialog* dialog = dialogs(false).buildMode();
    click(dialog, "send");
    EXPECT_EQ(restarts, 0);
    EXPECT_FALSE(dialog->isVisible());
}

// Two values must not leak into the mode: the index 7, which stands for no mode, and the choice of
// entry 3 in the cancelled scheduler dialog. The mode dialog stays on simulation without
// standalone and sends 00.
TEST_F(BoxSettingDialogsTest, ModeIndexLeftByTheScheduleDialogIsNotSentAsAMode) {
    boxMode = 7; // no mode: the previous choice stays
    BoxSettingDialogs& all = dialogs();
    BoxSettingDialog* scheduler = all.buildLinScheduler();
    choose(scheduler, "scheduler3");
    click(scheduler, "cancel");
    BoxSettingDialog* dialog = all.buildMode();
    EXPECT_EQ(shownChoice(dialog), "simulation mode");
    click(dialog, "send");
    EXPECT_EQ(received(1), QStringList{"LISTEN_ONLY_BUS00"});
}

// The cancelled scheduler dialog leaves index 2 as the latest choice. The connection dialog has to
// open on the stored type 1 all the same, since "ok " without a new choice sends and stores
// whatever it opened with.
TEST_F(BoxSettingDialogsTest, ConnectionModeOkAtOnceKeepsTheStoredType) {
    PrefService::setInt(key(keys::CONNECTION_TYPE), 1);
    BoxSettingDialogs& all = dialogs();
    BoxSettingDialog* scheduler = all.buildLinScheduler(); // an earlier dialog's choice
    choose(scheduler, "scheduler2");
    click(scheduler, "cancel");
    BoxSettingDialog* dialog = all.buildConnectionMode();
    EXPECT_EQ(shownChoice(dialog), "Wifi mode");
    click(dialog, "ok ");
    EXPECT_EQ(received(1), QStringList{"CONNECTION_TYPE1"});
    EXPECT_EQ(PrefService::getInt(key(keys::CONNECTION_TYPE)), 1);
    EXPECT_EQ(restarts, 1);
}

// Unlike the mode, the connection type is a setting of the application too, so it is stored and
// the restart asked for even when there is no port to send it through. With nothing stored, the
// dialog opens on USB.
TEST_F(BoxSettingDialogsTest, ConnectionModeWithoutPortStoresAndRestarts) {
    BoxSettingDialog* dialog = dialogs(false).buildConnectionMode();
    EXPECT_EQ(shownChoice(dialog), "USB  mode");
    choose(dialog, "Wifi mode");
    click(dialog, "ok ");
    EXPECT_EQ(PrefService::getInt(key(keys::CONNECTION_TYPE)), 1);
    EXPECT_EQ(restarts, 1);
}

// Choosing a channel writes the preference at once, before any button is pressed. The button sends
// the channel to the box and leaves the dialog open; only "OK" closes it.
TEST_F(BoxSettingDialogsTest, CanChannelStoresAtOnceAndSendsOnTheButton) {
    PrefService::setString(key(CAN_LIN), key(CAN_VARIANT));
    BoxSettingDialog* dialog = dialogs().buildCanChannel();
    EXPECT_EQ(shownChoice(dialog), "channel0");
    choose(dialog, "channel1");
    EXPECT_EQ(PrefService::getString(key(CAN_CHANNEL)), "channel1");
    click(dialog, "set to Velmarbox");
    EXPECT_EQ(received(1), QStringList{"SET_CHANNELchannel1"});
    EXPECT_TRUE(dialog->isVisible());
    click(dialog, "OK");
    EXPECT_FALSE(dialog->isVisible());
}

// In the LIN variant the dialog has no send button, so the lookup gives null, and the choice only
// changes the preference. It opens on the stored channel1 rather than on the first entry.
TEST_F(BoxSettingDialogsTest, LinChannelDialogOnlyHasOkButStillStores) {
    PrefService::setString(key(CAN_LIN), key(LIN_VARIANT));
    PrefService::setString(key(CAN_CHANNEL), "channel1");
    BoxSettingDialog* dialog = dialogs().buildCanChannel();
    EXPECT_EQ(shownChoice(dialog), "channel1");
    EXPECT_EQ(dialog->button("set to Velmarbox"), nullptr);
    choose(dialog, "channel0");
    EXPECT_EQ(PrefService::getString(key(CAN_CHANNEL)), "channel0");
    click(dialog, "OK");
    EXPECT_TRUE(received(0).isEmpty());
}

// The preference holds the plain index 2, while the command carries 2 + 2 = 04. Opening the dialog
// again reads the stored index, so it shows the table that was started last.
TEST_F(BoxSettingDialogsTest, SchedulerStartStoresAndSendsTheTablePlusTwo) {
    BoxSettingDialogs& all = dialogs();
    BoxSettingDialog* dialog = all.buildLinScheduler();
    EXPECT_EQ(shownChoice(dialog), "scheduler0");
    choose(dialog, "scheduler2");
    click(dialog, "start");
    EXPECT_EQ(received(1), QStringList{"CONFIG_START_SCHEDULER04"});
    EXPECT_EQ(PrefService::getInt(key(cards_keys::SCHEDULER_ACTIVE)), 2);

    BoxSettingDialog* again = all.buildLinScheduler();
    EXPECT_EQ(shownChoice(again), "scheduler2");
    click(again, "stop");
    EXPECT_EQ(received(2).last(), "CONFIG_START_SCHEDULER00");
}

// A stored list replaces the built-in scheduler names. The stored index may not fit that list:
// both -1 and 5 with two entries fall back to the first one. Starting "Diag", index 1, then sends
// 03.
TEST_F(BoxSettingDialogsTest, SchedulerOpensOnTheStoredTableOfTheDatabase) {
    PrefService::setStringList(key(mainwindow_keys::SCHEDULER_LIST), {"Normal", "Diag"});
    PrefService::setInt(key(cards_keys::SCHEDULER_ACTIVE), -1);
    BoxSettingDialogs& all = dialogs();
    EXPECT_EQ(shownChoice(all.buildLinScheduler()), "Normal");
    PrefService::setInt(key(cards_keys::SCHEDULER_ACTIVE), 5); // beyond the list
    BoxSettingDialog* dialog = all.buildLinScheduler();
    EXPECT_EQ(shownChoice(dialog), "Normal");
    choose(dialog, "Diag");
    click(dialog, "start");
    EXPECT_EQ(received(1), QStringList{"CONFIG_START_SCHEDULER03"});
}

// The raw preference is checked with isValid(), since a table number that was never stored has to
// be told apart from a stored 0. Without a port, "start" only closes the dialog.
TEST_F(BoxSettingDialogsTest, SchedulerStartWithoutPortNeitherStoresNorSends) {
    BoxSettingDialog* dialog = dialogs(false).buildLinScheduler();
    choose(dialog, "scheduler3");
    click(dialog, "start");
    EXPECT_FALSE(PrefService::get(key(cards_keys::SCHEDULER_ACTIVE)).isValid());
    EXPECT_FALSE(dialog->isVisible());
}

TEST_F(BoxSettingDialogsTest, NadFromTheListSendsTheEntrysHexNad) {
    PrefService::setStringList(key(mainwindow_keys::NAD_LIST),
                               {"Door: 0x0A", "Seat: 7", "Lamp: zz"});
    BoxSettingDialogs& all = dialogs();
    BoxSettingDialog* dialog = all.buildLinNad();
    // The button is found by its object name, as its label names the other mode. If it were
    // missing, the empty string would fail the comparison instead of a null pointer ending the
    // test run.
    EXPECT_EQ(dialog->button("nadMode") ? dialog->button("nadMode")->text() : QString(),
              "customize");
    EXPECT_EQ(shownChoice(dialog), "Door: 0x0A");
    click(dialog, "send");
    EXPECT_EQ(received(1).last(), "INIT_NAD_CHAR0A");

    dialog = all.buildLinNad();
    choose(dialog, "Seat: 7");
    click(dialog, "send");
    EXPECT_EQ(received(2).last(), "INIT_NAD_CHAR07");
    // The preference keeps the entry's position in the list, not its NAD; for this entry these are
    // 1 and 07.
    EXPECT_EQ(PrefService::getInt(key(mainwindow_keys::NAD_SELECTED)), 1);

    // An entry whose NAD is no hexadecimal byte is refused: nothing stored or sent.
    dialog = all.buildLinNad();
    choose(dialog, "Lamp: zz");
    click(dialog, "send");
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(toastText(dialog), "Enter Valid Hex Number");
    EXPECT_EQ(PrefService::getInt(key(mainwindow_keys::NAD_SELECTED)), 1);
    click(dialog, "cancel");
    // The link keeps its order: a command written now arrives after anything sent before it.
    ASSERT_TRUE(link->port.write(QStringLiteral("LATER")));
    // The first two commands are the NADs 0A and 07. Had the refused entry been sent, its command
    // would stand in front of LATER and the comparison would fail.
    EXPECT_EQ(received(3).mid(2), QStringList{"LATER"});
}

// No list is stored here, so the dialog offers its built-in entries, which are bare hexadecimal
// numbers without a name in front.
TEST_F(BoxSettingDialogsTest, BuiltInNadEntriesAreTheirOwnNad) {
    BoxSettingDialog* dialog = dialogs().buildLinNad();
    choose(dialog, "0xAA");
    click(dialog, "send");
    EXPECT_EQ(received(1), QStringList{"INIT_NAD_CHARAA"});
}

TEST_F(BoxSettingDialogsTest, CustomNadIsLimitedFilteredStoredAndSentWithTwoDigits) {
    BoxSettingDialogs& all = dialogs();
    BoxSettingDialog* dialog = all.buildLinNad();
    click(dialog, "nadMode");
    EXPECT_EQ(dialog->button("nadMode")->text(), "from LDF");
    EXPECT_EQ(PrefService::getBool(key(setting_keys::NAD_SELECTED_BO)), true);
    auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("customNad"));
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->text(), "FF"); // "0xFF" when unset, without "0x"

    field->clear();
    // Of three typed digits the last two stay: 1FF becomes FF, not 1F as a plain length limit
    // would leave it.
    QTest::keyClicks(field, "1FF");
    EXPECT_EQ(field->text(), "FF");
    field->clear();
    // The g is no hexadecimal digit: it is dropped with a toast, and the 7 before it stays.
    QTest::keyClicks(field, "7g");
    EXPECT_EQ(field->text(), "7");
    EXPECT_EQ(toastText(dialog), "Enter Valid Hex Number");
    click(dialog, "send");
    EXPECT_EQ(received(1), QStringList{"INIT_NAD_CHAR07"});
    // The text is stored as typed, "7", and padded to 07 only in the command, so the field shows
    // "7" again when the dialog is next opened.
    EXPECT_EQ(PrefService::getString(key(setting_keys::NAD_SELECTED_EDITED)), "7");

    // The custom mode is kept; an empty field sends nothing.
    dialog = all.buildLinNad();
    field = dialog->findChild<QLineEdit*>(QStringLiteral("customNad"));
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->text(), "7");
    field->clear();
    click(dialog, "send");
    EXPECT_TRUE(dialog->isVisible());
    // The empty field stops "send" but not the switch back to the list, which also stores the list
    // mode for the next opening.
    click(dialog, "nadMode");
    EXPECT_FALSE(field->isVisible());
    EXPECT_TRUE(dialog->findChild<QComboBox*>(QStringLiteral("choices"))->isVisible());
    EXPECT_EQ(PrefService::getBool(key(setting_keys::NAD_SELECTED_BO)), false);
}

TEST_F(BoxSettingDialogsTest, ActionsSetSendsTheTenNamesAndStartSendsThePosition) {
    BoxSettingDialogs& all = dialogs();
    BoxSettingDialog* dialog = all.buildActions();
    EXPECT_EQ(dialog->windowTitle(), "start Action:");
    // "set" sends the ten names together, still the built-in ones here, and leaves the dialog open
    // so that an action can be chosen and started.
    click(dialog, "set");
    EXPECT_TRUE(dialog->isVisible());
    QStringList names;
    for (int i = 1; i <= 10; ++i)
        names << QStringLiteral("actions%1").arg(i);
    EXPECT_EQ(received(1), QStringList{"ACTIONS_TASKS" + names.join('\n') + "0"});

    // Renaming the third action and starting it sends the position, not the name.
    choose(dialog, "actions3");
    dialog->findChild<QToolButton*>(QStringLiteral("edit"))->click();
    // The name dialog opens as a further child below the host, so the last one found is the
    // newest; the title check confirms that before the dialog is used.
    auto* nameDialog = host.window()->findChildren<BoxSettingDialog*>().last();
    ASSERT_EQ(nameDialog->windowTitle(), "Edit  Name:");
    auto* field = nameDialog->findChild<QLineEdit*>(QStringLiteral("name"));
    EXPECT_EQ(field->text(), "actions3");
    field->setText("open door");
    click(nameDialog, "ok");
    names[2] = "open door";
    EXPECT_EQ(PrefService::getStringList(key(setting_keys::startAction)), names);
    EXPECT_EQ(shownChoice(dialog), "open door");
    click(dialog, "start");
    // The renamed action has index 2. It is sent as position 3, while the preference below keeps
    // the index.
    EXPECT_EQ(received(2).last(), "ACTIONS_SELECTED0003");
    EXPECT_EQ(toastText(&host), QString()) << "sent: nothing to report";
    EXPECT_EQ(PrefService::getInt(key(setting_keys::ACTIONS_SELECTED)), 2);

    // Opened again: the stored names and the chosen action.
    dialog = all.buildActions();
    EXPECT_EQ(shownChoice(dialog), "open door");
}

TEST_F(BoxSettingDialogsTest, ActionNamesWithALineBreakOrEmptyAreRefused) {
    BoxSettingDialogs& all = dialogs(false);
    // Loads the action names into the state before renaming. A refused name then leaves the
    // current one as it was and writes no preference.
    all.state().openActions();
    EXPECT_FALSE(all.state().renameAction("open\ndoor"));
    EXPECT_FALSE(all.state().renameAction(""));
    EXPECT_EQ(all.state().chosenActionName(), "actions1");
    EXPECT_FALSE(PrefService::get(key(setting_keys::startAction)).isValid());

    // The outer optional tells whether the callback has run at all, the inner one whether it
    // brought a name. A refused name leaves the outer one empty; "cancel" calls back with an empty
    // inner one.
    std::optional<std::optional<QString>> result;
    BoxSettingDialog* nameDialog =
        all.buildeditList("actions1", [&](std::optional<QString> name) { result = name; });
    nameDialog->findChild<QLineEdit*>(QStringLiteral("name"))->setText(" ");
    click(nameDialog, "ok");
    EXPECT_TRUE(nameDialog->isVisible());
    EXPECT_FALSE(result.has_value());
    EXPECT_EQ(toastText(nameDialog), BoxSettingDialogs::INVALID_NAME_TEXT);
    click(nameDialog, "cancel");
    ASSERT_TRUE(result.has_value());
    EXPECT_FALSE(result->has_value());
}

// Without a box, or with a port whose link never opened (the page always has a port object),
// "set" and "start" say that nothing reached the box; "start" still stores the choice.
TEST_F(BoxSettingDialogsTest, WithoutABoxSetAndStartSayNothingWasSent) {
    // The first pass runs with link still null. The second makes a link but does not connect it,
    // and dialogs(false) keeps that link.
    for (const bool portObject : {false, true}) {
        SCOPED_TRACE(portObject ? "port not connected" : "no port");
        if (portObject)
            link = std::make_unique<BoxPortOverTcp>();
        BoxSettingDialog* dialog = dialogs(false).buildActions();
        click(dialog, "set");
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(toastText(dialog), BoxSettingDialogs::NAMES_NOT_SENT_TEXT);
        choose(dialog, "actions10");
        click(dialog, "start");
        EXPECT_EQ(PrefService::getInt(key(setting_keys::ACTIONS_SELECTED)), 9);
        EXPECT_EQ(toastText(&host), BoxSettingDialogs::ACTION_NOT_STARTED_TEXT);
        // Removes the toast before the next pass, which would otherwise find this one's text and
        // pass without having shown its own.
        if (ShowToast* toast = ShowToast::current(&host))
            delete toast;
    }
}

// The channel's "set to Velmarbox" and the mode's "send" say so when no box took the command.
TEST_F(BoxSettingDialogsTest, WithoutABoxChannelAndModeSayNothingWasSent) {
    // The CAN variant is needed because the channel dialog has its "set to Velmarbox" button only
    // there.
    PrefService::setString(key(CAN_LIN), key(CAN_VARIANT));
    for (const bool portObject : {false, true}) {
        SCOPED_TRACE(portObject ? "port not connected" : "no port");
        if (portObject)
            link = std::make_unique<BoxPortOverTcp>();
        BoxSettingDialogs& all = dialogs(false);
        BoxSettingDialog* channel = all.buildCanChannel();
        click(channel, "set to Velmarbox");
        EXPECT_TRUE(channel->isVisible());
        EXPECT_EQ(toastText(channel), BoxSettingDialogs::CHANNEL_NOT_SENT_TEXT);
        click(channel, "OK");

        BoxSettingDialog* mode = all.buildMode();
        click(mode, "send");
        EXPECT_FALSE(mode->isVisible());
        // The mode dialog has closed by now, so its message appears on the host window, while the
        // channel dialog stays open and shows its own.
        EXPECT_EQ(toastText(&host), BoxSettingDialogs::MODE_NOT_SENT_TEXT);
        EXPECT_EQ(restarts, 0);
        if (ShowToast* toast = ShowToast::current(&host))
            delete toast;
    }
}

// At a 1280 x 800 window every dialog opens centred on it, the one opened a second time too.
TEST_F(BoxSettingDialogsTest, DialogsOpenCentredOnTheWindow) {
    host.resize(1280, 800);
    QCoreApplication::processEvents();
    expectEachDialogCentredOnTheHost();
}

// A maximised window has no side border, from which Qt's own centring guesses a 10 x 40 px frame
// (a window manager's real frame comes later). The dialog's own area is centred on the window's,
// its frame on the screen.
TEST_F(BoxSettingDialogsTest, DialogsOpenCentredOnABorderlessWindow) {
    // Changing a window flag hides a widget in Qt, so the host is hidden first and has to be shown
    // again after its new geometry is set.
    host.hide();
    host.setWindowFlag(Qt::FramelessWindowHint);
    host.setGeometry(host.screen()->availableGeometry().adjusted(0, 0, -10, -10));
    host.show();
    QCoreApplication::processEvents();
    expectEachDialogCentredOnTheHost();
}

// Switching between the list and the custom NAD leaves the dialog as it opened, each content
// whole inside it.
TEST_F(BoxSettingDialogsTest, TheNadDialogKeepsItsSizeWhenItsModeSwitches) {
    BoxSettingDialog* dialog = dialogs(false).buildLinNad();
    QCoreApplication::processEvents();
    const QRect opened = dialog->geometry();
    // The dialog opens on the list, so the first click brings up the custom field and each further
    // click swaps the two. Two full rounds would reveal a size that creeps with every switch.
    for (const char* shown : {"customNad", "choices", "customNad", "choices"}) {
        click(dialog, "nadMode");
        QCoreApplication::processEvents();
        EXPECT_EQ(dialog->geometry(), opened) << describe(dialog->geometry()) << " after "
                                              << describe(opened) << ", " << shown << " shown";
        auto* content = dialog->findChild<QWidget*>(QLatin1String(shown));
        ASSERT_NE(content, nullptr);
        EXPECT_TRUE(content->isVisible()) << shown;
        // Maps the content's top left corner into the dialog's coordinates, because the content's
        // own position counts from its direct parent, which need not be the dialog.
        const QRect inDialog(content->mapTo(dialog, QPoint()), content->size());
        EXPECT_TRUE(dialog->rect().contains(inDialog)) << shown << " at " << describe(inDialog);
    }
}

// The toast in the narrow start-Action dialog shows its whole text, wrapped inside the dialog.
TEST_F(BoxSettingDialogsTest, AToastInTheStartActionDialogShowsItsWholeText) {
    BoxSettingDialog* dialog = dialogs(false).buildActions();
    QCoreApplication::processEvents();
    click(dialog, "set");
    const ShowToast* toast = ShowToast::current(dialog);
    ASSERT_NE(toast, nullptr);
    EXPECT_TRUE(dialog->rect().contains(toast->geometry()))
        << describe(toast->geometry()) << " in " << describe(dialog->rect());
    // A label lower than the height its wrapped text needs at this width would cut off lines, even
    // with the toast itself inside the dialog.
    EXPECT_GE(toast->height(), toast->heightForWidth(toast->width()));
}

} // namespace
} // namespace velmar
