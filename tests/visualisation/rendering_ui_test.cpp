// The painted instruments, the plot page, the dashboard and the chooser as widgets. Each gauge
// and a plot page are also saved as PNGs under the build folder for review.
#include "catalog_fixture.h"
#include "shell/app_theme.h"
#include "shell/pref_service.h"
#include "shell/ui/my_custom_scroll_behavior.h"
#include "shell/ui/theme_switcher.h"
#include "support/accessible_names.h"
#include "support/control_contrast.h"
#include "support/manual_timer_source.h"
#include "support/temporary_settings.h"
#include "support/widget_walk.h"
#include "visualisation/material_colours.h"
#include "visualisation/ui/chart_page.h"
#include "visualisation/ui/dash_board.h"
#include "visualisation/ui/digital_number.h"
#include "visualisation/ui/donut_pie_chart.h"
#include "visualisation/ui/hero_chart_widget.h"
#include "visualisation/ui/kdgaugeview_appl.h"
#include "visualisation/ui/line_animated.h"
#include "visualisation/ui/plot_elements_widget.h"
#include "visualisation/ui/speedometer_appl.h"

#include <QAccessible>
#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QPainter>
#include <QPieSeries>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QValueAxis>
#include <QWheelEvent>

#include <gtest/gtest.h>

using namespace velmar;

namespace {

QImage render(QWidget& widget, QSize size) {
    widget.resize(size);
    widget.show();
    QCoreApplication::processEvents();
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::white);
    widget.render(&image);
    return image;
}

void save(const QImage& image, const char* name) {
    const QString path = QStringLiteral(VELMAR_SCREENSHOT_DIR "/") + QLatin1String(name);
    EXPECT_TRUE(image.save(path)) << path.toStdString();
}

int countPixels(const QImage& image, const std::function<bool(QColor)>& match) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += match(image.pixelColor(x, y)) ? 1 : 0;
    return count;
}

bool near(QColor a, QColor b, int tolerance = 40) {
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
               std::abs(a.blue() - b.blue()) <
           tolerance;
}

TEST(SpeedometerRendering, NeedlePointsWhereTheValueSays) {
    // Maximum 100, value 50: the needle at 0.10 + 0.5 = 0.6 turns from straight down, clockwise,
    // that is up and a little to the right of the centre.
    SpeedometerAppl gauge(50, material::grey(), 100);
    QImage image = render(gauge, {400, 400});
    save(image, "speedometer_max100_value50.png");
    const double turn = 0.6 * 2 * M_PI;
    // A point on the needle, half way to its tip (unturned direction (0, 1)).
    const QPointF onNeedle(200 - 0.25 * 400 * std::sin(turn), 200 + 0.25 * 400 * std::cos(turn));
    EXPECT_TRUE(near(image.pixelColor(onNeedle.toPoint()), material::grey()))
        << image.pixelColor(onNeedle.toPoint()).name().toStdString();
    // Lit bars near the zero (lower left), none near the end (lower right).
    SpeedometerAppl other(150, material::redAccent(), 150);
    save(render(other, {400, 400}), "speedometer_max150_value150.png");
    SpeedometerAppl large(1500, QColor(82, 200, 255), 1000);
    save(render(large, {400, 400}), "speedometer_max1000_value1500.png");
}

TEST(ArcGaugeRendering, FillsInTheThresholdColour) {
    KdgaugeviewAppl gauge({material::orange(), material::indigo(), material::red()}, {40, 80, 100},
                          100, 90, GaugeTextStyle{});
    const QImage image = render(gauge, {400, 300});
    save(image, "arc_gauge_value90.png");
    EXPECT_GT(countPixels(image, [](QColor c) { return near(c, material::indigo(), 20); }), 500);
    KdgaugeviewAppl over({material::orange(), material::indigo(), material::red()}, {40, 80, 100},
                         100, 150, GaugeTextStyle{});
    save(render(over, {300, 300}), "arc_gauge_value150.png");
}

TEST(DigitRendering, DigitsColonAndLine) {
    DigitalNumber number(-42, 2, 40, Qt::black);
    EXPECT_EQ(number.sizeHint(), QSize(3 * 20 + 2 * 4, 40));
    QImage image = render(number, number.sizeHint());
    save(image, "digits_minus42.png");
    // Repainting keeps the minus.
    const QImage again = render(number, number.sizeHint());
    EXPECT_EQ(image, again);
    EXPECT_TRUE(near(image.pixelColor(10, 18), Qt::black)); // the minus at the centre line
    DigitalColon colon(40, Qt::black);
    EXPECT_EQ(colon.sizeHint(), QSize(20, 40));
    LineAnimated line(Qt::blue);
    EXPECT_EQ(line.progress(), 0);
    line.advanceTo(4000);
    EXPECT_EQ(line.progress(), 1);
    const QImage full = render(line, {100, 20});
    EXPECT_TRUE(near(full.pixelColor(95, 10), Qt::blue));
    line.advanceTo(8000);
    EXPECT_EQ(line.progress(), 0);
}

