// The main page's screen: the split at 1000 and 1001 px, the app bar and the main menu with their
// enable rules, the menu entries reaching their dialogs and jobs, the bus-variant switch with its
// restart, the firmware transfer in the progress area, and the programs and the help address
// started without a shell.
#include "boxlink/appl_port.h"
#include "boxlink/box_link_cipher.h"
#include "boxlink/box_link_keys.h"
#include "boxlink/box_record.h"
#include "boxlink/com_port_detection.h"
#include "boxlink/relay_keys.h"
#include "boxlink/ui/wifi_setup_dialog.h"
#include "busdb/busdb_keys.h"
#include "busdb/class_ids_obj.h"
#include "busdb/dbc_import_flow.h"
#include "busdb/import_keys.h"
#include "busdb/parameter_can_obj.h"
#include "cards/card_event.h"
#include "cards/card_jump.h"
#include "cards/cards_keys.h"
#include "cards/dbc_card_model.h"
#include "cards/messages_page_card_state.h"
#include "cards/ui/message_card_widget.h"
#include "cards/ui/messages_page_card.h"
#include "cards/ui/shared_filter_text.h"
#include "diagnostics/ui/data_block_editor_dialog.h"
#include "diagnostics/ui/data_block_editor_view.h"
#include "diagnostics/ui/diagnose_drawer_view.h"
#include "firmware/self_update_keys.h"
#include "firmware/settings_import_reading.h"
#include "firmware/settings_transfer.h"
#include "grid/ui/korvo_grid.h"
#include "grid/ui/korvo_pagination.h"
#include "mainwindow/app_bar_actions.h"
#include "mainwindow/frame_dispatcher.h"
#include "mainwindow/home_page_keys.h"
#include "mainwindow/icon_assignment_loader.h"
#include "mainwindow/main_page_split.h"
#include "mainwindow/page_programs.h"
#include "mainwindow/page_refresh_ticker.h"
#include "mainwindow/ui/action_bar_widget.h"
#include "mainwindow/ui/bottom_info_bar.h"
#include "mainwindow/ui/bottom_sheet_frame.h"
#include "mainwindow/ui/bottom_sheet_handle.h"
#include "mainwindow/ui/box_setting_dialog.h"
#include "mainwindow/ui/card_area_views.h"
#include "mainwindow/ui/main_page_dialogs.h"
#include "mainwindow/ui/my_home_page.h"
#include "mainwindow/ui/progress_area.h"
#include "mainwindow/ui/signal_group_header.h"
#include "mainwindow/ui/signal_icon_pages.h"
#include "mainwindow/ui/signal_icon_tile.h"
#include "mainwindow/ui/trace_pane.h"
#include "settingspage/ui/preference_appl_page.h"
#include "shell/app_theme.h"
#include "shell/pref_key.h"
#include "shell/pref_service.h"
#include "shell/shell_keys.h"
#include "shell/ui/keyboard_focus_ring.h"
#include "shell/ui/long_press_button.h"
#include "shell/ui/radio_preference.h"
#include "shell/ui/restartable_root.h"
#include "shell/ui/show_toast.h"
#include "shell/ui/snack_bar.h"
#include "shell/ui/start_up_wid.h"
#include "shell/ui/styled_scroll_view.h"
#include "shell/ui/styled_scrollbar.h"
#include "shell/ui/theme_transition.h"
#include "shell/ui/toggle_switch.h"
#include "shell/window_size.h"
#include "support/control_contrast.h"
#include "support/demo_database.h"
#include "support/fake_box.h"
#include "support/fake_box_context.h"
#include "support/firmware_box_peer.h"
#include "support/free_port.h"
#include "support/manual_timer_source.h"
#include "support/paint_counter.h"
#include "support/scripted_import_dialogs.h"
#include "support/temporary_settings.h"
#include "support/wait_until.h"
#include "trace/bottom_sheet_demo_state.h"
#include "trace/trace_file_loader.h"
#include "trace/ui/bottom_sheet_trace_data.h"
#include "trace/ui/my_filter_message_dialog.h"
#include "trace/ui/trace_grid_view.h"
#include "trace/ui/trace_toolbar.h"
#include "trace/ui/transmit_panel.h"
#include "trace/ui/velmar_box_info_page.h"
#include "visualisation/ui/dash_board.h"
#include "visualisation/ui/digital_number.h"
#include "visualisation/visualisation_keys.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QCursor>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSplitter>
#include <QStyleHints>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

namespace velmar {
namespace {

using namespace std::chrono_literals;
using enum AppBarActionsEnum;

// --- the app bar's and the split's rules ---

TEST(AppBarRules, ThirteenEntriesInOrderWithThreeThatNeedTheBox) {
    const auto entries = appBarMenuEntries();
    ASSERT_EQ(entries.size(), 13u);
    QStringList labels;
    QStringList needBox;
    for (const AppBarMenuEntry& entry : entries) {
        labels.append(QString::fromLatin1(entry.label));
        if (entry.needsGreetedBox)
            needBox.append(appBarActionName(entry.value));
    }
    EXPECT_EQ(labels,
              QStringList({"Select DataBase", "Connection mode", "VELMARBOX mode",
                           "CAN/LIN Simulation", "Import dbc/arxml File", "Import LDF File",
                           "Update VelmarBox", "Check for new version", "Wifi configuration",
                           "Export Settings", "Import Settings", "Preferences", "Help"}));
    EXPECT_EQ(needBox,
              QStringList({"AppBarActionsEnum.updateHardwareFirmare",
                           "AppBarActionsEnum.configStation", "AppBarActionsEnum.importsetting"}));
}

TEST(AppBarRules, TooltipsAndTheVariantCommand) {
    test::TemporarySettings settings;
    AppBarModel model = AppBarModel::fromSettings();
    EXPECT_FALSE(model.linVariant) << "CAN/LIN unset counts as CAN";
    EXPECT_EQ(model.channel, "channel0");
    EXPECT_EQ(model.notificationTooltip(), "Message ID 0XFFFFFFFF");
    model.notificationId = 0x1a0;
    EXPECT_EQ(model.notificationTooltip(), "Message ID 0X000001A0");
    model.busLoadPercent = 12.345;
    EXPECT_EQ(model.busLoadTooltip(), "busload 12.35 %");
    EXPECT_EQ(setVariantCommand(key(CAN_VARIANT)), "SET_VARIANTC");
    EXPECT_EQ(setVariantCommand(key(LIN_VARIANT)), "SET_VARIANTL");
}

// The frame counter and the bus load change with every frame: they show in their texts while
// the bar keeps its icons and style sheets.
TEST(AppBarRules, NewLiveCountsChangeTheirTextsAndNothingElse) {
    test::TemporarySettings settings;
    ActionBarWidget bar;
    AppBarModel model = AppBarModel::fromSettings();
    model.notificationsOn = true;
    bar.rebuild(model, 1280);
    auto* notification = bar.findChild<QToolButton*>(QStringLiteral("notification"));
    auto* connection = bar.findChild<QToolButton*>(QStringLiteral("connection"));
    auto* busLoad = bar.findChild<QToolButton*>(QStringLiteral("busLoad"));
    ASSERT_NE(notification, nullptr);
    ASSERT_NE(connection, nullptr);
    ASSERT_NE(busLoad, nullptr);
    const qint64 bell = notification->icon().cacheKey();
    const qint64 link = connection->icon().cacheKey();

    model.frameCounter = 4711;
    model.busLoadPercent = 37.5;
    bar.rebuild(model, 1280);
    EXPECT_EQ(notification->text(), "4,711");
    EXPECT_EQ(busLoad->toolTip(), "busload 37.50 %");
    EXPECT_EQ(bar.model(), model);
    EXPECT_EQ(notification->icon().cacheKey(), bell);
    EXPECT_EQ(connection->icon().cacheKey(), link);

    // Anything else draws the bar anew.
    model.boxGreeted = true;
    bar.rebuild(model, 1280);
    EXPECT_EQ(connection->toolTip(), "VelmarBox is connected");
    EXPECT_NE(connection->icon().cacheKey(), link);
}

// A turn of the theme switch that turns no theme (nothing takes the bar's request) is set back by
// the next rebuild, one of new live counts alone too: the switch shows the theme in force.
TEST(AppBarRules, TheThemeSwitchShowsTheThemeInForceAgainAtTheNextCounts) {
    test::TemporarySettings settings;
    ActionBarWidget bar;
    AppBarModel model = AppBarModel::fromSettings();
    model.darkTheme = false;
    bar.rebuild(model, 1280);
    auto* theme = bar.findChild<ToggleSwitch*>(QStringLiteral("themeSwitch"));
    ASSERT_NE(theme, nullptr);
    QSignalSpy asked(&bar, &ActionBarWidget::themeToggled);
    theme->toggle();
    ASSERT_EQ(asked.count(), 1);
    ASSERT_TRUE(theme->isChecked());

    model.frameCounter = 12;
    bar.rebuild(model, 1280);
    EXPECT_FALSE(theme->isChecked()) << "the switch shows the dark theme over the light one";
    EXPECT_EQ(asked.count(), 1) << "setting it back asks for no theme";
}

// Qt tells the menu button nothing of the pointer while its menu is open. Closed with the pointer
// elsewhere, the menu leaves the button as it looks unhovered: a frame left on it would look like
// the mark of a keyboard focus that has gone back to another control.
TEST(AppBarMenuButton, AMenuClosedWithThePointerAwayLeavesTheButtonWithoutItsHoverFrame) {
    test::TemporarySettings settings;
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* bar = new ActionBarWidget(&window);
    bar->rebuild(AppBarModel::fromSettings(), 1280);
    column->addWidget(bar);
    column->addStretch();
    window.resize(1280, 400);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto* button = bar->findChild<QToolButton*>(QStringLiteral("mainMenu"));
    ASSERT_NE(button, nullptr);
    const QPoint away(100, 350); // in the window, below the bar
    QTest::mouseMove(&window, away);
    ASSERT_FALSE(button->underMouse());
    const QImage plain = button->grab().toImage();
    QTest::mouseMove(button, button->rect().center());
    ASSERT_TRUE(button->underMouse());
    ASSERT_NE(button->grab().toImage(), plain) << "a hovered button shows its frame";

    // The pointer leaves the button while the menu is open, and Escape closes the menu. Under X11
    // the menu holds the pointer meanwhile and the button hears of no Leave: it still counts as
    // under the pointer, as set here.
    QTimer::singleShot(0, &window, [&window, button, away] {
        QWidget* menu = QApplication::activePopupWidget();
        ASSERT_NE(menu, nullptr);
        QCursor::setPos(window.mapToGlobal(away));
        button->setAttribute(Qt::WA_UnderMouse, true);
        QTest::keyClick(menu, Qt::Key_Escape);
    });
    button->showMenu();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_FALSE(button->underMouse());
    EXPECT_EQ(button->grab().toImage(), plain);
}

TEST(MainPageSplitRules, WideOnlyAbove1000AndNeitherPaneUnder500) {
    EXPECT_FALSE(MainPageSplit::isWide(1000));
    EXPECT_TRUE(MainPageSplit::isWide(1001));
    EXPECT_EQ(MainPageSplit::firstPaneWidth(0.5, 1001), 501);
    EXPECT_EQ(MainPageSplit::firstPaneWidth(0.1, 1001), 500);
    EXPECT_EQ(MainPageSplit::firstPaneWidth(0.9, 1001), 501);
    EXPECT_EQ(MainPageSplit::firstPaneWidth(0.7, 2000), 1400);
    EXPECT_EQ(MainPageSplit::iconColumnsFor(0.5), 2);
    EXPECT_EQ(MainPageSplit::iconColumnsFor(0.51), 3);
    test::TemporarySettings settings;
    EXPECT_EQ(MainPageSplit::storedWeight(), 0.5);
    MainPageSplit::storeWeight(0.6, 1400, 900);
    EXPECT_EQ(MainPageSplit::storedWeight(), 0.6);
    EXPECT_EQ(PrefService::getDouble(key(home_keys::contextwidth)), 1400);
    EXPECT_EQ(PrefService::getDouble(key(home_keys::contextHeigth)), 900);
}

// --- programs and the help address ---

class PageProgramsTest : public ::testing::Test {
protected:
    // An executable script at `path` that writes its arguments, one a line, into `marker`.
    static void writeScript(const QString& path, const QString& marker) {
        QFile script(path);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > \"" + marker.toUtf8() +
                     "\"\necho started >> \"" + marker.toUtf8() + "\"\n");
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    test::TemporarySettings settings;
    QTemporaryDir folder;
};

TEST_F(PageProgramsTest, TheVisualizerNextToTheProgramStartsItselfWithoutAShell) {
    // A folder whose name would run a second command if it passed through a shell.
    const QString dir = folder.filePath(QStringLiteral("bin; touch pwned"));
    ASSERT_TRUE(QDir().mkpath(dir));
    const QString marker = folder.filePath(QStringLiteral("marker"));
    EXPECT_FALSE(PagePrograms::startVisualizer(dir)) << "not installed";
    writeScript(dir + QStringLiteral("/VelmarVisualizer"), marker);
    ASSERT_TRUE(PagePrograms::startVisualizer(dir));
    // The script writes its arguments first and "started" last.
    QByteArray written;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            QFile file(marker);
            written = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
            return written.endsWith("started\n");
        },
        5000));
    EXPECT_EQ(written, "started\n") << "no arguments";
    EXPECT_FALSE(QFile::exists(QDir::current().filePath(QStringLiteral("pwned"))));
    EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("pwned"))));
}

