// Settings of another type than the application reads them as, from a settings file of another
// program or version: imported, or in the settings file before the start. Every key the
// application stores gets a value of each JSON type it is not read as; the main page, the settings
// page, the diagnose drawer with its editor and a card's transmit editor are built, and nothing
// ends. Every typed read and write on the way names its setting by the type the settings table
// gives it.
#include "boxlink/appl_port.h"
#include "boxlink/box_link_cipher.h"
#include "boxlink/box_link_keys.h"
#include "boxlink/com_port_detection.h"
#include "boxlink/relay_keys.h"
#include "busdb/busdb_keys.h"
#include "busdb/import_keys.h"
#include "cards/ui/messages_page_card.h"
#include "cards/ui/shared_filter_text.h"
#include "cards/ui/transmit_editor.h"
#include "diagnostics/ui/data_block_editor_dialog.h"
#include "diagnostics/ui/diagnose_drawer_view.h"
#include "firmware/settings_imports.h"
#include "mainwindow/app_bar_actions.h"
#include "mainwindow/file_drop_handler.h"
#include "mainwindow/home_page_keys.h"
#include "mainwindow/ui/action_bar_widget.h"
#include "mainwindow/ui/card_area_views.h"
#include "mainwindow/ui/my_home_page.h"
#include "settingspage/ui/preference_appl_page.h"
#include "shell/pref_key.h"
#include "shell/pref_service.h"
#include "shell/setting_types.h"
#include "shell/shell_keys.h"
#include "shell/ui/dialog_placement.h"
#include "shell/ui/dialog_title_room.h"
#include "shell/ui/restartable_root.h"
#include "shell/ui/show_toast.h"
#include "shell/ui/start_up_wid.h"
#include "shell/ui/text_message_box.h"
#include "shell/window_size.h"
#include "support/demo_database.h"
#include "support/fake_box.h"
#include "support/fake_box_context.h"
#include "support/free_port.h"
#include "support/held_pool_threads.h"
#include "support/manual_timer_source.h"
#include "support/qt_print.h"
#include "support/scripted_import_dialogs.h"
#include "support/session_process.h"
#include "support/settings_import_quit.h"
#include "support/temporary_settings.h"
#include "support/wait_until.h"

#include "application_page_setup.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <map>

#include <QApplication>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace velmar {
namespace settings_of_other_types_test {
namespace {

using namespace std::chrono_literals;
using Json = nlohmann::ordered_json;

enum class JsonType { Bool, Int, Real, Text, TextList, Object, Null };

Json valueOf(JsonType type) {
    switch (type) {
    case JsonType::Bool:
        return true;
    case JsonType::Int:
        return 170;
    case JsonType::Real:
        return 2.5;
    case JsonType::Text:
        return "500";
    case JsonType::TextList:
        return Json::array({"UDS", "0x7E0"});
    case JsonType::Object:
        return Json::object({{"value", 1}});
    case JsonType::Null:
        break;
    }
    return nullptr;
}

// Every key the settings table gives a type, and keys of each family built from parts.
QStringList everyStoredKey() {
    QStringList keys = setting_types::fixedKeys();
    for (const char* variant : {"CAN Variant", "LIN Variant"})
        for (const char* channel : {"", "channel0", "channel1"})
            for (const char* element : {"ICON_ELEMENTS", "GAUGE_ELEMENTS", "SET_PLOT_ELEMENTS",
                                        "SET_GRID_STAT_ELEMENTS", "BottomNavigationBar"})
                for (const int slot : {0, 1, 5})
                    keys.append(QLatin1String(variant) + QLatin1String(channel) +
                                QLatin1String(element) + QString::number(slot));
    for (int group = 0; group <= 3; ++group)
        keys.append(QStringLiteral("DIAG_LIST%1").arg(group));
    return keys;
}

// Every stored key but `kept` whose setting is not read as `type`, holding a value of that type.
Json mistypedSettings(JsonType type, const QStringList& kept = {}) {
    const Json value = valueOf(type);
    Json settings = Json::object();
    for (const QString& key : everyStoredKey())
        if (!kept.contains(key) && !setting_types::of(key)->accepts(value))
            settings[key.toStdString()] = value;
    return settings;
}

bool writeJson(const QString& path, const Json& content) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) &&
           file.write(QByteArray::fromStdString(content.dump())) > 0;
}

Json readJson(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    return Json::parse(file.readAll().toStdString(), nullptr, false);
}

// What the page needs to reach the test box, and the stored demo database.
QStringList linkAndDatabaseKeys() {
    return {QLatin1String(keys::autoconnectBo),
            QLatin1String(keys::CONNECTION_TYPE),
            QLatin1String(keys::VALIDE_IP_PREF_TAG),
            QLatin1String(LOCAL_SERVER_PORT),
            QLatin1String(APPL_LOCALPATH),
            QLatin1String(APPL_WORK_LOCAL_PATH),
            QLatin1String(CAN_DATABASES),
            QLatin1String(CAN_DATABASES_SELECTED),
            QLatin1String(DBC_FILE_PATH)};
}

class SettingsImportPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        listenToTypeChecks();
        PrefService::setString(key(LOCAL_SERVER_PORT), QString::number(freePort()));
        const QString problem = test::importDemoDatabase(work, dialogs);
        ASSERT_TRUE(problem.isEmpty()) << problem.toStdString();
    }
    void TearDown() override {
        root.reset();
        PrefService::setTypeCheckListener({});
        EXPECT_EQ(typeProblems, QStringList());
    }

    void listenToTypeChecks() {
        PrefService::setTypeCheckListener(
            [this](const QString& problem) { typeProblems.append(problem); });
    }

    // The store started anew on a settings file holding `content`, as at a program start. The
    // store before it writes what it still holds first: a write of it landing later would put
    // its values back into the file.
    void startStoreOn(const Json& content) {
        ASSERT_TRUE(PrefService::flush());
        ASSERT_TRUE(writeJson(settings.filePath(), content));
        settings.reload();
        listenToTypeChecks();
    }

    // The import summary the window shows, once it has come; null when none comes.
    TextMessageBox* summaryWhenItComes() {
        TextMessageBox* summary = nullptr;
        const bool came = test::waitUntil([&] {
            summary = root->findChild<TextMessageBox*>(QStringLiteral("settingsImportSummary"));
            return summary != nullptr;
        });
        return came ? summary : nullptr;
    }

    // Has the page import a settings file of `content`, as the main menu's entry does with the
    // file the user picks; false when the file could not be written.
    bool importFile(MyHomePage* page, const Json& content) {
        const QString path = work.filePath(QStringLiteral("in.json"));
        if (!writeJson(path, content))
            return false;
        dialogs.pickedFile = path;
        page->runMenuEntry(AppBarActionsEnum::importsetting);
        return true;
    }

    HomePageSetup setup() {
        HomePageSetup result =
            test::applicationPageSetup(dialogs, context, timers, filterText, boxPort);
        result.settingsImports = imports;
        if (askToClose)
            result.confirmClose = {}; // the window's own question
        return result;
    }

    void connectTo(test::FakeBox& box) {
        boxPort = box.listenTcp();
        PrefService::setBool(keys::autoconnectBo, true);
        PrefService::setInt(keys::CONNECTION_TYPE, 1);
        PrefService::setString(keys::VALIDE_IP_PREF_TAG, QStringLiteral("127.0.0.1"));
    }

    // The page at 1280 x 800, once the box greeted it (with `box`) or once it shows its model.
    MyHomePage* start(bool withBox) {
        root = std::make_unique<RestartableRoot>([this]() -> std::unique_ptr<QWidget> {
            return std::make_unique<StartUpWid>(std::make_unique<MyHomePage>(setup()), timers);
        });
        root->resize(1280, 800);
        root->show();
        return shownPage(withBox);
    }

    MyHomePage* shownPage(bool withBox) {
        MyHomePage* page = nullptr;
        const auto ready = [&] {
            page = root->findChild<MyHomePage*>();
            return page && (withBox ? page->state().boxGreeted() : page->isVisible());
        };
        if (!QTest::qWaitFor(ready, 10000))
            return nullptr;
        timers.advance(1s); // the theme's cross-fade
        QCoreApplication::processEvents();
        return page;
    }

    // The settings page, and the drawer with the editor of its first entry.
    void openSettingsDrawerAndEditor(MyHomePage* page) {
        page->runMenuEntry(AppBarActionsEnum::setting);
        ASSERT_NE(page->settingsPage(), nullptr);
        timers.advance(1s);
        QCoreApplication::processEvents();
        emit page->settingsPage()->closed(false);
        QCoreApplication::processEvents();

        page->openDiagnoseDrawer();
        DiagnoseDrawerView* drawer = page->diagnoseDrawer();
        ASSERT_NE(drawer, nullptr);
        bool sawEditor = false;
        QTimer::singleShot(0, [&] {
            auto* editor = qobject_cast<DataBlockEditorDialog*>(QApplication::activeModalWidget());
            sawEditor = editor != nullptr;
            if (editor) {
                timers.advance(1s);
                editor->reject();
            }
        });
        QTimer::singleShot(10000, [] { // never left hanging in a modal loop
            if (QWidget* dialog = QApplication::activeModalWidget())
                static_cast<QDialog*>(dialog)->reject();
        });
        auto* entry = drawer->findChild<QPushButton*>(QStringLiteral("entry0"));
        ASSERT_NE(entry, nullptr);
        entry->click();
        EXPECT_TRUE(sawEditor);
    }

    void openTransmitEditor(MyHomePage* page) {
        auto* cards = page->findChild<MessagesPageCard*>();
        ASSERT_NE(cards, nullptr);
        cards->openTransmitEditor(0);
        TransmitEditor* editor = cards->transmitEditor();
        ASSERT_NE(editor, nullptr);
        timers.advance(2s);
        editor->switchRawSignals(true);
        editor->switchNotation(true);
        editor->reject();
    }

    test::TemporarySettings settings;
    QTemporaryDir work;
    test::FakeBoxLinkContext context;
    test::ScriptedImportDialogs dialogs;
    test::ManualTimerSource timers;
    SharedFilterText filterText;
    quint16 boxPort = 0;
    // As the application keeps them, across the page's rebuilds and the window's.
    std::shared_ptr<SettingsImports> imports = std::make_shared<SettingsImports>();
    std::unique_ptr<RestartableRoot> root;
    QStringList typeProblems;
    bool askToClose = false;
};

