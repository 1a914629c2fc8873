// The main page's life: the first start with the demo import, restarts that rebuild everything,
// the hard restart's box reset and the window-close question.
#include "boxlink/appl_port.h"
#include "boxlink/box_link_cipher.h"
#include "boxlink/box_link_keys.h"
#include "boxlink/box_record.h"
#include "boxlink/com_port_detection.h"
#include "boxlink/mqtt_client_appl.h"
#include "boxlink/mqtt_keys.h"
#include "boxlink/mqtt_server_tag.h"
#include "boxlink/recording_serial_line.h"
#include "boxlink/relay_keys.h"
#include "boxlink/relay_server.h"
#include "boxlink/serial_port_win.h"
#include "busdb/busdb_keys.h"
#include "busdb/class_ids_obj.h"
#include "busdb/database_registry.h"
#include "busdb/dbc_import_flow.h"
#include "busdb/enciphered_json_file.h"
#include "busdb/import_keys.h"
#include "busdb/parameter_can_obj.h"
#include "cards/cards_keys.h"
#include "cards/ui/card_page_view.h"
#include "cards/ui/messages_page_card.h"
#include "cards/ui/shared_filter_text.h"
#include "diagnostics/seed_key_helper.h"
#include "diagnostics/ui/data_block_editor_dialog.h"
#include "diagnostics/ui/diagnose_drawer_view.h"
#include "diagnostics/ui/diagnose_service_widget.h"
#include "grid/korvo_cell.h"
#include "grid/korvo_grid_state_manager.h"
#include "grid/korvo_row.h"
#include "live_frame_texts.h"
#include "mainwindow/app_bar_actions.h"
#include "mainwindow/home_page_keys.h"
#include "mainwindow/mainwindow_keys.h"
#include "mainwindow/my_home_page_state.h"
#include "mainwindow/prepared_card_model.h"
#include "mainwindow/ui/action_bar_widget.h"
#include "mainwindow/ui/card_area_views.h"
#include "mainwindow/ui/my_home_page.h"
#include "shell/pref_key.h"
#include "shell/pref_service.h"
#include "shell/shell_keys.h"
#include "shell/ui/main_view.h"
#include "shell/ui/restartable_root.h"
#include "shell/ui/show_toast.h"
#include "shell/ui/snack_bar.h"
#include "shell/ui/splash_build.h"
#include "shell/ui/start_up_wid.h"
#include "shell/window_size.h"
#include "support/demo_database.h"
#include "support/fake_box.h"
#include "support/fake_box_context.h"
#include "support/free_port.h"
#include "support/held_pool_threads.h"
#include "support/manual_timer_source.h"
#include "support/mosquitto_broker.h"
#include "support/scripted_import_dialogs.h"
#include "support/temporary_app_data.h"
#include "support/temporary_settings.h"
#include "support/wait_until.h"
#include "trace/bottom_sheet_demo_state.h"
#include "trace/isolate_load_data.h"
#include "trace/isolate_search_for_data.h"
#include "trace/saved_file_notice.h"
#include "trace/trace_dialogs.h"
#include "trace/trace_file_loader.h"
#include "trace/trace_file_saver.h"
#include "trace/trace_keys.h"
#include "trace/trace_record.h"
#include "trace/trace_recording.h"
#include "trace/ui/bottom_sheet_trace_data.h"
#include "trace/ui/trace_grid_view.h"
#include "trace/ui/trace_toolbar.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

namespace velmar {
namespace {

using namespace std::chrono_literals;

class HomePageTest : public ::testing::Test {
protected:
    void SetUp() override {
        relayPort = freePort();
        PrefService::setString(key(LOCAL_SERVER_PORT), QString::number(relayPort));
    }

    HomePageSetup setup() {
        HomePageSetup result;
        result.dialogs = &dialogs;
        result.boxLink = &context;
        result.timers = &timers;
        result.preparePort = [this](ApplPort& port) {
            port.setSerialDetection([] { return QList<USB_INFO>{}; });
            port.setReaderPollInterval(5ms);
            ++portsMade;
        };
        if (!askWithDialog)
            result.confirmClose = [this](QWidget*, const QString& detail) {
                closeDetails.append(detail);
                return closeAnswer;
            };
        result.traceRecording = traceRecording;
        return result;
    }

    MyHomePage* page() const { return root ? root->findChild<MyHomePage*>() : nullptr; }

    // Waits until the root has been rebuilt `count` times in all.
    bool waitForRebuilds(QSignalSpy& rebuilt, int count) {
        return QTest::qWaitFor([&] { return rebuilt.count() >= count; }, 20000);
    }

    // Stores and selects the demo database so that pages start with a model.
    void importDemo() {
        const QString problem = test::importDemoDatabase(work, dialogs);
        ASSERT_TRUE(problem.isEmpty()) << problem.toStdString();
    }

    // `count` live frames of one identifier, as the box's link hands them to the page.
    void recordLiveFrames(int count) {
        for (int i = 0; i < count; ++i) {
            TraceRecord frame = trace_record::emptyTraceRecord();
            frame[trace_record::IdentifierKey] = QStringLiteral("0x1A0(RX0)");
            frame[trace_record::DataHex] = QStringLiteral("01");
            frame[trace_record::ByteCount] = QStringLiteral("1");
            emit page()->state().liveRecord(frame);
        }
    }

    // A shown page with the demo database and no relay server.
    void startShownPage() {
        importDemo();
        showPage();
    }

    // The page started again over a recording of its own, which holds up to a gigabyte.
    void startOverANewRecording() {
        PrefService::setDouble(MEMORY_PREF_TAG, 1e9);
        traceRecording = std::make_shared<TraceRecording>();
        root.reset();
        startShownPage();
    }

    // A shown page without a relay server, on the database stored already.
    void showPage() {
        PrefService::setBool(key(home_keys::LOCAL_SERVER_ENABLE), false);
        root = std::make_unique<RestartableRoot>(
            [this] { return std::make_unique<MyHomePage>(setup()); });
        root->resize(900, 700);
        root->show();
        QCoreApplication::processEvents();
    }

    // Live frames at 100 a second for `duration`, with the page's timers running.
    void stream(std::chrono::milliseconds duration) {
        for (auto at = 0ms; at < duration; at += 10ms) {
            recordLiveFrames(1);
            timers.advance(10ms);
        }
    }

    // Settings for a page that connects at once to a box on the serial port `portPath`, without
    // a relay server.
    void useSerialBox(const QString& portPath) {
        PrefService::setBool(keys::autoconnectBo, true);
        PrefService::setString(keys::SERIAL_PORT, portPath);
        PrefService::setInt(keys::CONNECTION_TYPE, 0);
        PrefService::setBool(key(home_keys::LOCAL_SERVER_ENABLE), false);
    }

    // Starts a page whose box link is the fake box's pseudo-terminal (`portPath` reaching it by a
    // path no other test put in the process-wide port map) and waits until the box was greeted
    // and the cards asked for the frames.
    MyHomePage* startWithBox(test::FakeBox& box, const QString& portPath, HomePageSetup with) {
        useSerialBox(portPath);
        root = std::make_unique<RestartableRoot>(
            [with] { return std::make_unique<MyHomePage>(with); });
        root->resize(900, 700);
        root->show();
        QCoreApplication::processEvents(); // the first frame: the box link connects
        MyHomePage* current = page();
        if (!QTest::qWaitFor([&] { return current->state().cards() != nullptr; }, 5000) ||
            !box.waitForCommands(2))
            return nullptr;
        return current;
    }

    // Starts a page whose box link is the fake box's pseudo-terminal through a recorded serial
    // line, reached by `pathPrefix` and the terminal's number (a path no other test put in the
    // process-wide port map), and waits for the greeting and the start command. Returns the path,
    // empty when the box was not reached.
    QString startOnRecordedLine(test::FakeBox& box, const QString& pathPrefix,
                                test::RecordingSerialLine*& line) {
        const QString pty = box.openPty();
        if (pty.isEmpty())
            return {};
        test::recordRealSerialLines(line);
        const QString path = pathPrefix + pty.mid(9);
        useSerialBox(path);
        root = std::make_unique<RestartableRoot>(
            [this] { return std::make_unique<MyHomePage>(setup()); });
        QCoreApplication::processEvents(); // the first frame: the box link connects
        if (!box.waitForCommands(2) || !line)
            return {};
        return path;
    }

    test::TemporarySettings settings;
    QTemporaryDir work;
    test::FakeBoxLinkContext context;
    test::ScriptedImportDialogs dialogs;
    test::ManualTimerSource timers;
    quint16 relayPort = 0;
    int portsMade = 0;
    bool closeAnswer = true;
    // The close question as the user meets it: a dialog, not closeAnswer.
    bool askWithDialog = false;
    // What each close question added about the held records.
    QStringList closeDetails;
    // The trace records kept above the pages (none: each page's own).
    std::shared_ptr<TraceRecording> traceRecording;
    std::unique_ptr<RestartableRoot> root;
};

TEST_F(HomePageTest, FirstStartImportsTheDemoRestartsOnceAndShowsTheDatabase) {
    QTemporaryDir picked;
    int folderQuestions = 0;
    StartupServices services;
    services.askForWorkFolder = [&](QWidget*) {
        ++folderQuestions;
        return std::optional<QString>(picked.path());
    };
    services.showFolder = [](const QString&) {};
    services.timers = &timers;
    services.makeHomePage = [this](QWidget* parent, const ParaProvider&) {
        return new MyHomePage(setup(), parent);
    };

    root = std::make_unique<RestartableRoot>(
        [services] { return std::make_unique<MainView>(services); });
    QSignalSpy rebuilt(root.get(), &RestartableRoot::rebuilt);
    root->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(folderQuestions, 1);
    const QString databases = picked.path() + QStringLiteral("/Velmar_data/localFiles/Velmar_data");
    EXPECT_TRUE(QFileInfo(databases).isDir());

    timers.advance(2999ms);
    EXPECT_EQ(page(), nullptr);
    timers.advance(1ms);
    ASSERT_NE(page(), nullptr);

    // The demo import runs on its worker, then the page asks for one soft restart.
    ASSERT_TRUE(waitForRebuilds(rebuilt, 1)) << dialogs.messages.join('\n').toStdString();
    EXPECT_EQ(DatabaseRegistry(BusVariant::Can).selected(), QStringLiteral("demo_can"));
    EXPECT_TRUE(QFileInfo::exists(databases + QStringLiteral("/demo_can.json")));
    EXPECT_EQ(dialogs.nodeDialogs, 0);

    // The restarted view has its work folder: no question, splash for 3 s, then the database.
    QCoreApplication::processEvents();
    EXPECT_EQ(page(), nullptr);
    timers.advance(3000ms);
    ASSERT_TRUE(test::waitUntil([&] { return page() != nullptr; })); // once the model is read
    QCoreApplication::processEvents();
    ASSERT_TRUE(page()->state().parameter());
    EXPECT_EQ(
        page()->findChild<QLabel*>(QStringLiteral("database"))->text(),
        QStringLiteral("demo_can: %1 messages").arg(page()->state().parameter()->messageCount()));
    EXPECT_EQ(folderQuestions, 1);
    // A page with its model asks for no further restart, now or after the 3 s of a hard one.
    timers.advance(3000ms);
    QCoreApplication::processEvents();
    EXPECT_EQ(rebuilt.count(), 1);
}

TEST_F(HomePageTest, AFailingDemoImportStopsWithAMessageInsteadOfRestarting) {
    // No database folder: the demo cannot be stored.
    root =
        std::make_unique<RestartableRoot>([this] { return std::make_unique<MyHomePage>(setup()); });
    QSignalSpy rebuilt(root.get(), &RestartableRoot::rebuilt);
    QCoreApplication::processEvents();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialogs.messages.isEmpty(); }, 20000));
    EXPECT_TRUE(dialogs.messages.last().contains(QStringLiteral("Demo database")));
    // The import is over: a restart it asked for would come now, or after the 3 s of a hard one.
    timers.advance(3000ms);
    QCoreApplication::processEvents();
    EXPECT_EQ(rebuilt.count(), 0);
    EXPECT_FALSE(page()->state().parameter());
}