TEST_F(PageProgramsTest, TheVisualizerSettingNamesTheProgramAndTheImportNeverTakesIt) {
    const QString program = folder.filePath(QStringLiteral("my visualiser"));
    writeScript(program, folder.filePath(QStringLiteral("marker")));
    PrefService::setString(key(PagePrograms::VISUALIZER_PROGRAM), program);
    QString started;
    QStringList arguments{QStringLiteral("unset")};
    EXPECT_TRUE(PagePrograms::startVisualizer(folder.path(),
                                              [&](const QString& name, const QStringList& args) {
                                                  started = name;
                                                  arguments = args;
                                                  return true;
                                              }));
    EXPECT_EQ(started, program);
    EXPECT_TRUE(arguments.isEmpty());
    EXPECT_FALSE(settings_import::isImportable(key(PagePrograms::VISUALIZER_PROGRAM)));
    EXPECT_FALSE(settings_import::isImportable(key(PagePrograms::HELP_ADDRESS)));
}

TEST_F(PageProgramsTest, OnlyAnHttpHelpAddressIsOpenedAndAsOneAddress) {
    QList<QUrl> opened;
    const auto opener = [&](const QUrl& address) {
        opened.append(address);
        return true;
    };
    EXPECT_TRUE(PagePrograms::openHelp(opener));
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.last().toString(), key(PagePrograms::DEFAULT_HELP_ADDRESS));
    EXPECT_EQ(opened.last().path(), "/en/latest/");

    for (const char* refused : {"file:///bin/sh", "javascript:alert(1)", "/usr/bin/xterm",
                                "ftp://docs.example.com/", "https://"}) {
        PrefService::setString(key(PagePrograms::HELP_ADDRESS), key(refused));
        EXPECT_FALSE(PagePrograms::openHelp(opener)) << refused;
    }
    EXPECT_EQ(opened.size(), 1);
    PrefService::setString(key(PagePrograms::HELP_ADDRESS),
                           QStringLiteral("https://docs.example.com/en/latest/?q=a;b"));
    EXPECT_TRUE(PagePrograms::openHelp(opener));
    EXPECT_EQ(opened.last().host(), "docs.example.com");
}

// --- the page ---

class MainPageScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        PrefService::setString(key(LOCAL_SERVER_PORT), QString::number(freePort()));
        PrefService::setBool(key(home_keys::LOCAL_SERVER_ENABLE), false);
    }

    HomePageSetup setup() {
        HomePageSetup result;
        result.dialogs = &dialogs;
        result.boxLink = &context;
        result.timers = &timers;
        result.preparePort = [this](ApplPort& port) {
            port.setSerialDetection([] { return QList<USB_INFO>{}; });
            port.setReaderPollInterval(5ms);
            if (boxPort)
                port.setBoxTcpPort(boxPort);
        };
        result.confirmClose = [](QWidget*, const QString&) { return true; };
        if (frameTicks)
            result.frameTicks = frameTicks;
        if (!realBoxDialogs)
            result.boxSettingOpeners = [this](MyHomePage&) {
                BoxSettingOpeners openers;
                openers.buildMode = [this] { opened.append(QStringLiteral("buildMode")); };
                openers.buildConnectionMode = [this] {
                    opened.append(QStringLiteral("buildConnectionMode"));
                };
                openers.buildCanChannel = [this] {
                    opened.append(QStringLiteral("buildCanChannel"));
                };
                return openers;
            };
        result.openAddress = [this](const QUrl& address) {
            opened.append(address.toString());
            return desktopOpens;
        };
        result.openFolder = [this](const QString& folder) {
            opened.append(folder);
            return desktopOpens;
        };
        result.saveSettingsFile = [this](const QString& suggested) {
            opened.append(suggested);
            return cancelSave ? QString() : work.filePath(suggested);
        };
        result.filterText = &filterText;
        result.classIds = classIds;
        if (applicationCardArea)
            result.cardArea = [this](MyHomePageState& state, QWidget* parent) {
                return makeApplicationCardArea(state, filterText, parent);
            };
        else if (withCardArea)
            result.cardArea = [this](MyHomePageState& state, QWidget* parent) {
                CardAreaHosts hosts;
                hosts.diagnoseServices = diagnoseServicesHost(state);
                auto* area = new MessagesPageCard(*state.cards(), state.cardModel(),
                                                  state.boxPortLink(), filterText, std::move(hosts),
                                                  TimerSource::system(), parent);
                connectCardArea(state, *area);
                return area;
            };
        return result;
    }

    void importDemo() {
        const QString problem = test::importDemoDatabase(work, dialogs);
        ASSERT_TRUE(problem.isEmpty()) << problem.toStdString();
    }

    MyHomePage* page() const { return root ? root->findChild<MyHomePage*>() : nullptr; }

    // Starts a page of `width` x 800 and waits for its model load.
    MyHomePage* start(int width, bool withModel = true) {
        root = std::make_unique<RestartableRoot>([this]() -> std::unique_ptr<QWidget> {
            if (themed)
                return std::make_unique<StartUpWid>(std::make_unique<MyHomePage>(setup()), timers);
            return std::make_unique<MyHomePage>(setup());
        });
        root->resize(width, 800);
        root->show();
        MyHomePage* current = page();
        if (withModel &&
            !QTest::qWaitFor([&] { return current->state().parameter() != nullptr; }, 10000))
            return nullptr;
        QCoreApplication::processEvents();
        return current;
    }

    // A page connected over TCP to `box`, once the box has greeted.
    MyHomePage* startWithBox(test::FakeBox& box) {
        boxPort = box.listenTcp();
        PrefService::setBool(keys::autoconnectBo, true);
        PrefService::setInt(keys::CONNECTION_TYPE, 1);
        PrefService::setString(keys::VALIDE_IP_PREF_TAG, QStringLiteral("127.0.0.1"));
        MyHomePage* current = start(1280);
        if (!current || !QTest::qWaitFor([&] { return current->state().boxGreeted(); }, 5000))
            return nullptr;
        return current;
    }

    test::TemporarySettings settings;
    QTemporaryDir work;
    test::FakeBoxLinkContext context;
    test::ScriptedImportDialogs dialogs;
    test::ManualTimerSource timers;
    test::ManualTimerSource* frameTicks = nullptr; // null: the page's own frame tick
    SharedFilterText filterText;
    bool withCardArea = false;
    bool applicationCardArea = false; // the plots, gauges and statistics beside the cards
    bool themed = false;              // under the theme switcher, as in the application
    std::shared_ptr<ClassIdsObj> classIds;
    bool realBoxDialogs = false;
    bool cancelSave = false;  // the export's save dialog is cancelled
    bool desktopOpens = true; // a browser and a file manager start
    quint16 boxPort = 0;
    QStringList opened;
    std::unique_ptr<RestartableRoot> root;
};

TEST_F(MainPageScreenTest, At1001PxThePanesLieSideBySideAndAt1000TheTraceIsABottomSheet) {
    importDemo();
    MyHomePage* wide = start(1001);
    ASSERT_NE(wide, nullptr);
    EXPECT_TRUE(wide->wideLayout());
    ASSERT_NE(wide->tracePane(), nullptr);
    EXPECT_EQ(wide->split()->widget(1), wide->tracePane());
    EXPECT_TRUE(wide->tracePane()->isVisible());
    EXPECT_FALSE(wide->bottomSheet()->isVisible());
    const int first = wide->split()->sizes().value(0);
    EXPECT_GE(first, 500);
    EXPECT_LE(first, 501);
    EXPECT_NE(wide->tracePane()->sheet(), nullptr) << "the trace grid sits in the pane";
    EXPECT_GE(wide->tracePane()->child()->minimumHeight(), 750);

    root->resize(1000, 800);
    QCoreApplication::processEvents();
    EXPECT_FALSE(wide->wideLayout());
    BottomSheetFrame* sheet = wide->bottomSheet();
    ASSERT_TRUE(sheet->isVisible());
    EXPECT_TRUE(sheet->isAncestorOf(wide->tracePane()));
    EXPECT_EQ(sheet->geometry().bottom(), sheet->parentWidget()->rect().bottom());
    EXPECT_NEAR(sheet->height(), sheet->parentWidget()->height() * 0.12, 1);
    EXPECT_EQ(wide->mainColumn()->width(), sheet->parentWidget()->width());

    // And back: the pane returns beside the main column.
    root->resize(1400, 800);
    QCoreApplication::processEvents();
    EXPECT_TRUE(wide->wideLayout());
    EXPECT_EQ(wide->split()->widget(1), wide->tracePane());
    EXPECT_FALSE(sheet->isVisible());
}

// The first start's window, 800 x 760, lays the trace out as a sheet at 12 % of the page's body:
// the sheet's handle is in sight and titled with what the sheet holds, in text that reads 4.5:1 in
// both themes. A click on the handle, or Enter or Space on it, opens the sheet to the whole body,
// the trace's toolbar in sight, and brings it back; a drag moves its edge and opens or closes
// nothing.
TEST_F(MainPageScreenTest, TheCollapsedTraceSheetSaysWhatItHoldsAndAClickOrAKeyOpensIt) {
    importDemo();
    themed = true;
    for (const char* theme : {"light", "dark"}) {
        SCOPED_TRACE(theme);
        PrefService::setString(QLatin1String(APPL_THEME), QLatin1String(theme));
        MyHomePage* current = start(800);
        ASSERT_NE(current, nullptr);
        root->resize(800, 760);
        timers.advance(1s); // the theme's cross-fade
        QCoreApplication::processEvents();
        BottomSheetFrame* sheet = current->bottomSheet();
        ASSERT_TRUE(sheet->isVisible());
        QWidget* body = sheet->parentWidget();
        const int smallest = int(body->height() * 0.12 + 0.5);
        ASSERT_EQ(sheet->height(), smallest);

        BottomSheetHandle* handle = sheet->handle();
        EXPECT_EQ(handle->title(), QStringLiteral("Data Trace"));
        EXPECT_TRUE(handle->isVisible());
        EXPECT_TRUE(sheet->rect().contains(handle->geometry())) << "the handle lies in the sheet";
        EXPECT_TRUE(handle->focusPolicy() & Qt::TabFocus);
        // The title's words, drawn right of the handle's middle.
        const QImage drawn = handle->grab().toImage();
        const int wordsWidth = handle->fontMetrics().horizontalAdvance(handle->title());
        const QRect words(handle->width() / 2 - wordsWidth / 2, 8, wordsWidth,
                          handle->height() - 8);
        EXPECT_GE(test::measureInk(drawn.copy(words)).ratio, 4.5);

        TraceToolbar* toolbar = &current->traceSheet()->toolbar();
        const auto toolbarInSight = [&] {
            return !toolbar->visibleRegion().isEmpty() &&
                   toolbar->mapTo(body, QPoint(0, toolbar->height())).y() <= body->height();
        };
        EXPECT_FALSE(toolbarInSight());
        const auto handleCentre = [&] { return handle->rect().center(); };
        QTest::mouseClick(handle, Qt::LeftButton, {}, handleCentre());
        EXPECT_EQ(sheet->height(), body->height());
        EXPECT_TRUE(toolbarInSight());
        QTest::mouseClick(handle, Qt::LeftButton, {}, handleCentre());
        EXPECT_EQ(sheet->height(), smallest);

        struct KeyCase {
            Qt::Key key;
            int height;
        };
        for (const KeyCase& c :
             {KeyCase{Qt::Key_Return, body->height()}, KeyCase{Qt::Key_Space, smallest},
              KeyCase{Qt::Key_Enter, body->height()}, KeyCase{Qt::Key_Return, smallest}}) {
            QTest::keyClick(handle, c.key);
            EXPECT_EQ(sheet->height(), c.height) << QKeySequence(c.key).toString().toStdString();
        }

        // A drag by 200 px up: the edge moves with the pointer, the sheet stays where it is let
        // go. The handle moves under the pointer: each position is the same place on the screen.
        const QPoint from = handle->mapToGlobal(handleCentre());
        const auto onHandle = [&](int dy) { return handle->mapFromGlobal(from + QPoint(0, dy)); };
        QTest::mousePress(handle, Qt::LeftButton, {}, onHandle(0));
        for (int dy = -40; dy >= -200; dy -= 40)
            QTest::mouseMove(handle, onHandle(dy));
        QTest::mouseRelease(handle, Qt::LeftButton, {}, onHandle(-200));
        EXPECT_EQ(sheet->height(), smallest + 200);
        EXPECT_TRUE(handle->isOpen()) << "its arrow says a click closes it";
        root.reset();
    }
}

TEST_F(MainPageScreenTest, ARebuiltPageTakesTheWideLayoutOfTheWindowItIsBuiltIn) {
    importDemo();
    themed = true;
    ASSERT_NE(start(1280), nullptr);
    // A rebuild resizes nothing: the window keeps its size, as a maximised one does.
    QSignalSpy rebuilt(root.get(), &RestartableRoot::rebuilt);
    root->restart();
    ASSERT_TRUE(QTest::qWaitFor([&] { return rebuilt.count() == 1; }, 5000));
    MyHomePage* current = page();
    ASSERT_NE(current, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return current->state().parameter() != nullptr; }, 10000));
    QCoreApplication::processEvents();

    EXPECT_EQ(current->width(), 1280);
    EXPECT_TRUE(current->wideLayout());
    ASSERT_NE(current->tracePane(), nullptr);
    EXPECT_TRUE(current->tracePane()->isVisible());
    EXPECT_FALSE(current->bottomSheet()->isVisible());
    // The trace pane lies beside the main column, both at least 500 px wide.
    const QRect column = current->mainColumn()->geometry();
    const QRect trace = current->tracePane()->geometry();
    EXPECT_GE(column.width(), 500);
    EXPECT_GE(trace.width(), 500);
    EXPECT_GT(trace.left(), column.right());
    EXPECT_EQ(trace.top(), column.top());
    EXPECT_EQ(column.width() + trace.width() + current->split()->handleWidth(), 1280);
}

