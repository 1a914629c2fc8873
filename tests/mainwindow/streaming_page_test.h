#pragma once

// The main page as the application builds it, in a window of its own, on a test box of its own
// that streams frames: what the tests of what the page shows and of the keyboard start from.
#include "boxlink/box_link_cipher.h"
#include "boxlink/box_link_keys.h"
#include "boxlink/relay_keys.h"
#include "cards/ui/shared_filter_text.h"
#include "mainwindow/app_bar_actions.h"
#include "mainwindow/home_page_keys.h"
#include "mainwindow/ui/bottom_sheet_frame.h"
#include "mainwindow/ui/my_home_page.h"
#include "shell/pref_key.h"
#include "shell/pref_service.h"
#include "shell/shell_keys.h"
#include "shell/ui/restartable_root.h"
#include "shell/ui/start_up_wid.h"
#include "support/demo_database.h"
#include "support/fake_box.h"
#include "support/fake_box_context.h"
#include "support/free_port.h"
#include "support/manual_timer_source.h"
#include "support/scripted_import_dialogs.h"
#include "support/temporary_settings.h"

#include "application_page_setup.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <memory>

namespace velmar::test {

// Frames from the box while it lives, one every 20 ms: the page refreshes meanwhile what they
// change (the cards, the tiles, the app bar's counters, the trace).
class FrameStream {
public:
    explicit FrameStream(FakeBox& box) {
        QObject::connect(&_ticks, &QTimer::timeout, [&box, this] {
            _timeUs += 20'000;
            box.send(
                FakeBox::record(0x100, _timeUs, QByteArray::fromHex("10275a80ff380500"), 0x88));
        });
        _ticks.start(20);
    }

private:
    QTimer _ticks;
    quint64 _timeUs = 0;
};

// What lies over the page's column and takes the keyboard while it is shown.
enum class Cover { SettingsPage, Drawer, Sheet };

class StreamingPageTest : public ::testing::Test {
protected:
    // The longest a wait for what the box sends over its socket may take: a machine under load
    // may hold the page or the box up for seconds. The wait ends as soon as what it waits for has
    // come.
    static constexpr int BOX_WAIT_MS = 30'000;

    void SetUp() override {
        PrefService::setString(key(LOCAL_SERVER_PORT), QString::number(freePort()));
        PrefService::setBool(key(home_keys::LOCAL_SERVER_ENABLE), false);
        const QString problem = importDemoDatabase(work, dialogs);
        ASSERT_TRUE(problem.isEmpty()) << problem.toStdString();
    }

    // The page in a window of `size` under `theme`, connected to a box of its own once it
    // greeted: the box's cards fill the main column.
    MyHomePage* start(QSize size, const char* theme) {
        using namespace std::chrono_literals;
        PrefService::setString(QLatin1String(APPL_THEME), QLatin1String(theme));
        root.reset();
        box = std::make_unique<FakeBox>(boxLinkCipher());
        boxPort = box->listenTcp();
        PrefService::setBool(keys::autoconnectBo, true);
        PrefService::setInt(keys::CONNECTION_TYPE, 1);
        PrefService::setString(keys::VALIDE_IP_PREF_TAG, QStringLiteral("127.0.0.1"));
        root = std::make_unique<RestartableRoot>([this]() -> std::unique_ptr<QWidget> {
            return std::make_unique<StartUpWid>(std::make_unique<MyHomePage>(applicationPageSetup(
                                                    dialogs, context, timers, filterText, boxPort)),
                                                timers);
        });
        root->resize(size);
        root->show();
        MyHomePage* page = root->findChild<MyHomePage*>();
        if (!QTest::qWaitFor([&] { return page->state().boxGreeted(); }, BOX_WAIT_MS))
            return nullptr;
        timers.advance(1s); // the theme's cross-fade
        QCoreApplication::processEvents();
        return page;
    }

    // start(), in the active window, which the keyboard's keys go to.
    MyHomePage* startActive(QSize size, const char* theme) {
        MyHomePage* page = start(size, theme);
        if (!page)
            return nullptr;
        root->activateWindow();
        return QTest::qWaitForWindowActive(root.get()) ? page : nullptr;
    }

    // Opens `kind` over `page`'s column, as the menu, the app bar and the sheet's bar do.
    static QWidget* openCover(MyHomePage* page, Cover kind) {
        switch (kind) {
        case Cover::SettingsPage:
            page->runMenuEntry(AppBarActionsEnum::setting);
            return page->settingsPage();
        case Cover::Drawer:
            page->openDiagnoseDrawer();
            return page->diagnoseDrawer();
        case Cover::Sheet:
            page->bottomSheet()->toggle();
            return page->bottomSheet();
        }
        return nullptr;
    }

    TemporarySettings settings;
    QTemporaryDir work;
    FakeBoxLinkContext context;
    ScriptedImportDialogs dialogs;
    ManualTimerSource timers;
    SharedFilterText filterText;
    std::unique_ptr<FakeBox> box;
    quint16 boxPort = 0;
    std::unique_ptr<RestartableRoot> root;
};

} // namespace velmar::test