class SettingsOfOtherTypesTest : public SettingsImportPageTest,
                                 public ::testing::WithParamInterface<JsonType> {};

// The summary is a message on the window, not on the page, so that a rebuild of the page does
// not take it away before it is read.
TEST_F(SettingsImportPageTest, AnImportSaysOnceOverThePageWhatItDidAndARebuildKeepsIt) {
    test::FakeBox box(boxLinkCipher());
    connectTo(box);
    MyHomePage* page = start(true);
    ASSERT_NE(page, nullptr);
    PrefService::setDouble(QStringLiteral("MEMORY_PREF_TAG"), 8388608.0);
    ASSERT_TRUE(importFile(page, {{"MEMORY_PREF_TAG", 16777216}, {"CAN_BAUDRATE", "250KBITS"}}));

    const auto summaries = [this] {
        return root->findChildren<TextMessageBox*>(QStringLiteral("settingsImportSummary"));
    };
    ASSERT_TRUE(test::waitUntil([&] { return !summaries().isEmpty(); }));
    ASSERT_EQ(summaries().size(), 1);
    TextMessageBox* summary = summaries().first();
    EXPECT_TRUE(summary->isVisible());
    EXPECT_EQ(summary->icon(), QMessageBox::Information);
    EXPECT_EQ(summary->windowTitle(), QStringLiteral("Settings import"));
    EXPECT_EQ(
        summary->text(),
        QStringLiteral("2 settings came back from in.json.\n\n"
                       "The box got the bus parameters. These take effect after a restart "
                       "(\"restart application\" in the app bar): Trace Memory Buffer Size."));

    QSignalSpy rebuilt(root.get(), &RestartableRoot::rebuilt);
    page->state().restartAppl(false);
    ASSERT_TRUE(rebuilt.wait(10000));
    ASSERT_NE(shownPage(true), nullptr);
    ASSERT_EQ(summaries().size(), 1);
    EXPECT_TRUE(summaries().first()->isVisible());
}

// A summary that comes over the settings page, which covers the app bar, says to leave that page
// for the app bar's "restart application".
TEST_F(SettingsImportPageTest, ASummaryOverTheSettingsPageSaysToLeaveItForTheRestart) {
    test::FakeBox box(boxLinkCipher());
    connectTo(box);
    MyHomePage* page = start(true);
    ASSERT_NE(page, nullptr);
    page->runMenuEntry(AppBarActionsEnum::setting);
    ASSERT_NE(page->settingsPage(), nullptr);
    ASSERT_TRUE(importFile(page, {{"MEMORY_PREF_TAG", 16777216}}));
    TextMessageBox* summary = summaryWhenItComes();
    ASSERT_NE(summary, nullptr);
    EXPECT_EQ(summary->text(),
              QStringLiteral("1 setting came back from in.json.\n\n"
                             "The box got the bus parameters. These take effect after a restart "
                             "(leave the settings page, then \"restart application\" in the app "
                             "bar): Trace Memory Buffer Size."));
}

// A summary that arrives while the window asks "Do you want to close?" waits behind the question:
// the question keeps the top and the keyboard until it is answered, and the summary comes up once
// it has been, with its OK focused.
TEST_F(SettingsImportPageTest, ASummaryThatArrivesDuringTheCloseQuestionWaitsUntilItIsAnswered) {
    askToClose = true;
    test::FakeBox box(boxLinkCipher());
    connectTo(box);
    MyHomePage* page = start(true);
    ASSERT_NE(page, nullptr);
    // The import ends while the question is open.
    ASSERT_TRUE(importFile(page, {{"CAN_BAUDRATE", "250KBITS"}}));

    const auto summary = [this] {
        return root->findChild<TextMessageBox*>(QStringLiteral("settingsImportSummary"));
    };
    bool summaryArrived = false;
    bool summaryShown = true;
    QString focusedWindow;
    QTimer::singleShot(0, [&] {
        auto* question = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!question)
            return;
        summaryArrived = test::waitUntil([&] { return summary() != nullptr; });
        QCoreApplication::processEvents();
        summaryShown = summary() && summary()->isVisible();
        if (QWidget* focused = QApplication::focusWidget())
            focusedWindow = focused->window()->windowTitle();
        EXPECT_EQ(QApplication::activeModalWidget(), question);
        for (QAbstractButton* button : question->buttons())
            if (button->text() == QStringLiteral("No"))
                button->click();
    });
    QTimer::singleShot(30000, [] { // never left hanging in a modal loop
        if (QWidget* dialog = QApplication::activeModalWidget())
            static_cast<QDialog*>(dialog)->reject();
    });
    root->close();
    EXPECT_TRUE(root->isVisible()) << "the answer was No";
    EXPECT_TRUE(summaryArrived);
    EXPECT_FALSE(summaryShown) << "the summary came up over the question";
    EXPECT_EQ(focusedWindow, QStringLiteral("Do you want to close?"));

    ASSERT_TRUE(test::waitUntil([&] { return summary() && summary()->isVisible(); }));
    ASSERT_TRUE(test::waitUntil([&] {
        QWidget* focused = QApplication::focusWidget();
        return focused && focused->window() == summary();
    }));
    EXPECT_EQ(qobject_cast<QPushButton*>(QApplication::focusWidget())->text(),
              QStringLiteral("OK"));
}

