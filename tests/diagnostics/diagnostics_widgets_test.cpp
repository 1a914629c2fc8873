#include "diagnostics/diagnose_service_file.h"
#include "diagnostics/diagnose_service_tree.h"
#include "diagnostics/ui/diagnose_drawer_view.h"
#include "diagnostics/ui/diagnose_service_widget.h"
#include "diagnostics/ui/diagnose_window_host.h"

#include "shell/app_theme.h"
#include "shell/shell_keys.h"
#include "shell/theme_settings.h"
#include "shell/ui/show_toast.h"
#include "support/accessible_names.h"
#include "support/keyboard_reach.h"
#include "support/control_contrast.h"
#include "support/temporary_settings.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QLabel>
#include <QListWidget>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace velmar {
namespace {

class DrawerViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        PrefService::setString(QLatin1String(APPL_WORK_LOCAL_PATH), settings.folder());
        QDir().mkpath(DiagnoseServiceFile::folder());
        window.resize(600, 800);
    }
    test::TemporarySettings settings;
    QWidget window;
};

TEST_F(DrawerViewTest, OpensReadableEntriesAndRefusesCorruptedFiles) {
    auto* view = new DiagnoseDrawerView(&window);
    QSignalSpy opened(view, &DiagnoseDrawerView::entryOpened);
    view->findChild<QPushButton*>(QStringLiteral("entry0"))->click();
    ASSERT_EQ(opened.size(), 1); // no file yet: the editor makes it
    EXPECT_EQ(opened.first().at(0).value<DiagnoseEntry>().name, QStringLiteral("default_diagnose"));

    const QString path = *DiagnoseServiceFile::pathFor(QStringLiteral("default_diagnose"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("{broken");
    file.close();
    view->openEntry(0);
    EXPECT_EQ(opened.size(), 1);
    ASSERT_TRUE(ShowToast::current(&window));
    EXPECT_EQ(ShowToast::current(&window)->text(),
              QStringLiteral("file  ") + path + QStringLiteral("   is corrupted"));
}

TEST_F(DrawerViewTest, EditModeTurnsThePenIntoDelete) {
    PrefService::setStringList(QStringLiteral("drawerName"), {"a", "b"});
    PrefService::setStringList(QStringLiteral("drawerType"), {"UDS", "RAW_BYTES"});
    auto* view = new DiagnoseDrawerView(&window);
    view->toggleEditMode();
    EXPECT_TRUE(view->drawerEditMode());
    view->editEntry(0);
    EXPECT_EQ(view->drawer().drawerName(), QStringList{"b"});
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // the old tiles go
    EXPECT_TRUE(view->findChild<QPushButton*>(QStringLiteral("entry0")));
    EXPECT_FALSE(view->findChild<QPushButton*>(QStringLiteral("entry1")));
}

// A screen reader says what each control of the drawer does: the icon row's edit mode, import and
// add, and each entry's name and icon, which renames the entry, or deletes it in edit mode.
TEST_F(DrawerViewTest, EveryControlTheKeyboardReachesSaysWhatItDoes) {
    PrefService::setStringList(QStringLiteral("drawerName"), {"a", "b"});
    PrefService::setStringList(QStringLiteral("drawerType"), {"UDS", "RAW_BYTES"});
    auto* view = new DiagnoseDrawerView(&window);
    const auto name = [view](const char* objectName) {
        auto* control = view->findChild<QWidget*>(QLatin1String(objectName));
        return control ? QAccessible::queryAccessibleInterface(control)->text(QAccessible::Name)
                       : QStringLiteral("(none)");
    };
    EXPECT_EQ(test::controlsWithoutAName(view), QStringList());
    EXPECT_EQ(test::keyboardReachProblems(view), QStringList());
    EXPECT_EQ(name("editMode"), QStringLiteral("edit mode"));
    EXPECT_EQ(name("import"), QStringLiteral("import from Diagnose_Files Directory"));
    EXPECT_EQ(name("add"), QStringLiteral("add new service"));
    EXPECT_EQ(name("entry1"), QStringLiteral("b"));
    EXPECT_EQ(name("edit1"), QStringLiteral("rename b"));

    view->toggleEditMode();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // the old tiles go
    EXPECT_EQ(test::controlsWithoutAName(view), QStringList());
    EXPECT_EQ(test::keyboardReachProblems(view), QStringList());
    EXPECT_EQ(name("edit1"), QStringLiteral("delete b"));
}

// The icon row's figures are white on the "light" theme and black on the dark one, each on a disc
// it reads on by 3:1; a theme switch, which reaches the drawer as a new palette, recolours them.
TEST_F(DrawerViewTest, TheIconRowIsWhiteOnTheLightThemeAndBlackOnTheDarkOne) {
    auto* view = new DiagnoseDrawerView(&window);
    window.show();
    const QPalette before = QApplication::palette();
    for (const char* theme : {ThemeSettings::lightTheme, ThemeSettings::darkTheme}) {
        SCOPED_TRACE(theme);
        PrefService::setString(QLatin1String(APPL_THEME), QLatin1String(theme));
        QApplication::setPalette(
            AppTheme::fromType(ThemeSettings::typeFor(QLatin1String(theme))).palette());
        QCoreApplication::processEvents();
        const QColor figure = QLatin1String(theme) == QLatin1String(ThemeSettings::lightTheme)
                                  ? QColor(Qt::white)
                                  : QColor(Qt::black);
        for (const char* name : {"editMode", "import", "add"}) {
            auto* button = view->findChild<QToolButton*>(QLatin1String(name));
            ASSERT_NE(button, nullptr) << name;
            const QImage icon = button->icon().pixmap(DiagnoseDrawerView::ROW_ICON_SIZE).toImage();
            // The disc's middle: the disc and the figure alone.
            const QRect middle = icon.rect().adjusted(icon.width() / 5, icon.height() / 5,
                                                      -icon.width() / 5, -icon.height() / 5);
            const test::InkMeasure measure = test::measureInk(icon.copy(middle));
            EXPECT_GE(measure.ratio, ColorUtils::READABLE) << name;
            int figurePixels = 0;
            for (int y = 0; y < icon.height(); ++y)
                for (int x = 0; x < icon.width(); ++x)
                    figurePixels += icon.pixel(x, y) == figure.rgba() ? 1 : 0;
            EXPECT_GT(figurePixels, 20) << name;
        }
    }
    QApplication::setPalette(before);
}

// The window's host against a stand-in main window server.
// The keyboard does with the services what the mouse does: Enter or Space on the tree's current
// line sends its service, as a click does, and the context menu key on an answer clears its
// service's answers, as a long press does. The tree and the header's icon buttons are named for a
// screen reader.
TEST_F(DrawerViewTest, TheKeyboardSendsAServiceAndClearsItsAnswers) {
    OrderedMap<QString, QStringList> groups;
    groups.insert("ReadDataByIdentifier",
                  {"- UDS Service DID : 22 FF F0 ", "- UDS Service DID : 22 FF F1 "});
    groups.insert("WriteDataByIdentifier_switch", {"- UDS Service DID : 2E FF F0"}); // the last
    DiagnoseInstance instance;
    QList<QByteArray> sent;
    ItemStateFull state(std::move(groups), instance,
                        [&sent](const QByteArray& command) { sent.append(command); });
    state.initState();
    auto* services = new DiagnoseServiceWidget(state, &window);
    window.show();
    QTreeWidget* tree = services->tree();
    EXPECT_EQ(QAccessible::queryAccessibleInterface(tree)->text(QAccessible::Name),
              QStringLiteral("Diagnose Services"));
    for (const char* name : {"runAll", "load", "save"}) {
        auto* button = services->findChild<QToolButton*>(QLatin1String(name));
        ASSERT_NE(button, nullptr) << name;
        EXPECT_FALSE(
            QAccessible::queryAccessibleInterface(button)->text(QAccessible::Name).isEmpty())
            << name;
    }
    tree->setFocus(Qt::TabFocusReason);
    tree->setCurrentItem(tree->topLevelItem(0)->child(1));
    QTest::keyClick(tree, Qt::Key_Return);
    ASSERT_EQ(sent.size(), 1);
    tree->setCurrentItem(tree->topLevelItem(0)->child(0));
    QTest::keyClick(tree, Qt::Key_Space);
    ASSERT_EQ(sent.size(), 2);
    EXPECT_NE(sent[0], sent[1]) << "each line its own request";

    state.onResponse(QStringLiteral("HEX : 62"));
    NewItemPtr service = state.items().at(0)->children.at(0);
    ASSERT_EQ(service->children.size(), 1);
    QTreeWidgetItem* answer = tree->topLevelItem(0)->child(0)->child(0);
    ASSERT_NE(answer, nullptr);
    tree->setCurrentItem(answer);
    QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, QPoint(1, 1), QPoint(1, 1));
    QCoreApplication::sendEvent(tree, &menuKey);
    EXPECT_TRUE(state.items().at(0)->children.at(0)->children.isEmpty());
}

TEST(DiagnoseWindowHostTest, TalksToTheMainWindow) {
    QLocalServer server;
    ASSERT_TRUE(server.listen(newWindowServerName()));
    qputenv(WINDOW_SERVER_ENVIRONMENT, server.fullServerName().toLocal8Bit());
    SecondaryWindowRole role;
    role.windowId = 4;
    role.args1 = QStringLiteral("engine");
    role.args2 = QStringLiteral("1");
    role.handler = 2;
    auto host = std::make_unique<DiagnoseWindowHost>(role);
    ASSERT_TRUE(server.waitForNewConnection(5000));
    QLocalSocket* main = server.nextPendingConnection();

    host->findChild<QPushButton*>(QStringLiteral("makeActive"))->click();
    host->sendToBox(QStringLiteral("RAW_BYTES0102"));
    QByteArray input;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            input += main->readAll();
            return input.count('\n') == 3;
        },
        5000));
    const QList<QByteArray> lines = input.trimmed().split('\n');
    EXPECT_EQ(WindowMessage::decode(lines.at(0))->argument.toInt(), 4);
    EXPECT_EQ(WindowMessage::decode(lines.at(1))->argument, (QJsonArray{"1", "4"}));
    EXPECT_EQ(WindowMessage::decode(lines.at(2))->argument.toString(), "RAW_BYTES0102");

    QSignalSpy data(host.get(), &DiagnoseWindowHost::dataReceived);
    main->write(WindowMessage{QStringLiteral("Data"), QJsonArray{0x22, 0xF0}}.encode());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !data.isEmpty(); }, 5000));
    EXPECT_EQ(host->findChild<QListWidget*>(QStringLiteral("receivedData"))->item(0)->text(),
              QStringLiteral("22 F0"));
    qunsetenv(WINDOW_SERVER_ENVIRONMENT);
}

