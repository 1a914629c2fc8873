// Every dialog of the application, opened as the application opens it: the keyboard reaches each
// control the mouse operates, and a screen reader names each stop after what it is or does.
#include "boxlink/ui/serial_port_dialog.h"
#include "boxlink/ui/wifi_connect_dialog.h"
#include "boxlink/ui/wifi_setup_dialog.h"
#include "busdb/database_chooser.h"
#include "busdb/ui/database_chooser_dialog.h"
#include "busdb/ui/import_dialogs_widgets.h"
#include "busdb/ui/multiple_dbc_dialog.h"
#include "busdb/ui/node_list_dialog.h"
#include "cards/card_model.h"
#include "cards/ui/get_messagetogo.h"
#include "cards/ui/shared_filter_text.h"
#include "cards/ui/transmit_editor.h"
#include "mainwindow/ui/box_setting_dialog.h"
#include "mainwindow/ui/box_setting_dialogs.h"
#include "mainwindow/ui/main_page_dialogs.h"
#include "settingspage/ui/reset_wait_dialog.h"
#include "shell/ui/application_about_dialog.h"
#include "shell/ui/file_dialog_keys.h"
#include "shell/ui/text_message_box.h"
#include "shell/ui/work_folder_dialog.h"
#include "support/fake_wifi_backend.h"
#include "support/keyboard_reach.h"
#include "support/recording_wifi_notices.h"
#include "support/scripted_import_dialogs.h"
#include "support/tab_reaches_every_control.h"
#include "support/temporary_settings.h"
#include "trace/ui/my_filter_message_dialog.h"
#include "trace/ui/time_stamp_dialog.h"
#include "trace/ui/trace_sheet_dialogs.h"
#include "visualisation/signal_catalog.h"
#include "visualisation/ui/chart_page.h"
#include "visualisation/ui/dash_board.h"
#include "visualisation/ui/hero_chart_widget.h"
#include "visualisation/ui/plot_elements_widget.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <gtest/gtest.h>

#include <functional>

namespace velmar {
namespace {

// Three helpers turn a dialog into a list of problem lines, and an empty list means it passed.
// `shown` takes a widget already in hand, `modal` takes a call that blocks until its dialog ends,
// and `opened` takes a call that returns with its dialog still up; the last two find their dialog
// and hand it to `shown`. The first test adds all these lists together and checks the sum once, at
// its end. The other two keep one dialog open, make its window active and press keys in it,
// comparing the state after each press.
class DialogKeyboardTest : public ::testing::Test {
protected:
    // The host is on screen before a test builds its dialogs, which take it as parent. The key
    // filter goes on the application object, where it sees events before the widgets they are
    // meant for.
    DialogKeyboardTest() {
        host.resize(1280, 800);
        host.show();
        qApp->installEventFilter(&fileDialogKeys);
    }
    // Takes the filter off while it still exists, since members are destroyed after this body has
    // run.
    ~DialogKeyboardTest() override { qApp->removeEventFilter(&fileDialogKeys); }

    // The problems of a dialog that does not block, shown and closed again.
    static QStringList shown(QWidget* dialog) {
        // The events are processed before the check, so that it reads a dialog that has been shown
        // and laid out rather than one just asked to show.
        dialog->show();
        QCoreApplication::processEvents();
        QStringList problems = test::keyboardReachProblems(dialog);
        // The window title tells the dialogs apart once the lines of many are joined into one
        // message. It is read before `close()`, which deletes a dialog that has the
        // delete-on-close attribute.
        for (QString& problem : problems)
            problem.prepend(dialog->windowTitle() + QStringLiteral(": "));
        dialog->close();
        return problems;
    }