TEST_F(HomePageTest, RestartsRebuildEverythingAndReleaseTheRelayPort) {
    importDemo();
    root =
        std::make_unique<RestartableRoot>([this] { return std::make_unique<MyHomePage>(setup()); });
    QSignalSpy rebuilt(root.get(), &RestartableRoot::rebuilt);
    for (int round = 0; round < 4; ++round) {
        MyHomePage* current = page();
        ASSERT_NE(current, nullptr);
        QCoreApplication::processEvents();
        ASSERT_TRUE(current->state().parameter());
        Server* server = current->state().relayServer();
        ASSERT_NE(server, nullptr);
        EXPECT_TRUE(server->running()) << "round " << round;
        EXPECT_EQ(server->serverPort(), relayPort);
        const QPointer<QObject> oldPort = current->state().applPort();
        const QPointer<QObject> oldServer = server;
        const QPointer<MyHomePage> oldPage = current;

        const bool hard = round % 2 == 1; // the TCP link has no box: nothing to reset
        current->state().restartAppl(hard);
        if (hard)
            timers.advance(3000ms);
        ASSERT_TRUE(waitForRebuilds(rebuilt, round + 1));
        EXPECT_TRUE(oldPage.isNull());
        EXPECT_TRUE(oldPort.isNull());
        EXPECT_TRUE(oldServer.isNull());
        EXPECT_NE(page(), nullptr);
    }
    EXPECT_EQ(portsMade, 5);
    root.reset();
    QTcpServer again;
    EXPECT_TRUE(again.listen(QHostAddress::LocalHost, relayPort))
        << again.errorString().toStdString();
}

// Each page makes its icons anew, and what an icon draws stays in Qt's pixmap cache under the
// icon's own picture, where nothing looks for it once the page has gone: the pixmaps the buttons
// of the page drew, as they show and as a cover greys them, are held by nothing after a restart,
// in either theme, round after round.
TEST_F(HomePageTest, ARestartGivesBackThePixmapsTheIconsOfThePageGoneDrew) {
    importDemo();
    PrefService::setBool(key(home_keys::LOCAL_SERVER_ENABLE), false);
    for (const char* theme : {"light", "dark"}) {
        SCOPED_TRACE(theme);
        PrefService::setString(QLatin1String(APPL_THEME), QLatin1String(theme));
        root = std::make_unique<RestartableRoot>([this] {
            return std::make_unique<StartUpWid>(std::make_unique<MyHomePage>(setup()), timers);
        });
        root->resize(1280, 800);
        root->show();
        QSignalSpy rebuilt(root.get(), &RestartableRoot::rebuilt);
        for (int round = 1; round <= 3; ++round) {
            SCOPED_TRACE("restart " + std::to_string(round));
            MyHomePage* current = page();
            ASSERT_NE(current, nullptr);
            timers.advance(1s); // the theme's cross-fade
            QCoreApplication::processEvents();
            root->grab();
            QList<QPair<QString, QPixmap>> drawn;
            for (const QToolButton* button : current->findChildren<QToolButton*>()) {
                if (!button->isVisible() || button->icon().isNull())
                    continue;
                const QString name = button->objectName().isEmpty() ? button->accessibleName()
                                                                    : button->objectName();
                for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled})
                    drawn.append({name, button->icon().pixmap(button->iconSize(),
                                                              button->devicePixelRatioF(), mode)});
            }
            ASSERT_GE(drawn.size(), 30);

            current->state().restartAppl(false);
            ASSERT_TRUE(waitForRebuilds(rebuilt, round));
            for (const auto& [name, pixmap] : drawn)
                EXPECT_TRUE(pixmap.isDetached()) << "the icon of '" << name.toStdString() << "'";
        }
    }
}

TEST_F(HomePageTest, TheCardAreaIsShownOnceTheCardsRun) {
    importDemo();
    SharedFilterText filter;
    HomePageSetup withCards = setup();
    withCards.cardArea = [&filter](MyHomePageState& state, QWidget* parent) {
        CardAreaHosts hosts;
        hosts.diagnoseServices = diagnoseServicesHost(state);
        return new MessagesPageCard(*state.cards(), state.cardModel(), state.boxPortLink(), filter,
                                    std::move(hosts), TimerSource::system(), parent);
    };
    root = std::make_unique<RestartableRoot>(
        [withCards] { return std::make_unique<MyHomePage>(withCards); });
    MyHomePage* current = page();
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->findChild<MessagesPageCard*>(), nullptr);

    // The first connection attempt ends without a box; then the cards start.
    ASSERT_TRUE(QTest::qWaitFor([&] { return current->state().cards() != nullptr; }, 10000));
    auto* cards = current->findChild<MessagesPageCard*>();
    ASSERT_NE(cards, nullptr);
    EXPECT_EQ(cards->pageView()->pageCount(), current->state().parameter()->messageCount());
    // The services tree sits in the card area, built from the model's diagnose lists.
    auto* services = cards->findChild<DiagnoseServiceWidget*>();
    ASSERT_NE(services, nullptr);
    ASSERT_NE(current->state().servicesTree(), nullptr);
    EXPECT_FALSE(current->state().servicesTree()->items().isEmpty());
    EXPECT_EQ(services->tree()->topLevelItemCount(),
              current->state().servicesTree()->items().size());
}

// The card model the start built beside the splash for the model the page shows is the one the
// cards run on.
TEST_F(HomePageTest, TheCardsRunOnTheCardModelPreparedForThePagesBusModel) {
    importDemo();
    HomePageSetup prepared = setup();
    prepared.classIds = std::make_shared<ClassIdsObj>();
    const std::shared_ptr<const ParameterCanObj> model = prepared.classIds->getParameter();
    ASSERT_NE(model, nullptr);
    prepared.preparedCards = std::make_shared<PreparedCardModel>();
    const std::shared_ptr<const CardModel> cards = prepared.preparedCards->prepare(model, false);
    root = std::make_unique<RestartableRoot>(
        [prepared] { return std::make_unique<MyHomePage>(prepared); });
    MyHomePage* current = page();
    ASSERT_NE(current, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return current->state().cards() != nullptr; }, 10000));
    EXPECT_EQ(current->state().cardModel(), cards);
}

TEST_F(HomePageTest, AHardRestartOnSerialResetsTheBoxThenPulsesRtsBeforeRebuilding) {
    importDemo();
    test::FakeBox box{boxLinkCipher()};
    const QString pty = box.openPty();
    ASSERT_FALSE(pty.isEmpty());
    test::RecordingSerialLine* line = nullptr;
    test::recordRealSerialLines(line);
    // A path no other test put in the process-wide port map.
    useSerialBox(QStringLiteral("/dev/pts/./../pts/") + pty.mid(9));

    root =
        std::make_unique<RestartableRoot>([this] { return std::make_unique<MyHomePage>(setup()); });
    QSignalSpy rebuilt(root.get(), &RestartableRoot::rebuilt);
    QCoreApplication::processEvents(); // the first frame: the box link connects
    MyHomePage* first = page();
    ASSERT_TRUE(QTest::qWaitFor([&] { return first->state().applPort()->isOpen(); }, 5000))
        << context.toasts.join(", ").toStdString();
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(first->state().relayServer(), nullptr);
    const QPointer<QObject> oldPort = first->state().applPort();
    // Once the link is up the message cards take its input.
    ASSERT_NE(first->state().cards(), nullptr);
    EXPECT_TRUE(first->state().applPort()->listening());
    // Box records go through the cards and the frame dispatcher onto the live record stream.
    QList<QStringList> records;
    QObject::connect(&first->state(), &MyHomePageState::liveFrame,
                     [&](const LiveFrame& frame) { records.append(test::textsOf(frame)); });
    // The page greets the box, which answers; then the cards ask for the frames.
    ASSERT_TRUE(box.waitForCommands(2));
    EXPECT_EQ(box.commands().at(0), QByteArray("REDAVIRAVUDEDUV20261214"));
    EXPECT_EQ(box.commands().at(1), QByteArray("START_SENDINGchannel0"));
    box.send(
        test::FakeBox::record(0x100, 1'000'000, QByteArray::fromHex("a00f5a0000000000"), 0x88));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !records.isEmpty(); }, 5000));
    EXPECT_TRUE(records.at(0).contains(QStringLiteral("0x100(RX0)")));
    const qsizetype commandsBefore = box.commands().size();

    first->state().restartAppl(true);
    timers.advance(1999ms);
    // The 2 s wait comes first: a command written now is the next the box receives.
    ASSERT_TRUE(first->state().applPort()->write(QStringLiteral("LATER")));
    ASSERT_TRUE(box.waitForCommands(commandsBefore + 1));
    EXPECT_EQ(box.commands().mid(commandsBefore), QList<QByteArray>{"LATER"});
    timers.advance(1ms);
    ASSERT_TRUE(box.waitForCommands(commandsBefore + 2));
    EXPECT_EQ(box.commands().last(), QByteArray("RESET_COMMAND"));
    EXPECT_FALSE(line->calls.contains(QStringLiteral("rts on")));
    timers.advance(1000ms);
    EXPECT_TRUE(line->calls.contains(QStringLiteral("rts on")));
    ASSERT_TRUE(waitForRebuilds(rebuilt, 1));
    const qsizetype write = line->calls.lastIndexOf(QStringLiteral("write 52"),
                                                    line->calls.indexOf(QStringLiteral("rts on")));
    const qsizetype on = line->calls.indexOf(QStringLiteral("rts on"));
    const qsizetype off = line->calls.indexOf(QStringLiteral("rts off"));
    EXPECT_LT(write, on);
    EXPECT_LT(on, off);
    EXPECT_LT(off, line->calls.lastIndexOf(QStringLiteral("close")));
    EXPECT_TRUE(oldPort.isNull());
    EXPECT_NE(page()->state().applPort(), nullptr);
    root.reset();
    SerialPortWin::setLineFactory({});
}

// At the first start the box may link before the demo database is stored: what the import sends
// must still follow the greeting, which the box waits for before it takes anything.
TEST_F(HomePageTest, AnImportGreetsALinkedBoxBeforeItsConfiguration) {
    test::FakeBox box{boxLinkCipher()};
    const QString pty = box.openPty();
    ASSERT_FALSE(pty.isEmpty());
    useSerialBox(QStringLiteral("/dev/pts/./../../dev/pts/") + pty.mid(9));
    root =
        std::make_unique<RestartableRoot>([this] { return std::make_unique<MyHomePage>(setup()); });
    QCoreApplication::processEvents(); // the first frame: the box link connects
    MyHomePage* first = page();
    ASSERT_TRUE(QTest::qWaitFor([&] { return first->state().applPort()->isOpen(); }, 5000))
        << context.toasts.join(", ").toStdString();
    ASSERT_FALSE(first->state().parameter()); // no database yet: the page itself does not greet

    ASSERT_TRUE(first->state().importEnvironment().sendList(QByteArray("CONFIG_FIRST")));
    ASSERT_TRUE(box.waitForCommands(2));
    EXPECT_EQ(box.commands().at(0), QByteArray("REDAVIRAVUDEDUV20261214"));
    EXPECT_EQ(box.commands().count(QByteArray("REDAVIRAVUDEDUV20261214")), 1);
    EXPECT_TRUE(box.commands().contains(QByteArray("CONFIG_FIRST")));
}

