#include "diagnostics/diagnose_service_file.h"
#include "diagnostics/secondary_windows.h"
#include "diagnostics/ui/data_block_editor_dialog.h"
#include "diagnostics/ui/diagnose_window_host.h"
#include "diagnostics/window_message.h"

#include "shell/shell_keys.h"
#include "shell/ui/long_press_button.h"
#include "shell/ui/show_toast.h"
#include "support/accessible_names.h"
#include "support/keyboard_reach.h"
#include "support/manual_timer_source.h"
#include "support/qt_print.h"
#include "support/temporary_settings.h"
#include "support/widget_walk.h"

#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QDir>
#include <QHelpEvent>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QLocalServer>
#include <QLocalSocket>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QToolTip>

#include <gtest/gtest.h>

namespace velmar {
namespace {

class EditorWidgetsTest : public ::testing::Test {
protected:
    void SetUp() override {
        PrefService::setString(QLatin1String(APPL_WORK_LOCAL_PATH), settings.folder());
        PrefService::setString(QStringLiteral("ISOTP_TAG"), QStringLiteral("0x500/0x501"));
    }

    static void click(QWidget* root, const char* name) {
        auto* button = root->findChild<QToolButton*>(QLatin1String(name));
        ASSERT_TRUE(button) << name;
        button->click();
    }