// Empty when `control` can be brought into sight: every scroll view that holds it is scrolled
// to it (only vertically where the view has no horizontal bar, as the user can), and then it lies
// whole inside each of its ancestors up to its window. Otherwise what hides it.
std::string unreachable(QWidget* control) {
    for (QWidget* up = control->parentWidget(); up; up = up->parentWidget())
        if (auto* area = qobject_cast<QScrollArea*>(up)) {
            area->ensureWidgetVisible(control, 0, 0);
            if (area->horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOff)
                area->horizontalScrollBar()->setValue(0);
        }
    QCoreApplication::processEvents();
    const std::string name =
        control->metaObject()->className() + (" '" + control->objectName().toStdString() + "'");
    if (!control->isVisible())
        return name + " is hidden";
    QRect rect(QPoint(), control->size());
    for (QWidget* child = control; !child->isWindow(); child = child->parentWidget()) {
        rect.translate(child->pos());
        QWidget* up = child->parentWidget();
        if (!up->rect().contains(rect))
            return name + QStringLiteral(" at %1,%2 %3x%4 is cut by %5 of %6x%7")
                              .arg(rect.x())
                              .arg(rect.y())
                              .arg(rect.width())
                              .arg(rect.height())
                              .arg(QLatin1String(up->metaObject()->className()))
                              .arg(up->width())
                              .arg(up->height())
                              .toStdString();
    }
    return {};
}

// The controls of the page that must never lie outside the window: the app bar's buttons, the
// message cards' buttons, the bottom bar's tabs, the trace sheet's header buttons and toolbar, its
// transmit panel and the grid's pager.
QList<QWidget*> pageControls(MyHomePage* page) {
    QList<QWidget*> controls;
    for (QToolButton* button : page->appBar()->findChildren<QToolButton*>())
        if (button->isVisibleTo(page))
            controls.append(button);
    if (BottomInfoBar* bar = page->signalViews().infoBar)
        for (int tab = 0; tab < 5; ++tab)
            controls << bar->tab(tab);
    if (BottomSheetTraceData* sheet = page->traceSheet()) {
        controls << sheet->collapseButton();
        for (QToolButton* button : sheet->findChildren<QToolButton*>(Qt::FindDirectChildrenOnly))
            controls << button;
        auto* toolbar = sheet->findChild<TraceToolbar*>();
        for (QWidget* control : toolbar->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (control->isVisibleTo(page))
                controls << control;
    }
    if (auto* cards = page->findChild<MessagesPageCard*>())
        controls << cards->findChild<QToolButton*>(QStringLiteral("goTo")) << cards->minusButton()
                 << cards->plusButton();
    if (TransmitPanel* panel = page->transmitPanel())
        controls << panel->idField() << panel->dataField() << panel->cycleField();
    if (auto* pager = page->findChild<KorvoPagination*>())
        controls << pager->firstButton() << pager->previousButton() << pager->nextButton()
                 << pager->lastButton();
    return controls;
}

// A 1280 x 800 screen whose panel leaves a 768-px-high work area: in the window that fits it with
// its frame, every control of the page is in sight or scrolls into sight, none outside the window:
// the app bar's buttons, the trace pane's transmit panel and grid pager, and a toast.
TEST_F(MainPageScreenTest, EveryControlIsReachableInTheWindowOfA768PxHighWorkArea) {
    importDemo();
    themed = true;
    const QSize fitting = WindowSize::largest(QRect(0, 0, 1280, 768));
    ASSERT_EQ(fitting, QSize(1280, 728)); // 768 less 40 px for the frame
    ASSERT_NE(start(1280), nullptr);
    root->resize(fitting);
    QCoreApplication::processEvents();
    MyHomePage* current = page();
    ASSERT_EQ(current->size(), fitting);
    ASSERT_TRUE(current->wideLayout());

    const QList<QWidget*> controls = pageControls(current);
    ASSERT_GE(controls.size(), 25);
    ASSERT_TRUE(controls.contains(current->transmitPanel()->idField()));
    for (QWidget* control : controls)
        EXPECT_EQ(unreachable(control), "");

    current->showToast(QStringLiteral("The connection to VelmarBox at 127.0.0.1:5000 is lost. "
                                      "Press to Connect."));
    QCoreApplication::processEvents();
    ShowToast* toast = ShowToast::current(current->window());
    ASSERT_NE(toast, nullptr);
    EXPECT_EQ(unreachable(toast), "");
    root.reset();
}

// A signal name of 60 characters, as public databases have them.
QByteArray longSignalName(int message, int signal) {
    return (QByteArray("M") + QByteArray::number(message) + 'S' + QByteArray::number(signal) +
            "_MeasuredValueFromTheSensorClusterOfChannel")
        .leftJustified(60, 'X');
}

// Messages whose names, signal names and value descriptions are all long.
QByteArray longNamesDbc() {
    QByteArray text = "VERSION \"\"\n\nBU_: Engine Gateway\n\n";
    for (int message = 0; message < 6; ++message) {
        const QByteArray name = ("Frame" + QByteArray::number(message) +
                                 "_FromTheEngineControlUnitWithANameAsLongAsItsSignalNames")
                                    .leftJustified(80, 'X');
        text += "BO_ " + QByteArray::number(0x100 + message) + ' ' + name + ": 8 Engine\n";
        for (int signal = 0; signal < 4; ++signal)
            text += " SG_ " + longSignalName(message, signal) + " : " +
                    QByteArray::number(16 * signal) + "|16@1+ (1,0) [0|65535] \"\" Gateway\n";
        text += "\n";
    }
    text += "VAL_ 256 " + longSignalName(0, 0) +
            " 0 \"the engine runs in its limp-home mode after a sensor fault\" ;\n";
    return text;
}

// The same window with a database whose names are 60 characters long, shown on every element
// that shows a name (bottom bar, icons, gauges, plots, statistics) and with frames streaming: no
// name widens a column past the window, so every control stays in reach.
TEST_F(MainPageScreenTest, EveryControlIsReachableWithSixtyCharacterSignalNames) {
    QDir().mkpath(work.filePath(QStringLiteral("db")));
    PrefService::setString(key(APPL_LOCALPATH), work.filePath(QStringLiteral("db")));
    PrefService::setString(key(APPL_WORK_LOCAL_PATH), work.path());
    QFile file(work.filePath(QStringLiteral("LongNames.dbc")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(longNamesDbc());
    file.close();
    ASSERT_EQ(
        test::runDbcImport(dialogs, [&](DbcImportFlow& flow) { flow.parse_dbc(file.fileName()); }),
        QString());
    const LayoutScope scope{key(CAN_VARIANT), key(CHANNEL0)};
    const auto assign = [&](const char* element, int slot, int message, int signal) {
        PrefService::setString(scope.key(element, slot),
                               QStringLiteral("%1/%2").arg(message).arg(signal));
    };
    for (int tab = 1; tab <= 4; ++tab)
        assign(BOTTOM_NAVIGATION_BAR, tab, 0, tab - 1);
    for (int slot = 0; slot < 6; ++slot) {
        assign(ICON_ELEMENTS, slot, slot, 0);
        assign(visualisation_keys::GAUGE_ELEMENTS, slot, 0, slot % 4);
        assign(visualisation_keys::SET_GRID_STAT_ELEMENTS, slot, slot, 1);
        assign(visualisation_keys::SET_PLOT_ELEMENTS, slot, slot, 2);
    }
    themed = true;
    applicationCardArea = true;
    test::FakeBox box{boxLinkCipher()};
    MyHomePage* current = startWithBox(box);
    ASSERT_NE(current, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return current->signalViews().infoBar != nullptr; }, 5000));
    ASSERT_EQ(current->signalViews().infoBar->tab(1)->text().trimmed(),
              QString::fromLatin1(longSignalName(0, 0)));
    auto* dashBoard = current->findChild<DashBoard*>();
    ASSERT_NE(dashBoard, nullptr);

    // A full chunk of frames brings the run/pause button.
    for (int frame = 0; frame < 110; ++frame)
        box.send(test::FakeBox::record(0x100, 1000 * (frame + 1), QByteArray(8, char(frame))));
    auto* toolbar = current->traceSheet()->findChild<TraceToolbar*>();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return toolbar->runPauseButton()->isVisibleTo(current); }, 10000));

    // Shown narrower and then in the fitting window again, as a window is un-maximised and
    // maximised.
    const QSize fitting = WindowSize::largest(QRect(0, 0, 1280, 768));
    for (const QSize size : {fitting, QSize(1100, 700), fitting}) {
        root->resize(size);
        QCoreApplication::processEvents();
    }
    ASSERT_TRUE(current->wideLayout());
    for (const StyledScrollView* column :
         {current->mainColumn(), static_cast<StyledScrollView*>(current->tracePane())})
        EXPECT_LE(column->child()->width(), column->width()) << column->objectName().toStdString();
    const QList<QWidget*> controls = pageControls(current);
    ASSERT_TRUE(controls.contains(toolbar->runPauseButton()));
    for (QWidget* control : controls)
        EXPECT_EQ(unreachable(control), "");

    // A name too long for its place shows whole in its tooltip: the message's title, the gauges'
    // names and value meanings, the plots' titles, the bottom bar's tabs.
    const auto showsWhole = [](QWidget* widget, const QString& text) {
        QHelpEvent help(QEvent::ToolTip, widget->rect().center(),
                        widget->mapToGlobal(widget->rect().center()));
        QCoreApplication::sendEvent(widget, &help);
        const bool shown = help.isAccepted() && QToolTip::text() == text;
        QToolTip::hideText();
        return shown;
    };
    int cut = 0;
    for (QLabel* label : current->findChildren<QLabel*>()) {
        const QString text = label->text();
        const bool fromTheDatabase = text.contains(QStringLiteral("_MeasuredValue")) ||
                                     text.contains(QStringLiteral("_FromTheEngine")) ||
                                     text.contains(QStringLiteral("limp-home"));
        if (!fromTheDatabase || !label->isVisibleTo(current) ||
            label->fontMetrics().horizontalAdvance(text) <= label->contentsRect().width())
            continue;
        ++cut;
        EXPECT_TRUE(showsWhole(label, text)) << text.toStdString();
    }
    EXPECT_GE(cut, 4);
    BottomInfoBar* bar = current->signalViews().infoBar;
    for (int tab = 1; tab <= 4; ++tab)
        EXPECT_TRUE(showsWhole(bar->tab(tab), bar->tab(tab)->text())) << tab;

    // A card's rows lose the middle of their names, not the values: the last frame's bytes were
    // all 109, so each 16-bit signal of the first message reads 0x6D6D = 28013.
    CardRowsWidget* rows = current->findChild<MessagesPageCard*>()->card(0)->rowsWidget();
    for (int row = 0; row < 4; ++row) {
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return rows->shownRow(row).endsWith(QStringLiteral("28013")); }, 5000))
            << rows->shownRow(row).toStdString();
        // Drawn 8 px in, it ends clear of the card's 8 px scrollbar.
        EXPECT_LE(8 + rows->fontMetrics().horizontalAdvance(rows->shownRow(row)),
                  rows->width() - StyledScrollbar::barWidth);
    }
    root.reset();
}

TEST_F(MainPageScreenTest, ThePageTakesTheModelTheStartUpPreloaded) {
    importDemo();
    classIds = std::make_shared<ClassIdsObj>();
    const std::shared_ptr<const ParameterCanObj> preloaded = classIds->getParameter();
    ASSERT_NE(preloaded, nullptr);
    MyHomePage* current = start(1280);
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->state().parameter(), preloaded) << "not read a second time";
}

TEST_F(MainPageScreenTest, TheMainColumnScrollsWithItsStyledBarAndFollowsAMouseDrag) {
    importDemo();
    withCardArea = true;
    test::FakeBox box{boxLinkCipher()};
    MyHomePage* current = startWithBox(box);
    ASSERT_NE(current, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return current->signalViews().infoBar != nullptr; }, 5000));
    root->resize(1280, 420);
    StyledScrollView* column = current->mainColumn();
    ScrollController* controller = column->controller();
    ASSERT_TRUE(QTest::qWaitFor([&] { return controller->maxScrollExtent() > 150; }, 2000));
    EXPECT_EQ(controller->offset(), 0);
    QWidget* content = column->child();
    QWidget* viewport = column->scrollArea()->viewport();
    QTest::mousePress(content, Qt::LeftButton, {}, QPoint(300, 300));
    for (int y = 280; y >= 160; y -= 20)
        QTest::mouseMove(viewport, QPoint(300, y));
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, QPoint(300, 160));
    EXPECT_GT(controller->offset(), 100);

    // The trace pane scrolls the same way, but a drag on the trace grid stays the grid's.
    TracePane* pane = current->tracePane();
    ASSERT_TRUE(QTest::qWaitFor([&] { return pane->controller()->maxScrollExtent() > 150; }, 2000));
    // The events go to the pressed widget, which has the mouse grab.
    const auto dragUp = [&](QWidget* on, QPoint from) {
        QTest::mousePress(on, Qt::LeftButton, {}, from);
        for (int dy = -20; dy >= -120; dy -= 20)
            QTest::mouseMove(on, from + QPoint(0, dy));
        QTest::mouseRelease(on, Qt::LeftButton, {}, from + QPoint(0, -120));
    };
    QWidget* grid = &current->traceSheet()->gridView().grid();
    const int gridTop = grid->mapTo(pane->child(), QPoint(0, 0)).y();
    pane->controller()->jumpTo(gridTop - 100);
    const double before = pane->controller()->offset();
    dragUp(grid, QPoint(100, 150));
    EXPECT_EQ(pane->controller()->offset(), before);
    QWidget* toolbar = &current->traceSheet()->toolbar();
    dragUp(toolbar, QPoint(20, 10));
    EXPECT_GT(pane->controller()->offset(), before + 50);
    root.reset();
}