// Counts the layout requests a widget receives.
class LayoutRequests : public QObject {
public:
    explicit LayoutRequests(QWidget& watched) { watched.installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override {
        count += event->type() == QEvent::LayoutRequest;
        return false;
    }
    int count = 0;
};

TEST(DigitRendering, ANewValueAsksForALayoutOnlyWhenTheDigitsGrowOrShrink) {
    QWidget row;
    auto* layout = new QHBoxLayout(&row);
    auto* number = new DigitalNumber(12, 2, 40, Qt::black);
    layout->addWidget(number);
    layout->addStretch();
    row.show();
    QCoreApplication::processEvents();
    LayoutRequests requests(row);

    // Two digits to two digits: the same size, 2 * 20 + 4 wide.
    number->setValue(57);
    QCoreApplication::processEvents();
    EXPECT_EQ(requests.count, 0);
    EXPECT_EQ(number->width(), 44);
    // Four digits: 4 * 20 + 3 * 4 wide.
    number->setValue(1234);
    QCoreApplication::processEvents();
    EXPECT_EQ(requests.count, 1);
    EXPECT_EQ(number->width(), 92);
    EXPECT_EQ(number->value(), 1234);
}

// The statistic's page over the window: its back arrow and its pie are named for a screen reader,
// the pie also telling its slices.
TEST(PieRendering, TheHeroPagesControlsAreNamed) {
    test::TemporarySettings settings;
    HeroChartWidget hero(2, QStringLiteral("EngineSpeed"), {{QStringLiteral("3 digit"), 4}});
    EXPECT_EQ(test::controlsWithoutAName(&hero), QStringList());
    auto* pie = hero.findChild<DonutPieChart2*>();
    ASSERT_NE(pie, nullptr);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(pie)->text(QAccessible::Description),
              QStringLiteral("3 digit : 4"));
}

TEST(PieRendering, HeroPieOfOneEntry) {
    test::TemporarySettings settings;
    DonutPieChart2 pie({{QStringLiteral("3 digit"), 4}}, 0xFF2196F3);
    ASSERT_EQ(pie.slices().size(), 1);
    auto* series = qobject_cast<QPieSeries*>(pie.chart()->series().value(0));
    ASSERT_NE(series, nullptr);
    EXPECT_EQ(series->slices()[0]->label(), QStringLiteral("3 digit : 4"));
    EXPECT_EQ(series->slices()[0]->labelColor(), QColor(244, 67, 54));
    save(render(pie, {400, 300}), "statistic_pie.png");
}

class ChartPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        PrefService::setString(QStringLiteral("CAN Variantchannel0SET_PLOT_ELEMENTS0"),
                               QStringLiteral("0/1"));
        PrefService::setString(QStringLiteral("CAN Variantchannel0SET_PLOT_ELEMENTS1"),
                               QStringLiteral("1/2"));
    }
    test::TemporarySettings settings;
};