// The window stays a drop target while a summary waits for its OK (the system hands a drop to a
// window only while no modal window blocks it), and what is dropped meanwhile is handled once the
// summary has been read.
TEST_F(SettingsImportPageTest, FilesDroppedWhileASummaryWaitsAreTakenOnceItIsRead) {
    test::FakeBox box(boxLinkCipher());
    connectTo(box);
    MyHomePage* page = start(true);
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(importFile(page, {{"CAN_BAUDRATE", "250KBITS"}}));
    TextMessageBox* summary = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        summary = root->findChild<TextMessageBox*>(QStringLiteral("settingsImportSummary"));
        return summary && summary->isVisible();
    }));
    EXPECT_EQ(QGuiApplication::modalWindow(), nullptr) << "a modal summary blocks every drop";

    QFile notes(work.filePath(QStringLiteral("notes.txt")));
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.close();
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(notes.fileName())});
    QSignalSpy handled(&page->dropHandler(), &FileDropHandler::dropHandled);
    QDropEvent drop(QPointF(200, 200), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    // Straight to the page: outside a real drag the application passes no drop on.
    static_cast<QObject*>(page)->event(&drop);
    EXPECT_TRUE(drop.isAccepted());
    QCoreApplication::processEvents();
    EXPECT_EQ(handled.count(), 0) << "handled while the summary waits for its OK";

    QPushButton* ok = nullptr;
    for (QPushButton* button : summary->findChildren<QPushButton*>())
        if (button->text() == QStringLiteral("OK"))
            ok = button;
    ASSERT_NE(ok, nullptr);
    ok->click();
    ASSERT_TRUE(test::waitUntil([&] { return handled.count() == 1; }));
    ShowToast* toast = ShowToast::current(page->window());
    ASSERT_NE(toast, nullptr);
    EXPECT_EQ(toast->text(), QStringLiteral("only (.dbc,.ldf,.esf and .csv) files are supported "));
}

// Files dropped while a summary waits for its OK, and the page built again before it (the summary
// asks for a restart): the page does not take them, and a message says which were not taken.
TEST_F(SettingsImportPageTest, FilesDroppedWhileASummaryWaitsAreNamedWhenThePageGoesFirst) {
    test::FakeBox box(boxLinkCipher());
    connectTo(box);
    MyHomePage* page = start(true);
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(importFile(page, {{"CAN_BAUDRATE", "250KBITS"}}));
    ASSERT_NE(summaryWhenItComes(), nullptr);
    const QString notes = work.filePath(QStringLiteral("notes.txt"));
    const QString layout = work.filePath(QStringLiteral("layout.json"));
    for (const QString& path : {notes, layout})
        ASSERT_TRUE(writeJson(path, Json::object()));
    QSignalSpy handled(&page->dropHandler(), &FileDropHandler::dropHandled);
    page->dropHandler().onFilesDropped({notes});
    page->dropHandler().onFilesDropped({layout});
    QCoreApplication::processEvents();
    ASSERT_EQ(handled.count(), 0) << "handled while the summary waits for its OK";

    QSignalSpy rebuilt(root.get(), &RestartableRoot::rebuilt);
    page->state().restartAppl(false);
    ASSERT_TRUE(test::waitUntil([&] { return !rebuilt.isEmpty(); }));
    TextMessageBox* notTaken = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        notTaken = root->findChild<TextMessageBox*>(QStringLiteral("dropsNotTaken"));
        return notTaken && notTaken->isVisible();
    }));
    EXPECT_EQ(notTaken->windowTitle(), QStringLiteral("Dropped files"));
    EXPECT_EQ(notTaken->text(), QStringLiteral("The page was built again before it took these "
                                               "dropped files: notes.txt, layout.json. Please drop "
                                               "them again."));
    EXPECT_NE(summaryWhenItComes(), nullptr) << "the summary goes with the page";
}

// Records the sizes a window takes once it is shown.
class SizesOnceShown : public QObject {
public:
    explicit SizesOnceShown(QString windowName) : _name(std::move(windowName)) {
        qApp->installEventFilter(this);
    }
    ~SizesOnceShown() override { qApp->removeEventFilter(this); }
    QList<QSize> sizes;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const auto* widget = qobject_cast<QWidget*>(watched);
        if (widget && widget->isWindow() && widget->objectName() == _name &&
            (event->type() == QEvent::Show ||
             (event->type() == QEvent::Resize && widget->isVisible())))
            sizes.append(widget->size());
        return false;
    }