// The trace pane's page is at least 750 px high, so it scrolls in the window of a 1280 x 800
// screen. Scrolled to its end there (the grid's page buttons) and then maximised, the pane grows
// by the frame's borders and shows its page from the top again, the bottom switches whole, instead
// of keeping the lower window's scroll as far as the taller pane allows.
TEST_F(MainPageScreenTest, AGrownTracePaneShowsItsPageFromTheTop) {
    importDemo();
    MyHomePage* current = start(1278);
    ASSERT_NE(current, nullptr);
    root->resize(1278, 775); // inside 1280 x 800 with a 20-px title bar and 1-px borders
    QCoreApplication::processEvents();
    TracePane* pane = current->tracePane();
    ASSERT_NE(pane, nullptr);
    ScrollController* scroll = pane->controller();
    ASSERT_GT(scroll->maxScrollExtent(), 0);
    scroll->jumpTo(scroll->maxScrollExtent());
    ASSERT_GT(scroll->offset(), 0);

    root->resize(1280, 781); // maximised: the title bar only
    QCoreApplication::processEvents();
    ASSERT_GT(scroll->maxScrollExtent(), 0); // still lower than its page
    EXPECT_EQ(scroll->offset(), 0);
    EXPECT_EQ(pane->bottomInfoBarHost()->mapTo(pane, QPoint(0, 0)).y(),
              pane->scrollArea()->viewport()->mapTo(pane, QPoint(0, 0)).y());

    // A pane that gets lower keeps what the user scrolled to.
    scroll->jumpTo(10);
    root->resize(1278, 775);
    QCoreApplication::processEvents();
    EXPECT_EQ(scroll->offset(), 10);
}

TEST_F(MainPageScreenTest, WithoutADatabaseThereIsNoTracePaneInEitherLayout) {
    MyHomePage* current = start(1280, false);
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->tracePane(), nullptr);
    EXPECT_FALSE(current->bottomSheet()->isVisible());
    root->resize(900, 900);
    QCoreApplication::processEvents();
    EXPECT_EQ(current->tracePane(), nullptr);
    EXPECT_FALSE(current->bottomSheet()->isVisible());
}

TEST_F(MainPageScreenTest, WithoutADatabaseTheIconTilesWaitForAnAssignment) {
    MyHomePage* current = start(1280, false);
    ASSERT_NE(current, nullptr);
    const SignalIconViews& views = current->signalViews();
    ASSERT_NE(views.pages, nullptr);
    EXPECT_TRUE(current->iconPagesHost()->isAncestorOf(views.pages));
    EXPECT_EQ(views.infoBar, nullptr);
    for (const int slot : {0, 29}) {
        SignalIconTile* tile = views.pages->tileForSlot(slot);
        ASSERT_NE(tile, nullptr) << slot;
        EXPECT_EQ(tile->valueText(), "long Click to assign Signal") << slot;
    }
}

// How many opaque pixels of an image are near white and how many near black.
struct Ink {
    int light = 0;
    int dark = 0;
};

Ink inkOf(const QImage& image) {
    Ink ink;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor colour = image.pixelColor(x, y);
            if (colour.alpha() < 200)
                continue;
            ink.light += colour.lightness() >= 230 ? 1 : 0;
            ink.dark += colour.lightness() <= 60 ? 1 : 0;
        }
    return ink;
}

// What the widget paints itself, without the background it shares with its parents.
QImage ownPaint(QWidget* widget) {
    QImage image(widget->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    widget->render(&image, {}, {}, QWidget::DrawChildren);
    return image;
}

// The application in a theme's palette for the life of the object; the former palette after.
class ThemedApplication {
public:
    explicit ThemedApplication(ThemeType type) { QApplication::setPalette(paletteOf(type)); }
    ~ThemedApplication() { QApplication::setPalette(_before); }
    static QPalette paletteOf(ThemeType type) { return AppTheme::fromType(type).palette(); }

private:
    QPalette _before = QApplication::palette();
};

TEST_F(MainPageScreenTest, AfterASwitchFromDarkToLightThePaintedControlsTakeTheLightInk) {
    importDemo();
    const ThemedApplication themed(ThemeType::FlockGreen_Dark);
    MyHomePage* current = start(1280);
    ASSERT_NE(current, nullptr);
    // What the theme switcher does on a switch to the light set.
    QApplication::setPalette(ThemedApplication::paletteOf(ThemeType::FlockGreen));
    QCoreApplication::processEvents();

    // Black ink on the light background, none of the dark theme's white left.
    const auto expectLightInk = [](const QImage& image, const char* what) {
        const Ink ink = inkOf(image);
        EXPECT_GT(ink.dark, 0) << what;
        EXPECT_EQ(ink.light, 0) << what;
    };
    const SignalIconViews& views = current->signalViews();
    ASSERT_NE(views.pages, nullptr);
    SignalIconTile* tile = views.pages->tileForSlot(0);
    ASSERT_NE(tile, nullptr);
    for (QWidget* digits : tile->findChildren<DigitalNumber*>())
        expectLightInk(ownPaint(digits), "icon tile digits");
    for (QWidget* colon : tile->findChildren<DigitalColon*>())
        expectLightInk(ownPaint(colon), "icon tile colon");
    ASSERT_NE(views.infoBar, nullptr);
    for (int tab = 0; tab < 5; ++tab)
        expectLightInk(views.infoBar->tab(tab)->icon().pixmap(24).toImage(), "bottom bar radio");
    auto* sheet = current->findChild<BottomSheetTraceData*>();
    ASSERT_NE(sheet, nullptr);
    expectLightInk(sheet->collapseButton()->icon().pixmap(30).toImage(), "sheet arrow");
    for (auto* button : sheet->findChildren<QToolButton*>())
        if (button->toolTip() == "delete all dynamic messages")
            expectLightInk(button->icon().pixmap(25).toImage(), "sheet delete");
}

TEST_F(MainPageScreenTest, DisabledMenuEntriesAreGreyedAndSayTheyWaitForTheBox) {
    importDemo();
    const ThemedApplication themed(ThemeType::FlockGreen);
    MyHomePage* current = start(1280);
    ASSERT_NE(current, nullptr);
    QMenu* menu = current->appBar()->mainMenu();
    ASSERT_TRUE(menu->toolTipsVisible());
    menu->popup(QPoint(0, 0));
    const QImage image = menu->grab().toImage();
    menu->hide();
    for (const AppBarMenuEntry& entry : appBarMenuEntries()) {
        QAction* action = current->appBar()->menuAction(entry.value);
        EXPECT_EQ(action->toolTip(),
                  entry.needsGreetedBox ? ActionBarWidget::WAITS_FOR_BOX : action->text())
            << entry.label;
        // The entry, icon and text: black when enabled, grey (no black pixel) when disabled.
        const Ink ink = inkOf(image.copy(menu->actionGeometry(action)));
        if (entry.needsGreetedBox)
            EXPECT_EQ(ink.dark, 0) << entry.label;
        else
            EXPECT_GT(ink.dark, 0) << entry.label;
    }
}

// How many pixels of `after` differ from the same pixels of `before` by 3:1 or more, the contrast
// accessibility guidelines ask of a focus mark against the unfocused look.
int pixelsStandingOut(const QImage& before, const QImage& after) {
    int count = 0;
    for (int y = 0; y < before.height(); ++y)
        for (int x = 0; x < before.width(); ++x)
            count +=
                ColorUtils::contrastRatio(before.pixelColor(x, y), after.pixelColor(x, y)) >= 3.0
                    ? 1
                    : 0;
    return count;
}

// In both colour sets: every app bar control the keyboard reaches shows a mark standing out 3:1
// from its unfocused look, over at least as much area as a 2 px line along the control's four
// sides; the main menu's current entry stands out 3:1 from the other entries.
TEST_F(MainPageScreenTest, TheKeyboardFocusAndTheCurrentMenuEntryStandOutInBothThemes) {
    importDemo();
    KeyboardFocusRing ring;
    qApp->installEventFilter(&ring);
    for (const ThemeType type : {ThemeType::FlockGreen, ThemeType::FlockGreen_Dark}) {
        SCOPED_TRACE(themeTypeName(type).toStdString());
        const ThemedApplication themed(type);
        MyHomePage* current = start(1280);
        ASSERT_NE(current, nullptr);
        ActionBarWidget* bar = current->appBar();
        QList<QWidget*> controls;
        for (QWidget* control : bar->findChildren<QWidget*>())
            if (control->isVisibleTo(bar) && (control->focusPolicy() & Qt::TabFocus))
                controls << control;
        ASSERT_GE(controls.size(), 9);
        for (QWidget* control : controls) {
            const QRect around = control->geometry().adjusted(-5, -5, 5, 5);
            current->setFocus(Qt::OtherFocusReason);
            QCoreApplication::processEvents();
            const QImage unfocused = bar->grab(around).toImage();
            control->setFocus(Qt::TabFocusReason);
            QCoreApplication::processEvents();
            const QImage focused = bar->grab(around).toImage();
            const int perimeter = 2 * (control->width() + control->height());
            EXPECT_GE(pixelsStandingOut(unfocused, focused), 2 * perimeter)
                << control->objectName().toStdString();
            // The focus a click gives is not marked: the user looks there already.
            current->setFocus(Qt::OtherFocusReason);
            control->setFocus(Qt::MouseFocusReason);
            QCoreApplication::processEvents();
            EXPECT_LT(pixelsStandingOut(unfocused, bar->grab(around).toImage()), perimeter)
                << control->objectName().toStdString();
        }

        QMenu* menu = bar->mainMenu();
        menu->popup(QPoint(0, 0));
        QCoreApplication::processEvents();
        QAction* entry = bar->menuAction(AppBarActionsEnum::connectionType);
        menu->setActiveAction(entry);
        const QImage shown = menu->grab().toImage();
        menu->hide();
        // Beside the icon, under no text: the entry's own background.
        const QRect currentEntry = menu->actionGeometry(entry);
        const QRect otherEntry = menu->actionGeometry(bar->menuAction(AppBarActionsEnum::help));
        const QPoint inside(6, 4);
        EXPECT_GE(ColorUtils::contrastRatio(shown.pixelColor(currentEntry.topLeft() + inside),
                                            shown.pixelColor(otherEntry.topLeft() + inside)),
                  3.0);
        root.reset();
    }
}

// At 900 x 900 the collapsed trace sheet shows its bar and, under it, the bottom switch row:
// Tab and Shift+Tab go round the window through the bar, the pane and the five switch tabs, and
// pass over what the sheet hides (the trace's toolbar and grid) without scrolling it into sight.
// Focus given to a hidden control goes to the bar, and so does a switch tab's when a lower window
// hides the row. Opened, Tab goes on into the trace's grid, which keeps Tab for its cells;
// Control + Tab leaves it. Closed again, the focus left in the grid goes to the bar.
TEST_F(MainPageScreenTest, TheCollapsedTraceSheetLetsTabReachWhatItShowsAndNothingItHides) {
    importDemo();
    // Tab reaches buttons too, as on the desktops the program runs on.
    const Qt::TabFocusBehavior tabFocus = QGuiApplication::styleHints()->tabFocusBehavior();
    QGuiApplication::styleHints()->setTabFocusBehavior(Qt::TabFocusAllControls);
    MyHomePage* current = start(900);
    ASSERT_NE(current, nullptr);
    root->resize(900, 900);
    root->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(root.get()));
    QCoreApplication::processEvents();
    BottomSheetFrame* sheet = current->bottomSheet();
    ASSERT_TRUE(sheet->isVisible());
    BottomSheetHandle* handle = sheet->handle();
    ASSERT_FALSE(handle->isOpen());
    const TracePane* pane = current->tracePane();
    KorvoGrid& grid = current->traceSheet()->gridView().grid();
    QList<QWidget*> switchTabs;
    for (int index = 0; index < 5; ++index) {
        auto* tab = pane->findChild<QWidget*>(QStringLiteral("bottomTab%1").arg(index));
        ASSERT_NE(tab, nullptr);
        const QRect onSheet(tab->mapTo(sheet, QPoint(0, 0)), tab->size());
        ASSERT_TRUE(sheet->rect().contains(onSheet)) << "tab " << index << " is in sight";
        switchTabs.append(tab);
    }
    const auto press = [](Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
        QCoreApplication::processEvents();
    };

    for (const Qt::Key key : {Qt::Key_Tab, Qt::Key_Backtab}) {
        SCOPED_TRACE(QKeySequence(key).toString().toStdString());
        handle->setFocus(Qt::TabFocusReason);
        QList<QWidget*> reachedInSheet;
        int presses = 0;
        do {
            press(key);
            QWidget* focused = QApplication::focusWidget();
            ASSERT_NE(focused, nullptr);
            if (pane->isAncestorOf(focused))
                reachedInSheet.append(focused);
        } while (QApplication::focusWidget() != handle && ++presses < 500);
        EXPECT_LT(presses, 500) << "the bar is reached again";
        EXPECT_GT(presses, 5) << "the window's other controls are reached";
        // Not the pane's scroll area: from the keyboard it would scroll out of sight what the
        // closed sheet shows.
        QList<QWidget*> expected = switchTabs;
        if (key == Qt::Key_Backtab)
            std::reverse(expected.begin(), expected.end());
        EXPECT_EQ(reachedInSheet, expected);
        EXPECT_EQ(pane->controller()->offset(), 0.0) << "the sheet shows what it showed";
    }
    grid.setFocus(Qt::OtherFocusReason);
    EXPECT_EQ(QApplication::focusWidget(), handle);
    switchTabs[2]->setFocus(Qt::OtherFocusReason);
    EXPECT_EQ(QApplication::focusWidget(), switchTabs[2]);
    // The sheet's 12 % of a lower window leaves less than half a tab in sight under the bar.
    root->resize(900, 400);
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), handle);
    root->resize(900, 900);
    QCoreApplication::processEvents();

    QTest::keyClick(handle, Qt::Key_Return);
    ASSERT_TRUE(handle->isOpen());
    for (int presses = 0; presses < 50 && QApplication::focusWidget() != &grid; ++presses)
        press(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), &grid);
    press(Qt::Key_Tab);
    press(Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), &grid) << "Tab moves between the cells";
    press(Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_NE(QApplication::focusWidget(), &grid);

    grid.setFocus(Qt::TabFocusReason);
    sheet->toggle();
    ASSERT_FALSE(handle->isOpen());
    EXPECT_EQ(QApplication::focusWidget(), handle);
    QGuiApplication::styleHints()->setTabFocusBehavior(tabFocus);
}