TEST_F(ChartPageTest, SamplesReachTheShownChartAtTheNextFrame) {
    test::ManualTimerSource timers;
    ChartPage page(test::smallCatalog(), {}, {}, nullptr, timers);
    page.resize(900, 650);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    for (int i = 1; i <= 50; ++i)
        page.takeSample(0, 0, 100 + 10 * std::sin(i / 5.0) * i / 5);
    const int before = page.redrawCount();
    EXPECT_EQ(page.series(0)->count(), 1); // nothing drawn yet: one redraw per frame
    timers.advance(std::chrono::milliseconds(ChartPage::FRAME_MS - 1));
    EXPECT_EQ(page.redrawCount(), before);
    timers.advance(std::chrono::milliseconds(1));
    EXPECT_EQ(page.redrawCount(), before + 1);
    EXPECT_EQ(page.series(0)->count(), 51);
    EXPECT_EQ(page.shownTitle(0), QStringLiteral("S0_1\n"));
    QImage image(page.size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    page.render(&image);
    save(image, "plot_page.png");
    // An odd tick stores samples without a redraw.
    page.setTick(1);
    page.takeSample(0, 0, 1);
    timers.advance(std::chrono::milliseconds(3 * ChartPage::FRAME_MS));
    EXPECT_EQ(page.redrawCount(), before + 1);
    // A sample at the next even tick is drawn a frame later, with the stored one.
    page.setTick(2);
    page.takeSample(0, 0, 2);
    timers.advance(std::chrono::milliseconds(ChartPage::FRAME_MS));
    EXPECT_EQ(page.redrawCount(), before + 2);
    EXPECT_EQ(page.series(0)->count(), 53);
}

// The plot tick, which decides which samples redraw the page, counts the timer source's time, so
// that a slow machine's real time cannot turn it.
TEST_F(ChartPageTest, TheTickCountsTheTimeOfTheTimerSource) {
    test::ManualTimerSource timers;
    ChartPage page(test::smallCatalog(), {}, {}, nullptr, timers);
    EXPECT_EQ(page.state().tick(), 0);
    timers.advance(std::chrono::milliseconds(ChartPageState::TICK_MS - 1));
    EXPECT_EQ(page.state().tick(), 0);
    timers.advance(std::chrono::milliseconds(1));
    EXPECT_EQ(page.state().tick(), 1);
    timers.advance(std::chrono::milliseconds(2 * ChartPageState::TICK_MS));
    EXPECT_EQ(page.state().tick(), 3);
}

TEST_F(ChartPageTest, ControlsSliderPauseAndPaging) {
    ChartPage page(test::smallCatalog(), {});
    EXPECT_EQ(page.slider()->value(), 100);
    page.slider()->setValue(10);
    EXPECT_DOUBLE_EQ(page.state().window(0), 50);
    page.pauseButton()->click();
    EXPECT_TRUE(page.state().paused());
    page.takeSample(0, 0, 5);
    EXPECT_EQ(page.state().plots()[0].points.size(), 1u);
    // The icon changes at the next redraw.
    EXPECT_FALSE(page.pauseShowsPlay());
    page.redraw();
    EXPECT_TRUE(page.pauseShowsPlay());
    page.showPage(1);
    EXPECT_EQ(page.state().currentPage(), 1);
    EXPECT_EQ(page.slider()->value(), 100); // plot 1 has its own zoom
    ASSERT_NE(page.removeButton(), nullptr);
    EXPECT_EQ(page.addButton()->toolTip(), QStringLiteral("add signal to the plotter"));
}

TEST_F(ChartPageTest, AddOpensTheChooserForTheNextPlotKey) {
    QWidget window;
    auto* page = new ChartPage(test::smallCatalog(), {}, {}, &window);
    window.show();
    bool rebuilt = false;
    QObject::connect(page, &ChartPage::layoutChanged, [&rebuilt] { rebuilt = true; });
    page->addButton()->click();
    auto* chooser = window.findChild<PlotElementsWidget*>();
    ASSERT_NE(chooser, nullptr);
    EXPECT_EQ(chooser->state().preferenceKey(),
              QStringLiteral("CAN Variantchannel0SET_PLOT_ELEMENTS2"));
    EXPECT_EQ(chooser->heading(), QStringLiteral("Select Plot Element :"));
    EXPECT_EQ(chooser->nameKey(), QStringLiteral("SET_PLOT_ELEMENTS_NAME"));
    // Leaving without a change rebuilds nothing; a change does.
    chooser->reject();
    EXPECT_FALSE(rebuilt);
    page->addButton()->click();
    chooser = nullptr;
    for (auto* open : window.findChildren<PlotElementsWidget*>())
        if (open->isVisible())
            chooser = open;
    ASSERT_NE(chooser, nullptr);
    chooser->tapSignal(2, 3);
    chooser->reject();
    EXPECT_TRUE(rebuilt);
    EXPECT_EQ(PrefService::getString(QStringLiteral("CAN Variantchannel0SET_PLOT_ELEMENTS2")),
              QStringLiteral("2/3"));
}

// The shown x range of plot 0.
std::pair<double, double> xRange(const ChartPage& page) {
    const auto* axis =
        qobject_cast<QValueAxis*>(page.chartView(0)->chart()->axes(Qt::Horizontal).value(0));
    return {axis->min(), axis->max()};
}

void wheel(QWidget* target, QPoint at, int steps) {
    QWheelEvent event(at, target->mapToGlobal(at), QPoint(), QPoint(0, 120 * steps), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &event);
}

TEST_F(ChartPageTest, WheelZoomsAndDragPansTheLivePlot) {
    // The page inside a scrolling area, as the card area shows it: the plot keeps wheel and drag.
    QScrollArea area;
    auto* page = new ChartPage(test::smallCatalog(), {});
    page->setMinimumHeight(900);
    area.setWidget(page);
    area.setWidgetResizable(true);
    MyCustomScrollBehavior::apply(&area);
    area.resize(900, 500);
    area.show();
    for (int i = 1; i <= 200; ++i)
        page->takeSample(0, 0, i % 7);
    page->redraw();
    // The start point and 200 samples: x from 0 to 200.
    ASSERT_EQ(xRange(*page), std::make_pair(0.0, 200.0));
    QWidget* viewport = page->chartView(0)->viewport();
    const QPoint centre = viewport->rect().center();
    const int scrolled = area.verticalScrollBar()->value();

    // One wheel step in zooms the x range to 1 / 1.25 of its width; more samples do not undo it.
    wheel(viewport, centre, 1);
    auto [low, high] = xRange(*page);
    EXPECT_NEAR(high - low, 160.0, 1.0);
    EXPECT_EQ(area.verticalScrollBar()->value(), scrolled);
    page->takeSample(0, 0, 3);
    page->redraw();
    EXPECT_NEAR(xRange(*page).second - xRange(*page).first, 160.0, 1.0);
    // A step out widens it again by 1.25.
    wheel(viewport, centre, -1);
    std::tie(low, high) = xRange(*page);
    EXPECT_NEAR(high - low, 200.0, 1.0);

    // A drag up and to the left by a tenth of the plot area shows later samples; the page
    // around does not scroll.
    const double plotWidth = page->chartView(0)->chart()->plotArea().width();
    const double before = xRange(*page).first;
    const QPoint end = centre - QPoint(int(plotWidth / 10), 60);
    QTest::mousePress(viewport, Qt::LeftButton, {}, centre);
    QTest::mouseMove(viewport, centre - QPoint(int(plotWidth / 20), 30));
    QTest::mouseMove(viewport, end);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, end);
    EXPECT_NEAR(xRange(*page).first - before, (high - low) / 10, 2.0);
    EXPECT_EQ(area.verticalScrollBar()->value(), scrolled);
}