TEST_F(HomePageTest, TheDiagnoseDrawerOpensAnEditorWhoseReadCommandReachesTheBox) {
    importDemo();
    PrefService::setString(QStringLiteral("ISOTP_TAG"), QStringLiteral("0x500/0x501"));
    test::FakeBox box{boxLinkCipher()};
    const QString pty = box.openPty();
    ASSERT_FALSE(pty.isEmpty());
    MyHomePage* current = startWithBox(box, QStringLiteral("/dev/./pts/") + pty.mid(9), setup());
    ASSERT_NE(current, nullptr) << context.toasts.join(", ").toStdString();

    current->openDiagnoseDrawer();
    DiagnoseDrawerView* drawer = current->diagnoseDrawer();
    ASSERT_NE(drawer, nullptr);
    EXPECT_TRUE(drawer->isVisible());
    // The add icon asks for the name in the edit dialog.
    QTimer::singleShot(0, [] {
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        dialog->findChild<QLineEdit*>(QStringLiteral("serviceName"))->setText("brakes");
        static_cast<QDialog*>(dialog)->accept();
    });
    drawer->findChild<QToolButton*>(QStringLiteral("add"))->click();
    ASSERT_EQ(drawer->drawer().drawerName(), (QStringList{"default_diagnose", "brakes"}));

    // A tap on the entry opens its editor as the page's dialog; its read goes to the box.
    const int before = int(box.commands().size());
    bool sawEditor = false;
    QTimer::singleShot(0, [&] {
        auto* editor = qobject_cast<DataBlockEditorDialog*>(QApplication::activeModalWidget());
        if (editor) {
            sawEditor = editor->entry().name == QStringLiteral("brakes");
            editor->findChild<QToolButton*>(QStringLiteral("readAll"))->click();
            box.waitForCommands(before + 1);
            editor->reject();
        }
    });
    QTimer::singleShot(10000, [] { // never left hanging in a modal loop
        if (QWidget* dialog = QApplication::activeModalWidget())
            static_cast<QDialog*>(dialog)->reject();
    });
    drawer->findChild<QPushButton*>(QStringLiteral("entry1"))->click();
    EXPECT_TRUE(sawEditor);
    ASSERT_GT(box.commands().size(), before);
    EXPECT_EQ(box.commands().at(before), QByteArray("SEND_MESSAGEchannel000030000050022F010"));

    EXPECT_FALSE(drawer->isVisible()); // opening an entry closes the drawer
}

TEST_F(HomePageTest, TheBoxsSeedReachesTheSeedKeyProgramAndItsKeyTheBox) {
    importDemo();
    QTemporaryDir folder;
    const QString arguments = folder.filePath(QStringLiteral("arguments"));
    qputenv("FAKE_SEED_KEY_ARGUMENTS", arguments.toLocal8Bit());
    qputenv("FAKE_SEED_KEY_OUTPUT", "A1B2C3\n");
    qunsetenv("FAKE_SEED_KEY_EXIT");
    QTemporaryFile library;
    ASSERT_TRUE(library.open());
    PrefService::setBool(QStringLiteral("SEED_KEY_PREF_TAG"), true);
    PrefService::setString(QStringLiteral("APPL_DLL_LOCAL_PATH"), library.fileName());
    PrefService::setString(QStringLiteral("SEED_SECURITY_LEVEL_TAG"), QStringLiteral("Security 2"));
    PrefService::setString(QStringLiteral("SEED_KEY_PROGRAM"),
                           QStringLiteral(FAKE_SEED_KEY_PROGRAM));
    test::FakeBox box{boxLinkCipher()};
    const QString pty = box.openPty();
    ASSERT_FALSE(pty.isEmpty());
    MyHomePage* current =
        startWithBox(box, QStringLiteral("/dev/pts/../pts/./") + pty.mid(9), setup());
    ASSERT_NE(current, nullptr) << context.toasts.join(", ").toStdString();

    const int before = int(box.commands().size());
    box.send(test::FakeBox::record(box_record::SEED_LENGTH, 0, QByteArray::fromHex("04000000"), 0));
    box.send(test::FakeBox::record(box_record::SEED_BYTES, 0, QByteArray::fromHex("11223344"), 0));
    ASSERT_TRUE(box.waitForCommands(before + 1));
    EXPECT_EQ(box.commands().at(before), SeedKeyHelper::keyCommand("A1B2C3")->toLatin1());
    QFile written(arguments);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromLatin1(written.readAll()).split('\n'),
              (QStringList{library.fileName(), "11223344", "2", ""}));
    // The cards' notice that the key went out is the page's (blue) snack bar.
    ASSERT_TRUE(QTest::qWaitFor([&] { return SnackBar::current(current->window()); }, 2000));
    EXPECT_EQ(SnackBar::current(current->window())->text(),
              "key is calculated from seed using " + library.fileName() + " DLL");

    // A failing program is reported on the page.
    qputenv("FAKE_SEED_KEY_EXIT", "3");
    box.send(test::FakeBox::record(box_record::SEED_LENGTH, 0, QByteArray::fromHex("04000000"), 0));
    box.send(test::FakeBox::record(box_record::SEED_BYTES, 0, QByteArray::fromHex("11223344"), 0));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            SnackBar* bar = SnackBar::current(current->window());
            return bar && !bar->text().startsWith(QStringLiteral("key is calculated"));
        },
        5000));
    EXPECT_EQ(box.commands().size(), before + 1);
    qunsetenv("FAKE_SEED_KEY_EXIT");
}

TEST_F(HomePageTest, APulledSerialCableIsShownLikeALostLinkWithTheLinesError) {
    importDemo();
    test::FakeBox box{boxLinkCipher()};
    test::RecordingSerialLine* line = nullptr;
    ASSERT_FALSE(startOnRecordedLine(box, QStringLiteral("/dev/./pts/./"), line).isEmpty())
        << context.toasts.join(", ").toStdString();
    MyHomePageState& state = page()->state();
    EXPECT_EQ(state.mainArea(), MyHomePageState::MainArea::Cards);
    ASSERT_TRUE(QTest::qWaitFor([&] { return state.boxGreeted(); }, 5000));
    QSignalSpy toasts(&state, &MyHomePageState::toastRequested);

    line->failReads = true;
    ASSERT_TRUE(toasts.wait(5000));
    const QString toast = toasts.at(0).at(0).toString();
    EXPECT_TRUE(toast.startsWith(QStringLiteral("Serial buffer: Input/output error\n")))
        << toast.toStdString();
    EXPECT_TRUE(toast.contains(QStringLiteral("Press to Connect.")));
    EXPECT_EQ(state.mainArea(), MyHomePageState::MainArea::Welcome);
    // The page's one link state went with the link: the app bar offers the connection again and
    // the entries that need a greeted box are off.
    EXPECT_FALSE(state.boxGreeted());
    ActionBarWidget* bar = page()->appBar();
    EXPECT_EQ(bar->findChild<QToolButton*>(QStringLiteral("connection"))->toolTip(),
              "connect to VelmarBox");
    for (const AppBarMenuEntry& entry : appBarMenuEntries())
        EXPECT_EQ(bar->menuAction(entry.value)->isEnabled(), !entry.needsGreetedBox) << entry.label;
    root.reset();
    SerialPortWin::setLineFactory({});
}

// Every loss or silence of the box is told, naming its port, and the signal tiles are greyed
// until frames come again.
TEST_F(HomePageTest, ASilentOrLostBoxIsToldByItsPortAndTheTilesGreyUntilFramesCome) {
    importDemo();
    test::FakeBox box{boxLinkCipher()};
    test::RecordingSerialLine* line = nullptr;
    const QString portPath = startOnRecordedLine(box, QStringLiteral("/dev/./pts/../pts/"), line);
    ASSERT_FALSE(portPath.isEmpty()) << context.toasts.join(", ").toStdString();
    MyHomePage* current = page();
    MyHomePageState& state = current->state();
    ASSERT_TRUE(QTest::qWaitFor([&] { return state.boxGreeted(); }, 5000));
    QWidget* tiles = current->iconPagesHost();
    const auto greyed = [tiles] { return tiles->graphicsEffect() != nullptr; };
    const auto boxLinkBar = [&] {
        return SnackBar::current(current->window(), QString::fromLatin1(snack_sources::BOX_LINK));
    };
    EXPECT_FALSE(greyed());

    timers.advance(2s); // the box sends nothing: the cards' watchdog
    ASSERT_TRUE(QTest::qWaitFor(greyed, 30'000));
    ASSERT_NE(boxLinkBar(), nullptr);
    EXPECT_EQ(boxLinkBar()->text(),
              "VelmarBox on " + portPath +
                  " has sent nothing for 2 s: the values shown are not live.");

    box.send(test::FakeBox::record(0x100, 1'000'000, QByteArray(8, '\0'), 0x88));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !greyed() && !boxLinkBar(); }, 5000));

    QSignalSpy toasts(&state, &MyHomePageState::toastRequested);
    line->failReads = true;
    ASSERT_TRUE(toasts.wait(5000));
    EXPECT_TRUE(toasts.at(0).at(0).toString().contains("The connection to VelmarBox on " +
                                                       portPath + " is lost. Press to Connect."))
        << toasts.at(0).at(0).toString().toStdString();
    EXPECT_TRUE(QTest::qWaitFor(greyed, 30'000));
    root.reset();
    SerialPortWin::setLineFactory({});
}

// With an unsaved layout a lost box restarts the page hard; the new page says what was lost.
TEST_F(HomePageTest, ALossThatRestartsThePageIsToldOverTheNewPage) {
    importDemo();
    PrefService::setBool(key(CONFIG_CHANGER), true);
    test::FakeBox box{boxLinkCipher()};
    test::RecordingSerialLine* line = nullptr;
    const QString portPath = startOnRecordedLine(box, QStringLiteral("/dev/../dev/pts/"), line);
    ASSERT_FALSE(portPath.isEmpty()) << context.toasts.join(", ").toStdString();
    QSignalSpy rebuilt(root.get(), &RestartableRoot::rebuilt);

    line->failReads = true;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !page()->state().boxGreeted(); }, 5000));
    timers.advance(1s); // the hard restart's pause after "RESET_COMMAND"
    ASSERT_TRUE(waitForRebuilds(rebuilt, 1));
    ASSERT_NE(ShowToast::current(root.get()), nullptr);
    EXPECT_TRUE(ShowToast::current(root.get())
                    ->text()
                    .contains("The connection to VelmarBox on " + portPath + " is lost."))
        << ShowToast::current(root.get())->text().toStdString();
    root.reset();
    SerialPortWin::setLineFactory({});
}

// Two CAN messages, written by hand.
const QByteArray smallDbc = "VERSION \"\"\n\nBU_: ECU1 ECU2\n\n"
                            "BO_ 256 Engine: 8 ECU1\n"
                            " SG_ Speed : 0|16@1+ (1,0) [0|65535] \"rpm\" ECU2\n\n"
                            "BO_ 512 Brake: 2 ECU2\n"
                            " SG_ Pressure : 0|8@1+ (1,0) [0|255] \"bar\" ECU1\n";