    // The problems of the dialog that `open` blocks in, closed once it has been read: a timer of
    // no interval runs in the dialog's own event loop.
    static QStringList modal(const std::function<void()>& open) {
        // This line stays in the result if `open` returns without a visible modal dialog having
        // been met, so a dialog that never came up counts as a problem and not as a pass.
        QStringList problems{QStringLiteral("no dialog blocked")};
        QTimer closer;
        closer.setInterval(0);
        QObject::connect(&closer, &QTimer::timeout, [&] {
            // The timer may fire before the dialog is up, and then simply tries again on its next
            // turn. Each dialog met overwrites `problems`, so one call of `modal` should open one
            // dialog.
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible())
                return;
            problems = shown(dialog);
            // `close()` can be refused: a message box without an escape button ignores it.
            // `reject()` ends the dialog's loop in that case too, and without it `open` would not
            // return.
            dialog->reject();
        });
        // Has to be running before `open` is called, because `open` gives control back once its
        // dialog has ended.
        closer.start();
        open();
        return problems;
    }

    // The problems of the dialog that `open` leaves shown over the host, closed again.
    QStringList opened(const std::function<void()>& open) {
        open();
        QCoreApplication::processEvents();
        // Dialogs that earlier steps closed can still be children of the host, so the search skips
        // hidden ones and takes the first that is visible.
        for (QDialog* dialog : host.findChildren<QDialog*>())
            if (dialog->isVisible())
                return shown(dialog);
        return {QStringLiteral("no dialog shown")};
    }