// The trace sheet's bar spans the window at the sheet's top edge and acts on Enter and Space
// whenever it has the focus, a click's focus too: while it has it, the bar draws a mark along its
// four sides, standing out 3:1 from its look without the focus, in both themes. The application's
// ring leaves it to that mark, and the mark goes with the focus.
TEST_F(MainPageScreenTest, TheTraceSheetsBarMarksItselfWhileItHasTheFocus) {
    importDemo();
    themed = true;
    KeyboardFocusRing ring;
    qApp->installEventFilter(&ring);
    for (const char* theme : {"light", "dark"}) {
        SCOPED_TRACE(theme);
        PrefService::setString(QLatin1String(APPL_THEME), QLatin1String(theme));
        MyHomePage* current = start(800);
        ASSERT_NE(current, nullptr);
        root->resize(800, 760);
        timers.advance(1s); // the theme's cross-fade
        QCoreApplication::processEvents();
        BottomSheetHandle* handle = current->bottomSheet()->handle();
        QWidget* elsewhere = current->traceSheet()->toolbar().filterButton();
        elsewhere->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        const QImage unfocused = handle->grab().toImage();
        const int w = unfocused.width();
        const int h = unfocused.height();
        const auto expectMarked = [&](const char* how) {
            QCoreApplication::processEvents();
            ASSERT_TRUE(handle->hasFocus()) << how;
            const QImage focused = handle->grab().toImage();
            struct Side {
                const char* name;
                QRect band; // 2 px wide along the side
                int length;
            };
            for (const Side& side :
                 {Side{"top", QRect(0, 0, w, 2), w}, Side{"bottom", QRect(0, h - 2, w, 2), w},
                  Side{"left", QRect(0, 0, 2, h), h}, Side{"right", QRect(w - 2, 0, 2, h), h}})
                EXPECT_GE(pixelsStandingOut(unfocused.copy(side.band), focused.copy(side.band)),
                          0.9 * side.length)
                    << how << ", " << side.name;
            EXPECT_EQ(ring.markedWidget(), nullptr) << how << ": one mark, not two";
        };

        handle->setFocus(Qt::TabFocusReason);
        expectMarked("reached by Tab");
        elsewhere->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        EXPECT_TRUE(handle->grab().toImage() == unfocused) << "the mark goes with the focus";
        // A click opens the sheet and takes the focus: Enter then closes it again.
        QTest::mouseClick(handle, Qt::LeftButton, {}, handle->rect().center());
        QTest::keyClick(handle, Qt::Key_Return);
        ASSERT_FALSE(handle->isOpen());
        expectMarked("clicked");
        root.reset();
    }
    qApp->removeEventFilter(&ring);
}

TEST_F(MainPageScreenTest, DraggingTheDividerStoresTheWeightAndTheSize) {
    importDemo();
    MyHomePage* current = start(1600);
    ASSERT_NE(current, nullptr);
    QSplitter* split = current->split();
    QSignalSpy columns(current, &MyHomePage::iconColumnsChanged);
    split->setSizes({1000, 600});
    emit split->splitterMoved(1000, 1);
    EXPECT_NEAR(PrefService::getDouble(key(home_keys::onWeightChanged)).value_or(0), 0.625, 0.01);
    EXPECT_EQ(PrefService::getDouble(key(home_keys::contextwidth)), current->width());
    EXPECT_EQ(current->iconColumns(), 3);
    ASSERT_EQ(columns.count(), 1);
    EXPECT_EQ(columns.at(0).at(0).toInt(), 3);

    // Dragged too far: the trace pane keeps its 500 px.
    split->setSizes({1500, 100});
    emit split->splitterMoved(1500, 1);
    EXPECT_LE(split->sizes().value(0), split->width() - 500);
}

TEST_F(MainPageScreenTest, BeforeTheBoxGreetsThreeEntriesAreDisabledAndTheLinControlsHidden) {
    importDemo();
    MyHomePage* current = start(1280);
    ASSERT_NE(current, nullptr);
    ActionBarWidget* bar = current->appBar();
    for (const AppBarMenuEntry& entry : appBarMenuEntries())
        EXPECT_EQ(bar->menuAction(entry.value)->isEnabled(), !entry.needsGreetedBox) << entry.label;
    EXPECT_TRUE(bar->menuAction(updateHardwareFirmare)->isVisible());
    EXPECT_FALSE(bar->findChild<QToolButton*>(QStringLiteral("selectNad"))->isVisibleTo(bar));
    EXPECT_TRUE(bar->findChild<QToolButton*>(QStringLiteral("channel"))->isVisibleTo(bar));
    EXPECT_EQ(bar->findChild<QToolButton*>(QStringLiteral("channel"))->toolTip(), "channel0");
    EXPECT_FALSE(bar->findChild<QToolButton*>(QStringLiteral("notification"))->isVisibleTo(bar));
    EXPECT_EQ(bar->findChild<QToolButton*>(QStringLiteral("connection"))->toolTip(),
              "connect to VelmarBox");
    bar->findChild<QToolButton*>(QStringLiteral("channel"))->click();
    EXPECT_EQ(opened, QStringList{"buildCanChannel"});
}

TEST_F(MainPageScreenTest, OnceTheBoxGreetsEveryEntryIsEnabled) {
    importDemo();
    test::FakeBox box{boxLinkCipher()};
    MyHomePage* current = startWithBox(box);
    ASSERT_NE(current, nullptr);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return current->appBar()->menuAction(importsetting)->isEnabled(); }, 5000));
    for (const AppBarMenuEntry& entry : appBarMenuEntries())
        EXPECT_TRUE(current->appBar()->menuAction(entry.value)->isEnabled()) << entry.label;
    EXPECT_EQ(current->appBar()->findChild<QToolButton*>(QStringLiteral("connection"))->toolTip(),
              "VelmarBox is connected");
}

TEST_F(MainPageScreenTest, WithAutoconnectATapOnTheConnectionIconLeavesAnOpenLinkAlone) {
    importDemo();
    // A box that has greeted, and a peer that accepts the link but has not greeted yet.
    test::FakeBox box{boxLinkCipher()};
    QTcpServer silentBox;
    ASSERT_TRUE(silentBox.listen(QHostAddress::LocalHost));
    for (const bool greeted : {true, false}) {
        MyHomePage* current = nullptr;
        if (greeted) {
            current = startWithBox(box);
        } else {
            boxPort = silentBox.serverPort();
            current = start(1280);
            if (current &&
                !QTest::qWaitFor([&] { return current->state().applPort()->hasLink(); }, 5000))
                current = nullptr;
        }
        ASSERT_NE(current, nullptr) << greeted;
        ApplPort* port = current->state().applPort();
        const qsizetype sockets = port->findChildren<QTcpSocket*>().size();
        QTcpSocket* link = port->socket();
        current->appBar()->findChild<QToolButton*>(QStringLiteral("connection"))->click();
        // A new connection attempt would have made its socket at once.
        EXPECT_EQ(port->findChildren<QTcpSocket*>().size(), sockets) << greeted;
        EXPECT_EQ(port->socket(), link) << greeted;
        root.reset();
    }
}

// A box that runs already sends its frames on every new link at once, before it answers the
// page's greeting. After each way the page comes to a new link the connection icon tells the
// truth: green and "VelmarBox is connected" once the box answered, white while there is no link.
TEST_F(MainPageScreenTest, TheConnectionIconTellsTheLinkAfterRestartsReconnectsAndANewBox) {
    importDemo();
    auto box = std::make_unique<test::FakeBox>(boxLinkCipher());
    const QByteArray frame =
        test::FakeBox::record(0x100, 1'000'000, QByteArray::fromHex("10275a80ff380500"), 0x88);
    const auto runOnNewLinks = [&](test::FakeBox& running) {
        QObject::connect(&running, &test::FakeBox::peerConnected, &running, [&] {
            if (running.commands().contains("START_SENDINGchannel0"))
                running.send(frame);
        });
    };
    runOnNewLinks(*box);
    ASSERT_NE(startWithBox(*box), nullptr);

    const auto button = [&] {
        return page()->appBar()->findChild<QToolButton*>(QStringLiteral("connection"));
    };
    // Waits for the icon to tell `connected`, then checks its face: its background beside the
    // figure is green when connected, white otherwise.
    const auto expectIcon = [&](bool connected, const char* step) {
        const QString tooltip = connected ? QStringLiteral("VelmarBox is connected")
                                          : QStringLiteral("connect to VelmarBox");
        ASSERT_TRUE(QTest::qWaitFor([&] { return page() && button()->toolTip() == tooltip; }, 5000))
            << step << ": " << button()->toolTip().toStdString();
        EXPECT_EQ(page()->state().boxGreeted(), connected) << step;
        const QImage face = button()->grab().toImage();
        const QColor background = face.pixelColor(3, face.height() / 2);
        if (connected) {
            EXPECT_GT(background.green(), background.red() + 60) << step;
            EXPECT_GT(background.green(), background.blue() + 60) << step;
        } else {
            EXPECT_EQ(background, QColor(Qt::white)) << step;
        }
    };
    // How often the box was asked for its configuration: the page found a frame on a new link
    // before the greeting.
    const auto configurationRequests = [&] { return box->commands().count("SEND_VELMAR_CONFIG"); };
    ASSERT_NO_FATAL_FAILURE(expectIcon(true, "first link"));

    QSignalSpy rebuilt(root.get(), &RestartableRoot::rebuilt);
    button()->parentWidget()->findChild<QToolButton*>(QStringLiteral("restart"))->click();
    timers.advance(2000ms); // "RESET_COMMAND", which this box ignores, then 1 s to the rebuild
    timers.advance(1000ms);
    ASSERT_TRUE(QTest::qWaitFor([&] { return rebuilt.count() == 1; }, 5000));
    ASSERT_NO_FATAL_FAILURE(expectIcon(true, "hard restart"));
    EXPECT_EQ(configurationRequests(), 1);

    page()->state().restartAppl(false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return rebuilt.count() == 2; }, 5000));
    ASSERT_NO_FATAL_FAILURE(expectIcon(true, "soft restart"));
    EXPECT_EQ(configurationRequests(), 2);

    box->dropPeer(); // the box keeps running without the link
    ASSERT_NO_FATAL_FAILURE(expectIcon(false, "link dropped"));
    button()->click();
    ASSERT_NO_FATAL_FAILURE(expectIcon(true, "reconnected"));
    EXPECT_EQ(configurationRequests(), 3);

    box.reset(); // the box is switched off, and on again on the same port
    ASSERT_NO_FATAL_FAILURE(expectIcon(false, "box gone"));
    box = std::make_unique<test::FakeBox>(boxLinkCipher());
    ASSERT_EQ(box->listenTcp(boxPort), boxPort);
    button()->click();
    ASSERT_NO_FATAL_FAILURE(expectIcon(true, "box back"));
    EXPECT_TRUE(box->greeted());
}

// A restart asked for by the user or by the box ends the link on purpose: a box that drops the
// link as it resets on "RESET_COMMAND" is told as lost neither on the page going nor over the new
// one, which connects again as a page does at its start. A box that drops the link on its own is
// still told.
TEST_F(MainPageScreenTest, ARestartIsNotToldAsALostBoxAndTheNewPageConnectsAgain) {
    importDemo();
    test::FakeBox box{boxLinkCipher()};
    QObject::connect(&box, &test::FakeBox::commandReceived, &box,
                     [&box](const QByteArray& command) {
                         if (command == "RESET_COMMAND")
                             box.dropPeer();
                     });
    ASSERT_NE(startWithBox(box), nullptr);
    QSignalSpy links(&box, &test::FakeBox::peerConnected);
    const auto lostTold = [](const QString& text) { return text.contains(" is lost."); };

    struct Restart {
        const char* way;
        bool hard;
        std::function<void(MyHomePage&)> ask;
    };
    const Restart restarts[] = {
        {"a changed trace memory size on the settings page", true,
         [](MyHomePage& page) {
             page.runMenuEntry(setting);
             auto* size =
                 page.settingsPage()->findChild<QDoubleSpinBox*>(QStringLiteral("bufferSize"));
             ASSERT_NE(size, nullptr);
             size->setValue(size->value() - 100);
             emit size->editingFinished();
             page.settingsPage()->leave();
         }},
        {"restart application", true,
         [](MyHomePage& page) {
             page.appBar()->findChild<QToolButton*>(QStringLiteral("restart"))->click();
         }},
        {"the box's reset", true,
         [&box](MyHomePage&) {
             const qsizetype resets = box.commands().count("RESET_COMMAND");
             box.send(test::FakeBox::record(box_record::BOX_RESET, 0, QByteArray(64, '\0'), 0));
             // The page answers at once and then restarts.
             ASSERT_TRUE(QTest::qWaitFor(
                 [&] { return box.commands().count("RESET_COMMAND") > resets; }, 5000));
         }},
        {"a soft restart", false, [](MyHomePage& page) { page.state().restartAppl(false); }},
    };
    for (const Restart& restart : restarts) {
        MyHomePage* going = page();
        QSignalSpy toasts(&going->state(), &MyHomePageState::toastRequested);
        QSignalSpy rebuilt(root.get(), &RestartableRoot::rebuilt);
        const qsizetype linksBefore = links.size();
        restart.ask(*going);
        if (restart.hard) {
            timers.advance(2000ms); // then "RESET_COMMAND": the box resets and drops the link
            ASSERT_TRUE(QTest::qWaitFor([&] { return !going->state().boxGreeted(); }, 5000))
                << restart.way;
            timers.advance(1000ms);
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return rebuilt.count() == 1; }, 5000)) << restart.way;
        for (const QList<QVariant>& toast : std::as_const(toasts))
            EXPECT_FALSE(lostTold(toast.at(0).toString())) << restart.way;
        const ShowToast* overNewPage = ShowToast::current(root.get());
        EXPECT_FALSE(overNewPage && lostTold(overNewPage->text())) << restart.way;
        ASSERT_TRUE(QTest::qWaitFor([&] { return page() && page()->state().boxGreeted(); }, 5000))
            << restart.way;
        EXPECT_EQ(links.size(), linksBefore + 1) << restart.way;
        EXPECT_EQ(SnackBar::current(root.get(), QString::fromLatin1(snack_sources::BOX_LINK)),
                  nullptr)
            << restart.way;
    }

    QSignalSpy toasts(&page()->state(), &MyHomePageState::toastRequested);
    box.dropPeer();
    ASSERT_TRUE(toasts.wait(5000));
    EXPECT_EQ(toasts.first().at(0).toString(),
              QStringLiteral("The connection to VelmarBox at 127.0.0.1:%1 is lost. Press to "
                             "Connect.")
                  .arg(boxPort));
}