// The keyboard moves the plot as the mouse does: the arrow keys pan it, + and - zoom it like a
// wheel step, and Home has it follow the data again, as a double tap does; the plot is a named
// stop of the Tab order.
TEST_F(ChartPageTest, TheKeysPanAndZoomThePlotAndHomeFollowsTheDataAgain) {
    ChartPage page(test::smallCatalog(), {});
    page.resize(900, 700);
    page.show();
    for (int i = 1; i <= 200; ++i)
        page.takeSample(0, 0, i % 7);
    page.redraw();
    ASSERT_EQ(xRange(page), std::make_pair(0.0, 200.0));
    QChartView* plot = page.chartView(0);
    EXPECT_TRUE(plot->focusPolicy() & Qt::TabFocus);
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(plot)
                    ->text(QAccessible::Name)
                    .startsWith(QStringLiteral("plot 1")));
    plot->setFocus(Qt::TabFocusReason);

    QTest::keyClick(plot, Qt::Key_Plus);
    auto [low, high] = xRange(page);
    EXPECT_NEAR(high - low, 160.0, 1.0);
    QTest::keyClick(plot, Qt::Key_Right);
    EXPECT_GT(xRange(page).first, low) << "later samples";
    QTest::keyClick(plot, Qt::Key_Minus);
    EXPECT_NEAR(xRange(page).second - xRange(page).first, 200.0, 1.0);
    page.takeSample(0, 0, 3);
    page.redraw();
    EXPECT_NE(xRange(page), std::make_pair(0.0, 201.0)) << "moved by the user: it stays";
    QTest::keyClick(plot, Qt::Key_Home);
    page.takeSample(0, 0, 3);
    page.redraw();
    EXPECT_EQ(xRange(page), std::make_pair(0.0, 202.0)) << "it follows the data again";
}

TEST_F(ChartPageTest, APlotOutOfSightIsDrawnOnceItComesIntoSight) {
    // The page below the fold of a scrolling column, as the main page shows it.
    test::ManualTimerSource timers;
    QScrollArea area;
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->addSpacing(2000);
    auto* page = new ChartPage(test::smallCatalog(), {}, {}, nullptr, timers);
    page->setMinimumHeight(700);
    layout->addWidget(page);
    area.setWidget(column);
    area.setWidgetResizable(true);
    area.resize(900, 500);
    area.show();
    QCoreApplication::processEvents();
    const int before = page->redrawCount();

    page->setTick(0); // an even tick: samples ask for a redraw
    for (int i = 1; i <= 30; ++i)
        page->takeSample(0, 0, i);
    timers.advance(std::chrono::milliseconds(ChartPage::FRAME_MS));
    EXPECT_EQ(page->redrawCount(), before);
    EXPECT_EQ(page->series(0)->count(), 1); // the start point alone

    // Scrolled into sight: painted with every sample, 1 to 30 after the start point.
    area.ensureWidgetVisible(page->chartView(0));
    QCoreApplication::processEvents();
    EXPECT_EQ(page->redrawCount(), before + 1);
    ASSERT_EQ(page->series(0)->count(), 31);
    EXPECT_EQ(page->series(0)->at(30), QPointF(30, 30));
    EXPECT_EQ(xRange(*page), std::make_pair(0.0, 30.0));

    // In sight, the next frame draws the new samples.
    page->setTick(0);
    page->takeSample(0, 0, 31);
    timers.advance(std::chrono::milliseconds(ChartPage::FRAME_MS));
    EXPECT_EQ(page->redrawCount(), before + 2);
    EXPECT_EQ(page->series(0)->count(), 32);
}

