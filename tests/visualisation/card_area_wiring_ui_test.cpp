// The composition root's wiring of the visualisation into the card area, on a main page with the
// demo database: the hosted plot page and dashboard, the cards' chart samples reaching them, the
// statistic tiles' pies, statistic page and chooser.
#include "busdb/busdb_keys.h"
#include "busdb/dbc_import_flow.h"
#include "busdb/import_keys.h"
#include "cards/card_test_model.h"
#include "cards/messages_page_card_state.h"
#include "cards/ui/messages_page_card.h"
#include "cards/ui/shared_filter_text.h"
#include "mainwindow/my_home_page_state.h"
#include "mainwindow/ui/card_area_views.h"
#include "mainwindow/ui/my_home_page.h"
#include "shell/pref_service.h"
#include "shell/shell_keys.h"
#include "shell/ui/long_press_button.h"
#include "shell/ui/restartable_root.h"
#include "support/demo_database.h"
#include "support/fake_box_context.h"
#include "support/manual_timer_source.h"
#include "support/qt_print.h"
#include "support/scripted_import_dialogs.h"
#include "support/temporary_settings.h"
#include "visualisation/ui/chart_page.h"
#include "visualisation/ui/dash_board.h"
#include "visualisation/ui/donut_pie_chart.h"
#include "visualisation/ui/hero_chart_widget.h"
#include "visualisation/ui/plot_elements_widget.h"
#include "visualisation/ui/speedometer_appl.h"
#include "visualisation/ui/visualisation_views.h"

#include <QApplication>
#include <QDir>
#include <QPropertyAnimation>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace velmar;

namespace {

class CardAreaWiringTest : public ::testing::Test {
protected:
    void importDemo() {
        const QString problem = test::importDemoDatabase(work, dialogs);
        ASSERT_TRUE(problem.isEmpty()) << problem.toStdString();
    }

    MessagesPageCard* startPage() {
        HomePageSetup setup;
        setup.dialogs = &dialogs;
        setup.boxLink = &context;
        setup.timers = &timers;
        setup.preparePort = [](ApplPort&) {};
        setup.cardArea = [this](MyHomePageState& state, QWidget* parent) {
            auto* views = makeVisualisationViews(state, filter);
            auto* area =
                new MessagesPageCard(*state.cards(), state.cardModel(), state.boxPortLink(), filter,
                                     visualisationHosts(*views), TimerSource::system(), parent);
            setCardArea(*views, area);
            return area;
        };
        root = std::make_unique<RestartableRoot>(
            [setup] { return std::make_unique<MyHomePage>(setup); });
        root->resize(1200, 900);
        root->show();
        auto* page = root->findChild<MyHomePage*>();
        if (!page || !QTest::qWaitFor([&] { return page->state().cards() != nullptr; }, 10000))
            return nullptr;
        cards = page->state().cards();
        return root->findChild<MessagesPageCard*>();
    }