TEST_F(MainPageScreenTest, BusStatusBarsReplaceOnlyEachOtherAndLeaveTheOtherBarsShown) {
    importDemo();
    MyHomePage* current = start(1280);
    ASSERT_NE(current, nullptr);
    MyHomePageState& state = current->state();
    ASSERT_TRUE(QTest::qWaitFor([&] { return state.dispatcher() != nullptr; }, 5000));
    const QWidget* window = current->window();
    const auto texts = [&] {
        QStringList shown;
        for (const SnackBar* bar : SnackBar::shown(window))
            shown << bar->text();
        return shown;
    };
    emit state.errorBannerRequested(QStringLiteral("MQTT connection failed: refused"));
    emit state.infoBannerRequested(QStringLiteral("VelmarBox is running in standalone mode"));
    emit state.snackBarRequested({SnackBarNotice::ReceiveError,
                                  QStringLiteral(" 0x2F(RX0) receive error on 00:00:01.000"),
                                  QStringLiteral("ok"), FrameDispatcher::SNACK_BAR_DAY_MS});

    state.dispatcher()->onDataMessageCardToHomeWidget({BusStatus, 1, 1, 0, 0});
    state.dispatcher()->onDataMessageCardToHomeWidget({BusStatus, 1, 0, 0, 0});
    EXPECT_EQ(texts(), (QStringList{"MQTT connection failed: refused",
                                    "VelmarBox is running in standalone mode",
                                    " 0x2F(RX0) receive error on 00:00:01.000",
                                    "can bus channel 1  is recovered"}));
    // A status without a text removes the bus-status bar and nothing else.
    state.dispatcher()->onDataMessageCardToHomeWidget({BusStatus, 1, 2, 0, 0});
    QCoreApplication::processEvents();
    EXPECT_EQ(texts(), (QStringList{"MQTT connection failed: refused",
                                    "VelmarBox is running in standalone mode",
                                    " 0x2F(RX0) receive error on 00:00:01.000"}));
}

TEST_F(MainPageScreenTest, SettingsExportAndImportTellThePage) {
    importDemo();
    MyHomePage* current = start(1280);
    ASSERT_NE(current, nullptr);

    // A cancelled export says so.
    cancelSave = true;
    current->runMenuEntry(exportsetting);
    ShowToast* toast = ShowToast::current(current->window());
    ASSERT_NE(toast, nullptr);
    EXPECT_EQ(toast->text(), "no file is selected");

    // An import sets the page's connection type from the file.
    EXPECT_EQ(current->state().connectionType(), 0);
    QFile file(work.filePath(QStringLiteral("imported.json")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("{\"CONNECTION_TYPE\":1}");
    file.close();
    dialogs.pickedFile = file.fileName();
    current->runMenuEntry(importsetting);
    EXPECT_TRUE(test::waitUntil([&] { return current->state().connectionType() == 1; }));
}

// No browser or file manager: Help and "open work folder" say what could not be opened, and
// "copy" hands the address or the path over for the user to open another way.
TEST_F(MainPageScreenTest, HelpAndTheWorkFolderNameWhatNoProgramCouldOpen) {
    desktopOpens = false;
    PrefService::setString(key(APPL_WORK_LOCAL_PATH), work.path());
    MyHomePage* current = start(1280, false);
    ASSERT_NE(current, nullptr);
    const QString address = key(PagePrograms::DEFAULT_HELP_ADDRESS);
    const QString workFolderText = "No file manager could open the work folder " + work.path();
    struct Case {
        std::function<void()> run;
        QString text;
        QString copied;
    };
    const Case cases[] = {
        {[&] { current->runMenuEntry(help); }, "Could not launch " + address, address},
        {[&] { current->appBar()->findChild<QToolButton*>(QStringLiteral("workFolder"))->click(); },
         workFolderText, work.path()},
    };
    for (const Case& c : cases) {
        SnackBar::removeSource(current, QString());
        c.run();
        SnackBar* bar = SnackBar::current(current->window());
        ASSERT_NE(bar, nullptr) << c.text.toStdString();
        EXPECT_EQ(bar->text(), c.text);
        bar->actionButton()->click();
        EXPECT_EQ(QGuiApplication::clipboard()->text(), c.copied);
    }
    EXPECT_EQ(opened, (QStringList{address, work.path()}));
}

TEST_F(MainPageScreenTest, MenuEntriesReachTheirDialogsAndJobs) {
    importDemo();
    MyHomePage* current = start(1280);
    ASSERT_NE(current, nullptr);

    // Triggered like a click: the entry runs once the menu has closed.
    current->appBar()->menuAction(velmarBoxMode)->trigger();
    EXPECT_TRUE(opened.isEmpty());
    QCoreApplication::processEvents();
    EXPECT_EQ(opened, QStringList{"buildMode"});

    current->runMenuEntry(connectionType);
    EXPECT_EQ(opened.last(), "buildConnectionMode");

    current->runMenuEntry(help);
    EXPECT_EQ(opened.last(), key(PagePrograms::DEFAULT_HELP_ADDRESS));

    dialogs.pickedFile.clear();
    current->runMenuEntry(import_LDF_file);
    ASSERT_FALSE(dialogs.pickerTitles.isEmpty());
    EXPECT_TRUE(dialogs.pickerExtensions.contains(QStringLiteral(".ldf")));

    current->runMenuEntry(exportsetting);
    EXPECT_EQ(opened.last(), SettingsTransfer::defaultFileName());
    EXPECT_TRUE(QFile::exists(work.filePath(SettingsTransfer::defaultFileName())));

    current->runMenuEntry(configStation);
    auto* wifi = current->findChild<WifiSetupDialog*>();
    ASSERT_NE(wifi, nullptr);
    EXPECT_TRUE(wifi->isVisible());
    wifi->reject();

    current->runMenuEntry(can_lin_varaint);
    auto* variant = current->findChild<LinCanVariantDialog*>();
    ASSERT_NE(variant, nullptr);
    EXPECT_EQ(variant->variants()->currentText(), key(CAN_VARIANT));
    // A choice that is cancelled is not stored: the next start runs the box's variant.
    const std::optional<QString> storedVariant = PrefService::getString(key(CAN_LIN));
    variant->variants()->setCurrentText(key(LIN_VARIANT));
    variant->reject();
    QCoreApplication::processEvents();
    EXPECT_EQ(PrefService::getString(key(CAN_LIN)), storedVariant);

    // Preferences: a full page over the main page; closed without changes, no restart.
    QSignalSpy rebuilt(root.get(), &RestartableRoot::rebuilt);
    current->runMenuEntry(setting);
    PreferenceApplPage* preferences = current->settingsPage();
    ASSERT_NE(preferences, nullptr);
    EXPECT_TRUE(preferences->isVisible());
    EXPECT_EQ(preferences->geometry(), current->rect());
    preferences->leave();
    EXPECT_EQ(current->settingsPage(), nullptr);
    timers.advance(3000ms); // past the restart that changed preferences ask for (below)
    QCoreApplication::processEvents();
    EXPECT_EQ(rebuilt.count(), 0);
}

TEST_F(MainPageScreenTest, ChangedPreferencesRestartHardAndTheUpdateCheckShowsItsProgress) {
    importDemo();
    MyHomePage* current = start(1280);
    ASSERT_NE(current, nullptr);

    // Nothing answers at this address: the check shows its progress, then fails.
    PrefService::setString(key(self_update_keys::UPDATE_DOCUMENT_URL),
                           QStringLiteral("http://127.0.0.1:%1/version.json").arg(freePort()));
    current->runMenuEntry(updateVelmar);
    EXPECT_TRUE(current->progressArea()->isVisible());
    EXPECT_EQ(current->progressArea()->text(), "Checking for new version, Please wait.....");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !current->progressArea()->isVisible(); }, 10000));

    // The firmware entry without a chosen image.
    dialogs.pickedFile.clear();
    current->runMenuEntry(updateHardwareFirmare);
    EXPECT_EQ(dialogs.pickerExtensions, QStringList{".bin"});
    EXPECT_TRUE(dialogs.toasts.contains(QStringLiteral("file not selected")));

    QSignalSpy rebuilt(root.get(), &RestartableRoot::rebuilt);
    current->runMenuEntry(setting);
    ASSERT_NE(current->settingsPage(), nullptr);
    emit current->settingsPage()->closed(true);
    timers.advance(2000ms); // "RESET_COMMAND" (nothing receives it here), then 1 s to the rebuild
    timers.advance(1000ms);
    ASSERT_TRUE(QTest::qWaitFor([&] { return rebuilt.count() == 1; }, 5000));
}

TEST_F(MainPageScreenTest, TheThemeSwitchTheVisualizerAndADroppedFileAnswerOnThePage) {
    importDemo();
    MyHomePage* current = start(1280);
    ASSERT_NE(current, nullptr);

    auto* themeSwitch = current->appBar()->findChild<ToggleSwitch*>(QStringLiteral("themeSwitch"));
    ASSERT_NE(themeSwitch, nullptr);
    EXPECT_FALSE(themeSwitch->isChecked());
    PrefService::setInt(key(COLOR_PAR), 3);
    themeSwitch->click();
    EXPECT_EQ(PrefService::getString(key(APPL_THEME)), "dark");
    EXPECT_EQ(PrefService::getInt(key(COLOR_PAR)), -1);
    EXPECT_TRUE(themeSwitch->isChecked());
    themeSwitch->click();
    EXPECT_EQ(PrefService::getString(key(APPL_THEME)), "light");

    // A settings file dropped before the box greeted is refused with a toast.
    QFile settingsFile(work.filePath(QStringLiteral("preferences.json")));
    ASSERT_TRUE(settingsFile.open(QIODevice::WriteOnly));
    settingsFile.write("{}");
    settingsFile.close();
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(settingsFile.fileName())});
    QDropEvent drop(QPointF(200, 200), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    // Straight to the page: outside a real drag the application passes no drop on.
    static_cast<QObject*>(current)->event(&drop);
    EXPECT_TRUE(drop.isAccepted());
    ASSERT_TRUE(QTest::qWaitFor([&] { return ShowToast::current(current->window()); }, 2000));
    EXPECT_EQ(ShowToast::current(current->window())->text(),
              "preferences can only be loaded when the velmarBox is connected");
}

// The theme switch turned as a screen reader turns it, through its accessibility interface: the
// toggle action (which toggles the switch without a click) and the press action each change the
// theme, and the switch, named as its tooltip, says "on" exactly while the theme is dark.
TEST_F(MainPageScreenTest, TheThemeSwitchTurnedThroughItsAccessibleActionsTurnsTheTheme) {
    importDemo();
    themed = true;
    MyHomePage* current = start(1280);
    ASSERT_NE(current, nullptr);
    auto* themeSwitch = current->appBar()->findChild<ToggleSwitch*>(QStringLiteral("themeSwitch"));
    ASSERT_NE(themeSwitch, nullptr);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(themeSwitch);
    ASSERT_NE(accessible, nullptr);
    QAccessibleActionInterface* actions = accessible->actionInterface();
    ASSERT_NE(actions, nullptr);
    const auto theme = [] { return PrefService::getString(key(APPL_THEME)).value_or(QString()); };
    const auto settle = [this] {
        timers.advance(ThemeTransition::duration);
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("Light/Black Theme"));
    ASSERT_NE(theme(), "dark");
    ASSERT_FALSE(accessible->state().checked);

    actions->doAction(QAccessibleActionInterface::toggleAction());
    settle();
    EXPECT_EQ(theme(), "dark");
    EXPECT_TRUE(accessible->state().checked);
    EXPECT_EQ(QApplication::palette().window().color(),
              AppTheme::fromType(ThemeType::FlockGreen_Dark).palette().window().color());

    actions->doAction(QAccessibleActionInterface::toggleAction());
    settle();
    EXPECT_EQ(theme(), "light");
    EXPECT_FALSE(accessible->state().checked);

    // The press action clicks a moment later, as a key press would.
    QSignalSpy clicked(themeSwitch, &QAbstractButton::clicked);
    actions->doAction(QAccessibleActionInterface::pressAction());
    ASSERT_TRUE(clicked.wait(30000));
    settle();
    EXPECT_EQ(theme(), "dark");
    EXPECT_TRUE(accessible->state().checked);
    EXPECT_EQ(page(), current);
}