private:
    QString _name;
};

// The summary shows its whole text over the window, at the size it opens with: its lines wrap
// only where they are longer than the window is wide, it lies within the window with room for its
// title bar, and nothing resizes it once it is shown (a window manager may apply a size given
// while the window is made after a later one). A short summary and the longest one an import
// gives (every setting of the wrong kind), at the first start's window size and up.
TEST_F(SettingsImportPageTest, TheSummaryShowsItsWholeTextWithinTheWindowAtTheSizeItOpensWith) {
    // As the program places and widens its windows.
    DialogPlacement placement;
    qApp->installEventFilter(&placement);
    DialogTitleRoom titleRoom;
    qApp->installEventFilter(&titleRoom);
    test::FakeBox box(boxLinkCipher());
    connectTo(box);
    MyHomePage* page = start(true);
    ASSERT_NE(page, nullptr);
    const QString shortFile = work.filePath(QStringLiteral("only_b.json"));
    ASSERT_TRUE(writeJson(shortFile, {{"CAN_BAUDRATE", 5}}));
    const QString longFile = work.filePath(QStringLiteral("preferences_other.json"));
    ASSERT_TRUE(writeJson(longFile, mistypedSettings(JsonType::Object)));

    for (const QSize size : {QSize(800, 760), QSize(900, 760), QSize(1280, 800)}) {
        root->resize(size);
        QCoreApplication::processEvents();
        for (const QString& file : {shortFile, longFile}) {
            SCOPED_TRACE(QStringLiteral("%1x%2 %3")
                             .arg(size.width())
                             .arg(size.height())
                             .arg(QFileInfo(file).fileName())
                             .toStdString());
            SizesOnceShown shownSizes(QStringLiteral("settingsImportSummary"));
            dialogs.pickedFile = file;
            page->runMenuEntry(AppBarActionsEnum::importsetting);
            QDialog* summary = nullptr;
            ASSERT_TRUE(test::waitUntil([&] {
                summary = root->findChild<QDialog*>(QStringLiteral("settingsImportSummary"));
                return summary && summary->isVisible();
            }));
            QCoreApplication::processEvents();
            const QLabel* text = nullptr;
            for (const QLabel* label : summary->findChildren<QLabel*>())
                if (label->text().startsWith(QStringLiteral("No setting came back from")))
                    text = label;
            ASSERT_NE(text, nullptr);

            const QRect withTitleBar =
                summary->geometry().adjusted(0, -WindowSize::FRAME_ALLOWANCE, 0, 0);
            EXPECT_TRUE(root->geometry().contains(withTitleBar))
                << "the summary at " << describe(withTitleBar) << " over the window at "
                << describe(root->geometry());
            const int wrappedHeight = text->heightForWidth(text->width());
            EXPECT_GE(text->height(), wrappedHeight) << "the text's lines are cut";
            EXPECT_EQ(text->visibleRegion().boundingRect(), text->rect())
                << "the text lies whole in the summary";
            if (file == shortFile) {
                EXPECT_EQ(wrappedHeight, text->fontMetrics().size(0, text->text()).height())
                    << "lines shorter than the window are not wrapped";
            }
            EXPECT_EQ(shownSizes.sizes, QList<QSize>{summary->size()})
                << "the summary is shown at its size and keeps it";
            summary->close();
            QCoreApplication::processEvents();
        }
    }
}

// A settings file dropped while every worker is busy, and the window closed before one is free:
// the page goes at once, neither waiting for the read nor letting the import run on what is left
// of the page and its box port. The file is read once a worker is free and its settings stored;
// the page built next says what came back and sends its box the bus parameters.
TEST_F(SettingsImportPageTest, APageGoneWhileItsImportWaitsForAWorkerLeavesItToTheNextPage) {
    test::FakeBox box(boxLinkCipher());
    connectTo(box);
    MyHomePage* page = start(true);
    ASSERT_NE(page, nullptr);
    const QString path = work.filePath(QStringLiteral("dropped.json"));
    ASSERT_TRUE(writeJson(path, {{"CAN_BAUDRATE", "250KBITS"}}));
    {
        test::HeldPoolThreads held;
        page->dropHandler().onFilesDropped({path});
        root.reset();
    }
    ASSERT_TRUE(test::waitUntil(
        [] { return PrefService::getString(QStringLiteral("CAN_BAUDRATE")) == "250KBITS"; }));
    const qsizetype commandsBefore = box.commands().size();

    page = start(true);
    ASSERT_NE(page, nullptr);
    TextMessageBox* summary = summaryWhenItComes();
    ASSERT_NE(summary, nullptr);
    EXPECT_EQ(summary->text(), QStringLiteral("1 setting came back from dropped.json.\n\n"
                                              "The box got the bus parameters."));
    const auto parameterSets = [&] {
        return std::ranges::count_if(box.commands().mid(commandsBefore), [](const QByteArray& c) {
            return c.startsWith("WRITE_ALL_PARAMETERS");
        });
    };
    ASSERT_TRUE(test::waitUntil([&] { return parameterSets() > 0; }));
    EXPECT_EQ(parameterSets(), 1);
}