// The main window's end of the link in a process of its own (tests/diagnostics/
// main_window_peer_program.cpp): it reports each message it receives as a line.
class MainWindowPeer {
public:
    MainWindowPeer() {
        _process.setProgram(QStringLiteral(MAIN_WINDOW_PEER_PROGRAM));
        _process.setArguments({_name});
        _process.start();
    }
    ~MainWindowPeer() {
        _process.kill();
        _process.waitForFinished();
    }

    bool listening() { return nextLine() == QStringLiteral("listening"); }
    QString serverName() const { return _name; }
    // The next line the peer wrote; empty when none came. The window's side goes on meanwhile.
    QString nextLine() {
        if (!QTest::qWaitFor([this] { return _process.canReadLine(); }, 5000))
            return {};
        return QString::fromUtf8(_process.readLine()).trimmed();
    }
    // Ends the peer as a crash or `kill -9` ends it: nothing of it runs to close the link.
    bool killHard() {
        _process.kill();
        return _process.waitForFinished(5000) && _process.exitStatus() == QProcess::CrashExit;
    }

private:
    QString _name = newWindowServerName();
    QProcess _process;
};

class DiagnoseWindowLinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        PrefService::setString(QLatin1String(APPL_WORK_LOCAL_PATH), settings.folder());
        QDir().mkpath(DiagnoseServiceFile::folder());
        role.windowId = 3;
        role.args1 = QStringLiteral("engine");
        role.args2 = QStringLiteral("0");
    }
    void TearDown() override { qunsetenv(WINDOW_SERVER_ENVIRONMENT); }

    // The window's content as the program builds it, shown.
    std::unique_ptr<QWidget> openWindow() {
        std::unique_ptr<QWidget> window(makeDiagnoseWindowContent(role, nullptr));
        window->resize(1000, 700);
        window->show();
        return window;
    }
    static QString toastText(const QWidget* window) {
        const ShowToast* toast = ShowToast::current(window);
        return toast ? toast->text() : QString();
    }
    static void click(QWidget* window, const char* name) {
        auto* control = window->findChild<QAbstractButton*>(QLatin1String(name));
        ASSERT_NE(control, nullptr) << name;
        control->click();
    }

    test::TemporarySettings settings;
    SecondaryWindowRole role;
};