QString writeFile(const QTemporaryDir& folder, const QString& name, const QByteArray& content) {
    QFile file(folder.filePath(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
    return file.fileName();
}

QString headerText(MyHomePage* page) {
    return page->findChild<QLabel*>(QStringLiteral("database"))->text();
}

// Imports from the menu and by a dropped file: each is told, and the page is built anew around
// the new database, its header naming the model it shows.
TEST_F(HomePageTest, AnImportedDatabaseIsToldAndThePageRebuiltAroundItsModel) {
    startShownPage();
    QSignalSpy rebuilt(root.get(), &RestartableRoot::rebuilt);
    ASSERT_TRUE(page()->state().parameter());
    ASSERT_NE(page()->state().parameter()->messageCount(), 2);

    dialogs.pickedFile = writeFile(work, QStringLiteral("Small.dbc"), smallDbc);
    page()->runMenuEntry(AppBarActionsEnum::import_DBC_file);
    ASSERT_TRUE(waitForRebuilds(rebuilt, 1)) << dialogs.messages.join('\n').toStdString();
    QCoreApplication::processEvents(); // the new page loads its model after its first frame
    ASSERT_TRUE(page()->state().parameter());
    EXPECT_EQ(page()->state().parameter()->messageCount(), 2);
    EXPECT_EQ(headerText(page()), QStringLiteral("Small: 2 messages"));
    ASSERT_NE(ShowToast::current(root.get()), nullptr);
    EXPECT_EQ(ShowToast::current(root.get())->text(), QStringLiteral("Database Small imported"));

    // The demo LDF's three frames and two diagnostic frames, dropped under another name.
    const QString ldf = writeFile(work, QStringLiteral("Seats.ldf"), [] {
        QFile demo(QStringLiteral(VELMAR_SOURCE_DIR "/assets/images/demo_lin.ldf"));
        return demo.open(QIODevice::ReadOnly) ? demo.readAll() : QByteArray();
    }());
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(ldf)});
    QDropEvent drop(QPointF(200, 200), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    static_cast<QObject*>(page())->event(&drop);
    timers.advance(2000ms); // the progress overlay's pause before the reading
    ASSERT_TRUE(waitForRebuilds(rebuilt, 2)) << dialogs.messages.join('\n').toStdString();
    QCoreApplication::processEvents();
    EXPECT_EQ(PrefService::getString(key(CAN_LIN)), key(LIN_VARIANT));
    ASSERT_TRUE(page()->state().parameter());
    EXPECT_EQ(page()->state().parameter()->messageCount(), 5);
    EXPECT_EQ(headerText(page()), QStringLiteral("Seats: 5 messages"));
    ASSERT_NE(ShowToast::current(root.get()), nullptr);
    EXPECT_EQ(ShowToast::current(root.get())->text(), QStringLiteral("Database Seats imported"));
    root.reset();
}

// The header counts the messages of a database of thousands as every count of the program is
// written.
TEST_F(HomePageTest, TheHeaderGroupsTheThousandsOfItsMessageCount) {
    startShownPage();
    QSignalSpy rebuilt(root.get(), &RestartableRoot::rebuilt);
    QByteArray dbc = "VERSION \"\"\n\nBU_: ECU1 ECU2\n\n";
    for (int message = 0; message < 1000; ++message)
        dbc += "BO_ " + QByteArray::number(0x100 + message) + " Message" +
               QByteArray::number(message) + ": 1 ECU1\n SG_ Value : 0|8@1+ (1,0) [0|255] \"\" " +
               "ECU2\n\n";
    dialogs.pickedFile = writeFile(work, QStringLiteral("Many.dbc"), dbc);
    page()->runMenuEntry(AppBarActionsEnum::import_DBC_file);
    ASSERT_TRUE(waitForRebuilds(rebuilt, 1)) << dialogs.messages.join('\n').toStdString();
    QCoreApplication::processEvents(); // the new page loads its model after its first frame
    ASSERT_TRUE(page()->state().parameter());
    ASSERT_EQ(page()->state().parameter()->messageCount(), 1000);
    EXPECT_EQ(headerText(page()), QStringLiteral("Many: 1,000 messages"));
    root.reset();
}

// Answers the save question with "Save All".
class SaveAllDialogs : public TraceDialogs {
public:
    SaveChoice getAllToBeSave() override { return SaveChoice::SaveAll; }
    bool confirmReplaceUnsavedRecords() override { return false; }
    QString getFilePathAppl(const QString&, const QStringList&) override { return {}; }
    QString openTimeStamps(const QStringList&) override { return {}; }
    void showToast(const QString&, int) override {}
    void showErrorNotice(const QString& text) override { ADD_FAILURE() << text.toStdString(); }
    void showInfoNotice(const QString& text) override { ADD_FAILURE() << text.toStdString(); }
};

// The box time stamps of the records a store holds, stored chunks then the chunk being filled.
QList<qint64> heldTimeStamps(const TraceChunkStore& store) {
    QList<qint64> stamps;
    const auto take = [&](const auto& records) {
        for (const StoredRecordView& record : records)
            stamps << record.field(trace_record::RawTimeStamp).toLongLong();
    };
    for (const PackedChunk& chunk : store.chunks())
        take(chunk);
    take(store.fillingChunk());
    return stamps;
}

// A recording is evidence: the records the trace holds outlive every rebuild of the page (a hard
// restart, a soft restart, an import), and a "Save All" afterwards writes them.
TEST_F(HomePageTest, TheTracesRecordsSurviveRestartsAndAnImportAndAreSavedAfterThem) {
    PrefService::setDouble(MEMORY_PREF_TAG, 1e9);
    traceRecording = std::make_shared<TraceRecording>();
    startShownPage();
    QSignalSpy rebuilt(root.get(), &RestartableRoot::rebuilt);
    QList<qint64> recorded;
    // 150 frames: a stored chunk and 50 in the chunk being filled.
    const auto record = [&] {
        ASSERT_NE(page()->traceSheetState(), nullptr);
        for (int i = 0; i < 150; ++i) {
            const qint64 stamp = 1000000 + recorded.size();
            TraceRecord frame = trace_record::emptyTraceRecord();
            frame[trace_record::IdentifierKey] = QStringLiteral("0x1A0(RX0)");
            frame[trace_record::DataHex] = QStringLiteral("01-02");
            frame[trace_record::ByteCount] = QStringLiteral("2");
            frame[trace_record::TimeOfDay] = trace_record::timeOfDayText(stamp);
            frame[trace_record::RawTimeStamp] = QString::number(stamp);
            emit page()->state().liveRecord(frame);
            recorded << stamp;
        }
    };
    const auto rebuildThen = [&](int rebuilds, auto rebuild) {
        const QPointer<MyHomePage> before = page();
        rebuild();
        ASSERT_TRUE(waitForRebuilds(rebuilt, rebuilds))
            << dialogs.messages.join('\n').toStdString();
        QCoreApplication::processEvents(); // the new page loads its model after its first frame
        ASSERT_TRUE(before.isNull());
        ASSERT_NE(page()->traceSheetState(), nullptr);
        EXPECT_EQ(heldTimeStamps(page()->traceSheetState()->chunkStore()), recorded);
    };

    record();
    rebuildThen(1, [&] {
        page()->state().restartAppl(true);
        timers.advance(3000ms);
    });
    record();
    rebuildThen(2, [&] { page()->state().restartAppl(false); });
    record();
    rebuildThen(3, [&] {
        dialogs.pickedFile = writeFile(work, QStringLiteral("Small.dbc"), smallDbc);
        page()->runMenuEntry(AppBarActionsEnum::import_DBC_file);
    });
    ASSERT_EQ(page()->state().parameter()->messageCount(), 2);
    // More frames close the chunk that the last rebuild left being filled.
    record();

    SaveAllDialogs answers;
    TraceFileSaver saver(*page()->traceSheetState(), answers, nullptr);
    QSignalSpy saved(&saver, &TraceFileSaver::saved);
    saver.save({});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !saved.isEmpty(); }, 20000));
    QFile file(saved.first().first().toString());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QList<qint64> written;
    for (const QByteArray& line : file.readAll().split('\n').mid(1))
        if (!line.isEmpty())
            written << line.split('/').value(1).toLongLong();
    // Every record from before the three rebuilds is in the file, in order.
    ASSERT_GE(written.size(), 450);
    EXPECT_EQ(written.first(450), recorded.first(450));
    root.reset();
    // What the save did not take stays held after the page's end.
    EXPECT_EQ(heldTimeStamps(traceRecording->store()), recorded.mid(written.size()));
}

// Live frames of 1A0 with the box time stamps `first` onwards, as the box's link hands them over.
void recordStampedFrames(MyHomePage& page, int count, qint64 first) {
    for (int i = 0; i < count; ++i) {
        TraceRecord frame = trace_record::emptyTraceRecord();
        frame[trace_record::IdentifierKey] = QStringLiteral("0x1A0(RX0)");
        frame[trace_record::DataHex] = QStringLiteral("01");
        frame[trace_record::ByteCount] = QStringLiteral("1");
        frame[trace_record::TimeOfDay] = trace_record::timeOfDayText(first + i);
        frame[trace_record::RawTimeStamp] = QString::number(first + i);
        emit page.state().liveRecord(frame);
    }
}

// "Save All" from the trace sheet's toolbar, answering its question as the user does.
void saveAllFromTheToolbar(MyHomePage& page) {
    QTimer::singleShot(0, [] {
        auto* question = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(question, nullptr);
        for (QAbstractButton* button : question->buttons())
            if (button->text() == QLatin1String("Save All"))
                return button->click();
    });
    page.traceSheet()->toolbar().saveButton()->click();
}

// The box time stamps of a trace file's lines, header left out.
QList<qint64> savedTimeStamps(const QString& path) {
    QFile file(path);
    QList<qint64> stamps;
    if (!file.open(QIODevice::ReadOnly))
        return stamps;
    for (const QByteArray& line : file.readAll().split('\n').mid(1))
        if (!line.isEmpty())
            stamps << line.split('/').value(1).toLongLong();
    return stamps;
}