// A settings file dropped while every worker is busy, and "restart application" pressed in the
// app bar: a hard restart, which waits 2 s, sends the box "RESET_COMMAND", on which the box
// resets and drops the link, and builds the page again 1 s later. The file is read during the
// wait: the page that is going sends the box nothing, which would reach it just before it resets,
// and says nothing. The page built next says what came back once its box has greeted it, and the
// box then gets the bus parameters, once.
TEST_F(SettingsImportPageTest, AnImportReadWhileAHardRestartWaitsIsToldByTheNextPage) {
    test::FakeBox box(boxLinkCipher());
    QObject::connect(&box, &test::FakeBox::commandReceived, &box,
                     [&box](const QByteArray& command) {
                         if (command == "RESET_COMMAND")
                             box.dropPeer();
                     });
    connectTo(box);
    MyHomePage* page = start(true);
    ASSERT_NE(page, nullptr);
    const QString path = work.filePath(QStringLiteral("dropped.json"));
    ASSERT_TRUE(writeJson(path, {{"CAN_BAUDRATE", "250KBITS"}}));
    auto* restart = page->appBar()->findChild<QToolButton*>(QStringLiteral("restart"));
    ASSERT_NE(restart, nullptr);
    QSignalSpy rebuilt(root.get(), &RestartableRoot::rebuilt);
    QSignalSpy told(&page->jobs(), &HomePageJobs::settingsImported);
    {
        test::HeldPoolThreads held;
        page->dropHandler().onFilesDropped({path});
        restart->click();
    }
    ASSERT_TRUE(test::waitUntil(
        [] { return PrefService::getString(QStringLiteral("CAN_BAUDRATE")) == "250KBITS"; }));
    // Whatever the going page would send reaches the box before the reset.
    QCoreApplication::processEvents();
    timers.advance(2000ms);
    ASSERT_TRUE(test::waitUntil([&] { return box.commands().contains("RESET_COMMAND"); }));
    EXPECT_TRUE(told.isEmpty()) << "the going page told the import";
    timers.advance(1000ms);
    ASSERT_TRUE(test::waitUntil([&] { return rebuilt.size() == 1; }));
    ASSERT_NE(shownPage(true), nullptr);

    TextMessageBox* summary = summaryWhenItComes();
    ASSERT_NE(summary, nullptr);
    EXPECT_EQ(summary->text(), QStringLiteral("1 setting came back from dropped.json.\n\n"
                                              "The box got the bus parameters."));
    const qsizetype reset = box.commands().indexOf("RESET_COMMAND");
    const auto parameterSets = [](const QList<QByteArray>& sent) {
        return std::ranges::count_if(
            sent, [](const QByteArray& c) { return c.startsWith("WRITE_ALL_PARAMETERS"); });
    };
    EXPECT_EQ(parameterSets(box.commands().first(reset)), 0) << "sent just before the box's reset";
    ASSERT_TRUE(test::waitUntil([&] { return parameterSets(box.commands().mid(reset)) > 0; }));
    EXPECT_EQ(parameterSets(box.commands().mid(reset)), 1);
}

// The program quits while a dropped settings file's import is stored (a program of its own, whose
// imports are read when it quits): the box never got the bus parameters it brings. The page of the
// next start says what came back once its box has greeted it, and the box then gets the bus
// parameters, once. The start after says nothing.
TEST_F(SettingsImportPageTest, AnImportStoredAsTheProgramQuitsIsToldByThePageOfTheNextStart) {
    test::FakeBox box(boxLinkCipher());
    connectTo(box);
    const QString path = work.filePath(QStringLiteral("dropped.json"));
    ASSERT_TRUE(writeJson(path, {{"CAN_BAUDRATE", "250KBITS"}}));
    ASSERT_TRUE(PrefService::flush());
    ASSERT_EQ(test::quitAfterReading(settings.filePath(), QStringLiteral("dropped"), {path}), 0);
    settings.reload();
    listenToTypeChecks();

    MyHomePage* page = start(true);
    ASSERT_NE(page, nullptr);
    TextMessageBox* summary = summaryWhenItComes();
    ASSERT_NE(summary, nullptr);
    EXPECT_EQ(summary->text(),
              QStringLiteral("This settings file was imported when the program last ran, and the "
                             "program ended before it could say so:\n\n"
                             "1 setting came back from dropped.json.\n\n"
                             "The box got the bus parameters."));
    const auto parameterSets = [&] {
        QList<QByteArray> sets;
        for (const QByteArray& command : box.commands())
            if (command.startsWith("WRITE_ALL_PARAMETERS"))
                sets.append(command);
        return sets;
    };
    ASSERT_TRUE(test::waitUntil([&] { return !parameterSets().isEmpty(); }));
    ASSERT_EQ(parameterSets().size(), 1);
    EXPECT_TRUE(parameterSets().first().contains("CAN_BAUDRATE4"))
        << parameterSets().first().toStdString();
    summary->accept();

    // The next start.
    root.reset();
    ASSERT_TRUE(PrefService::flush());
    settings.reload();
    listenToTypeChecks();
    imports = std::make_shared<SettingsImports>();
    ASSERT_NE(start(true), nullptr);
    QCoreApplication::processEvents();
    EXPECT_EQ(root->findChild<TextMessageBox*>(QStringLiteral("settingsImportSummary")), nullptr);
    EXPECT_EQ(parameterSets().size(), 1);
}

