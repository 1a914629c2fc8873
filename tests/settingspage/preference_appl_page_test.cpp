/*
 * Operates the settings page as a user would, and checks what it stores, what it sends to the box,
 * and what it shows. The fixture gives each test temporary settings, a temporary home folder and a
 * port whose far end is a fake box that records the commands. A typical test stores its starting
 * values, builds the page, finds a row or dialog by its visible title, acts on it, and then reads
 * the settings and the recorded commands. Many changes rebuild the list once the event loop runs,
 * so tests process events and look the controls up again. A second fixture serves the buffer size
 * field with a fixed amount of free memory.
 */
#include "settingspage/ui/preference_appl_page.h"

#include "boxlink/mqtt_keys.h"
#include "settingspage/settings_page_keys.h"
#include "shell/app_theme.h"
#include "shell/pref_service.h"
#include "shell/setting_names.h"
#include "shell/ui/application_about_dialog.h"
#include "shell/ui/checkbox_preference.h"
#include "shell/ui/dropdown_preference.h"
#include "shell/ui/keyboard_focus_ring.h"
#include "shell/ui/preference_dialog.h"
#include "shell/ui/preference_dialog_link.h"
#include "shell/ui/preference_row.h"
#include "shell/ui/preference_title.h"
#include "shell/ui/radio_preference.h"
#include "shell/ui/restartable_root.h"
#include "shell/ui/show_toast.h"
#include "shell/ui/styled_scroll_view.h"
#include "shell/ui/switch_preference.h"
#include "shell/ui/toggle_switch.h"
#include "shell/ui/wheel_guard.h"
#include "shell/work_folders.h"
#include "support/accessible_names.h"
#include "support/box_port_over_tcp.h"
#include "support/control_contrast.h"
#include "support/keyboard_reach.h"
#include "support/qt_print.h"
#include "support/tab_reaches_every_control.h"
#include "support/temporary_app_data.h"
#include "support/temporary_settings.h"
#include "support/wheel_turn.h"

#include <QAccessible>
#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QStyleOptionSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <algorithm>

#include <gtest/gtest.h>

namespace velmar {
namespace {

namespace spk = settings_page_keys;

// Searches the whole tree below the page, and returns the first row whose title matches exactly.
// With PreferenceRow as the type, rows of derived classes match too. A missing row gives nullptr,
// which some tests use to show that a section is closed; other callers go on to use the result
// without a check, so a changed title can crash them.
template <typename Row> Row* row(const QWidget& page, const QString& title) {
    for (Row* candidate : page.findChildren<Row*>())
        if (candidate->title() == title)
            return candidate;
    return nullptr;
}

// Emits the signal that a combo box sends when the user picks an entry, so no list has to be
// opened. The box's own current index does not move. A fatal failure in here ends only this
// helper, and the test that called it goes on.
void choose(const QWidget& page, const QString& title, int index) {
    auto* dropdown = row<DropdownPreference<QString>>(page, title);
    ASSERT_NE(dropdown, nullptr) << title.toStdString();
    emit dropdown->comboBox()->activated(index);
}

// The field is found by its object name, which in these dialogs equals its visible label. The text
// replaces what the field held.
void type(QDialog* dialog, const QString& field, const QString& text) {
    auto* edit = dialog->findChild<QLineEdit*>(field);
    ASSERT_NE(edit, nullptr) << field.toStdString();
    edit->setText(text);
}

// Clicks the first button with exactly this text and returns at once, so FAIL() is reached only if
// there was none. The search includes dialogs nested in the given one.
void press(QDialog* dialog, const QString& button) {
    for (auto* candidate : dialog->findChildren<QPushButton*>())
        if (candidate->text() == button)
            return candidate->click();
    FAIL() << "no button " << button.toStdString();
}

// The page over a box port whose far end is the fake box, in a temporary home folder.
class PreferenceApplPageTest : public ::testing::Test {
protected:
    // The members are built before this body runs, so the temporary folder already has its path.
    // HOME is changed before the test makes a page, so folders derived from it lie in the
    // temporary one.
    PreferenceApplPageTest() : _previousHome(qgetenv("HOME")) {
        qputenv("HOME", _home.path().toLocal8Bit());
    }
    // Runs before the members are destroyed: HOME is put back while the temporary folder still
    // exists.
    ~PreferenceApplPageTest() override { qputenv("HOME", _previousHome); }

    // Commands recorded up to the end of connecting are counted here and left out of what
    // commandsSent() returns.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(link.connect());
        _before = link.box.commands().size();
    }

    // Waits for a total count, the earlier commands included, and then returns whatever came after
    // them. One command too many therefore makes the list longer and fails the comparison. When
    // nothing is expected, the time allowed is 200 ms and not 5 s.
    QList<QByteArray> commandsSent(int expected) {
        link.box.waitForCommands(int(_before) + expected, expected == 0 ? 200 : 5000);
        return link.box.commands().mid(_before);
    }

    QString home() const { return _home.path(); }