// A Save All goes on whatever rebuilds the page while its file is written (a hard or a soft
// restart, the settings page's restart after the memory limit was lowered below what the save was
// given): the file holds exactly the records it was given, and the rebuilt page shows the save
// under way, then names the file in its toast and, paused, in its line. A write that fails is told
// by the rebuilt page, and the records stay held.
TEST_F(HomePageTest, ASaveAllOutlivesARebuildOfThePageAndTheRebuiltPageTellsHowItEnded) {
    const struct {
        const char* name;
        bool writable;
        qint64 limitAfter;
        bool hard;
    } cases[] = {{"soft restart", true, qint64(1e9), false},
                 {"hard restart", true, qint64(1e9), true},
                 {"limit lowered to 64 KB", true, 64 * 1024, false},
                 {"write fails", false, qint64(1e9), false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        startOverANewRecording();
        ASSERT_TRUE(test::waitUntil([&] { return page()->traceSheetState() != nullptr; }));
        QTemporaryDir saves;
        PrefService::setString(QLatin1String(APPL_WORK_LOCAL_PATH), saves.path());
        if (!c.writable) { // a file where the folder of the saves should be
            QFile blocker(saves.filePath(QStringLiteral("DataRocorded")));
            ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
        }
        // Ten chunks stored and 50 records being filled: the save takes the ten.
        recordStampedFrames(*page(), 1050, 1'000'000);

        QSignalSpy rebuilt(root.get(), &RestartableRoot::rebuilt);
        {
            test::HeldPoolThreads writer(IsolateSearchForData::writerThread());
            saveAllFromTheToolbar(*page());
            ASSERT_TRUE(traceRecording->saving());
            PrefService::setDouble(MEMORY_PREF_TAG, double(c.limitAfter));
            page()->state().restartAppl(c.hard);
            if (c.hard)
                timers.advance(3000ms);
            ASSERT_TRUE(waitForRebuilds(rebuilt, 1));
            ASSERT_TRUE(test::waitUntil([&] { return page()->traceSheet() != nullptr; }));
            EXPECT_TRUE(traceRecording->saving());
            EXPECT_TRUE(page()->traceSheet()->gridView().stateManager().showLoading());
        } // the file is written now
        TraceFileSaver& saver = page()->traceSheet()->saver();
        QSignalSpy saved(&saver, &TraceFileSaver::saved);
        QSignalSpy failed(&saver, &TraceFileSaver::saveFailed);
        ASSERT_TRUE(test::waitUntil([&] { return !saved.isEmpty() || !failed.isEmpty(); }));
        EXPECT_FALSE(page()->traceSheet()->gridView().stateManager().showLoading());

        if (!c.writable) {
            ASSERT_EQ(failed.count(), 1);
            QStringList notices;
            for (const SnackBar* bar : SnackBar::shown(root.get()))
                notices << bar->text();
            ASSERT_EQ(notices.size(), 1);
            EXPECT_TRUE(notices[0].startsWith(QStringLiteral("trace data not saved to ")))
                << notices[0].toStdString();
            EXPECT_EQ(traceRecording->store().liveRecordCount(), 1050); // nothing lost
            continue;
        }
        const QString path = saved.first().first().toString();
        QList<qint64> given;
        for (qint64 i = 0; i < 1000; ++i)
            given << 1'000'000 + i;
        EXPECT_EQ(savedTimeStamps(path), given);
        const QString fileName = QFileInfo(path).fileName();
        // Told until acknowledged: the rebuilt page's own toasts do not take its place.
        page()->showToast(QStringLiteral("a later toast"));
        QStringList notices;
        for (const SnackBar* bar : SnackBar::shown(root.get()))
            notices << bar->text();
        EXPECT_EQ(notices, QStringList{savedInFolderText(path)});
        timers.advance(600ms); // a silence stores the 50 being filled: there is a chunk to pause on
        page()->traceSheet()->toolbar().runPauseButton()->click();
        EXPECT_EQ(page()->traceSheet()->heldLine()->text(),
                  QStringLiteral("1,000 live records saved to %1; 50 live records held, not saved")
                      .arg(fileName));
    }
    root.reset();
}

// A Save All that ends after a restart was asked for but before the rebuilt page shows (while a
// hard restart waits for the box, or before the window takes the page down, also when its end
// waits already in the event queue, ahead of the rebuild, as the restart is asked for) is told by
// the rebuilt page, until acknowledged, and not by a toast over the page going or the splash.
TEST_F(HomePageTest, ASaveAllEndingWhileThePageIsRebuiltIsToldOnTheRebuiltPage) {
    const struct {
        const char* name;
        bool hard;
        bool endQueuedFirst;
    } cases[] = {{"hard restart, waiting for the box", true, false},
                 {"restart asked of the window", false, false},
                 {"restart asked of the window with the save's end queued", false, true}};
    for (const auto& [name, hard, endQueuedFirst] : cases) {
        SCOPED_TRACE(name);
        startOverANewRecording();
        ASSERT_TRUE(test::waitUntil([&] { return page()->traceSheetState() != nullptr; }));
        QTemporaryDir saves;
        PrefService::setString(QLatin1String(APPL_WORK_LOCAL_PATH), saves.path());
        recordStampedFrames(*page(), 1000, 1'000'000);

        QSignalSpy rebuilt(root.get(), &RestartableRoot::rebuilt);
        test::HeldPoolThreads writer(IsolateSearchForData::writerThread());
        saveAllFromTheToolbar(*page());
        ASSERT_TRUE(traceRecording->saving());
        const auto writeTheFile = [&] {
            // The file is written and its end waits in the event queue.
            writer.release();
            IsolateSearchForData::writerThread().waitForDone();
        };
        if (endQueuedFirst)
            writeTheFile();
        if (hard)
            page()->state().restartAppl(true);
        else
            root->restart();
        if (!endQueuedFirst)
            writeTheFile(); // beside the rebuild
        QString path;
        QDirIterator files(saves.path(), {QStringLiteral("messageData_*.csv")}, QDir::Files,
                           QDirIterator::Subdirectories);
        if (files.hasNext())
            path = files.next();
        ASSERT_FALSE(path.isEmpty());
        const auto toldInAToast = [&] {
            const ShowToast* toast = ShowToast::current(root.get());
            return toast && toast->text() == savedInFolderText(path);
        };
        if (hard) {
            ASSERT_TRUE(test::waitUntil([&] { return !traceRecording->saving(); }));
            EXPECT_EQ(rebuilt.count(), 0);
            EXPECT_FALSE(toldInAToast());
            EXPECT_TRUE(SnackBar::shown(root.get()).isEmpty());
            timers.advance(3000ms);
        }
        ASSERT_TRUE(waitForRebuilds(rebuilt, 1));
        ASSERT_TRUE(test::waitUntil([&] { return page()->traceSheet() != nullptr; }));
        ASSERT_TRUE(test::waitUntil([&] { return !SnackBar::shown(root.get()).isEmpty(); }));
        QStringList notices;
        for (const SnackBar* bar : SnackBar::shown(root.get()))
            notices << bar->text();
        EXPECT_EQ(notices, QStringList{savedInFolderText(path)});
        EXPECT_FALSE(toldInAToast());
    }
    root.reset();
}

// A trace file load goes on whatever rebuilds the page while the file is read: the rebuilt page
// shows the file, paused on its first chunk and named in its line, with the identifiers the bus
// model does not know listed and shown; a file that cannot be read is told by the rebuilt page.
TEST_F(HomePageTest, ALoadOutlivesARebuildOfThePageAndTheRebuiltPageShowsTheFile) {
    for (const bool readable : {true, false}) {
        SCOPED_TRACE(readable ? "read" : "damaged");
        startOverANewRecording();
        ASSERT_TRUE(test::waitUntil([&] { return page()->traceSheetState() != nullptr; }));
        QTemporaryDir files;
        // 7A5 is no identifier of the demo database.
        QByteArray text = "Message ID(HEX)/TimeStamp(us)/Message Data(HEX)\n";
        for (int i = 0; i < 1000; ++i)
            text += "7A5/" + QByteArray::number(1'000'000 + 1000 * i) + "/01 02/////\n";
        if (!readable)
            text += "7A5/not a time/01/////\n";
        const QString path = files.filePath(QStringLiteral("bench.csv"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(text), text.size());
        file.close();

        QSignalSpy rebuilt(root.get(), &RestartableRoot::rebuilt);
        {
            test::HeldPoolThreads reader(IsolateLoadData::readerThread());
            page()->traceSheet()->loader().loadDroppedFile(path);
            ASSERT_TRUE(traceRecording->loading());
            page()->state().restartAppl(false);
            ASSERT_TRUE(waitForRebuilds(rebuilt, 1));
            ASSERT_TRUE(test::waitUntil([&] { return page()->traceSheet() != nullptr; }));
        } // the file is read now
        ASSERT_TRUE(test::waitUntil([&] { return !traceRecording->loading(); }));
        QCoreApplication::processEvents(); // the rebuilt page's loader tells how it ended
        BottomSheetDemoState& state = *page()->traceSheetState();
        if (!readable) {
            EXPECT_FALSE(state.showsLoadedFile());
            QStringList notices;
            for (const SnackBar* bar : SnackBar::shown(root.get()))
                notices << bar->text();
            EXPECT_EQ(notices, QStringList{"file is corrupted: line 1002: the time stamp is not a "
                                           "decimal number"});
            continue;
        }
        EXPECT_TRUE(state.showsLoadedFile());
        EXPECT_TRUE(state.tracePaused());
        EXPECT_EQ(state.chunkStore().recordCount(), 1000);
        EXPECT_EQ(page()->traceSheet()->heldLine()->text(),
                  QStringLiteral("bench.csv: 1,000 records held"));
        EXPECT_TRUE(state.identifierKeys().contains(QStringLiteral("7A5")));
        // The first chunk's rows are listed, 7A5 unknown to the database or not.
        EXPECT_EQ(page()->traceSheet()->gridView().stateManager().rowList().originalLength(), 100);

        // And a page rebuilt while the file is shown shows it again, its identifiers listed.
        page()->state().restartAppl(false);
        ASSERT_TRUE(waitForRebuilds(rebuilt, 2));
        ASSERT_TRUE(test::waitUntil([&] { return page()->traceSheet() != nullptr; }));
        QCoreApplication::processEvents();
        EXPECT_TRUE(page()->traceSheetState()->tracePaused());
        EXPECT_TRUE(page()->traceSheetState()->identifierKeys().contains(QStringLiteral("7A5")));
        EXPECT_EQ(page()->traceSheet()->gridView().stateManager().rowList().originalLength(), 100);
    }
    root.reset();
}

// Closing the window while a Save All writes its file: the question names the file and its
// records, and counts the live records the save writes as being saved, not as discarded; "Yes"
// keeps the window until the file is written and closes it then, without asking again. A write
// that fails is told, and the question asked again, now counting what it did not write.
TEST_F(HomePageTest, AWindowClosedWhileASaveWritesClosesOnceTheFileIsWritten) {
    for (const bool writable : {true, false}) {
        SCOPED_TRACE(writable ? "written" : "write fails");
        closeDetails.clear();
        closeAnswer = true;
        startOverANewRecording();
        root->setJobBeforeClose(traceRecording.get());
        ASSERT_TRUE(test::waitUntil([&] { return page()->traceSheetState() != nullptr; }));
        QTemporaryDir saves;
        PrefService::setString(QLatin1String(APPL_WORK_LOCAL_PATH), saves.path());
        if (!writable) {
            QFile blocker(saves.filePath(QStringLiteral("DataRocorded")));
            ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
        }
        recordStampedFrames(*page(), 1050, 1'000'000);

        QString fileName;
        {
            test::HeldPoolThreads writer(IsolateSearchForData::writerThread());
            saveAllFromTheToolbar(*page());
            fileName = traceRecording->fileBeingSaved();
            ASSERT_FALSE(fileName.isEmpty());
            recordStampedFrames(*page(), 30, 2'000'000); // 80 live records the save does not take
            EXPECT_FALSE(root->close());
            EXPECT_TRUE(root->isVisible());
            ASSERT_EQ(closeDetails.size(), 1);
            EXPECT_EQ(closeDetails[0],
                      QStringLiteral("1,000 records being saved to %1: the window closes once the "
                                     "file is written.\n80 trace records are held and not saved: "
                                     "closing discards them.")
                          .arg(fileName));
            EXPECT_FALSE(root->close()); // asked once: the window waits
            EXPECT_EQ(closeDetails.size(), 1);
            closeAnswer = false; // the answer to a question asked again
        }                        // the file is written now, or fails

        if (writable) {
            ASSERT_TRUE(test::waitUntil([&] { return !root->isVisible(); }));
            EXPECT_EQ(closeDetails.size(), 1);
            const QString path =
                QDir(saves.path())
                    .filePath(
                        QStringLiteral("DataRocorded/%1/%2")
                            .arg(QDate::currentDate().toString(QStringLiteral("'Data_'yyyy_M_d")),
                                 fileName));
            QList<qint64> given;
            for (qint64 i = 0; i < 1000; ++i)
                given << 1'000'000 + i;
            EXPECT_EQ(savedTimeStamps(path), given);
            continue;
        }
        ASSERT_TRUE(test::waitUntil([&] { return closeDetails.size() == 2; }));
        EXPECT_TRUE(root->isVisible());
        EXPECT_EQ(closeDetails[1], QStringLiteral("1,080 trace records are held and not saved: "
                                                  "closing discards them."));
        QStringList notices;
        for (const SnackBar* bar : SnackBar::shown(root.get()))
            notices << bar->text();
        ASSERT_EQ(notices.size(), 1);
        EXPECT_TRUE(notices[0].startsWith(QStringLiteral("trace data not saved to ")));
    }
    root.reset();
}

// The time-of-day and record-key cells of the trace grid's rows, top to bottom.
QStringList traceGridRows(MyHomePage* page) {
    QStringList rows;
    if (!page->traceSheet())
        return rows;
    KorvoGridStateManager& grid = page->traceSheet()->gridView().stateManager();
    for (const KorvoRow* row : grid.rowList().originalList())
        rows << row->cell(QStringLiteral("timeStamp"))->value().toString() + u' ' +
                    row->cell(QStringLiteral("messageId"))->value().toString();
    return rows;
}

// After every rebuild of the page the trace goes on showing what it held: the newest records in
// scroll mode, the newest of each record key in fixed mode, also once the new page's connect
// dialog has been cancelled.
TEST_F(HomePageTest, EveryRebuildShowsTheHeldRecordsInTheUsersMode) {
    PrefService::setDouble(MEMORY_PREF_TAG, 1e9);
    PrefService::setInt(keys::CONNECTION_TYPE, 1); // each new page asks for the box's address
    traceRecording = std::make_shared<TraceRecording>();
    startShownPage();
    QSignalSpy rebuilt(root.get(), &RestartableRoot::rebuilt);
    qint64 recorded = 0;
    const QString keys[] = {QStringLiteral("0x1A0(RX0)"), QStringLiteral("0x2B0(RX0)")};
    // 150 frames, alternately of the two keys.
    const auto record = [&] {
        ASSERT_NE(page()->traceSheetState(), nullptr);
        for (int i = 0; i < 150; ++i, ++recorded) {
            TraceRecord frame = trace_record::emptyTraceRecord();
            frame[trace_record::IdentifierKey] = keys[recorded % 2];
            frame[trace_record::DataHex] = QStringLiteral("01-02");
            frame[trace_record::ByteCount] = QStringLiteral("2");
            frame[trace_record::TimeOfDay] = trace_record::timeOfDayText(1'000'000 + recorded);
            frame[trace_record::RawTimeStamp] = QString::number(1'000'000 + recorded);
            emit page()->state().liveRecord(frame);
        }
    };
    // The scroll-mode rows of the newest `count` records, newest on top.
    const auto newest = [&](qint64 count) {
        QStringList rows;
        for (qint64 i = recorded - 1; i >= recorded - count; --i)
            rows << trace_record::timeOfDayText(1'000'000 + i) + u' ' + keys[i % 2];
        return rows;
    };
    // Each new page loads its model (after a demo import, once more) and asks for the box's
    // address; the user cancels.
    const auto rebuildThen = [&](int rebuilds, auto rebuild) {
        const int pagesBefore = rebuilt.count();
        const int dialogsBefore = context.ipDialogs;
        rebuild();
        ASSERT_TRUE(test::waitUntil(
            [&] {
                timers.advance(2000ms); // the pauses of an import
                return rebuilt.count() == rebuilds && page()->traceSheet() &&
                       context.ipDialogs - dialogsBefore == rebuilds - pagesBefore;
            },
            20s))
            << rebuilt.count() << " rebuilds; " << dialogs.messages.join('\n').toStdString();
        QCoreApplication::processEvents();
    };

    record();
    ASSERT_NO_FATAL_FAILURE(rebuildThen(1, [&] {
        emit page()->appBar()->restartRequested(); // the restart icon
        timers.advance(3000ms);
    }));
    EXPECT_EQ(traceGridRows(page()), newest(150));

    record();
    ASSERT_NO_FATAL_FAILURE(rebuildThen(2, [&] {
        dialogs.pickedFile = writeFile(work, QStringLiteral("Small.dbc"), smallDbc);
        page()->runMenuEntry(AppBarActionsEnum::import_DBC_file);
    }));
    ASSERT_EQ(page()->state().parameter()->messageCount(), 2);
    EXPECT_EQ(traceGridRows(page()), newest(300));

    record();
    ASSERT_NO_FATAL_FAILURE(rebuildThen(3, [&] {
        PrefService::setString(key(CAN_DATABASES_SELECTED), QStringLiteral("demo_can"));
        page()->state().databaseChosen(); // what the chooser's "select" does
    }));
    ASSERT_NE(page()->state().parameter()->messageCount(), 2);
    EXPECT_EQ(traceGridRows(page()), newest(450));

    // Fixed mode; the new page of the LIN variant imports the demo LDF and starts once more.
    PrefService::setBool(TOOGLE_SCROLL_MODE, true);
    record();
    ASSERT_NO_FATAL_FAILURE(rebuildThen(5, [&] {
        page()->state().changeBusVariant(key(LIN_VARIANT));
        timers.advance(3000ms);
    }));
    ASSERT_EQ(PrefService::getString(key(CAN_LIN)), key(LIN_VARIANT));
    ASSERT_TRUE(page()->traceSheetState()->fixedMode());
    ASSERT_TRUE(test::waitUntil([&] { return traceGridRows(page()).size() == 2; }));
    // Rows in the order of each key's first record, each with its newest: 598 and 599.
    EXPECT_EQ(traceGridRows(page()),
              (QStringList{trace_record::timeOfDayText(1'000'000 + 598) + u' ' + keys[0],
                           trace_record::timeOfDayText(1'000'000 + 599) + u' ' + keys[1]}));
    root.reset();
}

TEST_F(HomePageTest, TheCloseQuestionTellsHowManyHeldRecordsNoSaveHasWritten) {
    traceRecording = std::make_shared<TraceRecording>();
    PrefService::setDouble(MEMORY_PREF_TAG, 1e9);
    startShownPage();
    ASSERT_TRUE(test::waitUntil([&] { return page()->traceSheetState() != nullptr; }));
    closeAnswer = false;
    EXPECT_FALSE(root->close());
    recordLiveFrames(1050); // ten stored chunks and 50 records being filled
    EXPECT_FALSE(root->close());
    recordLiveFrames(1);
    // A restart keeps the records and the page asks about them again.
    QSignalSpy rebuilt(root.get(), &RestartableRoot::rebuilt);
    page()->state().restartAppl(false);
    ASSERT_TRUE(waitForRebuilds(rebuilt, 1));
    // Until the new page is shown, the question of the page before asks, as a dialog.
    QString askedBetweenPages;
    QTimer::singleShot(0, [&askedBetweenPages] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        askedBetweenPages = box->informativeText();
        box->reject();
    });
    EXPECT_FALSE(root->close());
    EXPECT_EQ(askedBetweenPages,
              QStringLiteral("1,051 trace records are held and not saved: closing discards them."));
    QCoreApplication::processEvents(); // the new page is shown and asks from then on
    EXPECT_FALSE(root->close());
    ASSERT_TRUE(test::waitUntil([&] { return page()->traceSheetState() != nullptr; }));
    // The new sheet's silence stores the chunk being filled: "Save All" writes stored chunks.
    timers.advance(BottomSheetDemoState::SILENCE_TIMEOUT);
    ASSERT_TRUE(traceRecording->store().fillingChunk().isEmpty());

    SaveAllDialogs answers;
    TraceFileSaver saver(*page()->traceSheetState(), answers, nullptr);
    QSignalSpy saved(&saver, &TraceFileSaver::saved);
    saver.save({});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !saved.isEmpty(); }, 20000));
    EXPECT_FALSE(root->close());
    recordLiveFrames(1);
    EXPECT_FALSE(root->close());

    EXPECT_EQ(closeDetails,
              (QStringList{
                  QString(), "1,050 trace records are held and not saved: closing discards them.",
                  "1,051 trace records are held and not saved: closing discards them.", QString(),
                  "1 trace record is held and not saved: closing discards it."}));
    closeAnswer = true;
    root.reset();
}