// A theme switch re-polishes every widget of the application while it walks a list of them: no
// page may delete a widget of that list meanwhile, whatever it shows. Run under the sanitizers.
TEST_F(MainPageScreenTest, TheThemeSwitchesTwiceOverLiveCardsAndATraceHoldingRows) {
    importDemo();
    applicationCardArea = true;
    themed = true;
    test::FakeBox box{boxLinkCipher()};
    MyHomePage* current = startWithBox(box);
    ASSERT_NE(current, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return current->findChild<MessagesPageCard*>(); }, 5000));
    auto* themeSwitch = current->appBar()->findChild<ToggleSwitch*>(QStringLiteral("themeSwitch"));
    ASSERT_NE(themeSwitch, nullptr);

    // A 2,000-line trace file, loaded as from the toolbar.
    QFile trace(work.filePath(QStringLiteral("trace.csv")));
    ASSERT_TRUE(trace.open(QIODevice::WriteOnly));
    trace.write("Message ID(HEX)/TimeStamp(us)/Message Data(HEX)\n");
    for (int line = 0; line < 2000; ++line)
        trace.write(QStringLiteral("%1/%2/11 22 33/////\n")
                        .arg(line % 2 ? u"100" : u"1A0")
                        .arg(1000 * (line + 1))
                        .toLatin1());
    trace.close();
    BottomSheetTraceData* sheet = current->traceSheet();
    ASSERT_NE(sheet, nullptr);
    sheet->loader().loadDroppedFile(trace.fileName());
    KorvoGridStateManager& grid = sheet->gridView().stateManager();
    ASSERT_TRUE(QTest::qWaitFor([&] { return grid.totalPage() > 1; }, 10000));

    // Live frames for the cards, their plots, gauges and statistics.
    for (int frame = 0; frame < 20; ++frame) {
        box.send(test::FakeBox::record(0x100, 1000000 + frame * 10000,
                                       QByteArray::fromHex("10275a80ff380500"), 0x88));
        box.send(test::FakeBox::record(0x101, 1000000 + frame * 10000,
                                       QByteArray::fromHex("0b00000000000000")));
    }
    const auto cardsReceived = [&] {
        qint64 frames = 0;
        for (const qint64 count : current->state().cards()->frameCounter())
            frames += count;
        return frames;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return cardsReceived() >= 40; }, 5000));

    const QColor lightWindow = AppTheme::fromType(ThemeType::FlockGreen).palette().window().color();
    const QColor darkWindow =
        AppTheme::fromType(ThemeType::FlockGreen_Dark).palette().window().color();
    ASSERT_NE(lightWindow, darkWindow);
    // By the app bar's switch, or by the choice of the page that covers the app bar.
    using ThemeChoice = std::function<void(bool dark)>;
    const auto switchTwice = [&](const char* shown, const ThemeChoice& choose = {}) {
        for (const QColor& expected : {darkWindow, lightWindow}) {
            if (choose)
                choose(expected == darkWindow);
            else
                themeSwitch->click();
            timers.advance(ThemeTransition::duration);
            QCoreApplication::processEvents();
            // What the switch left to delete later goes as in the event loop.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_EQ(QApplication::palette().window().color(), expected) << shown;
        }
        EXPECT_EQ(page(), current) << shown;
        EXPECT_FALSE(grid.rowList().filterOrOriginal().empty()) << shown;
    };
    switchTwice("cards and a paged trace");

    sheet->toolbar().scrollModeButton()->click();
    QCoreApplication::processEvents();
    switchTwice("the trace in scroll mode");

    // The dashboard's gauges and the signal icons stay where they were.
    auto* board = current->findChild<DashBoard*>();
    ASSERT_NE(board, nullptr);
    auto* icons = current->findChild<SignalIconPages*>();
    ASSERT_NE(icons, nullptr);
    const int iconTiles = int(icons->findChildren<SignalIconTile*>().size());
    ASSERT_GT(iconTiles, 0);
    switchTwice("the dashboard and the signal icons");
    for (int slot = 0; slot < 3; ++slot)
        EXPECT_TRUE(board->gauge(slot) && board->gauge(slot)->isVisible()) << slot;
    EXPECT_EQ(icons->findChildren<SignalIconTile*>().size(), iconTiles);

    // The data-block editor of the drawer's entry, open while the theme switches.
    current->openDiagnoseDrawer();
    bool editorSwitched = false;
    QTimer::singleShot(0, [&] {
        auto* editor = qobject_cast<DataBlockEditorDialog*>(QApplication::activeModalWidget());
        if (!editor)
            return;
        QCoreApplication::processEvents();
        ASSERT_NE(editor->view().entryField(0), nullptr);
        switchTwice("the data-block editor");
        editorSwitched =
            editor->view().entryField(49) && editor->view().entryField(49)->isVisible();
        editor->reject();
    });
    QTimer::singleShot(10000, [] { // never left hanging in a modal loop
        if (QWidget* dialog = QApplication::activeModalWidget())
            static_cast<QDialog*>(dialog)->reject();
    });
    current->diagnoseDrawer()->findChild<QPushButton*>(QStringLiteral("entry0"))->click();
    EXPECT_TRUE(editorSwitched);

    current->runMenuEntry(AppBarActionsEnum::setting);
    ASSERT_NE(current->settingsPage(), nullptr);
    QCoreApplication::processEvents();
    switchTwice("the settings page", [&](bool dark) {
        const QList<RadioPreference*> themes =
            current->settingsPage()->findChildren<RadioPreference*>();
        ASSERT_EQ(themes.size(), 2);
        themes[dark ? 0 : 1]->radioButton()->click();
    });
    root.reset();
}

TEST_F(MainPageScreenTest, AMissingVisualizerIsReportedInAnErrorBanner) {
    QTemporaryDir emptyFolder;
    root = std::make_unique<RestartableRoot>([this, &emptyFolder] {
        HomePageSetup with = setup();
        with.applicationDir = emptyFolder.path();
        return std::make_unique<MyHomePage>(with);
    });
    root->resize(1280, 800);
    root->show();
    MyHomePage* current = page();
    current->appBar()->findChild<QToolButton*>(QStringLiteral("visualizer"))->click();
    SnackBar* banner = SnackBar::current(current->window());
    ASSERT_NE(banner, nullptr);
    EXPECT_EQ(banner->text(), "VelmarVisualizer not installed");
}

TEST_F(MainPageScreenTest, VelmarBoxModeWithoutADatabaseSaysSoAndStillOpensTheDialog) {
    MyHomePage* current = start(1280, false);
    ASSERT_NE(current, nullptr);
    current->runMenuEntry(velmarBoxMode);
    EXPECT_EQ(opened, QStringList{"buildMode"});
    auto* toast = ShowToast::current(current->window());
    ASSERT_NE(toast, nullptr);
    EXPECT_EQ(toast->text(), "Please first import DBC or LDF File");
}

TEST_F(MainPageScreenTest, ChoosingTheLinVariantSendsSetVariantLAndRestartsHard) {
    importDemo();
    test::FakeBox box{boxLinkCipher()};
    MyHomePage* current = startWithBox(box);
    ASSERT_NE(current, nullptr);
    QSignalSpy rebuilt(root.get(), &RestartableRoot::rebuilt);
    const qsizetype before = box.commands().size();

    current->runMenuEntry(can_lin_varaint);
    auto* dialog = current->findChild<LinCanVariantDialog*>();
    ASSERT_NE(dialog, nullptr);
    dialog->variants()->setCurrentText(key(LIN_VARIANT));
    dialog->findChild<QPushButton*>(QStringLiteral("select"))->click();

    const auto sent = [&] { return box.commands().mid(before); };
    ASSERT_TRUE(QTest::qWaitFor([&] { return sent().contains("SET_VARIANTL"); }, 5000))
        << sent().join(", ").toStdString();
    EXPECT_EQ(PrefService::getString(key(CAN_LIN)), key(LIN_VARIANT));
    // The hard restart follows: "RESET_COMMAND" to the box after 2 s, the new interface 1 s later.
    EXPECT_EQ(rebuilt.count(), 0);
    timers.advance(2000ms);
    ASSERT_TRUE(QTest::qWaitFor([&] { return sent().contains("RESET_COMMAND"); }, 5000));
    EXPECT_LT(sent().indexOf("SET_VARIANTL"), sent().indexOf("RESET_COMMAND"));
    timers.advance(1000ms);
    ASSERT_TRUE(QTest::qWaitFor([&] { return rebuilt.count() == 1; }, 5000));
    root.reset();
}

TEST_F(MainPageScreenTest, TheBoxDrivenFirmwareTransferFillsTheProgressArea) {
    importDemo();
    test::FakeBox box{boxLinkCipher()};
    test::FirmwareBoxPeer peer(box);
    MyHomePage* current = startWithBox(box);
    ASSERT_NE(current, nullptr);
    ProgressArea* area = current->progressArea();
    EXPECT_FALSE(area->isVisible());

    QStringList texts;
    int largest = -1;
    bool shownWhileRunning = false;
    QObject::connect(&current->jobs(), &HomePageJobs::progressChanged, area, [&] {
        texts.append(area->text());
        largest = std::max(largest, area->permille());
        shownWhileRunning = shownWhileRunning || area->isVisible();
    });
    QSignalSpy finished(&current->jobs().transfer(), &FirmwareTransfer::finished);
    test::ManualTimerSource transferTimers;
    current->jobs().transfer().setTimerSource(transferTimers);
    QByteArray image(45000, '\0');
    for (qsizetype i = 0; i < image.size(); ++i)
        image[i] = char(i * 7);
    current->jobs().transfer().sendStartFlashProcess(image);
    ASSERT_TRUE(finished.wait(10000));
    EXPECT_TRUE(finished.at(0).at(0).toBool());
    EXPECT_TRUE(shownWhileRunning);
    EXPECT_EQ(largest, 1000) << texts.join('\n').toStdString();
    EXPECT_TRUE(std::ranges::any_of(texts, [](const QString& text) {
        return text.contains(QStringLiteral("Time to finish"));
    })) << texts.join('\n').toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return peer.confirmed(); }, 5000));
    EXPECT_EQ(peer.received(), image);
    // The box's end record hides the area after 2 s.
    transferTimers.advance(std::chrono::milliseconds(FirmwareTransfer::END_RECORD_DELAY_MS - 1));
    EXPECT_TRUE(area->isVisible());
    transferTimers.advance(std::chrono::milliseconds(1));
    EXPECT_FALSE(area->isVisible());
    root.reset();
}

TEST_F(MainPageScreenTest, TheTraceSheetShowsTheBoxFramesAndSendsWhatItsPanelHolds) {
    importDemo();
    test::FakeBox box{boxLinkCipher()};
    MyHomePage* current = startWithBox(box);
    ASSERT_NE(current, nullptr);
    BottomSheetTraceData* sheet = current->traceSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(current->tracePane()->sheet(), sheet);
    ASSERT_NE(current->transmitPanel(), nullptr);
    EXPECT_TRUE(sheet->isAncestorOf(current->transmitPanel()));
    EXPECT_TRUE(sheet->isAncestorOf(current->boxInformationPage()));
    // The box's greeting alone fills the box page: the fake box answers with 64 bytes 'v' (0x76),
    // so the MAC of bytes 10..15 reads 76:76:76:76:76:76, both versions "vvvvv" and byte 21 118.
    // The sheet keeps the page's NFC profile from the NFC records it is given.
    emit current->state().liveRecord({"ODHINFODATANFCUID", "12:00:00.250", "04.A1.00.01"});
    EXPECT_EQ(current->state().nfcProfile().stringNfcTimeStamp, "12:00:00.250");
    EXPECT_EQ(current->state().nfcProfile().stringNfcUid, "04.A1.00.01");
    const VelmarBoxInfoPage* boxPage = current->boxInformationPage();
    EXPECT_EQ(boxPage->macValue()->text(), "76:76:76:76:76:76");
    EXPECT_EQ(boxPage->nvsMemoryValue()->text(), "118%");
    EXPECT_EQ(boxPage->hwVersionValue()->text(), "vvvvv");
    EXPECT_EQ(boxPage->swVersionValue()->text(), "vvvvv");

    box.send(test::FakeBox::record(0x100, 1000000, QByteArray::fromHex("10275a80ff380500"), 0x88));
    const BottomSheetDemoState& traceState = *current->traceSheetState();
    ASSERT_TRUE(QTest::qWaitFor([&] { return traceState.chunkStore().recordCount() > 0; }, 5000));
    // The frame reaches the grid at the latest once the trace has been silent long enough.
    timers.advance(BottomSheetDemoState::SILENCE_TIMEOUT);
    const TraceChunk& rows =
        traceState.fixedMode() ? traceState.fixedRows() : traceState.displayRows();
    EXPECT_FALSE(rows.isEmpty());

    // The header's send and delete buttons act through the transmit panel.
    current->transmitPanel()->idField()->setText(QStringLiteral("7DF"));
    current->transmitPanel()->dataField()->setText(QStringLiteral("1-2-3"));
    // The answer to the greeting comes first.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return box.commands().contains(QByteArray("START_SENDINGchannel0")); }, 5000));
    const qsizetype before = box.commands().size();
    emit sheet->sendRequested();
    emit sheet->deleteAllDynamicMessagesRequested();
    ASSERT_TRUE(box.waitForCommands(int(before) + 2));
    EXPECT_EQ(
        box.commands().mid(before),
        QList<QByteArray>({"SEND_MESSAGEchannel00003000007DF010203", "RESET_ALL_DYNAMIC_MESSAGE"}));

    // The toolbar's filter opens the identifier filter with the shared filter text.
    filterText.setText(QStringLiteral("1a"));
    sheet->toolbar().filterButton()->click();
    auto* dialog = current->findChild<MyFilterMessageDialog*>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->searchField()->text(), "1a");
    dialog->searchField()->selectAll();
    QTest::keyClicks(dialog->searchField(), QStringLiteral("0x10"));
    EXPECT_EQ(filterText.text(), "0x10");
    dialog->okButton()->click();
    root.reset();
}