    test::TemporarySettings settings;
    QTemporaryDir work;
    test::FakeBoxLinkContext context;
    test::ScriptedImportDialogs dialogs;
    test::ManualTimerSource timers;
    SharedFilterText filter;
    std::unique_ptr<RestartableRoot> root;
    MessagesPageCardState* cards = nullptr;
};

TEST_F(CardAreaWiringTest, TheCardAreaHostsTheVisualisation) {
    importDemo();
    PrefService::setString(QStringLiteral("CAN Variantchannel0SET_PLOT_ELEMENTS0"),
                           QStringLiteral("0/0"));
    PrefService::setString(QStringLiteral("CAN Variantchannel0GAUGE_ELEMENTS0"),
                           QStringLiteral("0/0"));
    MessagesPageCard* area = startPage();
    ASSERT_NE(area, nullptr);
    auto* plots = area->findChild<ChartPage*>();
    auto* board = area->findChild<DashBoard*>();
    ASSERT_NE(plots, nullptr);
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(plots->state().plotCount(), 1);
    EXPECT_EQ(area->findChildren<DonutPieChart*>().size(), 6);

    emit cards->chartSample({ChartSample::Plot, 0, 42});
    emit cards->chartSample({ChartSample::Gauge, 0, 7});
    EXPECT_EQ(plots->state().plots()[0].points.back().value, 42);
    EXPECT_EQ(board->state().gauge(0).value, 7);
    // A signal the dashboard's chooser assigns to a gauge feeds it from the next frame on
    // (line 3 of message 1, OilPressure; line 2 is a filler, which the chooser does not offer).
    PrefService::setString(QStringLiteral("CAN Variantchannel0GAUGE_ELEMENTS0"),
                           QStringLiteral("1/3"));
    emit board->gaugeAssigned(0);
    ASSERT_TRUE(cards->layout().gauges[0]);
    EXPECT_EQ(cards->layout().gauges[0]->message, 1);
    EXPECT_EQ(cards->layout().gauges[0]->signal, 3);

    // A long press on a statistic title opens the chooser for its key over the window.
    emit static_cast<LongPressButton*>(area->statisticTitle(2))->longPressed();
    auto* chooser = root->findChild<PlotElementsWidget*>();
    ASSERT_NE(chooser, nullptr);
    EXPECT_EQ(chooser->state().preferenceKey(),
              QStringLiteral("CAN Variantchannel0SET_GRID_STAT_ELEMENTS2"));
    EXPECT_EQ(chooser->heading(), QStringLiteral("Select Grid Element :"));
    chooser->reject();
    root.reset();
}

// The chooser of a statistic tile gives it a signal while the box's frames arrive: the tile
// shows the signal's name and counts its values from the next frame on, without a restart. On
// the demo database EngineTorque is stored field line 4 of EngineData, after a filler that lies
// on its bits.
TEST_F(CardAreaWiringTest, AStatisticTileShowsAndCountsTheChosenSignalAtOnce) {
    importDemo();
    MessagesPageCard* area = startPage();
    ASSERT_NE(area, nullptr);
    auto* title = static_cast<LongPressButton*>(area->statisticTitle(5));
    EXPECT_EQ(title->text(), "long Click to assign Signal :");
    // EngineData: EngineTorque raw 0x0190 in bytes 4 (high) and 5.
    const QByteArray torque = QByteArray::fromHex("0000000001900B00");
    cards->onComingData(QByteArray("REDAVIRAVUDEDUVBOX") + QByteArray(64, 'v') + QByteArray("xx"));
    cards->onComingData(test::canFrame(0x100, 1000, torque));

    emit title->longPressed();
    auto* chooser = root->findChild<PlotElementsWidget*>();
    ASSERT_NE(chooser, nullptr);
    chooser->tapSignal(0, 4);
    cards->onComingData(test::canFrame(0x100, 2000, torque));
    QTest::qWait(50); // the chooser open while the page's timers run
    chooser->reject();
    EXPECT_EQ(title->text(), "EngineTorque");
    cards->onComingData(test::canFrame(0x100, 3000, torque));
    EXPECT_EQ(cards->statisticHistograms()[5], (QMap<QString, int>{{"400 digit", 1}}));
    root.reset();
}

TEST(CardAreaPagesTest, TheStatisticPageOpensOverTheWindowWithTheOneSecondRoute) {
    test::TemporarySettings settings;
    QString filterText;
    VisualisationViews views(SignalCatalog{{}, false}, {},
                             SharedFilterLink{[&] { return filterText; },
                                              [&](const QString& text) { filterText = text; }});
    QWidget window;
    window.resize(800, 600);
    window.show();
    views.setHost(&window);
    views.openHeroChart(1, QStringLiteral("Speed"), {{QStringLiteral("7"), 3}});
    auto* page = window.findChild<HeroChartWidget*>();
    ASSERT_NE(page, nullptr);
    QPropertyAnimation* fadeIn = nullptr;
    for (auto* animation : page->findChildren<QPropertyAnimation*>())
        if (animation->targetObject() == page && animation->propertyName() == "windowOpacity")
            fadeIn = animation;
    ASSERT_NE(fadeIn, nullptr);
    EXPECT_EQ(fadeIn->duration(), 1000);
    page->reject();
}

} // namespace