// The close question and the trace sheet's line tell the held live records with one count, at the
// moment the question opens and while frames go on arriving behind it.
TEST_F(HomePageTest, TheCloseQuestionAndTheSheetsLineTellOneCountWhileFramesArrive) {
    traceRecording = std::make_shared<TraceRecording>();
    PrefService::setDouble(MEMORY_PREF_TAG, 1e9);
    askWithDialog = true;
    startShownPage();
    ASSERT_TRUE(test::waitUntil([&] { return page()->traceSheetState() != nullptr; }));
    recordLiveFrames(1050);
    page()->traceSheet()->toolbar().runPauseButton()->click();
    ASSERT_TRUE(page()->traceSheetState()->tracePaused());
    recordLiveFrames(37); // no chunk is full: the chunk being filled holds 87

    QStringList asked, lines;
    QTimer::singleShot(0, [&] {
        auto* question = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(question, nullptr);
        const auto look = [&] {
            asked << question->informativeText();
            lines << page()->traceSheet()->heldLine()->text();
        };
        look();
        recordLiveFrames(230);
        // The counts follow the records at the pace of the sheet's line.
        timers.advance(BottomSheetDemoState::HELD_COUNTS_PACE);
        look();
        for (QAbstractButton* button : question->buttons())
            if (button->text() == QLatin1String("No"))
                return button->click();
    });
    EXPECT_FALSE(root->close());
    EXPECT_EQ(asked,
              (QStringList{"1,087 trace records are held and not saved: closing discards them.",
                           "1,317 trace records are held and not saved: closing discards them."}));
    EXPECT_EQ(lines, (QStringList{"1,087 live records held, not saved",
                                  "1,317 live records held, not saved"}));
    root.reset();
}

// The close question open while a Save All ends behind it: its paragraph on the save goes, and the
// question keeps its size and its buttons where they are, so that a click aimed at "Yes" while the
// file was being written still lands on "Yes".
TEST_F(HomePageTest, TheCloseQuestionKeepsItsButtonsWhereTheyAreWhileASaveEnds) {
    traceRecording = std::make_shared<TraceRecording>();
    PrefService::setDouble(MEMORY_PREF_TAG, 1e9);
    askWithDialog = true;
    startShownPage();
    ASSERT_TRUE(test::waitUntil([&] { return page()->traceSheetState() != nullptr; }));
    recordLiveFrames(1050); // "Save All" writes the ten stored chunks
    // The one thread that writes trace files takes the save once the test lets it.
    test::HeldPoolThreads writer(IsolateSearchForData::writerThread());
    SaveAllDialogs answers;
    TraceFileSaver saver(*page()->traceSheetState(), answers, nullptr);
    QSignalSpy saved(&saver, &TraceFileSaver::saved);
    saver.save({});
    ASSERT_TRUE(traceRecording->saving());

    QStringList asked;
    QTimer::singleShot(0, [&] {
        auto* question = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(question, nullptr);
        QAbstractButton* yes = nullptr;
        for (QAbstractButton* button : question->buttons())
            if (button->text() == QLatin1String("Yes"))
                yes = button;
        ASSERT_NE(yes, nullptr);
        const QPoint yesAt = yes->mapToGlobal(yes->rect().center());
        const QSize size = question->size();
        asked << question->informativeText();

        writer.release();
        ASSERT_TRUE(saved.wait(20'000));
        timers.advance(BottomSheetDemoState::HELD_COUNTS_PACE);
        QCoreApplication::processEvents();
        asked << question->informativeText();
        EXPECT_EQ(question->size(), size);
        EXPECT_EQ(yes->mapToGlobal(yes->rect().center()), yesAt);
        EXPECT_EQ(QApplication::widgetAt(yesAt), yes);
        for (QAbstractButton* button : question->buttons())
            if (button->text() == QLatin1String("No"))
                return button->click();
    });
    EXPECT_FALSE(root->close());
    writer.release();
    EXPECT_EQ(asked,
              (QStringList{QStringLiteral("1,000 records being saved to %1: the window closes "
                                          "once the file is written.\n50 trace records are held "
                                          "and not saved: closing discards them.")
                               .arg(QFileInfo(saved.value(0).value(0).toString()).fileName()),
                           "50 trace records are held and not saved: closing discards them."}));
    root.reset();
}

// With records held that no save has written, Enter on the close question keeps the window open
// and the records held; "Yes" still closes.
TEST_F(HomePageTest, EnterOnTheCloseQuestionKeepsTheHeldRecords) {
    traceRecording = std::make_shared<TraceRecording>();
    PrefService::setDouble(MEMORY_PREF_TAG, 1e9);
    askWithDialog = true;
    startShownPage();
    ASSERT_TRUE(test::waitUntil([&] { return page()->traceSheetState() != nullptr; }));
    recordLiveFrames(150);
    const auto answer = [](auto press) {
        QTimer::singleShot(0, [press] {
            auto* question = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(question, nullptr);
            press(*question);
        });
    };
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
        answer([key](QMessageBox& question) { QTest::keyClick(&question, key); });
        EXPECT_FALSE(root->close()) << key;
        EXPECT_TRUE(root->isVisible()) << key;
        EXPECT_EQ(traceRecording->store().liveRecordCount(), 150) << key;
    }
    answer([](QMessageBox& question) {
        for (QAbstractButton* button : question.buttons())
            if (button->text() == QLatin1String("Yes"))
                return button->click();
    });
    EXPECT_TRUE(root->close());
    root.reset();
}

// While frames arrive the open question follows the held count, but its focus stays where the
// user moved it: Tab to "Yes" and Enter close the window, however long the user takes between
// the two.
TEST_F(HomePageTest, TabToYesThenEnterClosesWhileTheHeldCountGoesOn) {
    traceRecording = std::make_shared<TraceRecording>();
    PrefService::setDouble(MEMORY_PREF_TAG, 1e9);
    askWithDialog = true;
    importDemo();
    for (const std::chrono::milliseconds wait : {30ms, 250ms, 1000ms}) {
        showPage();
        ASSERT_TRUE(test::waitUntil([&] { return page()->traceSheetState() != nullptr; }));
        stream(200ms);
        QString focusedByTab;
        QStringList told; // the question's count at the Tab and at the Enter
        QTimer::singleShot(0, [&] {
            auto* question = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!question)
                return;
            // Keys go where the focus is, as the window system sends them.
            const auto press = [question](Qt::Key key) {
                QWidget* focus = question->focusWidget();
                QTest::keyClick(focus ? focus : question, key);
            };
            // The Tab comes 80 ms after a count was told, so that even 30 ms later the next
            // count has been told.
            const QString opened = question->informativeText();
            for (int step = 0; step < 20 && question->informativeText() == opened; ++step)
                stream(10ms);
            stream(80ms);
            press(Qt::Key_Tab);
            if (auto* button = qobject_cast<QAbstractButton*>(question->focusWidget()))
                focusedByTab = button->text();
            told << question->informativeText();
            stream(wait);
            told << question->informativeText();
            press(Qt::Key_Return);
            if (question->isVisible())
                question->reject(); // a question left open would hold the test
        });
        EXPECT_TRUE(root->close()) << wait.count() << " ms";
        EXPECT_EQ(focusedByTab, QStringLiteral("Yes")) << wait.count() << " ms";
        ASSERT_EQ(told.size(), 2);
        EXPECT_NE(told[0], told[1]) << "the count went on while the question was open";
        root.reset();
    }
}