TEST_F(ChartPageTest, DigitsAxisLabelsAndPauseTakeTheTextColourOfTheThemeSwitchedTo) {
    const QPalette before = QApplication::palette();
    PrefService::setString(QStringLiteral("APPL_THEME"), QStringLiteral("dark"));
    QApplication::setPalette(AppTheme::fromType(ThemeType::FlockGreen_Dark).palette());
    ChartPage page(test::smallCatalog(), {});
    DigitalNumber digits(7, 2, 40);
    page.show();
    digits.show();
    // Whether the pause icon has black and whether it has white pixels.
    const auto barInk = [](const ChartPage& shown) {
        const QImage pause = shown.pauseButton()->icon().pixmap(24).toImage();
        bool black = false;
        bool white = false;
        for (int y = 0; y < pause.height(); ++y)
            for (int x = 0; x < pause.width(); ++x) {
                const QColor colour = pause.pixelColor(x, y);
                black |= colour.alpha() == 255 && colour.lightness() < 40;
                white |= colour.alpha() == 255 && colour.lightness() > 215;
            }
        return std::make_pair(black, white);
    };
    EXPECT_EQ(barInk(page), std::make_pair(false, true)); // white bars on the dark theme
    // The theme switcher sets the light set's palette; PaletteChange reaches every widget.
    QApplication::setPalette(AppTheme::fromType(ThemeType::FlockGreen).palette());
    QCoreApplication::processEvents();
    for (QAbstractAxis* axis : page.chartView(0)->chart()->axes())
        EXPECT_EQ(axis->labelsColor(), QColor(Qt::black));
    // The pause control's bars: black, none of the dark theme's white left.
    EXPECT_EQ(barInk(page), std::make_pair(true, false));
    // The "0" of "07": its upper segment, centred at a quarter of the digit's width.
    const QImage image = digits.grab().toImage();
    EXPECT_TRUE(near(image.pixelColor(10, 2), Qt::black))
        << image.pixelColor(10, 2).name().toStdString();
    QApplication::setPalette(before);
}

// A dashboard of the small catalog in a shown window of 800 x 900, on a clock the test moves.
struct ShownDashBoard {
    ShownDashBoard() {
        window.resize(800, 900);
        window.show();
    }

    test::TemporarySettings settings;
    test::ManualTimerSource timers;
    QWidget window;
    DashBoard* board = new DashBoard(test::smallCatalog(), {}, {}, timers, &window);
};

TEST(DashBoardUi, LongPressOpensTheChooserOfTheTile) {
    using std::chrono::milliseconds;
    ShownDashBoard shown;
    test::ManualTimerSource& timers = shown.timers;
    QWidget& window = shown.window;
    DashBoard* board = shown.board;
    QTest::mousePress(board->tile(4), Qt::LeftButton);
    timers.advance(milliseconds(DashBoard::LONG_PRESS_MS - 1));
    EXPECT_EQ(window.findChild<PlotElementsWidget*>(), nullptr);
    timers.advance(milliseconds(1));
    QPointer<PlotElementsWidget> chooser = window.findChild<PlotElementsWidget*>();
    ASSERT_FALSE(chooser.isNull());
    QTest::mouseRelease(board->tile(4), Qt::LeftButton);
    EXPECT_EQ(chooser->state().preferenceKey(),
              QStringLiteral("CAN Variantchannel0GAUGE_ELEMENTS4"));
    EXPECT_EQ(chooser->heading(), QStringLiteral("Select Gauge Element :"));
    // A short tap opens nothing.
    chooser->reject();
    QTest::mouseClick(board->tile(1), Qt::LeftButton);
    timers.advance(milliseconds(DashBoard::LONG_PRESS_MS));
    int visible = 0;
    for (auto* open : window.findChildren<PlotElementsWidget*>())
        visible += open->isVisible() ? 1 : 0;
    EXPECT_EQ(visible, 0);
}