// What the close driver said, its lines without their "@ ", one a line.
QByteArray driverLines(const QByteArray& output) {
    QByteArray said;
    for (const QByteArray& line : output.split('\n'))
        if (line.startsWith("@ "))
            said += line.mid(2) + '\n';
    return said;
}

// The program as a program of its own, its window closed with "Yes" while something waits behind
// "Do you want to close?": a settings import's summary, a settings file still being read, a notice
// of the page. No window comes up over the question nor after "Yes", and the program ends through
// its own event loop, its box link and relay server with it. What the summary would have told, and
// that a file was not read, the page of the next start tells, once.
TEST_F(SettingsImportPageTest, YesToTheCloseQuestionEndsTheProgramWhateverWaitsBehindIt) {
    test::FakeBox box(boxLinkCipher());
    connectTo(box);
    const QString path = work.filePath(QStringLiteral("dropped.json"));
    ASSERT_TRUE(writeJson(path, {{"CAN_BAUDRATE", "250KBITS"}}));
    const struct {
        const char* name;
        // What the page of the next start tells; empty: nothing.
        QString told;
    } cases[] = {
        {"summary", QStringLiteral("This settings file was imported when the program last ran, "
                                   "and the program ended before it could say so:\n\n"
                                   "1 setting came back from dropped.json.\n\n"
                                   "The box got the bus parameters.")},
        {"reading", QStringLiteral("dropped.json was not imported: the program ended before it "
                                   "had read the file.")},
        {"notice", QString()},
    };
    for (const auto& [name, told] : cases) {
        SCOPED_TRACE(name);
        PrefService::remove(QStringLiteral("CAN_BAUDRATE"));
        ASSERT_TRUE(PrefService::flush());
        QProcess program;
        QByteArray output;
        QObject::connect(&program, &QProcess::readyReadStandardOutput,
                         [&] { output += program.readAllStandardOutput(); });
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.start(QStringLiteral(CLOSE_QUESTION_DRIVER),
                      {settings.filePath(), QString::number(boxPort), QLatin1String(name), path});
        // The box answers while the program runs.
        const bool ended = test::waitUntil([&] { return program.state() == QProcess::NotRunning; },
                                           std::chrono::seconds(90));
        if (!ended) {
            program.kill();
            program.waitForFinished();
        }
        output = driverLines(output + program.readAllStandardOutput());
        EXPECT_TRUE(ended) << "the program runs on after \"Yes\":\n" << output.toStdString();
        ASSERT_TRUE(output.contains("greeted\n")) << output.toStdString();
        // Nothing comes up over the question, nor after it.
        EXPECT_TRUE(output.endsWith("asked\nclosed\nended 0\n")) << output.toStdString();

        // The next start.
        settings.reload();
        listenToTypeChecks();
        imports = std::make_shared<SettingsImports>();
        const qsizetype commandsBefore = box.commands().size();
        ASSERT_NE(start(true), nullptr);
        QCoreApplication::processEvents();
        const QList<TextMessageBox*> summaries =
            root->findChildren<TextMessageBox*>(QStringLiteral("settingsImportSummary"));
        if (told.isEmpty()) {
            EXPECT_TRUE(summaries.isEmpty());
        } else {
            ASSERT_EQ(summaries.size(), 1);
            EXPECT_EQ(summaries.first()->text(), told);
            summaries.first()->accept();
        }
        const auto parameterSets = std::ranges::count_if(
            box.commands().mid(commandsBefore),
            [](const QByteArray& command) { return command.startsWith("WRITE_ALL_PARAMETERS"); });
        EXPECT_EQ(parameterSets, name == std::string_view("summary") ? 1 : 0);
        root.reset();
    }
}