// The main program killed (no clean close): its end of the link goes with it, and the window
// says so, refusing what it would send with that reason.
TEST_F(DiagnoseWindowLinkTest, AWindowWhoseMainWindowIsKilledSaysSoAndRefusesToSend) {
    MainWindowPeer peer;
    ASSERT_TRUE(peer.listening());
    qputenv(WINDOW_SERVER_ENVIRONMENT, peer.serverName().toLocal8Bit());
    const std::unique_ptr<QWidget> window = openWindow();
    auto* host = qobject_cast<DiagnoseWindowHost*>(window.get());
    ASSERT_NE(host, nullptr);
    QSignalSpy linkEnded(&host->client(), &WindowClient::disconnectedFromMainWindow);
    const auto noticeShown = [&window] {
        const auto* notice = window->findChild<QLabel*>(QStringLiteral("linkNotice"));
        return notice && notice->isVisible() ? notice->text() : QString();
    };
    EXPECT_EQ(peer.nextLine(), QStringLiteral("HELLO 3"));
    EXPECT_EQ(noticeShown(), QString());
    click(window.get(), "readAll"); // the default file's read service 22F010, 3 bytes
    const QString command = peer.nextLine();
    EXPECT_TRUE(command.startsWith(QStringLiteral("DataToSend SEND_MESSAGEchannel00003")) &&
                command.endsWith(QStringLiteral("22F010")))
        << command.toStdString();
    EXPECT_EQ(toastText(window.get()), QString());

    ASSERT_TRUE(peer.killHard());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !linkEnded.isEmpty(); }, 5000));
    EXPECT_EQ(noticeShown(),
              QStringLiteral("The Velmar main window has ended: this window cannot send to "
                             "VelmarBox or receive its responses. Its data can still be saved."));
    click(window.get(), "readAll");
    EXPECT_EQ(toastText(window.get()),
              QStringLiteral("The Velmar main window has ended: nothing was read"));
    click(window.get(), "writeAll");
    EXPECT_EQ(toastText(window.get()),
              QStringLiteral("The Velmar main window has ended: nothing was written"));
    click(window.get(), "makeActive");
    EXPECT_EQ(toastText(window.get()),
              QStringLiteral("The Velmar main window has ended: the responses cannot be routed "
                             "here"));
}

// Started without a main window to reach (by hand, or the main window was gone already).
TEST_F(DiagnoseWindowLinkTest, AWindowWithoutAMainWindowSaysSoFromTheStart) {
    qunsetenv(WINDOW_SERVER_ENVIRONMENT);
    const std::unique_ptr<QWidget> window = openWindow();
    const auto* notice = window->findChild<QLabel*>(QStringLiteral("linkNotice"));
    EXPECT_TRUE(
        notice && notice->isVisible() &&
        notice->text().startsWith(QStringLiteral("No Velmar main window can be reached: ")));
    click(window.get(), "writeAll");
    EXPECT_EQ(toastText(window.get()),
              QStringLiteral("No Velmar main window can be reached: nothing was written"));
}

} // namespace
} // namespace velmar