// The keyboard reaches every tile shown, and Space, Enter or the context menu key opens its
// chooser, as a long press does; a screen reader hears each tile as a button named after its
// number and signal.
TEST(DashBoardUi, TheKeyboardOpensEachTilesChooser) {
    ShownDashBoard shown;
    DashBoard* board = shown.board;
    struct Case {
        int tile;
        std::function<void(QWidget*)> press;
    };
    const Case cases[] = {
        {0, [](QWidget* tile) { QTest::keyClick(tile, Qt::Key_Space); }},
        {2, [](QWidget* tile) { QTest::keyClick(tile, Qt::Key_Return); }},
        {5,
         [](QWidget* tile) {
             QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, tile->rect().center(),
                                       tile->rect().center());
             QCoreApplication::sendEvent(tile, &menuKey);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tile);
        QWidget* tile = board->tile(c.tile);
        EXPECT_TRUE(tile->focusPolicy() & Qt::TabFocus);
        QAccessibleInterface* button = QAccessible::queryAccessibleInterface(tile);
        EXPECT_EQ(button->role(), QAccessible::Button);
        EXPECT_TRUE(button->text(QAccessible::Name)
                        .startsWith(QStringLiteral("gauge %1: ").arg(c.tile + 1)));
        tile->setFocus(Qt::TabFocusReason);
        c.press(tile);
        QPointer<PlotElementsWidget> chooser = shown.window.findChild<PlotElementsWidget*>();
        ASSERT_FALSE(chooser.isNull());
        EXPECT_EQ(chooser->state().preferenceKey(),
                  QStringLiteral("CAN Variantchannel0GAUGE_ELEMENTS%1").arg(c.tile));
        delete chooser;
    }
}

// A window narrowed to 480 px moves the third tile out of the speedometers' row: its gauge is
// replaced while the resize is handled, which may be inside a walk over every widget of the
// application (a theme switch's): the walk must find each widget of its list still there.
TEST(DashBoardUi, AGaugeReplacedInAResizeLeavesAWalkOverTheWidgetsNoneDeleted) {
    test::TemporarySettings settings;
    test::ManualTimerSource timers;
    QWidget window;
    auto* board = new DashBoard(test::smallCatalog(), {}, {}, timers, &window);
    window.resize(800, 900);
    board->resize(780, 880);
    window.show();
    QCoreApplication::processEvents();
    const QPointer<QWidget> speedometer = board->gauge(2);
    ASSERT_TRUE(qobject_cast<SpeedometerAppl*>(speedometer.data()));

    const QStringList deleted = test::widgetsDeletedDuringAWalk([&] {
        window.resize(480, 900);
        board->resize(460, 880); // as a layout would with the window's new width
    });
    EXPECT_TRUE(deleted.isEmpty()) << deleted.join(", ").toStdString();
    EXPECT_TRUE(qobject_cast<KdgaugeviewAppl*>(board->gauge(2)));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(speedometer.isNull()); // gone once control is back in the event loop
}

TEST(DashBoardUi, ASignalChosenForAGaugeShowsAtOnce) {
    ShownDashBoard shown;
    test::ManualTimerSource& timers = shown.timers;
    DashBoard* board = shown.board;
    QSignalSpy assigned(board, &DashBoard::gaugeAssigned);
    const auto nameShown = [&](const QString& text) {
        for (const QLabel* label : board->tile(1)->findChildren<QLabel*>())
            if (label->text() == text)
                return true;
        return false;
    };
    const auto speedometer = [&] { return qobject_cast<SpeedometerAppl*>(board->gauge(1)); };
    ASSERT_TRUE(speedometer());
    EXPECT_TRUE(nameShown(QStringLiteral("Please assign signal:")));
    board->takeSample(1, 1, 5);
    EXPECT_EQ(speedometer()->value(), 0);
    EXPECT_EQ(board->meaningText(1), QStringLiteral("value is not set"));

    QTest::mousePress(board->tile(1), Qt::LeftButton);
    timers.advance(std::chrono::milliseconds(DashBoard::LONG_PRESS_MS));
    QTest::mouseRelease(board->tile(1), Qt::LeftButton);
    auto* chooser = shown.window.findChild<PlotElementsWidget*>();
    ASSERT_NE(chooser, nullptr);
    emit chooser->list()->itemClicked(chooser->list()->topLevelItem(3)->child(2), 0);
    chooser->reject();

    // S3_2 is 16 bits wide.
    EXPECT_EQ(assigned.size(), 1);
    EXPECT_EQ(assigned.value(0).value(0).toInt(), 1);
    EXPECT_TRUE(nameShown(QStringLiteral("S3_2:")));
    ASSERT_TRUE(speedometer());
    EXPECT_EQ(speedometer()->maxValue(), 65535);
    board->takeSample(1, 1, 5);
    EXPECT_EQ(speedometer()->value(), 5);
    EXPECT_EQ(board->meaningText(1), QStringLiteral("value is set"));
}