    // Lets the layouts, and the cells whose height follows their width, come to rest.
    static void settle() {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

    // The entry "engine": 50 one-byte entries where the file says 10 bytes, so that every layout
    // of its grid says the layout is too long.
    static void writeTooLongEntry() {
        DiagnoseServiceFileContent content = DiagnoseServiceFile::udsDefault(false);
        content.lengthInBytes = QStringLiteral("10");
        QDir().mkpath(DiagnoseServiceFile::folder());
        ASSERT_TRUE(DiagnoseServiceFile::write(
            *DiagnoseServiceFile::pathFor(QStringLiteral("engine")), content));
    }

    test::TemporarySettings settings;
    DiagnoseInstance instance;
    QStringList sent;
};

// A cell's width-to-height ratio follows the column count on a wide page; a narrow page shows four
// columns of square cells.
TEST_F(EditorWidgetsTest, GridCellsTakeTheRatioOfTheirColumnCount) {
    struct Case {
        int pageWidth;
        std::vector<const char*> zooms;
        int columns;
        double ratio;
    };
    const Case cases[] = {
        {300, {}, 4, 1},
        {800, {}, 8, 2},
        {800, {"zoomIn"}, 12, 2},
        {800, {"zoomIn", "zoomIn"}, 16, 1.5},
        {800, {"zoomOut"}, 4, 4},
        {800, {"zoomOut", "zoomOut"}, 2, 8},
        {800, {"zoomOut", "zoomOut", "zoomOut"}, 1, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pageWidth << " wide, " << c.columns << " columns");
        QWidget host;
        host.resize(1000, 600);
        DataBlockEditorView* view =
            makeDataBlockEditorView(DiagnoseEntry{QStringLiteral("engine"), QStringLiteral("UDS")},
                                    instance, {}, DataBlockEditorView::Place::Dialog, &host);
        view->setGeometry(0, 0, c.pageWidth, 600);
        host.show();
        settle();
        for (const char* zoom : c.zooms)
            click(view, zoom);
        settle();
        EXPECT_EQ(view->cellRatio(), c.ratio);
        auto cell = [view](int index) { return view->entryField(index)->parentWidget(); };
        ASSERT_TRUE(view->entryField(c.columns));
        // The last cell of the first row, then the first of the second.
        EXPECT_EQ(cell(c.columns - 1)->y(), cell(0)->y());
        EXPECT_EQ(cell(c.columns)->x(), cell(0)->x());
        EXPECT_GT(cell(c.columns)->y(), cell(0)->y());
        for (int i = 0; i <= c.columns; ++i) {
            const QSize size = cell(i)->size();
            EXPECT_NEAR(size.height(), size.width() / c.ratio, 1) << "cell " << i;
        }
    }
}

// An entry whose layout needs more bytes than its file states opens and says so: the toast of the
// grid's first layout gives way to the one of the page's first width while the dialog shows its
// children, the first toast among them.
TEST_F(EditorWidgetsTest, AnEntryWhoseLayoutIsTooLongOpensAndSaysSo) {
    writeTooLongEntry();
    test::ManualTimerSource timers;
    DataBlockEditorDialog dialog(DiagnoseEntry{QStringLiteral("engine"), QStringLiteral("UDS")},
                                 instance, {}, nullptr, timers);
    dialog.resize(800, 600);
    dialog.show();
    settle();
    ASSERT_NE(ShowToast::current(&dialog), nullptr);
    EXPECT_EQ(ShowToast::current(&dialog)->text(), QLatin1String(DataBlockEditor::LOAD_TOO_LONG));
    EXPECT_EQ(dialog.findChildren<ShowToast*>().size(), 1);
    EXPECT_EQ(dialog.view().cellRatio(), 2); // eight columns on the page's first width
}

// A page narrowed below 500 px lays its grid out anew, and says again that the layout is too long,
// while its resize is handled, which may be inside a walk over every widget of the application (a
// theme switch's): the walk must find each widget of its list still there.
TEST_F(EditorWidgetsTest, AGridRebuiltInAResizeLeavesAWalkOverTheWidgetsNoneDeleted) {
    writeTooLongEntry();
    QWidget host;
    host.resize(1000, 600);
    DataBlockEditorView* view =
        makeDataBlockEditorView(DiagnoseEntry{QStringLiteral("engine"), QStringLiteral("UDS")},
                                instance, {}, DataBlockEditorView::Place::Dialog, &host);
    view->setGeometry(0, 0, 800, 600);
    host.show();
    settle();
    ASSERT_EQ(view->cellRatio(), 2); // eight columns
    const QPointer<QLineEdit> field = view->entryField(0);
    const QPointer<ShowToast> toast = ShowToast::current(&host);
    ASSERT_TRUE(field && toast);

    const QStringList deleted =
        test::widgetsDeletedDuringAWalk([&] { view->setGeometry(0, 0, 450, 600); });
    EXPECT_TRUE(deleted.isEmpty()) << deleted.join(", ").toStdString();
    EXPECT_EQ(view->cellRatio(), 1); // four columns of square cells
    ASSERT_NE(view->entryField(0), nullptr);
    EXPECT_NE(view->entryField(0), field.data());
    ASSERT_NE(ShowToast::current(&host), nullptr);
    EXPECT_NE(ShowToast::current(&host), toast.data());
    EXPECT_EQ(ShowToast::current(&host)->text(), QLatin1String(DataBlockEditor::LOAD_TOO_LONG));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(field.isNull() && toast.isNull()); // gone once control is back in the event loop
}

// The controls' and the cells' tooltips wait 750 ms; a cell's names its entry, in red once the
// entry has been changed.
TEST_F(EditorWidgetsTest, TooltipsShowAfterTheirDelay) {
    test::ManualTimerSource timers;
    DataBlockEditorDialog dialog(DiagnoseEntry{QStringLiteral("engine"), QStringLiteral("UDS")},
                                 instance, {}, nullptr, timers);
    dialog.resize(800, 600);
    dialog.show();
    settle();
    auto askAndWait = [&timers](QWidget* widget) {
        QHelpEvent help(QEvent::ToolTip, QPoint(3, 3), widget->mapToGlobal(QPoint(3, 3)));
        QApplication::sendEvent(widget, &help);
        timers.advance(std::chrono::milliseconds(749));
        EXPECT_FALSE(QToolTip::isVisible());
        timers.advance(std::chrono::milliseconds(1));
        EXPECT_TRUE(QToolTip::isVisible());
        const QString text = QToolTip::text();
        // hideText() lets the tip linger on a real timer; close it at once.
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->objectName() == QLatin1String("qtooltip_label"))
                window->hide();
        return text;
    };
    const std::pair<const char*, const char*> controls[] = {
        {"openInNewWindow", "open in new window"},
        {"save", "save data"},
        {"load", "load data(longpress to open with editor)"},
        {"readAll", "read All"},
        {"writeAll", "write All"}};
    for (const auto& [name, tooltip] : controls)
        EXPECT_EQ(askAndWait(dialog.findChild<QToolButton*>(QLatin1String(name))),
                  QLatin1String(tooltip));
    EXPECT_EQ(askAndWait(dialog.findChild<QWidget*>(QStringLiteral("hexSwitch"))),
              QStringLiteral("integer/HEX"));

