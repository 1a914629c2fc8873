// Every control a user meets on the main page, in the diagnose drawer, on the settings page and in
// a card's transmit editor reads at 3:1 or more against what it is painted on, in both colour
// sets; the editor's two switches say what they switch.
#include "boxlink/appl_port.h"
#include "boxlink/box_link_cipher.h"
#include "boxlink/box_link_keys.h"
#include "boxlink/com_port_detection.h"
#include "boxlink/relay_keys.h"
#include "cards/ui/messages_page_card.h"
#include "cards/ui/shared_filter_text.h"
#include "cards/ui/transmit_editor.h"
#include "diagnostics/ui/diagnose_drawer_view.h"
#include "mainwindow/app_bar_actions.h"
#include "mainwindow/home_page_keys.h"
#include "mainwindow/ui/card_area_views.h"
#include "mainwindow/ui/my_home_page.h"
#include "settingspage/ui/preference_appl_page.h"
#include "shell/app_theme.h"
#include "shell/pref_key.h"
#include "shell/pref_service.h"
#include "shell/shell_keys.h"
#include "shell/ui/restartable_root.h"
#include "shell/ui/scroll_controller.h"
#include "shell/ui/start_up_wid.h"
#include "shell/ui/styled_scroll_view.h"
#include "support/control_contrast.h"
#include "support/demo_database.h"
#include "support/fake_box.h"
#include "support/fake_box_context.h"
#include "support/free_port.h"
#include "support/manual_timer_source.h"
#include "support/scripted_import_dialogs.h"
#include "support/temporary_settings.h"

#include "application_page_setup.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>

namespace velmar {
namespace {

using namespace std::chrono_literals;

class ControlContrastTest : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        PrefService::setString(key(LOCAL_SERVER_PORT), QString::number(freePort()));
        PrefService::setBool(key(home_keys::LOCAL_SERVER_ENABLE), false);
        const QString problem = test::importDemoDatabase(work, dialogs);
        ASSERT_TRUE(problem.isEmpty()) << problem.toStdString();
        PrefService::setString(QLatin1String(APPL_THEME), QLatin1String(GetParam()));
    }

    HomePageSetup setup() {
        return test::applicationPageSetup(dialogs, context, timers, filterText, boxPort);
    }

    // The page under the stored theme at 1280 x 800 with its model, once its theme has faded in;
    // with `box`, connected to the box once it greeted, without, on a serial link that finds no
    // box.
    MyHomePage* start(test::FakeBox* box) {
        if (box) {
            boxPort = box->listenTcp();
            PrefService::setBool(keys::autoconnectBo, true);
            PrefService::setInt(keys::CONNECTION_TYPE, 1);
            PrefService::setString(keys::VALIDE_IP_PREF_TAG, QStringLiteral("127.0.0.1"));
        }
        root = std::make_unique<RestartableRoot>([this]() -> std::unique_ptr<QWidget> {
            return std::make_unique<StartUpWid>(std::make_unique<MyHomePage>(setup()), timers);
        });
        root->resize(1280, 800);
        root->show();
        MyHomePage* page = root->findChild<MyHomePage*>();
        const auto ready = [&] {
            return box ? page->state().boxGreeted() : page->state().parameter() != nullptr;
        };
        if (!QTest::qWaitFor(ready, 10000))
            return nullptr;
        timers.advance(1s); // the theme's cross-fade
        QCoreApplication::processEvents();
        return page;
    }

    // The controls of `root` that read at less than 3:1, at every half screenful of `view` when
    // one is given; each named once.
    QStringList poorIn(QWidget* root, StyledScrollView* view = nullptr) {
        QList<test::PoorControl> poor;
        ScrollController* offset = view ? view->controller() : nullptr;
        for (int at = 0;; at += view ? view->height() / 2 : 0) {
            if (offset)
                offset->jumpTo(std::min(at, offset->maximum()));
            QCoreApplication::processEvents();
            const QImage shot = root->window()->grab().toImage();
            for (const test::PoorControl& control : test::poorControls(root, shot))
                if (std::none_of(poor.cbegin(), poor.cend(), [&](const test::PoorControl& known) {
                        return known.widget == control.widget;
                    }))
                    poor.append(control);
            if (!offset || at >= offset->maximum())
                return test::describe(poor);
        }
    }

    test::TemporarySettings settings;
    QTemporaryDir work;
    test::FakeBoxLinkContext context;
    test::ScriptedImportDialogs dialogs;
    test::ManualTimerSource timers;
    SharedFilterText filterText;
    quint16 boxPort = 0;
    std::unique_ptr<RestartableRoot> root;
};

TEST_P(ControlContrastTest, BeforeTheBoxGreetsEveryControlOfTheMainPageReads) {
    MyHomePage* page = start(nullptr);
    ASSERT_NE(page, nullptr);
    ASSERT_FALSE(page->state().boxGreeted());
    EXPECT_EQ(poorIn(page, page->mainColumn()), QStringList());
}

TEST_P(ControlContrastTest, EveryControlOfThePageTheDrawerTheEditorAndTheSettingsReads) {
    test::FakeBox box(boxLinkCipher());
    MyHomePage* page = start(&box);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(poorIn(page, page->mainColumn()), QStringList()) << "main page";

    page->openDiagnoseDrawer();
    EXPECT_EQ(poorIn(page->diagnoseDrawer()), QStringList()) << "drawer";
    page->closeDiagnoseDrawer();

    auto* cards = page->findChild<MessagesPageCard*>();
    ASSERT_NE(cards, nullptr);
    cards->openTransmitEditor(0);
    TransmitEditor* editor = cards->transmitEditor();
    ASSERT_NE(editor, nullptr);
    timers.advance(2s); // the editor's growth out of its card
    // The switches off and on.
    editor->switchRawSignals(false);
    editor->switchNotation(false);
    EXPECT_EQ(poorIn(editor), QStringList()) << "transmit editor, switches off";
    editor->switchRawSignals(true);
    editor->switchNotation(true);
    EXPECT_EQ(poorIn(editor), QStringList()) << "transmit editor, switches on";
    editor->reject();

    // Every section shown: the switches' sections too.
    for (const char* shows : {"MQTT_SERVER_ENABLE", "SEED_KEY_PREF_TAG", "UDS_DIAG_SETT_TAG"})
        PrefService::setBool(QLatin1String(shows), true);
    page->runMenuEntry(AppBarActionsEnum::setting);
    PreferenceApplPage* settingsPage = page->settingsPage();
    ASSERT_NE(settingsPage, nullptr);
    EXPECT_EQ(poorIn(settingsPage, settingsPage->findChild<StyledScrollView*>()), QStringList())
        << "settings page";
}

INSTANTIATE_TEST_SUITE_P(BothThemes, ControlContrastTest, ::testing::Values("light", "dark"));

} // namespace
} // namespace velmar