    test::TabReachesEveryControl tabbing;
    FileDialogKeys fileDialogKeys; // as the program installs it
    test::TemporarySettings settings;
    // Declared last and therefore destroyed first: the dialogs it still owns go with it while the
    // settings and the key filter are alive.
    QWidget host;
};

// Problems are gathered rather than asserted dialog by dialog, so a single run names the faulty
// stops of all the dialogs and one bad dialog does not hide those after it.
TEST_F(DialogKeyboardTest, EveryControlOfEveryDialogIsANamedTabStop) {
    QStringList problems;
    problems << shown(openLinCanVariant(&host, [](std::optional<QString>) {}));
    problems << shown(openDialogFlash(&host, [](bool) {}));
    problems << shown(
        openDialogDownload(&host, QStringLiteral("New velmar Version 1.4.24 is available !!"),
                           {QStringLiteral("faster trace")}, [](bool) {}));
    // With a null port, a restart that does nothing and mode index 0, the box's setting dialogs
    // are built here without a box.
    BoxSettingServices services;
    services.port = [] { return nullptr; };
    services.restartHard = [] {};
    services.boxModeIndex = [] { return 0; };
    BoxSettingDialogs box(services, &host);
    // The operands of `<<` are evaluated from left to right, so each dialog has been closed again
    // before the next one is built.
    problems << shown(box.buildMode()) << shown(box.buildConnectionMode())
             << shown(box.buildCanChannel()) << shown(box.buildLinScheduler())
             << shown(box.buildLinNad()) << shown(box.buildActions())
             << shown(box.buildeditList(QStringLiteral("actions1"), [](std::optional<QString>) {}));
    problems << shown(new TimeStampDialog({QStringLiteral("00:00:01.000")}, &host));
    problems << shown(
        new MyFilterMessageDialog(nullptr, {QStringLiteral("1A0")}, {true}, {}, &host));
    problems << shown(new SerialPortDialog({QStringLiteral("/dev/ttyUSB0")}, {}, &host));
    test::RecordingWifiNotices notices;
    problems << shown(new WifiSetupDialog(nullptr, notices, &host));
    // The one interface is set before the dialog is built, so the backend already has it when the
    // dialog receives it.
    auto wifi = std::make_shared<test::FakeWifiBackend>();
    wifi->interfaces = QStringList{QStringLiteral("wlan0")};
    problems << shown(new SocketConnection(
        wifi, notices, [](std::optional<QTcpSocket*>) {}, &host));
    problems << shown(
        new MultipleDbcDialog({QStringLiteral("a.dbc"), QStringLiteral("b.dbc")}, &host));
    problems << shown(new NodeListDialog({QStringLiteral("Engine")}, {}, true, &host));
    DatabaseChooser chooser;
    test::ScriptedImportDialogs scripted;
    problems << shown(new DatabaseChooserDialog(
        chooser, scripted, [](const QString&) {}, &host));
    problems << shown(new ApplicationAboutDialog(QStringLiteral("1.4.23"), &host));
    problems << shown(ApplicationAboutDialog::licencePage(&host));
    problems << shown(new TextMessageBox(QMessageBox::Information,
                                         QStringLiteral("Settings import"),
                                         QStringLiteral("24 settings imported"), &host));
    problems << shown(new WorkFolderPicker(&host, QDir::tempPath()));

    SharedFilterText filterText;
    problems << shown(new GetMessagetogo({QStringLiteral("Engine 0x1A0")}, {0},
                                         {QStringLiteral("1A0")}, filterText, &host));
    // One message with one field, consistent in itself: `id` 0x1A0 is the number that `idText`
    // spells "1A0", and `dlc` 2 agrees with the two zero bytes handed to the editor below.
    CardMessage engine;
    engine.header = QStringLiteral("Engine");
    engine.id = 0x1A0;
    engine.dlc = 2;
    engine.idText = QStringLiteral("1A0");
    engine.fieldLines = {QStringLiteral("Speed  :   16")};
    engine.initLines = {QStringLiteral("Speed  :   0")};
    engine.fields = {CardField{QStringLiteral("Speed  "), QStringLiteral("Speed"), 16}};
    problems << shown(new TransmitEditor(engine, {QStringLiteral("Speed  :    0")},
                                         QStringLiteral("ID :  0x1A0"), QByteArray(2, '\0'),
                                         TimerSource::system(), &host));
    // One catalog with a single message and signal serves the plot dialog and both pages below.
    SignalCatalog catalog;
    catalog.messages = {
        {QStringLiteral("Engine"), 0x1A0, {}, false, {QStringLiteral("Speed  :   16")}, {16}}};
    problems << shown(new PlotElementsWidget(catalog, QStringLiteral("Plot 1"),
                                             QStringLiteral("plot1"), QStringLiteral("plotName1"),
                                             0, {}, &host));
    problems << shown(new HeroChartWidget(2, QStringLiteral("EngineSpeed"),
                                          {{QStringLiteral("3 digit"), 4}}, &host));
    // Both pages are built before the first pass of the loop. The casts give the braced list one
    // element type, which the loop needs to deduce it.
    for (QWidget* page :
         {static_cast<QWidget*>(new ChartPage(catalog, {}, {}, &host)),
          static_cast<QWidget*>(new DashBoard(catalog, {}, {}, TimerSource::system(), &host))}) {
        // A child widget would otherwise be drawn inside the host. The flag makes it a window of
        // its own, which can be shown and closed like the dialogs.
        page->setWindowFlag(Qt::Window);
        page->resize(800, 600);
        problems << shown(page);
    }

    TraceSheetDialogs trace(&host);
    problems << modal([&] { trace.getAllToBeSave(); });
    problems << modal([&] { trace.confirmReplaceUnsavedRecords(); });
    ImportDialogsWidgets imports(&host, [](const QString&) {});
    problems << modal([&] { imports.openOldFile(QStringLiteral("demo_can.dbc"), false); });
    // These two calls return while their dialog is still up, so they go through `opened`; in
    // `modal` the timer would get no event loop to run in.
    problems << opened([&] {
        imports.showProgress(QStringLiteral("Import"), QStringLiteral("converting"), [] {});
    });
    // Relies on the progress dialog having been closed by the step before: `opened` reads the
    // first visible dialog, which could otherwise be that one.
    problems << opened([&] {
        imports.showMessage(QStringLiteral("Import"), QStringLiteral("The file cannot be read."));
    });
    problems << modal([&] { confirmClose(&host); });
    problems << modal([&] { ResetWaitDialog::confirmReset(&host); });

    EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
}

// The buttons drawn inside fields answer keys: the filter's magnifier puts the focus in its field
// from anywhere in the dialog, the box's Wifi settings empty the SSID and show the password.
TEST_F(DialogKeyboardTest, TheButtonsInsideFieldsAnswerTheirKeys) {
    auto* filter =
        new MyFilterMessageDialog(nullptr, {QStringLiteral("1A0"), QStringLiteral("2B0")},
                                  {true, true}, QStringLiteral("A"), &host);
    // `close()` at the end of the block deletes the dialog. If an assertion leaves the test early,
    // the host deletes it as its parent.
    filter->setAttribute(Qt::WA_DeleteOnClose);
    filter->show();
    filter->activateWindow();
    // A widget reports `hasFocus()` only in the active window, so the focus checks below mean
    // nothing until the window system has activated this one.
    ASSERT_TRUE(QTest::qWaitForWindowActive(filter));
    auto* list = filter->findChild<QListWidget*>();
    ASSERT_NE(list, nullptr);
    // The focus starts outside the search field, so that finding it there after Ctrl+F is the
    // key's doing.
    list->setFocus();
    QTest::keyClick(list, Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(filter->searchField()->hasFocus());
    // The "A" given to the constructor is selected as a whole, so typing replaces the old filter
    // text.
    EXPECT_EQ(filter->searchField()->selectedText(), QStringLiteral("A"));
    filter->close();

    test::RecordingWifiNotices notices;
    auto* wifi = new WifiSetupDialog(nullptr, notices, &host);
    wifi->setAttribute(Qt::WA_DeleteOnClose);
    wifi->show();
    wifi->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(wifi));
    auto* ssid = wifi->findChild<QLineEdit*>(QStringLiteral("ssidField"));
    auto* password = wifi->findChild<QLineEdit*>(QStringLiteral("passwordField"));
    ASSERT_TRUE(ssid && password);
    // The field is filled first, since an empty field after Ctrl+U would prove nothing if it had
    // been empty before.
    ssid->setText(QStringLiteral("workshop"));
    ssid->setFocus();
    QTest::keyClick(ssid, Qt::Key_U, Qt::ControlModifier);
    EXPECT_EQ(ssid->text(), QString());
    password->setFocus();
    ASSERT_EQ(password->echoMode(), QLineEdit::Password);
    QTest::keyClick(password, Qt::Key_F8, Qt::AltModifier);
    EXPECT_EQ(password->echoMode(), QLineEdit::Normal);
    // The same key switches back: Password, then Normal after the first press, then Password
    // again.
    QTest::keyClick(password, Qt::Key_F8, Qt::AltModifier);
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
    wifi->close();
}

// In the file dialog's list F4 sorts by the next column, round to the first, and Shift+F4 turns the
// order round, as clicks on the column titles do.
TEST_F(DialogKeyboardTest, TheFileDialogsListSortsOnKeys) {
    auto* picker = new WorkFolderPicker(&host, QDir::tempPath());
    picker->setAttribute(Qt::WA_DeleteOnClose);
    picker->show();
    picker->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(picker));
    // "treeView" is the object name Qt's own file dialog gives its detail list. That list is
    // hidden in the plain list mode, hence the check that it is visible.
    auto* view = picker->findChild<QTreeView*>(QStringLiteral("treeView"));
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->isVisible());
    view->setFocus();
    QHeaderView* header = view->header();
    ASSERT_EQ(header->sortIndicatorSection(), 0);
    QList<int> shownColumns;
    // Holds the logical indexes of the columns on screen, the same numbering
    // `sortIndicatorSection()` uses. Hidden columns are left out because the key is expected to
    // step over them.
    for (int column = 0; column < header->count(); ++column)
        if (!header->isSectionHidden(column))
            shownColumns.append(column);
    ASSERT_GE(shownColumns.size(), 2);

    QTest::keyClick(view, Qt::Key_F4);
    EXPECT_EQ(header->sortIndicatorSection(), shownColumns[1]);
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::AscendingOrder);
    QTest::keyClick(view, Qt::Key_F4, Qt::ShiftModifier);
    EXPECT_EQ(header->sortIndicatorSection(), shownColumns[1]);
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::DescendingOrder);
    QTest::keyClick(view, Qt::Key_F4, Qt::ShiftModifier);
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::AscendingOrder);
    // One F4 has already moved the sorting to the second shown column, so counting starts at 2 and
    // one press fewer than there are columns leads round to the first. With four shown columns,
    // three presses go from position 1 to 2, 3 and 0; with two, a single press goes from 1 to 0.
    for (qsizetype press = 2; press <= shownColumns.size(); ++press)
        QTest::keyClick(view, Qt::Key_F4);
    EXPECT_EQ(header->sortIndicatorSection(), shownColumns[0]);
    picker->close();
}

} // namespace
} // namespace velmar