    QLineEdit* first = dialog.view().entryField(0);
    const QString title = first->parentWidget()->findChild<QLabel*>()->text();
    ASSERT_FALSE(title.isEmpty());
    QString tip = askAndWait(first);
    EXPECT_TRUE(tip.contains(title) && tip.contains(QStringLiteral("black"))) << tip.toStdString();
    QTest::keyClicks(first, QStringLiteral("1"));
    tip = askAndWait(first);
    EXPECT_TRUE(tip.contains(title) && tip.contains(QStringLiteral("red"))) << tip.toStdString();
}

// Receives the files the editor asks the desktop to open.
class OpenedFiles : public QObject {
    Q_OBJECT
public:
    OpenedFiles() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open"); }
    ~OpenedFiles() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    QStringList paths;

public slots:
    void open(const QUrl& url) { paths.append(url.toLocalFile()); }
};

// "Load" is a long-press control like the others: a tap (a click, Space, Enter) reads the file
// again, over what was typed; a long press (the mouse or Space held, the context menu key) opens
// the file in the desktop's program for it, and reads nothing.
TEST_F(EditorWidgetsTest, LoadReadsTheFileAgainOnATapAndOpensItOnALongPress) {
    ASSERT_TRUE(QDir().mkpath(DiagnoseServiceFile::folder()));
    const QString path = *DiagnoseServiceFile::pathFor(QStringLiteral("engine"));
    ASSERT_TRUE(DiagnoseServiceFile::write(path, DiagnoseServiceFile::udsDefault(false)));
    const auto hold = [](test::ManualTimerSource& timers, auto press, auto release) {
        press();
        timers.advance(std::chrono::milliseconds(LongPressButton::LONG_PRESS_MS));
        release();
    };
    struct Case {
        const char* how;
        bool longPress;
        std::function<void(test::ManualTimerSource&, QWidget*)> operate;
    };
    const Case cases[] = {
        {"click", false, [](auto&, QWidget* load) { QTest::mouseClick(load, Qt::LeftButton); }},
        {"Space", false, [](auto&, QWidget* load) { QTest::keyClick(load, Qt::Key_Space); }},
        {"Enter", false, [](auto&, QWidget* load) { QTest::keyClick(load, Qt::Key_Return); }},
        {"mouse held", true,
         [hold](test::ManualTimerSource& timers, QWidget* load) {
             hold(
                 timers, [load] { QTest::mousePress(load, Qt::LeftButton); },
                 [load] { QTest::mouseRelease(load, Qt::LeftButton); });
         }},
        {"Space held", true,
         [hold](test::ManualTimerSource& timers, QWidget* load) {
             hold(
                 timers, [load] { QTest::keyPress(load, Qt::Key_Space); },
                 [load] { QTest::keyRelease(load, Qt::Key_Space); });
         }},
        {"context menu key", true,
         [](auto&, QWidget* load) {
             QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, QPoint(1, 1),
                                       load->mapToGlobal(QPoint(1, 1)));
             QCoreApplication::sendEvent(load, &menuKey);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        test::ManualTimerSource timers;
        DataBlockEditorDialog dialog(DiagnoseEntry{QStringLiteral("engine"), QStringLiteral("UDS")},
                                     instance, {}, nullptr, timers);
        dialog.resize(800, 600);
        dialog.show();
        settle();
        QLineEdit* first = dialog.view().entryField(0);
        ASSERT_TRUE(first);
        ASSERT_EQ(first->text(), QStringLiteral("255"));
        first->clear();
        QTest::keyClicks(first, QStringLiteral("7"));
        auto* load = dialog.findChild<QToolButton*>(QStringLiteral("load"));
        ASSERT_TRUE(load);
        load->setFocus(Qt::TabFocusReason);
        OpenedFiles opened;
        c.operate(timers, load);
        settle();
        EXPECT_EQ(opened.paths, c.longPress ? QStringList{path} : QStringList());
        ASSERT_TRUE(dialog.view().entryField(0));
        EXPECT_EQ(dialog.view().entryField(0)->text(),
                  c.longPress ? QStringLiteral("7") : QStringLiteral("255"));
    }
}

TEST_F(EditorWidgetsTest, TheUdsDialogClampsReadsAndFillsItsFields) {
    DataBlockEditorDialog dialog(DiagnoseEntry{QStringLiteral("engine"), QStringLiteral("UDS")},
                                 instance, [this](const QString& command) {
                                     sent.append(command);
                                     return DataBlockEditor::Refusal();
                                 });
    dialog.resize(800, 600);
    dialog.show();
    EXPECT_EQ(test::keyboardReachProblems(&dialog), QStringList());
    QLineEdit* first = dialog.view().entryField(0);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->text(), QStringLiteral("255"));
    first->clear();
    QTest::keyClicks(first, QStringLiteral("300"));
    EXPECT_EQ(first->text(), QStringLiteral("255"));
    QTest::keyClicks(first, QStringLiteral("x")); // refused by the number rule
    EXPECT_EQ(first->text(), QStringLiteral("255"));

    click(&dialog, "readAll");
    EXPECT_EQ(sent, QStringList{"SEND_MESSAGEchannel000030000050022F010"});
    QList<qint64> response{0x22, 0xF0, 0x10};
    for (int i = 0; i < 50; ++i)
        response.append(i);
    dialog.onProtocolData(response); // not this editor's kind
    EXPECT_EQ(dialog.view().entryField(7)->text(), QStringLiteral("255"));
    dialog.onUdsResponse(response);
    EXPECT_EQ(dialog.view().entryField(7)->text(), QStringLiteral("7"));

    EXPECT_EQ(dialog.view().gridColumns(), 8);
    click(&dialog, "zoomIn");
    EXPECT_EQ(dialog.view().gridColumns(), 12);

    click(&dialog, "openInNewWindow");
    EXPECT_EQ(dialog.result(), DataBlockEditorDialog::OPEN_IN_WINDOW);
}

// Without a box (no writer, or a writer whose link is closed) "Read" and "Write" say so.
TEST_F(EditorWidgetsTest, ReadAndWriteWithoutABoxSayNothingWasSent) {
    const DiagnoseEntry entries[] = {{QStringLiteral("engine"), QStringLiteral("UDS")},
                                     {QStringLiteral("proto"), QStringLiteral("RAW"), 1}};
    for (const DiagnoseEntry& entry : entries) {
        for (const bool withWriter : {false, true}) {
            SCOPED_TRACE(entry.name.toStdString() + (withWriter ? ", link closed" : ", no box"));
            DataBlockEditor::CommandWriter closedLink = [](const QString&) {
                return DataBlockEditor::Refusal(QLatin1String(DataBlockEditor::BOX_NOT_CONNECTED));
            };
            DataBlockEditorDialog dialog(entry, instance, withWriter ? closedLink : nullptr);
            dialog.resize(800, 600);
            dialog.show();
            auto toastText = [&dialog] {
                const ShowToast* toast = ShowToast::current(&dialog);
                return toast ? toast->text() : QString();
            };
            EXPECT_EQ(toastText(), QString());
            click(&dialog, "readAll");
            EXPECT_EQ(toastText(), QStringLiteral("VelmarBox is not connected: nothing was read"));
            click(&dialog, "writeAll");
            EXPECT_EQ(toastText(),
                      QStringLiteral("VelmarBox is not connected: nothing was written"));
        }
    }
}

TEST_F(EditorWidgetsTest, ANarrowPageShowsFourColumnsAndNoZoom) {
    DataBlockEditorDialog dialog(DiagnoseEntry{QStringLiteral("proto"), QStringLiteral("RAW"), 1},
                                 instance, {});
    dialog.resize(300, 600);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_EQ(dialog.view().gridColumns(), 2);
    EXPECT_FALSE(dialog.findChild<QToolButton*>(QStringLiteral("zoomIn"))->isVisible());
    EXPECT_EQ(dialog.findChild<QLineEdit*>(QStringLiteral("handleId"))->text(),
              QStringLiteral("1"));
}

TEST_F(EditorWidgetsTest, TheProtocolEditorNamesItsFieldsAndOpensWideEnoughForItsGrid) {
    DataBlockEditorDialog dialog(DiagnoseEntry{QStringLiteral("proto"), QStringLiteral("RAW"), 1},
                                 instance, {});
    dialog.show(); // at its own size
    QCoreApplication::processEvents();
    const int ownWidth = dialog.sizeHint().width();
    const std::pair<const char*, const char*> fields[] = {
        {"tagId", "TAG ID"}, {"handleId", "Handle ID"}, {"lengthInBytes", "Length in Bytes"}};
    for (const auto& [name, text] : fields) {
        auto* label = dialog.findChild<QLabel*>(QLatin1String(name) + QStringLiteral("Label"));
        ASSERT_TRUE(label) << name;
        EXPECT_TRUE(label->isVisible()) << name;
        EXPECT_EQ(label->text(), QLatin1String(text));
        // Above its field, which holds a value (a placeholder would be hidden by it).
        auto* field = dialog.findChild<QLineEdit*>(QLatin1String(name));
        EXPECT_LT(label->mapTo(&dialog, QPoint()).y(), field->mapTo(&dialog, QPoint()).y());
    }
    auto* openInWindow = dialog.findChild<QToolButton*>(QStringLiteral("openInNewWindow"));
    ASSERT_TRUE(openInWindow);
    EXPECT_FALSE(openInWindow->icon().isNull());
    EXPECT_TRUE(openInWindow->text().isEmpty());
    // Every control the keyboard reaches says to a screen reader what it is or does.
    EXPECT_EQ(test::controlsWithoutAName(&dialog), QStringList());
    EXPECT_EQ(test::keyboardReachProblems(&dialog), QStringList());

    // Eight columns on a wide page: the dialog grows until its whole grid shows (no cell cut at
    // the right edge), as far as 90 % of the screen.
    EXPECT_EQ(dialog.view().gridColumns(), 8);
    const QSize room = dialog.screen()->availableGeometry().size() * 0.9;
    auto* scroll = dialog.findChild<QScrollArea*>();
    ASSERT_TRUE(scroll);
    if (scroll->horizontalScrollBar()->maximum() > 0)
        EXPECT_EQ(dialog.width(), room.width());
    else
        EXPECT_GT(dialog.width(), ownWidth);
}

// A protocol editor in a secondary window hands its commands to the main window as "DataToSend"
// and takes the protocol data that arrives as "Data".
TEST_F(EditorWidgetsTest, TheWindowEditorTalksThroughTheMainWindow) {
    QLocalServer server;
    ASSERT_TRUE(server.listen(newWindowServerName()));
    qputenv(WINDOW_SERVER_ENVIRONMENT, server.fullServerName().toLocal8Bit());
    SecondaryWindowRole role;
    role.windowId = 3;
    role.args1 = QStringLiteral("proto");
    role.args2 = QStringLiteral("1");
    role.handler = 3;
    std::unique_ptr<QWidget> content(makeDiagnoseWindowContent(role, nullptr));
    ASSERT_TRUE(server.waitForNewConnection(5000));
    QLocalSocket* main = server.nextPendingConnection();

    click(content.get(), "readAll");
    QByteArray input;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            input += main->readAll();
            return input.count('\n') == 2;
        },
        5000));
    const auto command = WindowMessage::decode(input.trimmed().split('\n').at(1));
    ASSERT_TRUE(command);
    EXPECT_EQ(command->method, QStringLiteral("DataToSend"));
    EXPECT_EQ(command->argument.toString(), QStringLiteral("RAW_BYTES000300010001AA"));

    QJsonArray record;
    for (int i = 0; i < 64; ++i)
        record.append(i);
    main->write(WindowMessage{QStringLiteral("Data"), record}.encode());
    auto* field = content->findChild<QLineEdit*>(QStringLiteral("entry49"));
    ASSERT_TRUE(field);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            field = content->findChild<QLineEdit*>(QStringLiteral("entry49"));
            return field && field->text() == QStringLiteral("49");
        },
        5000));
    qunsetenv(WINDOW_SERVER_ENVIRONMENT);
}

} // namespace
} // namespace velmar

#include "data_block_editor_widgets_test.moc"