TEST(DashBoardUi, TilesGaugesAndMeanings) {
    test::TemporarySettings settings;
    PrefService::setString(QStringLiteral("CAN Variantchannel0GAUGE_ELEMENTS0"),
                           QStringLiteral("0/0"));
    QWidget window;
    auto* board = new DashBoard(test::smallCatalog(), {}, {}, TimerSource::system(), &window);
    window.resize(501, 900);
    board->resize(501, 900);
    board->applyWindowWidth(501);
    EXPECT_EQ(board->columns(), 3);
    EXPECT_TRUE(qobject_cast<SpeedometerAppl*>(board->gauge(2)));
    EXPECT_TRUE(qobject_cast<KdgaugeviewAppl*>(board->gauge(3)));
    EXPECT_EQ(qobject_cast<SpeedometerAppl*>(board->gauge(2))->color(), QColor(82, 200, 255));
    EXPECT_EQ(board->meaningText(1), QStringLiteral("value is not set"));
    board->takeSample(1, 0, 120);
    board->takeSample(1, 3, 90);
    EXPECT_EQ(qobject_cast<SpeedometerAppl*>(board->gauge(0))->value(), 120);
    EXPECT_EQ(board->meaningText(0), QStringLiteral("value is set"));
    window.resize(501, board->sizeHint().height());
    board->resize(window.size());
    window.show();
    QCoreApplication::processEvents();
    QImage image(window.size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    window.render(&image);
    save(image, "dashboard.png");
    board->applyWindowWidth(500);
    EXPECT_EQ(board->columns(), 2);
    EXPECT_EQ(board->shownTiles(), 4);
    EXPECT_TRUE(qobject_cast<SpeedometerAppl*>(board->gauge(1)));
    EXPECT_TRUE(qobject_cast<KdgaugeviewAppl*>(board->gauge(2)));
    EXPECT_FALSE(board->tile(4)->isVisibleTo(&window));
}

// The keyboard picks a signal as a tap does: Enter or Space on the list's current signal writes
// the key; on a message they write nothing.
TEST(ChooserUi, EnterOrSpaceOnASignalWritesTheKey) {
    test::TemporarySettings settings;
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Space}) {
        SCOPED_TRACE(QKeySequence(key).toString().toStdString());
        const QString layoutKey =
            QStringLiteral("CAN Variantchannel0GAUGE_ELEMENTS%1").arg(int(key == Qt::Key_Space));
        PlotElementsWidget chooser(test::smallCatalog(), QStringLiteral("Select Gauge Element :"),
                                   layoutKey, QStringLiteral("SET_GAUGE_ELEMENTS_NAME"), 0);
        chooser.show();
        QTreeWidget* list = chooser.list();
        EXPECT_FALSE(
            QAccessible::queryAccessibleInterface(list)->text(QAccessible::Name).isEmpty());
        list->setFocus(Qt::TabFocusReason);
        list->setCurrentItem(list->topLevelItem(2));
        QTest::keyClick(list, key);
        EXPECT_FALSE(PrefService::getString(layoutKey).has_value());
        list->setCurrentItem(list->topLevelItem(3)->child(4));
        QTest::keyClick(list, key);
        EXPECT_EQ(PrefService::getString(layoutKey), QStringLiteral("3/4"));
    }
}

TEST(ChooserUi, TapWritesTheKeyAndTheFilterIsShared) {
    test::TemporarySettings settings;
    const QString key = QStringLiteral("CAN Variantchannel0GAUGE_ELEMENTS0");
    QString shared = QStringLiteral("Msg3");
    PlotElementsWidget chooser(
        test::smallCatalog(), QStringLiteral("Select Gauge Element :"), key,
        QStringLiteral("SET_GAUGE_ELEMENTS_NAME"), 0,
        {[&shared] { return shared; }, [&shared](const QString& text) { shared = text; }});
    EXPECT_EQ(chooser.filterField()->text(), QStringLiteral("Msg3"));
    ASSERT_EQ(chooser.list()->topLevelItemCount(), 1);
    bool changed = false;
    QObject::connect(&chooser, &PlotElementsWidget::finishedWithChange,
                     [&changed](bool value) { changed = value; });
    QTreeWidgetItem* signal = chooser.list()->topLevelItem(0)->child(4);
    emit chooser.list()->itemClicked(signal, 0);
    EXPECT_EQ(PrefService::getString(key), QStringLiteral("3/4"));
    EXPECT_EQ(signal->background(0).color(), material::lightGreen());
    chooser.filterField()->setText(QString());
    EXPECT_EQ(shared, QString());
    EXPECT_EQ(chooser.list()->topLevelItemCount(), 5);
    chooser.reject();
    EXPECT_TRUE(changed);
}