// Opened while nothing is held, the question closes on Enter. Records that arrive behind it make
// "No" the default, and take the focus there too while it is where the question put it; a focus
// the user moved stays, then and with every later count.
TEST_F(HomePageTest, RecordsArrivingBehindTheCloseQuestionTurnEnterToNo) {
    PrefService::setDouble(MEMORY_PREF_TAG, 1e9);
    askWithDialog = true;
    importDemo();
    const struct {
        const char* keys;
        QList<Qt::Key> beforeRecords;
        QList<Qt::Key> afterRecords;
        QString focusAtEnter;
        bool closes;
    } cases[] = {
        {"Enter", {}, {}, "No", false},
        {"Tab Tab, records, Enter", {Qt::Key_Tab, Qt::Key_Tab}, {}, "Yes", true},
        {"records, Tab, Enter", {}, {Qt::Key_Tab}, "Yes", true},
    };
    for (const auto& c : cases) {
        traceRecording = std::make_shared<TraceRecording>();
        showPage();
        ASSERT_TRUE(test::waitUntil([&] { return page()->traceSheetState() != nullptr; }));
        QStringList told; // at the opening, once records arrived, at the Enter
        QString focusAtEnter;
        bool noBecameDefault = false;
        QTimer::singleShot(0, [&] {
            auto* question = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!question || !test::waitUntil([&] { return question->isActiveWindow(); }))
                return;
            // Keys go where the focus is, as the window system sends them.
            const auto press = [question](const QList<Qt::Key>& keys) {
                for (const Qt::Key key : keys) {
                    QWidget* focus = question->focusWidget();
                    QTest::keyClick(focus ? focus : question, key);
                }
            };
            const auto button = [question](const QString& text) {
                for (QAbstractButton* button : question->buttons())
                    if (button->text() == text)
                        return qobject_cast<QPushButton*>(button);
                return static_cast<QPushButton*>(nullptr);
            };
            told << question->informativeText();
            press(c.beforeRecords);
            stream(300ms);
            told << question->informativeText();
            noBecameDefault = button(QStringLiteral("No"))->isDefault();
            press(c.afterRecords);
            stream(300ms);
            told << question->informativeText();
            if (auto* focus = qobject_cast<QAbstractButton*>(question->focusWidget()))
                focusAtEnter = focus->text();
            press({Qt::Key_Return});
            if (question->isVisible())
                question->reject(); // a question left open would hold the test
        });
        EXPECT_EQ(root->close(), c.closes) << c.keys;
        EXPECT_EQ(focusAtEnter, c.focusAtEnter) << c.keys;
        EXPECT_TRUE(noBecameDefault) << c.keys;
        ASSERT_EQ(told.size(), 3) << c.keys;
        EXPECT_EQ(told[0], QString()) << c.keys;
        EXPECT_NE(told[1], QString()) << c.keys;
        EXPECT_NE(told[2], told[1]) << c.keys << ": the count went on while the question was open";
        if (!c.closes) {
            EXPECT_TRUE(root->isVisible()) << c.keys;
            EXPECT_EQ(traceRecording->store().liveRecordCount(), 60) << c.keys;
        }
        root.reset();
    }
}

TEST_F(HomePageTest, AChosenDatabaseGoesToTheBoxWithTheChannelAndThePageShowsItsModel) {
    importDemo();
    // A second stored database of two messages; the demo stays selected.
    const QString small = writeFile(work, QStringLiteral("Small.dbc"), smallDbc);
    ASSERT_EQ(test::runDbcImport(dialogs, [&](DbcImportFlow& flow) { flow.parse_dbc(small); }),
              QString());
    PrefService::setString(key(CAN_DATABASES_SELECTED), QStringLiteral("demo_can"));
    const QString smallFile = DatabaseRegistry::filePath(QStringLiteral("Small"));
    const auto plotList = [&] {
        return EncipheredJsonFile::read(smallFile).value("SET_PLOT_ELEMENTSList",
                                                         nlohmann::ordered_json::array());
    };
    const nlohmann::ordered_json plotsBefore = plotList();

    test::FakeBox box{boxLinkCipher()};
    const quint16 boxPort = box.listenTcp();
    ASSERT_NE(boxPort, 0);
    PrefService::setBool(keys::autoconnectBo, true);
    PrefService::setInt(keys::CONNECTION_TYPE, 1);
    PrefService::setString(keys::VALIDE_IP_PREF_TAG, QStringLiteral("127.0.0.1"));
    PrefService::setBool(key(home_keys::LOCAL_SERVER_ENABLE), false);
    PrefService::setString(key(CAN_CHANNEL), QStringLiteral("channel1"));
    PrefService::setString(key(cards_keys::PREF_CAN_NUMBER), QStringLiteral("0"));
    HomePageSetup pageSetup = setup();
    pageSetup.preparePort = [prepare = pageSetup.preparePort, boxPort](ApplPort& port) {
        prepare(port);
        port.setBoxTcpPort(boxPort);
    };
    root = std::make_unique<RestartableRoot>(
        [pageSetup] { return std::make_unique<MyHomePage>(pageSetup); });
    QSignalSpy rebuilt(root.get(), &RestartableRoot::rebuilt);
    QCoreApplication::processEvents(); // the first frame: the box link connects
    ASSERT_TRUE(box.waitForCommands(2)) << context.toasts.join(", ").toStdString();
    ASSERT_TRUE(page()->state().parameter());
    ASSERT_NE(page()->state().parameter()->messageCount(), 2);
    const qsizetype before = box.commands().size();

    // What the chooser's "select" leaves behind: the new selection.
    PrefService::setString(key(CAN_DATABASES_SELECTED), QStringLiteral("Small"));
    page()->state().databaseChosen();
    ASSERT_TRUE(box.waitForCommands(before + 1));
    const QByteArray configuration = box.commands().at(before);
    EXPECT_TRUE(configuration.startsWith("CONFIG_CAN_ID")) << configuration.left(20).toStdString();
    ASSERT_GT(configuration.size(), 20);
    EXPECT_EQ(configuration.at(20), '1') << "the channel of the settings";
    EXPECT_EQ(PrefService::getString(key(cards_keys::PREF_CAN_NUMBER)), QStringLiteral("2"));
    EXPECT_EQ(PrefService::getBool(key(mainwindow_keys::CONFIG_CHANGER)), true);

    // Built anew around the chosen model, without a box reset.
    ASSERT_TRUE(waitForRebuilds(rebuilt, 1));
    QCoreApplication::processEvents();
    ASSERT_TRUE(page()->state().parameter());
    EXPECT_EQ(page()->state().parameter()->messageCount(), 2);
    EXPECT_EQ(headerText(page()), QStringLiteral("Small: 2 messages"));
    EXPECT_FALSE(box.commands().contains(QByteArray("RESET_COMMAND")));
    // The old page wrote no layout of its model into the chosen database.
    EXPECT_EQ(plotList(), plotsBefore);
    root.reset();
}

TEST_F(HomePageTest, TheCloseQuestionStoresTheWindowSizeOnlyWhenAnsweredYes) {
    startShownPage();
    const double height = page()->height();

    closeAnswer = false;
    EXPECT_FALSE(root->close());
    EXPECT_FALSE(PrefService::getDouble(key(home_keys::contextHeigth)).has_value());
    closeAnswer = true;
    EXPECT_TRUE(root->close());
    EXPECT_EQ(PrefService::getDouble(key(home_keys::contextHeigth)), height + 60);
    EXPECT_EQ(PrefService::getDouble(key(home_keys::contextwidth)), double(page()->width()));
}

// The window opens at the size it had when the user closed it, however often that happens: the
// user's 1400 x 900 comes back at each of three starts after it.
TEST_F(HomePageTest, AWindowClosedAndOpenedAgainKeepsItsSize) {
    importDemo();
    PrefService::setBool(key(home_keys::LOCAL_SERVER_ENABLE), false);
    const QRect workArea(0, 0, 1920, 1050);
    QList<QSize> openings;
    for (int start = 0; start < 4; ++start) {
        root = std::make_unique<RestartableRoot>(
            [this] { return std::make_unique<MyHomePage>(setup()); });
        root->resize(WindowSize::openingFromSettings(workArea));
        root->show();
        QCoreApplication::processEvents();
        openings.append(root->size());
        if (start == 0) {
            root->resize(1400, 900);
            QCoreApplication::processEvents();
        }
        ASSERT_TRUE(root->close());
        root.reset();
    }
    EXPECT_EQ(openings, (QList<QSize>{{800, 800}, {1400, 900}, {1400, 900}, {1400, 900}}));
}

// ---- the page's logic without a window ----

class HomePageStateTest : public ::testing::Test {
protected:
    std::unique_ptr<MyHomePageState> makeState() {
        HomePageEnvironment env;
        env.boxLink = &context;
        env.dialogs = &dialogs;
        env.timers = &timers;
        auto state = std::make_unique<MyHomePageState>(env, nullptr);
        state->initState();
        return state;
    }
    test::TemporarySettings settings;
    test::FakeBoxLinkContext context;
    test::ScriptedImportDialogs dialogs;
    test::ManualTimerSource timers;
};