// On an X server without a window manager, where a window takes the keyboard only when it asks
// for it: a summary that comes up takes it, with its OK focused, and keeps it while the window is
// built again, so that a Return meant for it reaches no control behind it (the app bar's "restart
// application" among them). The page built again finds no database in the folder the program's
// first start made, and imports the demo database, its modal progress over the window, before it
// is built once more: the keyboard comes back to the summary once the progress has gone.
TEST_F(SettingsImportPageTest, ASummaryTakesTheKeyboardWhenItComesUpAndKeepsItThroughARestart) {
    const QString xvfbRun = QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));
    if (xvfbRun.isEmpty())
        GTEST_SKIP() << "xvfb-run is not installed (Debian packages xvfb and xauth)";
    test::FakeBox box(boxLinkCipher());
    connectTo(box);
    const QString path = work.filePath(QStringLiteral("dropped.json"));
    ASSERT_TRUE(writeJson(path, {{"CAN_BAUDRATE", "250KBITS"}}));
    ASSERT_TRUE(PrefService::flush());
    test::SessionProcess program; // xvfb-run, its X server and the program end together
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("QT_QPA_PLATFORM")); // the X server's platform
    program.setProcessEnvironment(environment);
    QByteArray output;
    QObject::connect(&program, &QProcess::readyReadStandardOutput,
                     [&] { output += program.readAllStandardOutput(); });
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(xvfbRun,
                  {QStringLiteral("-a"), QStringLiteral("-s"),
                   QStringLiteral("-screen 0 1280x800x24"), QStringLiteral(CLOSE_QUESTION_DRIVER),
                   settings.filePath(), QString::number(boxPort), QStringLiteral("focus"), path});
    // The box answers while the program runs.
    ASSERT_TRUE(test::waitUntil([&] { return program.state() == QProcess::NotRunning; },
                                std::chrono::seconds(90)))
        << output.toStdString();
    EXPECT_EQ(driverLines(output + program.readAllStandardOutput()),
              "greeted\n"
              "summary active\n"
              "focus OK\n"
              "greeted\n"
              "summary active after the restart\n"
              "read\n"
              "restarts 2\n"
              "ended 0\n");
}

TEST_P(SettingsOfOtherTypesTest, AnImportTakesNoneOfThemSaysSoAndEveryPageOpens) {
    test::FakeBox box(boxLinkCipher());
    connectTo(box);
    MyHomePage* page = start(true);
    ASSERT_NE(page, nullptr);

    const Json imported = mistypedSettings(GetParam());
    const QString path = work.filePath(QStringLiteral("preferences_other.json"));
    ASSERT_TRUE(writeJson(path, imported));
    std::map<QString, QVariant> before;
    for (const auto& [name, value] : imported.items())
        before[QString::fromStdString(name)] = PrefService::get(QString::fromStdString(name));
    dialogs.pickedFile = path;
    page->runMenuEntry(AppBarActionsEnum::importsetting);
    TextMessageBox* summary = summaryWhenItComes();
    ASSERT_NE(summary, nullptr);
    EXPECT_TRUE(summary->text().startsWith(
        QStringLiteral("No setting came back from preferences_other.json.")))
        << summary->text().toStdString();
    // Read: the store keeps no record of the import to tell.
    summary->close();
    for (const auto& [name, value] : before)
        EXPECT_EQ(PrefService::get(name), value) << name.toStdString();

    openSettingsDrawerAndEditor(page);
    openTransmitEditor(page);
    // The page built again reads the same settings.
    QSignalSpy rebuilt(root.get(), &RestartableRoot::rebuilt);
    page->state().restartAppl(false);
    ASSERT_TRUE(rebuilt.wait(10000));
    page = shownPage(true);
    ASSERT_NE(page, nullptr);
    openSettingsDrawerAndEditor(page);
}

TEST_P(SettingsOfOtherTypesTest, InTheFileBeforeTheStartTheyReadAsUnsetAndEveryPageOpens) {
    test::FakeBox box(boxLinkCipher());
    connectTo(box);
    ASSERT_TRUE(PrefService::flush());
    Json file = readJson(settings.filePath());
    file.update(mistypedSettings(GetParam(), linkAndDatabaseKeys()));
    startStoreOn(file);

    MyHomePage* page = start(true);
    ASSERT_NE(page, nullptr);
    openSettingsDrawerAndEditor(page);
    openTransmitEditor(page);
}

TEST_P(SettingsOfOtherTypesTest, EverySettingOfAnotherTypeBeforeAStartWithoutABox) {
    // All but the relay server's port, a free one, the work folders, which the program's start-up
    // sets before it builds the page, and the stored database, without which the page would
    // import the demo one and start again.
    ASSERT_TRUE(PrefService::flush());
    Json file = readJson(settings.filePath());
    file.update(mistypedSettings(
        GetParam(), {QLatin1String(LOCAL_SERVER_PORT), QLatin1String(APPL_LOCALPATH),
                     QLatin1String(APPL_WORK_LOCAL_PATH), QLatin1String(CAN_DATABASES),
                     QLatin1String(CAN_DATABASES_SELECTED), QLatin1String(DBC_FILE_PATH)}));
    startStoreOn(file);

    MyHomePage* page = start(false);
    ASSERT_NE(page, nullptr);
    openSettingsDrawerAndEditor(page);
}

INSTANTIATE_TEST_SUITE_P(EveryJsonType, SettingsOfOtherTypesTest,
                         ::testing::Values(JsonType::Bool, JsonType::Int, JsonType::Real,
                                           JsonType::Text, JsonType::TextList, JsonType::Object,
                                           JsonType::Null));

} // namespace
} // namespace settings_of_other_types_test
} // namespace velmar