// The chooser under the application's theme, in both colour sets, once a signal is marked: the
// message's row and the marked signal's row lie on the light green of marked entries with text
// that reads 4.5:1 on it, the filter field's hint reads 4.5:1, the scroll bar's thumb stands 3:1
// out of its groove and every other control reads 3:1.
class ChooserColoursTest : public ::testing::TestWithParam<ThemeType> {
protected:
    void TearDown() override {
        qApp->setStyleSheet(sheetBefore);
        QApplication::setPalette(paletteBefore);
    }

    const QPalette paletteBefore = QApplication::palette();
    const QString sheetBefore = qApp->styleSheet();
};

TEST_P(ChooserColoursTest, MarkedRowsTheHintAndTheThumbRead) {
    test::TemporarySettings settings;
    test::ManualTimerSource timers;
    const ThemeSwitcher theme(AppTheme::fromType(GetParam()), std::make_unique<QWidget>(), timers);
    const QString key = QStringLiteral("CAN Variantchannel0ICON_ELEMENTS0");
    PlotElementsWidget chooser(test::smallCatalog(30), QStringLiteral("Select Icons Element :"),
                               key, QStringLiteral("SET_ICON_ELEMENTS_NAME"), 0);
    chooser.resize(700, 500);
    chooser.show();
    QTreeWidget* list = chooser.list();
    QTreeWidgetItem* message = list->topLevelItem(1);
    message->setExpanded(true);
    QCoreApplication::processEvents();
    QTreeWidgetItem* signal = message->child(2);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(signal).center());
    ASSERT_EQ(PrefService::getString(key), QStringLiteral("1/2"));
    ASSERT_TRUE(signal->isSelected());
    QCoreApplication::processEvents();
    const QImage shot = chooser.grab().toImage();
    const auto inChooser = [&](const QWidget* widget, const QRect& area) {
        return QRect(widget->mapTo(&chooser, area.topLeft()), area.size());
    };

    // The rows' texts, right of the message's icon.
    const int iconRoom = list->style()->pixelMetric(QStyle::PM_SmallIconSize) + 8;
    const struct {
        const char* name;
        QRect area;
    } rows[] = {
        {"message", list->visualItemRect(message).adjusted(iconRoom, 0, 0, 0)},
        {"marked signal", list->visualItemRect(signal)},
    };
    for (const auto& row : rows) {
        const test::InkMeasure text =
            test::measureInk(shot.copy(inChooser(list->viewport(), row.area)));
        EXPECT_TRUE(near(text.background, material::lightGreen(), 12))
            << row.name << " on " << text.background.name().toStdString();
        EXPECT_GE(text.ratio, 4.5) << row.name;
    }

    // The hint "filter": its colour on what the field shows where the hint is drawn (a small
    // font's strokes never reach their full colour on the pixels).
    QLineEdit* filter = chooser.filterField();
    ASSERT_TRUE(filter->text().isEmpty());
    const QRect hintArea(filter->inputMethodQuery(Qt::ImCursorRectangle).toRect().right() + 1, 2,
                         filter->fontMetrics().horizontalAdvance(filter->placeholderText()),
                         filter->height() - 6);
    const QColor hintGround = test::measureInk(shot.copy(inChooser(filter, hintArea))).background;
    EXPECT_GE(
        ColorUtils::contrastRatio(filter->palette().color(QPalette::PlaceholderText), hintGround),
        4.5)
        << "on " << hintGround.name().toStdString();

    // The thumb, at the top of the groove, and the rest of the groove along the bar's middle.
    QScrollBar* bar = list->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    ASSERT_EQ(bar->value(), 0);
    const QRect groove(bar->width() / 2 - 1, bar->width(), 2, bar->height() - 2 * bar->width());
    EXPECT_GE(test::measureInk(shot.copy(inChooser(bar, groove))).ratio, 3.0);

    EXPECT_EQ(test::describe(test::poorControls(&chooser, shot)), QStringList());
}

INSTANTIATE_TEST_SUITE_P(BothThemes, ChooserColoursTest,
                         ::testing::Values(ThemeType::FlockGreen, ThemeType::FlockGreen_Dark),
                         [](const auto& info) {
                             return info.param == ThemeType::FlockGreen ? std::string("Light")
                                                                        : std::string("Dark");
                         });

} // namespace