TEST_F(HomePageStateTest, TheWatchedIdentifierIsReadAsHexadecimal) {
    PrefService::setBool(key(home_keys::LOCAL_SERVER_ENABLE), false);
    const QList<std::pair<std::optional<QString>, int>> cases = {{QStringLiteral("0x1A2"), 418},
                                                                 {QStringLiteral("7ff"), 2047},
                                                                 {QStringLiteral("zz"), -1},
                                                                 {std::nullopt, -1}};
    for (const auto& [text, expected] : cases) {
        if (text)
            PrefService::setString(key(home_keys::NOTIFICATION_ID), *text);
        else
            PrefService::remove(key(home_keys::NOTIFICATION_ID));
        EXPECT_EQ(makeState()->watchedId(), expected) << text.value_or("absent").toStdString();
    }
}

TEST_F(HomePageStateTest, TheSendPrefixFollowsTheVariantAndChannel) {
    PrefService::setBool(key(home_keys::LOCAL_SERVER_ENABLE), false);
    EXPECT_EQ(makeState()->sendPrefix(), QStringLiteral("SEND_MESSAGEchannel0"));
    PrefService::setString(key(CAN_CHANNEL), QStringLiteral("channel1"));
    EXPECT_EQ(makeState()->sendPrefix(), QStringLiteral("SEND_MESSAGEchannel1"));
    PrefService::setString(key(CAN_LIN), key(LIN_VARIANT));
    auto lin = makeState();
    EXPECT_EQ(lin->sendPrefix(), QStringLiteral("SEND_LIN_MESSAGE"));
    EXPECT_EQ(lin->channelS(), QStringLiteral("channel0"));
}

TEST_F(HomePageStateTest, ASubscriberStartsNoServerAndOpensNoBoxLink) {
    PrefService::setString(key(home_keys::LOCAL_SERVER_VARIANT), QStringLiteral("Subscribe "));
    auto state = makeState();
    EXPECT_TRUE(state->isRelaySubscriber());
    EXPECT_EQ(state->relayServer(), nullptr);
    ASSERT_NE(state->applPort(), nullptr);
    state->getApplPort();
    EXPECT_EQ(context.ipDialogs + context.serialDialogs, 0);
    EXPECT_FALSE(state->applPort()->hasLink());
}

TEST_F(HomePageStateTest, DisposeClosesTheStreamsAndLeavesTheDrawerToItsOwner) {
    PrefService::setBool(key(home_keys::LOCAL_SERVER_ENABLE), false);
    auto state = makeState();
    // The drawer stores its lists itself: the page neither reads nor overwrites them.
    PrefService::setStringList(key(home_keys::drawerName), {"a", "b"});
    PrefService::setStringList(key(home_keys::drawerType), {"UDS", "RAW_BYTES"});
    int heard = 0;
    QObject::connect(state.get(), &MyHomePageState::liveRecord, [&] { ++heard; });
    emit state->liveRecord({QStringLiteral("x")});
    state->dispose();
    emit state->liveRecord({QStringLiteral("y")});
    EXPECT_EQ(heard, 1);
    EXPECT_TRUE(state->streamsClosed());
    EXPECT_EQ(state->applPort(), nullptr);
    EXPECT_EQ(PrefService::getStringList(key(home_keys::drawerName)), (QStringList{"a", "b"}));
    EXPECT_EQ(PrefService::getStringList(key(home_keys::drawerType)),
              (QStringList{"UDS", "RAW_BYTES"}));
}

TEST_F(HomePageStateTest, RestartTimingFollowsTheKindAndTheUnsavedLayout) {
    PrefService::setBool(key(home_keys::LOCAL_SERVER_ENABLE), false);
    struct Case {
        bool hard;
        bool configChanged;
        std::chrono::milliseconds until;
    };
    // Hard: 2 s wait (or the layout saved instead), "RESET_COMMAND", 1 s, RTS pulse.
    for (const Case& c :
         {Case{false, false, 0ms}, Case{true, false, 3000ms}, Case{true, true, 1000ms}}) {
        PrefService::setBool(key(CONFIG_CHANGER), c.configChanged);
        auto state = makeState();
        state->setWindowSize(640, 480);
        QSignalSpy restart(state.get(), &MyHomePageState::restartRequested);
        state->restartAppl(c.hard);
        if (c.until > 0ms) {
            timers.advance(c.until - 1ms);
            EXPECT_EQ(restart.count(), 0) << c.hard << c.configChanged;
            timers.advance(1ms);
        }
        EXPECT_EQ(restart.count(), 1) << c.hard << c.configChanged;
        EXPECT_EQ(PrefService::getBool(key(CONFIG_CHANGER)), false);
        EXPECT_EQ(PrefService::getDouble(key(home_keys::contextHeigth)), 480.0);
        EXPECT_EQ(PrefService::getDouble(key(home_keys::contextwidth)), 640.0);
    }
}

TEST_F(HomePageStateTest, WithoutADatabaseTheLinVariantImportsTheDemoLdfAndRestartsSoftly) {
    QTemporaryDir databases;
    PrefService::setString(key(APPL_LOCALPATH), databases.path());
    PrefService::setString(key(CAN_LIN), key(LIN_VARIANT));
    PrefService::setBool(key(home_keys::LOCAL_SERVER_ENABLE), false);
    auto state = makeState();
    QSignalSpy restart(state.get(), &MyHomePageState::restartRequested);
    state->didChangeDependencies();
    EXPECT_EQ(PrefService::getString(key(LDF_FILE_PATH)), key(DEMO_LIN_ASSET));
    timers.advance(3999ms);
    EXPECT_EQ(restart.count(), 0);
    timers.advance(1ms);
    EXPECT_EQ(restart.count(), 1);
    EXPECT_EQ(DatabaseRegistry(BusVariant::Lin).selected(), QStringLiteral("demo_lin"));
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_F(HomePageStateTest, APublishingPageGreetsTheBrokerOncePerStart) {
    if (!test::MosquittoBroker::isInstalled())
        GTEST_SKIP() << "mosquitto is not installed";
    test::TemporaryAppData appData;
    test::MosquittoBroker broker;
    ASSERT_TRUE(broker.isRunning()) << broker.output().toStdString();
    PrefService::setString(key(MQTT_SERVER_TAG),
                           QStringLiteral("127.0.0.1/%1///Room3").arg(broker.port()));
    PrefService::setBool(key(home_keys::LOCAL_SERVER_ENABLE), false);

    MqttClientAppl listener;
    QSignalSpy ready(&listener, &MqttClientAppl::mqttMainTaskFinished);
    listener.mqttMainTask(QStringLiteral("Subscribe"));
    ASSERT_TRUE(ready.wait(20000));
    QSignalSpy subscribed(listener.myMqttClient(), &MqttClient::subscribed);
    ASSERT_TRUE(subscribed.wait(10000));
    QSignalSpy received(listener.myMqttClient(), &MqttClient::messageReceived);

    PrefService::setBool(key(home_keys::MQTT_SERVER_ENABLE), true);
    const QByteArray marker("0x1A(RX0)/12:00:00.000/01 02\n");
    for (int start = 1; start <= 2; ++start) {
        received.clear();
        auto state = makeState();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !received.isEmpty(); }, 20000));
        ASSERT_NE(state->mqttConnection(), nullptr);
        // A text the page publishes now comes after every greeting it sent before.
        ASSERT_TRUE(state->mqttConnection()->publish(QString::fromLatin1(marker)));
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return received.last().at(0).toByteArray() == marker; }, 20000));
        ASSERT_EQ(received.size(), 2) << "start " << start;
        EXPECT_EQ(received.at(0).at(0).toByteArray(), QByteArray("Hallo From Velmar"));
    }
}

// The publisher is never reconnected: a hanging broker and a lost one are told, as the
// subscriber is told of a lost broker.
TEST_F(HomePageStateTest, APublishingPageTellsOfDroppedDataAndOfALostBroker) {
    if (!test::MosquittoBroker::isInstalled())
        GTEST_SKIP() << "mosquitto is not installed";
    test::TemporaryAppData appData;
    auto broker = std::make_unique<test::MosquittoBroker>();
    ASSERT_TRUE(broker->isRunning()) << broker->output().toStdString();
    PrefService::setString(key(MQTT_SERVER_TAG),
                           QStringLiteral("127.0.0.1/%1///Room3").arg(broker->port()));
    PrefService::setBool(key(home_keys::LOCAL_SERVER_ENABLE), false);
    PrefService::setBool(key(home_keys::MQTT_SERVER_ENABLE), true);
    auto state = makeState();
    ASSERT_TRUE(QTest::qWaitFor([&] { return state->mqttConnection() != nullptr; }, 20000));
    MqttClient* client = state->mqttConnection();
    QSignalSpy toasts(state.get(), &MyHomePageState::toastRequested);

    broker->pause();
    client->setQueueLimit(1);
    for (int i = 0; i < 3; ++i)
        client->publish(QStringLiteral("0x1A(RX0)/12:00:00.000/01 02\n"));
    ASSERT_EQ(toasts.size(), 1);
    EXPECT_EQ(toasts.at(0).at(0).toString(),
              QStringLiteral("The MQTT broker does not take the published data; data is dropped "
                             "until it does."));

    broker.reset();
    ASSERT_TRUE(QTest::qWaitFor([&] { return toasts.size() == 2; }, 20000));
    EXPECT_EQ(toasts.at(1).at(0).toString(),
              QStringLiteral("The connection to the MQTT broker is lost; no more data is "
                             "published."));
    EXPECT_EQ(toasts.at(1).at(1).toInt(), 10000);
}

TEST_F(HomePageStateTest, AFailedMqttConnectionIsReportedWithItsReason) {
    if (!test::MosquittoBroker::isInstalled())
        GTEST_SKIP() << "mosquitto is not installed";
    test::TemporaryAppData appData;
    test::MosquittoBroker plainBroker;
    ASSERT_TRUE(plainBroker.isRunning()) << plainBroker.output().toStdString();
    PrefService::setBool(key(home_keys::LOCAL_SERVER_ENABLE), false);
    PrefService::setBool(key(home_keys::MQTT_SERVER_ENABLE), true);
    // The client's own refusals (wrong password, plain client at a TLS broker) are tested with
    // the client; here the page shows what the client tells.
    const QString tlsHint = QStringLiteral(" (over TLS, as a user name and password are set)");
    const QList<std::pair<MqttBrokerSettings, bool>> failing = {
        // A login means TLS, which a plain broker does not answer: the attempt times out, and
        // the banner says that TLS was tried.
        {{QStringLiteral("127.0.0.1"), plainBroker.port(), QStringLiteral("velmar"),
          QStringLiteral("secret"), QStringLiteral("Room3")},
         true},
        // No broker at all.
        {{QStringLiteral("127.0.0.1"), freePort(), {}, {}, QStringLiteral("Room3")}, false},
    };
    for (const auto& [broker, overTls] : failing) {
        ASSERT_TRUE(MqttServerTag::write(broker));
        auto state = makeState();
        QSignalSpy banner(state.get(), &MyHomePageState::errorBannerRequested);
        ASSERT_TRUE(banner.wait(20000)) << broker.port;
        const QString text = banner.at(0).at(0).toString();
        const QString prefix = QStringLiteral("MQTT connection failed: ");
        EXPECT_TRUE(text.startsWith(prefix)) << text.toStdString();
        EXPECT_GT(text.size(), prefix.size() + (overTls ? tlsHint.size() : 0)) << "with the reason";
        EXPECT_EQ(text.endsWith(tlsHint), overTls) << text.toStdString();
    }
}

} // namespace
} // namespace velmar