TEST_F(MainPageScreenTest, TheTraceMovesTheCardsAndTheCardsFillTheTransmitPanel) {
    importDemo();
    withCardArea = true;
    test::FakeBox box{boxLinkCipher()};
    MyHomePage* current = startWithBox(box);
    ASSERT_NE(current, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return current->findChild<MessagesPageCard*>(); }, 5000));
    auto* area = current->findChild<MessagesPageCard*>();
    const QStringList idTexts = current->state().cards()->idTexts();
    ASSERT_GT(idTexts.size(), 1);
    EXPECT_EQ(area->currentCardIndex(), 0);

    // A right-clicked trace row's identifier key moves the card area to its message.
    const int last = int(idTexts.size()) - 1;
    emit current->traceSheet()->identifierKeyOut(
        card_jump::identifierKey(idTexts.last().section(QLatin1Char(':'), 1)));
    EXPECT_EQ(area->currentCardIndex(), last);
    EXPECT_EQ(current->state().cards()->currentCardIndex(), last);

    // The card editor's copy lands in the trace's transmit panel, shown on the sheet.
    current->traceSheet()->pageAnim(1);
    emit area->transmitPanelFilled(QStringLiteral("1A0"), QStringLiteral("01-02"));
    EXPECT_EQ(current->transmitPanel()->idField()->text(), "1A0");
    EXPECT_EQ(current->transmitPanel()->dataField()->text(), "01-02");
    EXPECT_EQ(current->traceSheet()->currentPage(), 0);
    root.reset();
}

// The drawer closes as a drawer does: on Escape wherever the focus is, and on a press beside it;
// a press inside it leaves it open.
TEST_F(MainPageScreenTest, TheDiagnoseDrawerClosesOnEscapeAndOnAPressBesideIt) {
    MyHomePage* current = start(1280, false);
    ASSERT_NE(current, nullptr);
    current->openDiagnoseDrawer();
    DiagnoseDrawerView* drawer = current->diagnoseDrawer();
    ASSERT_NE(drawer, nullptr);
    ASSERT_TRUE(drawer->isVisible());
    QWidget* focused = current->window()->focusWidget();
    ASSERT_NE(focused, nullptr);
    QTest::keyClick(focused, Qt::Key_Escape);
    EXPECT_FALSE(drawer->isVisible());

    const auto pressAt = [&](QPoint onPage) {
        QWidget* target = current->childAt(onPage);
        ASSERT_NE(target, nullptr);
        QTest::mousePress(target, Qt::LeftButton, {}, target->mapFrom(current, onPage));
        QTest::mouseRelease(target, Qt::LeftButton, {}, target->mapFrom(current, onPage));
    };
    current->openDiagnoseDrawer();
    ASSERT_TRUE(drawer->isVisible());
    ASSERT_EQ(drawer->width(), MyHomePage::DRAWER_WIDTH);
    pressAt({MyHomePage::DRAWER_WIDTH / 2, current->height() - 40});
    EXPECT_TRUE(drawer->isVisible());
    // Beside it, after a resize.
    root->resize(1200, 780);
    QCoreApplication::processEvents();
    current->openDiagnoseDrawer();
    ASSERT_TRUE(drawer->isVisible());
    pressAt({current->width() - 300, current->height() / 2});
    EXPECT_FALSE(drawer->isVisible());
    root.reset();
}

// A resize of the window closes the open drawer, as a drawer does; a rebuild of the page's
// content, which resizes nothing, leaves it open. The drawer covers the left 500 px of the page.
TEST_F(MainPageScreenTest, TheDiagnoseDrawerClosesWhenTheWindowIsResized) {
    MyHomePage* current = start(1280, false);
    ASSERT_NE(current, nullptr);
    ASSERT_EQ(current->size(), QSize(1280, 800));
    current->openDiagnoseDrawer();
    DiagnoseDrawerView* drawer = current->diagnoseDrawer();
    ASSERT_NE(drawer, nullptr);
    EXPECT_EQ(drawer->geometry(), QRect(0, 0, 500, 800));
    emit current->state().rebuildRequested();
    QCoreApplication::processEvents();
    EXPECT_TRUE(drawer->isVisible());
    for (const QSize size : {QSize(1280, 700), QSize(1100, 700), QSize(1280, 800)}) {
        current->openDiagnoseDrawer();
        ASSERT_TRUE(drawer->isVisible());
        root->resize(size);
        QCoreApplication::processEvents();
        EXPECT_FALSE(drawer->isVisible()) << size.width() << "x" << size.height();
    }
    root.reset();
}

// A mouse drag from the open drawer towards its left edge closes it; a short one, one to the
// right and one mostly downwards leave it open. The drag may start on an entry of the drawer.
TEST_F(MainPageScreenTest, AMouseDragTowardsTheDrawersEdgeClosesIt) {
    MyHomePage* current = start(1280, false);
    ASSERT_NE(current, nullptr);
    const auto send = [](QWidget* target, QEvent::Type type, QPoint global, Qt::MouseButtons held) {
        QMouseEvent event(type, QPointF(target->mapFromGlobal(global)), QPointF(global),
                          Qt::LeftButton, held, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &event);
    };
    struct Case {
        QPoint from; // on the page
        QPoint to;
        bool closes;
    };
    const Case cases[] = {
        {{400, 400}, {300, 410}, true},  // 100 px to the left
        {{450, 60}, {100, 90}, true},    // from the drawer's top row
        {{400, 400}, {340, 400}, false}, // 60 px only
        {{300, 400}, {480, 400}, false}, // to the right
        {{400, 200}, {310, 400}, false}, // mostly downwards
    };
    for (const Case& c : cases) {
        current->openDiagnoseDrawer();
        DiagnoseDrawerView* drawer = current->diagnoseDrawer();
        ASSERT_TRUE(drawer->isVisible());
        QWidget* target = current->childAt(c.from);
        ASSERT_NE(target, nullptr);
        ASSERT_TRUE(drawer == target || drawer->isAncestorOf(target));
        const QPoint from = current->mapToGlobal(c.from);
        const QPoint to = current->mapToGlobal(c.to);
        send(target, QEvent::MouseButtonPress, from, Qt::LeftButton);
        send(target, QEvent::MouseMove, (from + to) / 2, Qt::LeftButton);
        send(target, QEvent::MouseMove, to, Qt::LeftButton);
        send(target, QEvent::MouseButtonRelease, to, Qt::NoButton);
        QCoreApplication::processEvents();
        EXPECT_EQ(!drawer->isVisible(), c.closes)
            << c.from.x() << "," << c.from.y() << " to " << c.to.x() << "," << c.to.y();
        current->closeDiagnoseDrawer();
    }
    root.reset();
}

TEST_F(MainPageScreenTest, TheMenuAndTheAppBarOpenTheBoxSettingDialogs) {
    importDemo();
    realBoxDialogs = true;
    test::FakeBox box{boxLinkCipher()};
    MyHomePage* current = startWithBox(box);
    ASSERT_NE(current, nullptr);
    const auto openDialog = [&] { return root->findChild<BoxSettingDialog*>(); };
    ASSERT_EQ(openDialog(), nullptr);

    current->runMenuEntry(velmarBoxMode);
    BoxSettingDialog* mode = openDialog();
    ASSERT_NE(mode, nullptr);
    EXPECT_NE(mode->findChild<QComboBox*>(), nullptr) << "the mode choice";
    ASSERT_NE(mode->button(QStringLiteral("cancel")), nullptr);
    mode->button(QStringLiteral("cancel"))->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return openDialog() == nullptr; }, 2000));

    auto* startAction = current->appBar()->findChild<QToolButton*>(QStringLiteral("startAction"));
    ASSERT_NE(startAction, nullptr);
    startAction->click();
    BoxSettingDialog* actions = openDialog();
    ASSERT_NE(actions, nullptr);
    // Sending the chosen action reaches the box.
    const qsizetype before = box.commands().size();
    ASSERT_NE(actions->button(QStringLiteral("start")), nullptr);
    actions->button(QStringLiteral("start"))->click();
    const auto sent = [&] { return box.commands().mid(before); };
    EXPECT_TRUE(QTest::qWaitFor([&] { return sent().contains("ACTIONS_SELECTED0001"); }, 5000))
        << sent().join(", ").toStdString();
    root.reset();
}

int cardFieldIndex(const CardModel& model, int message, const QString& name) {
    const QList<CardField>& fields = model.message(message).fields;
    for (int i = 0; i < fields.size(); ++i)
        if (fields[i].name == name)
            return i;
    return -1;
}

// The demo database's status message (0x101) on the CAN variant's channel 0: the icon tests assign
// its signals to icons and switch tabs.
struct DemoStatusMessage {
    DemoStatusMessage() {
        PrefService::setString(key(CAN_LIN), key(CAN_VARIANT));
        PrefService::setString(key(CAN_CHANNEL), key(CHANNEL0));
    }
    int field(const QString& name) const { return cardFieldIndex(*model, index, name); }
    void assign(const char* element, int slot, const QString& name) const {
        PrefService::setString(scope.key(element, slot),
                               QStringLiteral("%1/%2").arg(index).arg(field(name)));
    }

    std::shared_ptr<const CardModel> model =
        test::cardModelOfDbc(QStringLiteral(VELMAR_SOURCE_DIR "/assets/images/demo_can.dbc"));
    int index = model->indexOf(0x101);
    LayoutScope scope{key(CAN_VARIANT), key(CHANNEL0)};
};

TEST_F(MainPageScreenTest, TheBoxFramesReachTheAssignedIconAndSwitchOnThePage) {
    importDemo();
    const DemoStatusMessage status;
    ASSERT_GE(status.index, 0);
    status.assign(ICON_ELEMENTS, 0, "EngineState");
    status.assign(BOTTOM_NAVIGATION_BAR, 2, "MilLamp");

    test::FakeBox box{boxLinkCipher()};
    MyHomePage* current = startWithBox(box);
    ASSERT_NE(current, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return current->signalViews().infoBar != nullptr; }, 5000));
    const SignalIconViews& views = current->signalViews();
    EXPECT_TRUE(current->signalGroupHeaderHost()->isAncestorOf(views.header));
    EXPECT_TRUE(current->iconPagesHost()->isAncestorOf(views.pages));
    EXPECT_TRUE(current->tracePane()->bottomInfoBarHost()->isAncestorOf(views.infoBar));
    EXPECT_EQ(views.pages->pagesState().iconColumns(), current->iconColumns());
    SignalIconTile* tile = views.pages->tileForSlot(0);
    ASSERT_NE(tile, nullptr);
    EXPECT_FALSE(views.infoBar->showsSelected(2));

    // EngineState 3, MilLamp on.
    box.send(test::FakeBox::record(0x101, 1000000, QByteArray::fromHex("0b00000000000000")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return tile->shownValue() == 3; }, 5000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return views.infoBar->showsSelected(2); }, 2000));

    // An assignment the chooser stores shows at once: slot 1 takes FuelLevel, switch 3 OilPressure.
    status.assign(ICON_ELEMENTS, 1, "FuelLevel");
    emit views.pages->assignmentChanged();
    EXPECT_TRUE(views.pages->tileForSlot(1)->toolTip().startsWith("FuelLevel"));
    status.assign(BOTTOM_NAVIGATION_BAR, 3, "OilPressure");
    emit views.infoBar->assignmentChanged();
    EXPECT_EQ(views.infoBar->tab(3)->text().trimmed(), "OilPressure");

    // The divider's weight sets the icons per row.
    root->resize(1400, 800);
    QCoreApplication::processEvents();
    current->split()->setSizes({1000, 400});
    emit current->split()->splitterMoved(1000, 1);
    EXPECT_EQ(current->iconColumns(), 3);
    EXPECT_EQ(views.pages->pagesState().iconColumns(), 3);
    root.reset();
}

TEST_F(MainPageScreenTest, AnIconsFramesAreDrawnOncePerTickWithoutRebuildingTheAppBar) {
    importDemo();
    const DemoStatusMessage status;
    const int engineState = status.field("EngineState");
    ASSERT_GE(engineState, 0);
    status.assign(ICON_ELEMENTS, 0, "EngineState");
    test::ManualTimerSource ticks;
    frameTicks = &ticks;

    MyHomePage* current = start(1280);
    ASSERT_NE(current, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return current->signalViews().pages != nullptr; }, 10000));
    SignalIconTile* tile = current->signalViews().pages->tileForSlot(0);
    ASSERT_NE(tile, nullptr);
    const IconSlots& icons = current->state().dispatcher()->iconSlots();
    QCoreApplication::processEvents();
    ticks.advance(100ms); // whatever the start asked to draw is drawn
    QCoreApplication::processEvents();
    test::PaintCounter appBarPaints(*current->appBar());

    // EngineState 1, 2 and 3 within one tick: the first is drawn at once, the last at the tick's
    // end, and the app bar, which shows none of it, is not drawn again.
    for (int engine = 1; engine <= 3; ++engine)
        emit current->state().cardEvent(
            {GridStatus, status.index, engineState, 1000 * engine, engine, 0, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(icons.iconValues[0], 3);
    EXPECT_EQ(tile->shownValue(), 1);
    ticks.advance(PageRefreshTicker::TICK);
    EXPECT_EQ(tile->shownValue(), 3);
    QCoreApplication::processEvents();
    EXPECT_EQ(appBarPaints.total(), 0);
    // The count sees the app bar's paints: asked to draw, it is drawn within the same events.
    current->appBar()->update();
    QCoreApplication::processEvents();
    EXPECT_GT(appBarPaints.total(), 0);
    root.reset();
}

} // namespace
} // namespace velmar