    test::TemporaryAppData appData;
    test::TemporarySettings settings;
    test::BoxPortOverTcp link;

private:
    QTemporaryDir _home;
    QByteArray _previousHome;
    qsizetype _before = 0;
};

TEST_F(PreferenceApplPageTest, OpeningStoresDefaultsSendsNothingAndLeavesUnchanged) {
    PreferenceApplPage page(&link.port);
    QSignalSpy closed(&page, &PreferenceApplPage::closed);
    page.leave();
    ASSERT_EQ(closed.count(), 1);
    // The flag that closed carries tells whether settings were changed. Defaults that the page
    // itself stores while opening do not count.
    EXPECT_FALSE(closed.first().first().toBool());
    EXPECT_EQ(PrefService::getString(spk::APPL_THEME), QStringLiteral("light"));
    EXPECT_EQ(PrefService::getString(spk::CAN_BAUDRATE), QStringLiteral("25KBITS"));
    EXPECT_EQ(PrefService::getString(spk::CAN_LIN), QStringLiteral("CAN Variant"));
    EXPECT_EQ(PrefService::getString(spk::LOCAL_SERVER_VARIANT), QStringLiteral("Publish"));
    EXPECT_EQ(PrefService::getBool(spk::LOCAL_SERVER_ENABLE), true);
    // These two have no stored default: an invalid value means that the key is absent, which is
    // different from an empty text.
    EXPECT_FALSE(PrefService::get(spk::MQTT_SERVER_VARIANT).isValid());
    EXPECT_FALSE(PrefService::get(spk::TRACE_ON_OFF).isValid());
    EXPECT_TRUE(commandsSent(0).isEmpty());
}

TEST_F(PreferenceApplPageTest, ControlsAndDialogsSendTheirCommands) {
    PreferenceApplPage page(&link.port);
    // For most dropdowns the command ends in the index picked: entry 5 becomes CAN_BAUDRATE5. The
    // variant is the exception, since entry 1 is sent as SET_VARIANTL.
    choose(page, QStringLiteral("CAN/LIN Variant"), 1);
    choose(page, QStringLiteral("CAN0 baudrate"), 5);
    choose(page, QStringLiteral("CAN1 FD Data baudrate"), 10);
    row<SwitchPreference>(page, QStringLiteral("bit rate switch enable"))->onEnable();

    QDialog* isoTp = page.openDialog(QStringLiteral("IsoTP CAN Ids"));
    // Only one of the four identifiers is edited. The dialog still sends and stores all four, so
    // the others appear with their defaults 0x500, 0x501 and 0x501.
    type(isoTp, QStringLiteral("TX1 Diagnose  Id :"), QStringLiteral("0x7E1"));
    press(isoTp, QStringLiteral("OK"));
    EXPECT_FALSE(isoTp->isVisible());

    QDialog* lin = page.openDialog(QStringLiteral("set LIN Baudrate"));
    // A rate that is refused: the message says so, and the list of expected commands below has no
    // entry for it.
    type(lin, QStringLiteral("set LIN Baudrate"), QStringLiteral("25000"));
    press(lin, QStringLiteral("OK"));
    EXPECT_FALSE(lin->isVisible()) << "the dialog closes also when the rate is refused";
    EXPECT_EQ(ShowToast::current(page.window())->text(),
              QString::fromLatin1(StatePrefPages::LIN_BAUD_OUT_OF_RANGE));

    press(page.openDialog(QStringLiteral("Reset VelmarBox")), QStringLiteral("OK"));

    // In the order of the actions above. The identifiers are sent as eight hexadecimal digits each
    // without a separator, so 0x7E1 becomes 000007E1; the settings keep the same four as typed
    // text with slashes between them.
    const QList<QByteArray> expected{"SET_VARIANTL",
                                     "CAN_BAUDRATE5",
                                     "CAN_FD_BAUDRATE10",
                                     "CANFD_PREF_TAG1",
                                     "ISOTP_TAG0000050000000501000007E100000501",
                                     "RESET_BOX_VARIANT"};
    EXPECT_EQ(commandsSent(int(expected.size())), expected);
    EXPECT_EQ(PrefService::getString(spk::ISOTP_TAG), QStringLiteral("0x500/0x501/0x7E1/0x501"));
    EXPECT_TRUE(page.settingsChanged());
}

TEST_F(PreferenceApplPageTest, InvalidIdentifiersKeepTheDialogOpen) {
    PreferenceApplPage page(&link.port);
    QDialog* isoTp = page.openDialog(QStringLiteral("IsoTP CAN Ids"));
    // G is no hexadecimal digit, so the whole text is refused. The dialog stays open for a
    // correction, and cancelling it afterwards leaves nothing stored or sent.
    type(isoTp, QStringLiteral("RX0 Diagnose Id :"), QStringLiteral("0x7G8"));
    press(isoTp, QStringLiteral("OK"));
    EXPECT_TRUE(isoTp->isVisible());
    EXPECT_EQ(ShowToast::current(page.window())->text(),
              QString::fromLatin1(StatePrefPages::INVALID_IDENTIFIER));
    press(isoTp, QStringLiteral("Cancel"));
    EXPECT_FALSE(page.settingsChanged());
    EXPECT_TRUE(commandsSent(0).isEmpty());
}

TEST_F(PreferenceApplPageTest, IsoTpPayloadLargerThanCanFdPayloadIsRefused) {
    // Stored before the page is built, because the page reads its starting values then.
    PrefService::setString(spk::CAN1_FD_PAYLOAD, QStringLiteral("CAN_PLSIZE_12"));
    PreferenceApplPage page(&link.port);
    choose(page, QStringLiteral("Iso Tp payload"), 2);
    // The refused choice does not leave the former value in place: the setting takes the CAN FD
    // payload, the largest that is allowed.
    EXPECT_EQ(PrefService::getString(spk::ISOTP_PAYLOAD), QStringLiteral("CAN_PLSIZE_12"));
    EXPECT_EQ(ShowToast::current(page.window())->text(),
              QString::fromLatin1(StatePrefPages::ISO_TP_PAYLOAD_TOO_LARGE));
    EXPECT_FALSE(page.settingsChanged());
    QCoreApplication::processEvents(); // the rebuild shows the CAN FD payload
    EXPECT_EQ(row<DropdownPreference<QString>>(page, QStringLiteral("Iso Tp payload"))
                  ->comboBox()
                  ->currentText(),
              QStringLiteral("CAN_PLSIZE_12"));
    choose(page, QStringLiteral("Iso Tp payload"), 1);
    // The list holds the accepted choice alone, which also proves that the refused one sent
    // nothing.
    EXPECT_EQ(commandsSent(1), QList<QByteArray>{"isoTp_payload1"});
}

TEST_F(PreferenceApplPageTest, SwitchesShowTheirSectionsAfterARebuild) {
    PreferenceApplPage page(&link.port);
    EXPECT_EQ(page.findChild<QLineEdit*>(QStringLiteral("Seed/Key DLL:")), nullptr);
    row<SwitchPreference>(page, QStringLiteral("Seed/Key"))->onEnable();
    // The list is not rebuilt inside the click but later, from the event loop. Looking for the new
    // field before this line would still search the old list.
    QCoreApplication::processEvents(); // the rebuild
    EXPECT_NE(page.findChild<QLineEdit*>(QStringLiteral("Seed/Key DLL:")), nullptr);
    EXPECT_EQ(PrefService::getString(spk::SEED_SECURITY_LEVEL_TAG), QStringLiteral("Security 1"));

    EXPECT_EQ(row<DropdownPreference<QString>>(page, QStringLiteral("Mqtt server variant")),
              nullptr);
    row<SwitchPreference>(page, QStringLiteral("Enable mqtt Server"))->onEnable();
    QCoreApplication::processEvents(); // the rebuild
    choose(page, QStringLiteral("Mqtt server variant"), 1);
    // The blank at the end belongs to the stored text. Trimming it here would break the
    // comparison.
    EXPECT_EQ(PrefService::getString(spk::MQTT_SERVER_VARIANT), QStringLiteral("Subscribe "));
    EXPECT_EQ(PrefService::getString(spk::LOCAL_SERVER_VARIANT), QStringLiteral("Publish"));
    // Opening the MQTT section and choosing its variant are matters of this program alone: the box
    // hears only of the seed/key switch.
    EXPECT_EQ(commandsSent(1), QList<QByteArray>{"SEED_KEY_PREF_TAG1"});
}

// A screen reader says what each control of the page is for: every control the keyboard reaches
// has a name, a switch, check box or radio button its row's title (and its description), also in
// the sections that their switches open.
TEST_F(PreferenceApplPageTest, EveryControlTheKeyboardReachesHasAName) {
    PreferenceApplPage page(&link.port);
    // Checks the page as it stands and returns how many switches it saw. The caller wants at least
    // five, because a page without switches would pass the loop without a single check.
    const auto named = [&page] {
        EXPECT_EQ(test::controlsWithoutAName(&page), QStringList());
        qsizetype switches = 0;
        for (SwitchPreference* row : page.findChildren<SwitchPreference*>()) {
            QAccessibleInterface* toggle = QAccessible::queryAccessibleInterface(row->toggle());
            EXPECT_EQ(toggle->text(QAccessible::Name), row->title());
            EXPECT_EQ(toggle->role(), QAccessible::CheckBox) << row->title().toStdString();
            ++switches;
        }
        return switches;
    };
    EXPECT_GE(named(), 5);
    auto* seedKey = row<SwitchPreference>(page, QStringLiteral("Seed/Key"));
    ASSERT_NE(seedKey, nullptr);
    EXPECT_EQ(
        QAccessible::queryAccessibleInterface(seedKey->toggle())->text(QAccessible::Description),
        QStringLiteral("enable Seed and Key options"));

    for (const char* title : {"Seed/Key", "Enable mqtt Server"})
        row<SwitchPreference>(page, QLatin1String(title))->onEnable();
    QCoreApplication::processEvents(); // the rebuild
    ASSERT_NE(page.findChild<QLineEdit*>(QStringLiteral("Seed/Key DLL:")), nullptr);
    // Runs the same checks again on the rebuilt list, now with the fields of the two opened
    // sections in it.
    named();
}

// The keyboard does on the page what the mouse does. A round of Tab from the back button comes to
// every row that opens a dialog or acts when tapped ("WorkPath", "VelmarBox IP", "Reset
// Application", "Reset VelmarBox", "IsoTP CAN Ids", "set LIN Baudrate", the servers' and the
// tools' rows, "Application Info", "Check for new version"), each a button named after its title
// for a screen reader and marked by the focus ring, as is every stop of the round; the list they
// lie in, which shows no mark, is no stop of its own. Enter or Space on a row, or a screen
// reader's press, does what a tap does: the row's dialog opens (each of its controls named), the
// about dialog shows, the owner is asked for the update check.
TEST_F(PreferenceApplPageTest, TheKeyboardReachesAndOperatesEveryRowTheMouseTaps) {
    const test::TabReachesEveryControl tabReachesButtons;
    // Opens the MQTT section before the page is built; without it the list would have no "MQTT
    // Server Data" row.
    PrefService::setBool(spk::MQTT_SERVER_ENABLE, true);
    KeyboardFocusRing ring;
    qApp->installEventFilter(&ring);
    PreferenceApplPage page(&link.port);
    page.resize(900, 700);
    page.show();
    page.activateWindow();
    // A window that is not active has no focus widget, and the Tab keys below are sent to the
    // focus widget.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
    QStringList tappedRows;
    // Collected in the order of the widget tree. The list is later compared with the rows in the
    // order in which Tab reaches them, so the sequence is checked as well as the presence.
    for (const PreferenceDialogLink* link : page.findChildren<PreferenceDialogLink*>())
        tappedRows.append(link->title());
    ASSERT_GE(tappedRows.size(), 13);
    for (const QString& title :
         {"WorkPath", "VelmarBox IP", "Reset Application", "Reset VelmarBox", "IsoTP CAN Ids",
          "set LIN Baudrate", "Local Server Data", "MQTT Server Data"})
        EXPECT_TRUE(tappedRows.contains(title)) << title.toStdString();
    // These two rows are not of the dialog link class, so the loop above does not find them. They
    // stand last on the page and so belong at the end of the list.
    tappedRows << QStringLiteral("Application Info") << QStringLiteral("Check for new version");

    auto* back = page.findChild<QToolButton*>(QStringLiteral("back"));
    ASSERT_NE(back, nullptr);
    back->setFocus(Qt::TabFocusReason);
    QList<QWidget*> stops;
    QStringList reachedRows;
    // The round starts on the back button and ends when Tab returns to it, so the condition can be
    // tested only after the first step. The limit of 200 stops keeps a focus that is caught in a
    // part of the page from looping for ever.
    do {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        stops.append(focused);
        EXPECT_EQ(ring.markedWidget(), focused)
            << focused->metaObject()->className() << " shows no focus";
        if (auto* row = qobject_cast<PreferenceRow*>(focused)) {
            reachedRows.append(row->title());
            QAccessibleInterface* button = QAccessible::queryAccessibleInterface(row);
            EXPECT_EQ(button->role(), QAccessible::Button) << row->title().toStdString();
            EXPECT_EQ(button->text(QAccessible::Name), row->title());
        }
    } while (stops.last() != back && stops.size() < 200);
    EXPECT_EQ(stops.last(), back) << "the round comes back";
    EXPECT_EQ(reachedRows, tappedRows);
    const QWidget* list = page.findChild<StyledScrollView*>()->scrollArea();
    EXPECT_FALSE(stops.contains(list));

    QSignalSpy updateCheck(&page, &PreferenceApplPage::updateCheckRequested);
    // Dialogs may still exist after they were closed, so only the visible ones count. Exactly one
    // is expected after each row that opens a dialog.
    const auto dialogsShown = [&page] {
        QList<QDialog*> shown;
        for (QDialog* dialog : page.findChildren<QDialog*>())
            if (dialog->isVisible())
                shown.append(dialog);
        return shown;
    };
    for (qsizetype i = 0; i < tappedRows.size(); ++i) {
        const QString& title = tappedRows[i];
        SCOPED_TRACE(title.toStdString());
        PreferenceRow* rowOf = row<PreferenceRow>(page, title);
        ASSERT_NE(rowOf, nullptr);
        rowOf->setFocus(Qt::TabFocusReason);
        // Enter, Space and a screen reader's press, in turn.
        if (i % 3 == 2)
            QAccessible::queryAccessibleInterface(rowOf)->actionInterface()->doAction(
                QAccessibleActionInterface::pressAction());
        else
            QTest::keyClick(rowOf, i % 3 == 0 ? Qt::Key_Return : Qt::Key_Space);
        QCoreApplication::processEvents();
        // This row opens nothing on the page but sends a signal to its owner. It is therefore
        // finished here, before the checks on a dialog.
        if (title == QLatin1String("Check for new version")) {
            EXPECT_EQ(updateCheck.count(), 1);
            EXPECT_TRUE(dialogsShown().isEmpty());
            continue;
        }
        const QList<QDialog*> shown = dialogsShown();
        ASSERT_EQ(shown.size(), 1);
        if (title == QLatin1String("Application Info"))
            EXPECT_NE(qobject_cast<ApplicationAboutDialog*>(shown.first()), nullptr);
        else
            EXPECT_NE(qobject_cast<PreferenceDialog*>(shown.first()), nullptr);
        EXPECT_EQ(test::controlsWithoutAName(shown.first()), QStringList());
        EXPECT_EQ(test::keyboardReachProblems(shown.first()), QStringList());
        // Rejecting leaves the settings alone, which the check for zero commands after the loop
        // relies on.
        shown.first()->reject();
        // Carries out pending deleteLater() calls now, which processEvents() outside an event loop
        // need not do. The next row then starts without the dialog just closed.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_EQ(commandsSent(0), QList<QByteArray>{}) << "no dialog was answered";
    qApp->removeEventFilter(&ring);
}

// The pickers offer this system's libraries (".so" here) and programs (no extension here); the
// seed/key program is chosen under its own title among the tools.
TEST_F(PreferenceApplPageTest, PickersOfferTheSystemsLibrariesAndTheSeedKeyProgram) {
    // Both sections have to be open when the page is built, otherwise their file fields do not
    // exist.
    PrefService::setBool(spk::SEED_KEY_PREF_TAG, true);
    PrefService::setBool(spk::UDS_DIAG_SETT_TAG, true);
    const QString library = home() + QStringLiteral("/libseed.so");
    const QString program = home() + QStringLiteral("/seed key");
    // Empty files are enough: they are picked and their paths stored, but they are not loaded or
    // run.
    for (const QString& path : {library, program}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    PreferenceApplPage page(&link.port);
    QStringList offered;
    QString picked = library;
    // Takes the place of the file dialog. It notes the extension it was asked for and returns
    // `picked`, which is captured by reference, so assigning to `picked` later changes the answer.
    // The second chooser, for folders, stays unset.
    page.setChoosers({[&](const QString&, const QString& extension) {
                          offered.append(extension);
                          return picked;
                      },
                      {}});
    for (const char* field : {"Seed/Key DLL:", "UDS Callback DLL:"}) {
        auto* edit = page.findChild<QLineEdit*>(QLatin1String(field));
        ASSERT_NE(edit, nullptr) << field;
        // The button has no name of its own to search for, so it is found through the parent that
        // it shares with the field.
        auto* select = edit->parentWidget()->findChild<QPushButton*>();
        ASSERT_NE(select, nullptr) << field;
        select->click();
    }
    EXPECT_EQ(offered, (QStringList{".so", ".so"}));
    EXPECT_EQ(PrefService::getString(spk::APPL_DLL_LOCAL_PATH), library);
    EXPECT_EQ(PrefService::getString(spk::UDS_APPL_DLL_LOCAL_PATH), library);

    QDialog* dialog = page.openDialog(QStringLiteral("Seed/Key program"));
    ASSERT_NE(dialog, nullptr);
    picked = program;
    press(dialog, QStringLiteral("Select"));
    EXPECT_EQ(offered.last(), QString());
    // The picked path first fills the field only; it is the OK button that closes the dialog and
    // stores the program.
    EXPECT_EQ(dialog->findChild<QLineEdit*>(QStringLiteral("Seed/Key program"))->text(), program);
    press(dialog, QStringLiteral("OK"));
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(PrefService::getString(QStringLiteral("SEED_KEY_PROGRAM")), program);
}

TEST_F(PreferenceApplPageTest, ThemeAndAccentApplyWithoutARestart) {
    PreferenceApplPage page(&link.port);
    row<RadioPreference>(page, QStringLiteral("Dark Theme"))->radioButton()->click();
    EXPECT_EQ(PrefService::getString(spk::APPL_THEME), QStringLiteral("dark"));
    // After the click on the theme no accent index is set: the value is -1 until the accent button
    // stores its own index, 2.
    EXPECT_EQ(PrefService::getInt(spk::COLOR_PAR), -1);
    page.findChild<QToolButton*>(QStringLiteral("accent2"))->click();
    EXPECT_EQ(PrefService::getInt(spk::COLOR_PAR), 2);
    QCoreApplication::processEvents(); // the rebuild
    // Looked up anew, because the rebuild replaced the button that was clicked.
    EXPECT_EQ(page.findChild<QToolButton*>(QStringLiteral("accent2"))->text(),
              QStringLiteral("\u2713"));
    // Neither the theme nor the accent counts as a changed setting.
    EXPECT_FALSE(page.settingsChanged());
}

// Whichever accent is picked, its circle keeps its colour and the check mark on it reads 3:1.
TEST_F(PreferenceApplPageTest, TheCheckMarkReadsOnEveryAccentColour) {
    PrefService::setString(spk::APPL_THEME, QStringLiteral("light")); // kept by the theme rows
    const QList<QColor>& colours = Konstants::kcolors();
    // Each colour gets a new page, built after its index was stored, so the circle is already
    // marked as picked when it first shows.
    for (int index = 0; index < colours.size(); ++index) {
        PrefService::setInt(spk::COLOR_PAR, index);
        PreferenceApplPage page(&link.port);
        page.resize(1000, 600);
        page.show();
        QCoreApplication::processEvents();
        auto* circle = page.findChild<QToolButton*>(QStringLiteral("accent%1").arg(index));
        ASSERT_NE(circle, nullptr) << index;
        ASSERT_EQ(circle->text(), QStringLiteral("\u2713")) << index;
        // Inside the circle, clear of its rim: the colour and the mark alone.
        const QImage inside = circle->grab().toImage().copy(circle->rect().adjusted(7, 7, -7, -7));
        const test::InkMeasure measure = test::measureInk(inside);
        // Compared exactly, so a circle darkened or lightened to make the mark readable would
        // fail: the contrast has to come from the colour of the mark.
        EXPECT_EQ(measure.background.rgb(), colours[index].rgb()) << index;
        EXPECT_GE(measure.ratio, ColorUtils::READABLE) << colours[index].name().toStdString();
    }
}

TEST_F(PreferenceApplPageTest, UpdateRowAsksTheOwnerForTheCheck) {
    PreferenceApplPage page(&link.port);
    QSignalSpy check(&page, &PreferenceApplPage::updateCheckRequested);
    // Emits the row's signal directly. This tests the way from the row to the page's owner and not
    // the click, which the keyboard test covers.
    emit row<PreferenceRow>(page, QStringLiteral("Check for new version"))->tapped();
    EXPECT_EQ(check.count(), 1);
    EXPECT_FALSE(page.settingsChanged());
}

TEST_F(PreferenceApplPageTest, MqttDialogWithoutEditsStoresTheDefaults) {
    PrefService::setBool(spk::MQTT_SERVER_ENABLE, true);
    PreferenceApplPage page(&link.port);
    press(page.openDialog(QStringLiteral("MQTT Server Data")), QStringLiteral("OK"));
    // The parts stand in a fixed order between slashes. The second and third slash after the port
    // enclose parts that are empty by default, and they are kept so that the room stays the fifth
    // part.
    EXPECT_EQ(PrefService::getString(MQTT_SERVER_TAG), QStringLiteral("127.0.0.1/1883///Room0"));
    // Pressing OK counts as a change even though no field was edited.
    EXPECT_TRUE(page.settingsChanged());
}

// The relay asks no password: an address other computers reach is stored only when the user says
// so; a loopback address needs no question.
TEST_F(PreferenceApplPageTest, ARelayAddressBeyondThisComputerIsStoredOnlyAfterAQuestion) {
    struct Case {
        const char* ip;
        bool asks;
    };
    for (const Case& c : {Case{"127.0.0.1", false}, Case{"127.0.0.2", false}, Case{"::1", false},
                          Case{"0.0.0.0", true}, Case{"192.168.1.20", true}, Case{"::", true}}) {
        SCOPED_TRACE(c.ip);
        // Clears what the previous case stored. Otherwise the check that nothing is stored before
        // the answer would find the old address.
        PrefService::remove(spk::LOCAL_SERVER_IP);
        PreferenceApplPage page(&link.port);
        // The dialog may be deleted once it is closed. The guarded pointer then turns null, and a
        // plain one would dangle in the checks below.
        QPointer<QDialog> dialog = page.openDialog(QStringLiteral("Local Server Data"));
        type(dialog, QStringLiteral("Add Ip Adress :"), QString::fromLatin1(c.ip));
        press(dialog, QStringLiteral("OK"));
        QCoreApplication::processEvents(); // a closed dialog goes
        if (!c.asks) {
            EXPECT_TRUE(dialog.isNull() || !dialog->isVisible());
            EXPECT_EQ(PrefService::getString(spk::LOCAL_SERVER_IP), QString::fromLatin1(c.ip));
            continue;
        }
        ASSERT_FALSE(dialog.isNull());
        auto* question = dialog->findChild<QDialog*>(QStringLiteral("relayAddressQuestion"));
        ASSERT_NE(question, nullptr);
        EXPECT_TRUE(question->isVisible());
        EXPECT_EQ(test::keyboardReachProblems(question), QStringList());
        EXPECT_FALSE(PrefService::get(spk::LOCAL_SERVER_IP).isValid())
            << "nothing before the answer";
        // Declining the question answers only the question: the address is not stored, and the
        // dialog behind it stays open.
        press(question, QStringLiteral("Cancel"));
        QCoreApplication::processEvents();
        EXPECT_FALSE(PrefService::get(spk::LOCAL_SERVER_IP).isValid());
        ASSERT_FALSE(dialog.isNull());
        EXPECT_TRUE(dialog->isVisible()) << "the address can be changed";

        press(dialog, QStringLiteral("OK"));
        // Searched for again, since pressing OK asks anew and the earlier question may no longer
        // exist.
        question = dialog->findChild<QDialog*>(QStringLiteral("relayAddressQuestion"));
        ASSERT_NE(question, nullptr);
        press(question, QStringLiteral("OK"));
        EXPECT_EQ(PrefService::getString(spk::LOCAL_SERVER_IP), QString::fromLatin1(c.ip));
        EXPECT_FALSE(dialog->isVisible());
    }
}

TEST_F(PreferenceApplPageTest, WorkPathDialogTakesOnlyAnExistingFolder) {
    PreferenceApplPage page(&link.port);
    QDialog* dialog = page.openDialog(QStringLiteral("WorkPath"));
    // A path under the temporary home that was never made. The dialog refuses it and stays open
    // with nothing stored.
    type(dialog, QStringLiteral("Select Work folder"), home() + QStringLiteral("/nowhere"));
    press(dialog, QStringLiteral("OK"));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(PrefService::get(spk::APPL_WORK_LOCAL_PATH).isValid());

    // Sets only the second chooser, the one for folders; it returns the temporary home without
    // showing a dialog.
    page.setChoosers({{}, [this](const QString&) { return home(); }});
    press(dialog, QStringLiteral("Select Work folder"));
    EXPECT_FALSE(dialog->isVisible());
    // What is stored is not the folder picked but Velmar_data inside it. Picking a folder also
    // completes the dialog, so no OK is needed.
    const QString workFolder = QDir(home()).filePath(QStringLiteral("Velmar_data"));
    EXPECT_EQ(PrefService::getString(spk::APPL_WORK_LOCAL_PATH), workFolder);

    // The row shows the folder in use beneath its description.
    QCoreApplication::processEvents();
    auto* workPath = row<PreferenceDialogLink>(page, QStringLiteral("WorkPath"));
    ASSERT_NE(workPath, nullptr);
    EXPECT_EQ(workPath->findChild<QLabel*>(QStringLiteral("desc"))->text(),
              QStringLiteral("Select Work folder :\n") + QDir::toNativeSeparators(workFolder));
}

TEST_F(PreferenceApplPageTest, BufferStepperShowsMegabytesWithThousandsSeparator) {
    // The setting is kept in bytes, while the page shows megabytes of 1,048,576 bytes.
    PrefService::setDouble(spk::MEMORY_PREF_TAG, 1500.0 * 1048576.0);
    PreferenceApplPage page(&link.port);
    // The cap is half of the free memory, so 1,500 MB needs 3,000 MB free. This page reads the
    // real memory of the machine, hence the skip.
    if (page.state().bufferCapMb() < 1500)
        GTEST_SKIP() << "less than 3000 MB of free memory";
    auto* stepper = page.findChild<QDoubleSpinBox*>(QStringLiteral("bufferSize"));
    ASSERT_NE(stepper, nullptr);
    EXPECT_EQ(stepper->text(), QStringLiteral("1,500.0 MB"));
    // The line below it writes the size as the stepper does.
    const QList<QLabel*> labels = page.findChildren<QLabel*>();
    EXPECT_TRUE(std::any_of(labels.begin(), labels.end(), [](const QLabel* label) {
        return label->text().startsWith(QStringLiteral("1,500.0 MB from "));
    }));
    // "+" stops at the cap; the field's own maximum leaves room for any typed size.
    EXPECT_DOUBLE_EQ(page.state().bufferStepCeilingMb(), page.state().bufferCapMb());
}

// "+" and "-" clicked on the buffer size stepper and the page left at once by its back button: a
// step stores its value then, as the page's restart needs it; a step that would take the size to 0
// or below, or past the maximum, does nothing.
TEST_F(PreferenceApplPageTest, AStepOfTheBufferSizeIsStoredAtOnceAndLeavingKeepsIt) {
    constexpr double MB = 1048576.0;
    // A step is 100 MB: 64 becomes 164 and 250 becomes 150. A step down from 64 would give -36, so
    // nothing happens and 64 stays.
    struct Case {
        double storedMb;
        QStyle::SubControl arrow;
        double expectedMb;
    };
    for (const Case& c :
         {Case{64, QStyle::SC_SpinBoxUp, 164}, Case{250, QStyle::SC_SpinBoxDown, 150},
          Case{64, QStyle::SC_SpinBoxDown, 64}}) {
        SCOPED_TRACE(c.storedMb);
        PrefService::setDouble(spk::MEMORY_PREF_TAG, c.storedMb * MB);
        PreferenceApplPage page(&link.port);
        // A cap of 300 MB leaves room for the largest value used here, 250.
        if (page.state().bufferCapMb() < 300)
            GTEST_SKIP() << "less than 600 MB of free memory";
        page.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
        auto* stepper = page.findChild<QDoubleSpinBox*>(QStringLiteral("bufferSize"));
        auto* back = page.findChild<QToolButton*>(QStringLiteral("back"));
        ASSERT_TRUE(stepper && back);
        // The place of the arrows depends on the style, so it is asked for and not assumed. Both
        // arrows are requested and marked as enabled, so the style can give a rectangle for either
        // one.
        QStyleOptionSpinBox option;
        option.initFrom(stepper);
        option.subControls = QStyle::SC_SpinBoxUp | QStyle::SC_SpinBoxDown;
        option.stepEnabled = QAbstractSpinBox::StepUpEnabled | QAbstractSpinBox::StepDownEnabled;
        const QRect arrow =
            stepper->style()->subControlRect(QStyle::CC_SpinBox, &option, c.arrow, stepper);
        ASSERT_TRUE(arrow.isValid());
        QTest::mouseClick(stepper, Qt::LeftButton, {}, arrow.center());

        QSignalSpy closed(&page, &PreferenceApplPage::closed);
        back->click();
        // No events are processed between the click on the arrow and this line apart from those of
        // the clicks themselves. A value stored with a delay would still be missing.
        EXPECT_EQ(PrefService::getDouble(spk::MEMORY_PREF_TAG), c.expectedMb * MB);
        ASSERT_EQ(closed.size(), 1);
        // True for the two steps that changed the value, false for the one that was ignored.
        EXPECT_EQ(closed.first().first().toBool(), c.expectedMb != c.storedMb);
    }
}

// The window closes while the stepper holds the focus with a value typed and not confirmed: the
// controls go after the page's own parts, and the stepper's finished editing reached a state that
// was gone (the sanitizers' run shows it). The page goes without writing the value.
TEST_F(PreferenceApplPageTest, APageClosedWhileTheStepperIsEditedGoesWithoutWritingIt) {
    const double stored = 64.0 * 1048576.0;
    PrefService::setDouble(spk::MEMORY_PREF_TAG, stored);
    auto page = std::make_unique<PreferenceApplPage>(&link.port);
    page->show();
    page->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(page.get()));
    auto* stepper = page->findChild<QDoubleSpinBox*>(QStringLiteral("bufferSize"));
    ASSERT_NE(stepper, nullptr);
    stepper->setFocus(Qt::TabFocusReason);
    stepper->selectAll();
    QTest::keyClicks(stepper, QStringLiteral("32"));
    // Typing alone stores nothing, so the value after the page is gone shows what the destruction
    // did.
    ASSERT_EQ(PrefService::getDouble(spk::MEMORY_PREF_TAG), stored);

    // Destroys the page while its field has the focus. Losing the focus ends the editing, which is
    // the moment at which a typed value is normally written.
    page.reset();
    EXPECT_EQ(PrefService::getDouble(spk::MEMORY_PREF_TAG), stored);
}

// The buffer size stepper of a page that reads 8 GiB of free memory: "+" stops at half of it,
// 4,096 MB.
class BufferStepperTest : public PreferenceApplPageTest {
protected:
    static constexpr double MB = 1048576.0;
    // In bytes: 8 × 1,073,741,824, or 8,192 MB. Passing it to the page makes the maximum the same
    // on any machine, so these tests need no skip.
    static constexpr qint64 FREE_MEMORY = 8LL * 1073741824;

    // Stores the size first, because the page reads it while it is built. A page from an earlier
    // call is destroyed only after the new one exists. A failed wait ends just this helper, so
    // callers wrap it in ASSERT_NO_FATAL_FAILURE.
    void openPage(double storedMb) {
        PrefService::setDouble(spk::MEMORY_PREF_TAG, storedMb * MB);
        page = std::make_unique<PreferenceApplPage>(&link.port, FREE_MEMORY);
        page->resize(1280, 800);
        page->show();
        page->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(page.get()));
        QCoreApplication::processEvents();
    }

    // Looked up at each call, because a stored change replaces the field. A pointer kept across a
    // change would dangle.
    QDoubleSpinBox* stepper() const {
        return page->findChild<QDoubleSpinBox*>(QStringLiteral("bufferSize"));
    }
    double storedMb() const {
        // A missing setting gives a small negative number, which no stored size equals.
        return PrefService::getDouble(spk::MEMORY_PREF_TAG).value_or(-1) / MB;
    }
    // The note exists only while the size is above the maximum; otherwise this is nullptr.
    const QLabel* aboveCapNote() const {
        return page->findChild<QLabel*>(QStringLiteral("bufferAboveCap"));
    }

    // Runs a change of the stepper and waits for the list that the change builds anew.
    void change(const std::function<void(QDoubleSpinBox*)>& act) {
        const QPointer<QDoubleSpinBox> old = stepper();
        ASSERT_FALSE(old.isNull());
        act(old);
        // The guarded pointer turns null when the old field is deleted, and that is the sign that
        // the list was rebuilt. An action that changes nothing causes no rebuild and would fail
        // here after two seconds.
        ASSERT_TRUE(QTest::qWaitFor([&] { return old.isNull(); }, 2000)) << "no rebuild";
        QCoreApplication::processEvents();
        ASSERT_NE(stepper(), nullptr);
    }

    // Selecting the text first makes the keys replace it. The confirming key is either Enter, or
    // Tab, which ends the editing by moving the focus on.
    static void type(QDoubleSpinBox* stepper, const QString& text, Qt::Key confirm) {
        stepper->setFocus(Qt::TabFocusReason);
        stepper->selectAll();
        QTest::keyClicks(stepper, text);
        QTest::keyClick(stepper, confirm);
    }

    // Only sends the click. It does not wait for a rebuild, since a step past the bounds is
    // ignored and causes none.
    static void click(QDoubleSpinBox* stepper, QStyle::SubControl arrow) {
        QStyleOptionSpinBox option;
        option.initFrom(stepper);
        option.subControls = QStyle::SC_SpinBoxUp | QStyle::SC_SpinBoxDown;
        option.stepEnabled = QAbstractSpinBox::StepUpEnabled | QAbstractSpinBox::StepDownEnabled;
        const QRect rect =
            stepper->style()->subControlRect(QStyle::CC_SpinBox, &option, arrow, stepper);
        ASSERT_TRUE(rect.isValid());
        QTest::mouseClick(stepper, Qt::LeftButton, {}, rect.center());
    }

    std::unique_ptr<PreferenceApplPage> page;
};

// A typed size is stored as typed, below, at or above the maximum and above the free memory
// itself, confirmed by Enter or by the focus moving on; above the maximum the page says that the
// trace lowers it.
TEST_F(BufferStepperTest, ATypedSizeIsStoredAsTypedAndOneAboveTheMaximumIsNoted) {
    struct Case {
        const char* typed;
        Qt::Key confirm;
        double mb;
        const char* shown;
        bool noted;
    };
    // The limit is exclusive: 4096 is not noted but 4096.1 is. The last entry is typed with a
    // thousands separator, and is read as 12500.5.
    const Case cases[] = {
        {"700", Qt::Key_Return, 700, "700.0 MB", false},
        {"4096", Qt::Key_Tab, 4096, "4,096.0 MB", false},
        {"4096.1", Qt::Key_Return, 4096.1, "4,096.1 MB", true},
        {"6000", Qt::Key_Tab, 6000, "6,000.0 MB", true},
        {"9000", Qt::Key_Return, 9000, "9,000.0 MB", true},
        {"20000", Qt::Key_Tab, 20000, "20,000.0 MB", true},
        {"12,500.5", Qt::Key_Return, 12500.5, "12,500.5 MB", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Each case starts at 64, a size that none of them types. So each one is a real change and
        // brings the rebuild that change() waits for.
        ASSERT_NO_FATAL_FAILURE(openPage(64));
        ASSERT_NO_FATAL_FAILURE(change(
            [&c](QDoubleSpinBox* field) { type(field, QString::fromLatin1(c.typed), c.confirm); }));
        EXPECT_EQ(stepper()->text(), QString::fromLatin1(c.shown));
        EXPECT_DOUBLE_EQ(storedMb(), c.mb);
        const QLabel* note = aboveCapNote();
        EXPECT_EQ(note != nullptr, c.noted);
        if (note) {
            EXPECT_TRUE(note->isVisible());
            EXPECT_TRUE(note->text().contains(QStringLiteral("(4,096.0 MB)")));
        }
        QSignalSpy closed(page.get(), &PreferenceApplPage::closed);
        page->leave();
        ASSERT_EQ(closed.size(), 1);
        // A size above the maximum is a change like the others: it is neither refused nor lowered
        // on leaving.
        EXPECT_TRUE(closed.first().first().toBool());
        EXPECT_DOUBLE_EQ(storedMb(), c.mb) << "leaving keeps it";
    }
}

// A typed 0 is stored, and the page says what the trace then keeps; a size above 0 says nothing.
TEST_F(BufferStepperTest, ATypedZeroIsNotedWithWhatTheTraceKeeps) {
    const auto zeroNote = [this] { return page->findChild<QLabel*>(QStringLiteral("bufferZero")); };
    ASSERT_NO_FATAL_FAILURE(openPage(64));
    EXPECT_EQ(zeroNote(), nullptr);
    ASSERT_NO_FATAL_FAILURE(
        change([](QDoubleSpinBox* field) { type(field, QStringLiteral("0"), Qt::Key_Return); }));
    EXPECT_DOUBLE_EQ(storedMb(), 0);
    const QLabel* note = zeroNote();
    ASSERT_NE(note, nullptr);
    EXPECT_TRUE(note->isVisible());
    EXPECT_TRUE(note->text().contains(QStringLiteral("newest records")));
    // Zero has its own note; the one about the maximum does not appear beside it.
    EXPECT_EQ(aboveCapNote(), nullptr);
    // Back above zero, confirmed by Tab this time. The note has to disappear with the rebuild.
    ASSERT_NO_FATAL_FAILURE(
        change([](QDoubleSpinBox* field) { type(field, QStringLiteral("5"), Qt::Key_Tab); }));
    EXPECT_DOUBLE_EQ(storedMb(), 5);
    EXPECT_EQ(zeroNote(), nullptr);
}

// "+" stops at the maximum, also once a size above it was typed; the page keys take the whole
// steps that stay within the bounds.
TEST_F(BufferStepperTest, PlusStopsAtTheMaximumWhateverWasTyped) {
    const auto up = [](QDoubleSpinBox* field) { click(field, QStyle::SC_SpinBoxUp); };
    const auto down = [](QDoubleSpinBox* field) { click(field, QStyle::SC_SpinBoxDown); };
    struct Case {
        const char* what;
        double openedMb;
        std::optional<QString> typed;
        QList<std::function<void(QDoubleSpinBox*)>> acts;
        double mb;
    };
    // Steps are 100 MB and stop at 4,096. 3996 reaches it exactly, while 4000 would pass it and
    // stays. 4150 goes down to 4050, and the step up from there would give 4150 and is ignored. A
    // page key means up to ten steps: from 3500 five fit below the maximum and give 4000; from 450
    // four stay above zero and give 50.
    const QList<Case> cases{
        {"a step up to the maximum", 3996, std::nullopt, {up}, 4096},
        {"a step that would pass the maximum", 4000, std::nullopt, {up}, 4000},
        {"typed above the maximum", 64, QStringLiteral("20000"), {up}, 20000},
        {"typed above the maximum, one down", 64, QStringLiteral("4150"), {down, up}, 4050},
        {"Page Up",
         3500,
         std::nullopt,
         {[](QDoubleSpinBox* field) { QTest::keyClick(field, Qt::Key_PageUp); }},
         4000},
        {"Page Down",
         450,
         std::nullopt,
         {[](QDoubleSpinBox* field) { QTest::keyClick(field, Qt::Key_PageDown); }},
         50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(openPage(c.openedMb));
        if (c.typed) {
            // Typing goes through change(), which insists on a rebuild. The steps below do not,
            // because some of them are expected to do nothing.
            ASSERT_NO_FATAL_FAILURE(
                change([&c](QDoubleSpinBox* field) { type(field, *c.typed, Qt::Key_Return); }));
        }
        for (const auto& act : c.acts) {
            act(stepper());
            // A step builds the list anew once control is back in the event loop.
            QCoreApplication::processEvents();
        }
        EXPECT_DOUBLE_EQ(stepper()->value(), c.mb);
        EXPECT_DOUBLE_EQ(storedMb(), c.mb);
    }
}

// After a step or a typed size the stepper keeps the focus, as a dropdown does after a choice:
// the wheel turned over either to scroll scrolls the page, and changes and stores nothing.
TEST_F(BufferStepperTest, TheWheelOverAFocusedControlScrollsThePageAndStoresNothing) {
    WheelGuard guard; // installed before the page is made, as the program does
    qApp->installEventFilter(&guard);
    ASSERT_NO_FATAL_FAILURE(openPage(1000));
    auto* view = page->findChild<StyledScrollView*>();
    ASSERT_NE(view, nullptr);
    const auto baudrate = [this] {
        return row<DropdownPreference<QString>>(*page, QStringLiteral("CAN0 baudrate"))->comboBox();
    };
    // The last three members are functions, so that they look the control up at the time of the
    // call: getting the focus may already have replaced it.
    struct Case {
        const char* what;
        std::function<QWidget*()> focus;
        std::function<QString()> shown;
        std::function<QString()> stored;
    };
    // Wraps an action so that it waits for the rebuild and returns the new field, which should
    // have taken over the focus from the old one.
    const auto stepped = [this](std::function<void(QDoubleSpinBox*)> act) {
        return [this, act] {
            change(act);
            return static_cast<QWidget*>(stepper());
        };
    };
    const auto stepperShows = [this] { return stepper()->text(); };
    const auto storedSize = [this] { return QString::number(storedMb()); };
    // The cases share one page, and each goes on from the last: 1000 becomes 1100, then 1000
    // again, then 300. The dropdown takes the focus and moves one entry down.
    const QList<Case> cases{
        {"after \"+\"", stepped([](QDoubleSpinBox* f) { click(f, QStyle::SC_SpinBoxUp); }),
         stepperShows, storedSize},
        {"after \"-\"", stepped([](QDoubleSpinBox* f) { click(f, QStyle::SC_SpinBoxDown); }),
         stepperShows, storedSize},
        {"after a typed size",
         stepped([](QDoubleSpinBox* f) { type(f, QStringLiteral("300"), Qt::Key_Return); }),
         stepperShows, storedSize},
        {"a dropdown after a choice",
         [&] {
             baudrate()->setFocus(Qt::MouseFocusReason);
             QTest::keyClick(baudrate(), Qt::Key_Down);
             return static_cast<QWidget*>(baudrate());
         },
         [&] { return baudrate()->currentText(); },
         [] { return PrefService::getString(spk::CAN_BAUDRATE).value_or(QString()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Runs the case's change and keeps the control behind a guarded pointer. If the wheel
        // caused a rebuild, the pointer would turn null and end the loop below.
        const QPointer<QWidget> control = c.focus();
        ASSERT_TRUE(control && control->hasFocus());
        const QString shown = c.shown();
        const QString stored = c.stored();
        // The control halfway down the list, with room below to scroll.
        view->controller()->jumpTo(control->mapTo(view->child(), QPoint()).y() -
                                   view->height() / 2);
        const double offset = view->controller()->offset();
        // With the list already at its end the wheel could not scroll it, and the check for a
        // larger offset would fail for the wrong reason.
        ASSERT_LT(offset, view->controller()->maxScrollExtent());
        for (int notch = 0; notch < 3 && control; ++notch) {
            ASSERT_TRUE(test::turnWheelOver(control)) << "notch " << notch;
            QCoreApplication::processEvents();
        }
        EXPECT_GT(view->controller()->offset(), offset);
        EXPECT_EQ(c.shown(), shown);
        EXPECT_EQ(c.stored(), stored);
        EXPECT_TRUE(control && control->hasFocus()) << "a change built the list anew";
    }
    qApp->removeEventFilter(&guard);
}

TEST_F(PreferenceApplPageTest, TheListFillsThePageAndScrollsToItsLastSections) {
    // A low, a high and a narrow window. The last sections have to be reachable in all three.
    for (const QSize size : {QSize(1280, 800), QSize(1280, 980), QSize(900, 900)}) {
        SCOPED_TRACE(size.height());
        PreferenceApplPage page(&link.port);
        page.resize(size);
        page.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
        QCoreApplication::processEvents();
        auto* view = page.findChild<StyledScrollView*>();
        auto* back = page.findChild<QToolButton*>(QStringLiteral("back"));
        ASSERT_TRUE(view && back);
        // Under the app bar's row the list starts and runs to the page's bottom edge.
        EXPECT_LE(view->geometry().top() - back->geometry().bottom(), 20);
        EXPECT_GE(view->geometry().bottom(), size.height() - 20);

        // Goes to the very end of the list. The last headings and the last row must then lie
        // wholly inside the view, so nothing is cut off below.
        view->controller()->jumpTo(view->controller()->maxScrollExtent());
        QCoreApplication::processEvents();
        // Converts the widget's rectangle to the coordinates of the view. A widget that is only
        // partly visible does not count as shown.
        auto shown = [view](const QWidget* widget) {
            return view->rect().contains(QRect(widget->mapTo(view, QPoint()), widget->size()));
        };
        for (const char* title : {"Notifications :", "Tools :", "Legacy :"}) {
            const QLabel* heading = nullptr;
            for (const auto* candidate : page.findChildren<PreferenceTitle*>())
                if (candidate->text() == QLatin1String(title))
                    heading = candidate;
            ASSERT_NE(heading, nullptr) << title;
            EXPECT_TRUE(shown(heading)) << title;
        }
        const auto* lastRow = row<PreferenceRow>(page, QStringLiteral("Check for new version"));
        ASSERT_NE(lastRow, nullptr);
        EXPECT_TRUE(shown(lastRow));
    }
}

// The controls whose change builds the list anew: the user stays where they were editing, the
// control at the same place on the screen and, as it had the keyboard focus, with it and with the
// ring that marks it.
TEST_F(PreferenceApplPageTest, AControlThatRebuildsTheListKeepsItsPlaceAndTheFocus) {
    // A control is described by how to find it and how to change it, not by a pointer, since the
    // change deletes the widget and puts another in its place.
    struct Control {
        const char* name;
        std::function<QWidget*(const QWidget& page)> find;
        std::function<void(QWidget* control)> change;
    };
    // Returns a finder for the switch with this title. A missing row gives nullptr, which the test
    // then reports by name.
    const auto switchOf = [](const char* title) {
        return [title](const QWidget& page) -> QWidget* {
            auto* found = row<SwitchPreference>(page, QString::fromLatin1(title));
            return found ? found->toggle() : nullptr;
        };
    };
    const auto press = [](QWidget* control) { QTest::keyClick(control, Qt::Key_Space); };
    const QList<Control> controls{
        {"Seed/Key", switchOf("Seed/Key"), press},
        {"UDS Diagnose Service Callbacks", switchOf("UDS Diagnose Service Callbacks"), press},
        {"Enable mqtt Server", switchOf("Enable mqtt Server"), press},
        {"Enable Local Server", switchOf("Enable Local Server"), press},
        {"CAN1 FD payload",
         [](const QWidget& page) -> QWidget* {
             auto* found =
                 row<DropdownPreference<QString>>(page, QStringLiteral("CAN1 FD payload"));
             return found ? found->comboBox() : nullptr;
         },
         [](QWidget* control) { QTest::keyClick(control, Qt::Key_Down); }},
        {"bufferSize",
         [](const QWidget& page) -> QWidget* {
             return page.findChild<QDoubleSpinBox*>(QStringLiteral("bufferSize"));
         },
         [](QWidget* control) {
             // Another value each round: confirming the value it holds changes nothing.
             auto* stepper = static_cast<QDoubleSpinBox*>(control);
             // The two rounds have to type different values. Typing the value that is already
             // there would bring no rebuild.
             const bool at100 = stepper->value() == 100;
             stepper->selectAll();
             QTest::keyClicks(control, at100 ? QStringLiteral("200") : QStringLiteral("100"));
             QTest::keyClick(control, Qt::Key_Return);
         }},
    };

    KeyboardFocusRing ring;
    qApp->installEventFilter(&ring);
    PreferenceApplPage page(&link.port);
    page.resize(1280, 800);
    page.show();
    page.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
    QCoreApplication::processEvents();
    auto* view = page.findChild<StyledScrollView*>();
    ASSERT_NE(view, nullptr);
    for (const Control& control : controls) {
        // The second round starts from the list that the first one built, so closing a section is
        // tested as well as opening it.
        for (int round = 0; round < 2; ++round) { // on and off again
            SCOPED_TRACE(std::string(control.name) + (round == 0 ? " first" : " second"));
            QWidget* before = control.find(page);
            ASSERT_NE(before, nullptr);
            // The control two fifths down the list's height, away from both of its ends.
            const int top = before->mapTo(view->child(), QPoint()).y();
            view->controller()->jumpTo(top - view->height() * 2 / 5);
            // The list must be able to move both ways. At one of its ends it could not correct its
            // offset when rows appear or vanish above the control.
            ASSERT_GT(view->controller()->offset(), 0);
            ASSERT_LT(view->controller()->offset(), view->controller()->maxScrollExtent());
            // The place within the view, not within the list: the offset may change as long as the
            // control stays put on the screen.
            const QPoint shownAt = before->mapTo(view, QPoint());
            before->setFocus(Qt::TabFocusReason);
            ASSERT_EQ(ring.markedWidget(), before);

            const QPointer<QWidget> old = before;
            control.change(before);
            // Without this wait the search below could return the old control, whose place and
            // focus are trivially unchanged.
            ASSERT_TRUE(QTest::qWaitFor([&] { return old.isNull(); }, 2000)) << "no rebuild";
            QCoreApplication::processEvents();
            QWidget* after = control.find(page);
            ASSERT_NE(after, nullptr);
            EXPECT_EQ(after->mapTo(view, QPoint()).y(), shownAt.y());
            EXPECT_EQ(after->mapTo(view, QPoint()).x(), shownAt.x());
            EXPECT_EQ(QApplication::focusWidget(), after);
            EXPECT_EQ(ring.markedWidget(), after);
        }
    }
}

TEST_F(PreferenceApplPageTest, ResetDeletesTheApplicationsFoldersAndAsksForARestart) {
    const auto workFolder = WorkFolders::adoptPickedFolder(home());
    ASSERT_TRUE(workFolder);
    WorkFolders::prepareDataFolders(*workFolder);
    PreferenceApplPage page(&link.port);
    // The reset normally waits before it deletes. With 0 it is due as soon as events are
    // processed.
    page.setResetWaitMs(0);
    QSignalSpy restart(&page, &PreferenceApplPage::restartRequested);

    QDialog* ask = page.openDialog(QStringLiteral("Reset Application"));
    press(ask, QStringLiteral("Cancel"));
    // The reset starts by showing its progress; with no wait it would run at the next events.
    const auto progress = [&] {
        return page.window()->findChild<QDialog*>(QStringLiteral("resetProgress"));
    };
    EXPECT_EQ(progress(), nullptr);
    // Gives a reset that was started in spite of the cancelling the chance to run, so that the
    // next checks would see it.
    QCoreApplication::processEvents();
    EXPECT_EQ(restart.count(), 0);
    EXPECT_TRUE(QDir(*workFolder).exists());

    press(page.openDialog(QStringLiteral("Reset Application")), QStringLiteral("OK"));
    EXPECT_NE(progress(), nullptr);
    // The signal may have come before this line. Waiting for another one would then run into the
    // time limit, so the count is looked at first.
    ASSERT_TRUE(restart.count() == 1 || restart.wait(30'000));
    EXPECT_FALSE(QDir(*workFolder).exists());
    // The reset removes the application's folder inside the one the user picked, never the picked
    // folder itself, which may hold other files.
    EXPECT_TRUE(QDir(home()).exists());
    EXPECT_TRUE(PrefService::getKeys().isEmpty());
}

TEST_F(PreferenceApplPageTest, AResetRunsToItsEndWhenThePageIsLeftDuringItsWait) {
    const auto workFolder = WorkFolders::adoptPickedFolder(home());
    ASSERT_TRUE(workFolder);
    WorkFolders::prepareDataFolders(*workFolder);
    // Stands in for the program's root, with an empty widget as its content. Its rebuilt signal is
    // how this test learns that the restart after the reset took place.
    RestartableRoot root([] { return std::make_unique<QWidget>(); });
    QSignalSpy rebuilt(&root, &RestartableRoot::rebuilt);
    // Created with new because the test deletes the page itself, in the middle of the reset.
    auto* page = new PreferenceApplPage(&link.port, root.content());
    page->setResetWaitMs(0);
    QSignalSpy closed(page, &PreferenceApplPage::closed);

    press(page->openDialog(QStringLiteral("Reset Application")), QStringLiteral("OK"));
    // The progress dialog is closed and the page left before the wait is over.
    for (QDialog* dialog : root.findChildren<QDialog*>(QStringLiteral("resetProgress")))
        dialog->close();
    page->leave();
    ASSERT_EQ(closed.count(), 1);
    EXPECT_FALSE(closed.first().first().toBool()) << "leaving does not restart on its own";
    // With the page gone, the rest of the reset cannot depend on it. Work bound to the page's
    // lifetime would stop here, and the wait below would fail.
    delete page;

    ASSERT_TRUE(rebuilt.count() == 1 || rebuilt.wait(30'000));
    EXPECT_FALSE(QDir(*workFolder).exists());
    EXPECT_TRUE(PrefService::getKeys().isEmpty());
}

// Messages that list settings name them as this page does: every row bound to a setting shows
// the name the setting goes by, with every section that a switch opens shown.
TEST_F(PreferenceApplPageTest, EveryRowShowsTheNameItsSettingGoesBy) {
    for (const char* opener : {spk::MQTT_SERVER_ENABLE, spk::LOCAL_SERVER_ENABLE,
                               spk::SEED_KEY_PREF_TAG, spk::UDS_DIAG_SETT_TAG})
        PrefService::setBool(opener, true);
    PreferenceApplPage page(&link.port);

    // Three kinds of row are bound to a setting and can tell its key. Other rows give no value and
    // are skipped in the loop, so a new kind of bound row has to be added here to be checked.
    const auto boundKey = [](PreferenceRow* row) -> std::optional<QString> {
        if (auto* dropdown = dynamic_cast<DropdownPreference<QString>*>(row))
            return dropdown->prefKey();
        if (auto* toggle = dynamic_cast<SwitchPreference*>(row))
            return toggle->prefKey();
        if (auto* box = dynamic_cast<CheckboxPreference*>(row))
            return box->prefKey();
        return std::nullopt;
    };
    int bound = 0;
    for (PreferenceRow* candidate : page.findChildren<PreferenceRow*>()) {
        if (const std::optional<QString> key = boundKey(candidate)) {
            ++bound;
            EXPECT_EQ(setting_names::of(*key), candidate->title()) << key->toStdString();
        }
    }
    // Nine dropdowns, six switches and two checkboxes: the switched sections are all open.
    EXPECT_EQ(bound, 17);

    // The theme's name holds both of its rows.
    const QList<RadioPreference*> themes = page.findChildren<RadioPreference*>();
    ASSERT_EQ(themes.size(), 2);
    // One setting is shown as two rows, so its name cannot equal either title and has to contain
    // both.
    for (RadioPreference* theme : themes)
        EXPECT_TRUE(setting_names::of(QLatin1String(spk::APPL_THEME)).contains(theme->title()))
            << theme->title().toStdString();

    // Rows that open a dialog of their setting, and the file fields of the open sections.
    struct Shown {
        const char* key;
        const char* text;
    };
    const Shown links[] = {
        {"APPL_WORK_LOCAL_PATH", "WorkPath"},
        {spk::VALIDE_IP_PREF_TAG, "VelmarBox IP"},
        {spk::ISOTP_TAG, "IsoTP CAN Ids"},
        {spk::LIN_BAUDRATE, "set LIN Baudrate"},
        {"MQTT_SERVER_TAG", "MQTT Server Data"},
        {"ARXML_CONVERTER_PATH", "ARXML converter"},
        {"FIRMWARE_SIGNING_TOOL", "Firmware signing tool"},
        {"SEED_KEY_PROGRAM", "Seed/Key program"},
        {spk::UPDATE_DOCUMENT_URL, "Update document"},
    };
    for (const Shown& shown : links) {
        // The name is compared with the expected text and then used to find the row, so neither
        // can change without the other.
        const QString name = setting_names::of(QLatin1String(shown.key));
        EXPECT_EQ(name, QLatin1String(shown.text));
        EXPECT_NE(row<PreferenceDialogLink>(page, name), nullptr) << shown.key;
    }
    const Shown fields[] = {
        {spk::APPL_DLL_LOCAL_PATH, "Seed/Key DLL:"},
        {spk::APPL_SEED_OPTION_PATH, "Options File:"},
        {spk::UDS_APPL_DLL_LOCAL_PATH, "UDS Callback DLL:"},
        {spk::UDS_APPL_DLL_CONFIG_LOCAL_PATH, "UDS Config File:"},
    };
    for (const Shown& shown : fields) {
        const QString name = setting_names::of(QLatin1String(shown.key));
        // The fields carry a colon at the end that the name of the setting lacks, so it is added
        // for the comparison.
        EXPECT_EQ(name + u':', QLatin1String(shown.text));
        EXPECT_NE(page.findChild<QLineEdit*>(name + u':'), nullptr) << shown.key;
    }

    // The buffer size goes by its section's title.
    const QString memory = setting_names::of(QLatin1String(spk::MEMORY_PREF_TAG));
    EXPECT_EQ(memory, QStringLiteral("Trace Memory Buffer Size"));
    const QList<PreferenceTitle*> titles = page.findChildren<PreferenceTitle*>();
    EXPECT_TRUE(std::ranges::any_of(titles, [&memory](const PreferenceTitle* title) {
        return title->text() == memory + QStringLiteral(" :");
    }));

    // The relay's address and port go by their fields in its dialog, with the dialog's row.
    QDialog* relay = page.openDialog(QStringLiteral("Local Server Data"));
    ASSERT_NE(relay, nullptr);
    const Shown relayFields[] = {
        {spk::LOCAL_SERVER_IP, "Add Ip Adress :"},
        {spk::LOCAL_SERVER_PORT, "Add Port :"},
    };
    for (const Shown& shown : relayFields) {
        EXPECT_NE(relay->findChild<QLineEdit*>(QLatin1String(shown.text)), nullptr) << shown.key;
        // The field's last two characters, " :", are cut off and the row's title is added: "Add
        // Port :" becomes "Add Port (Local Server Data)".
        EXPECT_EQ(setting_names::of(QLatin1String(shown.key)),
                  QLatin1String(shown.text).chopped(2) + QStringLiteral(" (Local Server Data)"));
    }
    relay->reject();
}

} // namespace
} // namespace velmar
