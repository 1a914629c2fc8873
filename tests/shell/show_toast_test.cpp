#include "shell/pref_service.h"
#include "shell/shell_keys.h"
#include "shell/ui/show_toast.h"
#include "shell/ui/snack_bar.h"
#include "support/manual_timer_source.h"
#include "support/qt_print.h"
#include "support/temporary_settings.h"
#include "support/widget_walk.h"

#include <QGuiApplication>
#include <QImage>
#include <QPushButton>
#include <QStyleHints>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <QLabel>

#include <algorithm>

namespace velmar {
namespace {

using namespace std::chrono_literals;

class ShowToastTest : public ::testing::Test {
protected:
    ShowToastTest() {
        window.resize(800, 800);
        child = new QWidget(&window);
    }

    test::TemporarySettings settings;
    test::ManualTimerSource timers;
    QWidget window;
    QWidget* child;
};

TEST_F(ShowToastTest, NewToastReplacesTheOldOneAndKeepsItsFullTime) {
    ShowToast* first = ShowToast::showToast(QStringLiteral("first"), child, 3, timers);
    EXPECT_EQ(first->parentWidget(), &window) << "shown in the context's window";
    EXPECT_EQ(ShowToast::current(&window), first);

    timers.advance(1s);
    ShowToast* second = ShowToast::showToast(QStringLiteral("second"), child, 5, timers);
    EXPECT_EQ(ShowToast::current(&window), second);
    EXPECT_EQ(window.findChildren<ShowToast*>().size(), 1) << "the first is removed at once";

    timers.advance(2s); // the first toast's 3 s are over: its timer must not touch the second
    EXPECT_EQ(ShowToast::current(&window), second);
    timers.advance(2900ms);
    EXPECT_EQ(ShowToast::current(&window), second);
    timers.advance(100ms); // 5 s after it was shown
    EXPECT_EQ(ShowToast::current(&window), nullptr);
}

// A toast or bar that replaces the shown one may be asked for inside a walk over every widget of
// the application (a theme switch's, from a handler that lays a page out anew): the walk must find
// the replaced one still there; it goes once control is back in the event loop.
TEST_F(ShowToastTest, AToastOrBarReplacedInsideAWalkOverTheWidgetsIsDeletedAfterIt) {
    window.show();
    const QPointer<ShowToast> toast =
        ShowToast::showToast(QStringLiteral("first"), child, 3, timers);
    const QPointer<SnackBar> bar = SnackBar::showSnackBar(
        QStringLiteral("stopped"), child, 6s, QStringLiteral("ok"), timers, "busStatus");
    const QStringList deleted = test::widgetsDeletedDuringAWalk([&] {
        ShowToast::showToast(QStringLiteral("second"), child, 3, timers);
        SnackBar::showSnackBar(QStringLiteral("recovered"), child, 6s, QStringLiteral("ok"), timers,
                               "busStatus");
    });
    EXPECT_TRUE(deleted.isEmpty()) << deleted.join(", ").toStdString();
    ASSERT_NE(ShowToast::current(&window), nullptr);
    EXPECT_EQ(ShowToast::current(&window)->text(), QStringLiteral("second"));
    ASSERT_EQ(SnackBar::shown(&window).size(), 1);
    EXPECT_EQ(SnackBar::shown(&window).first()->text(), QStringLiteral("recovered"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(toast.isNull() && bar.isNull());
}

TEST_F(ShowToastTest, SitsFiftyPixelsBelowTheTopCentredWithMargins) {
    ShowToast* toast = ShowToast::showToast(QStringLiteral("short"), child, 3, timers);
    EXPECT_EQ(toast->y(), 50);
    EXPECT_NEAR(toast->geometry().center().x(), 400, 1);
    EXPECT_TRUE(toast->testAttribute(Qt::WA_TransparentForMouseEvents));
    const int oneLine = toast->height();

    ShowToast* long_ =
        ShowToast::showToast(QStringLiteral("a long message ").repeated(20), child, 3, timers);
    EXPECT_EQ(long_->x(), 20);
    EXPECT_EQ(long_->width(), 760);
    EXPECT_GT(long_->height(), oneLine) << "a long text wraps";

    window.show();
    window.resize(600, 800);
    EXPECT_EQ(long_->width(), 560) << "follows the window's width";
}

TEST_F(ShowToastTest, DarkOnLightThemeAndLightOnDarkTheme) {
    ShowToast* light = ShowToast::showToast(QStringLiteral("light"), child, 3, timers);
    EXPECT_TRUE(
        light->styleSheet().contains(QStringLiteral("background-color: rgba(0, 0, 0, 222)")));
    EXPECT_TRUE(light->styleSheet().contains(QStringLiteral("color: #ffffff")));
    EXPECT_FALSE(PrefService::get(APPL_THEME).isValid()) << "the toast reads, never writes";

    PrefService::setString(APPL_THEME, QStringLiteral("dark"));
    ShowToast* dark = ShowToast::showToast(QStringLiteral("dark"), child, 3, timers);
    EXPECT_TRUE(dark->styleSheet().contains(QStringLiteral("background-color: #ffffff")));
    EXPECT_TRUE(dark->styleSheet().contains(QStringLiteral("color: rgba(0, 0, 0, 222)")));
    EXPECT_EQ(dark->font().pixelSize(), 15);
}

TEST_F(ShowToastTest, ErrorSnackBarLastsSixSecondsAndOkClosesIt) {
    SnackBar* bar = SnackBar::showError(child, QStringLiteral("cannot write"), timers);
    EXPECT_EQ(bar->text(), QStringLiteral("cannot write"));
    EXPECT_EQ(bar->actionButton()->text(), QStringLiteral("ok"));
    EXPECT_GT(bar->y(), 400) << "near the bottom of the window";
    timers.advance(5900ms);
    EXPECT_EQ(SnackBar::current(&window), bar);
    timers.advance(100ms);
    EXPECT_EQ(SnackBar::current(&window), nullptr);

    SnackBar* again = SnackBar::showError(child, QStringLiteral("again"), timers);
    again->actionButton()->click();
    EXPECT_EQ(SnackBar::current(&window), nullptr);
}

TEST_F(ShowToastTest, SnackBarsAreBoldSizeFifteenAndBannersSitAtTheTopInTheirColour) {
    SnackBar* bar = SnackBar::showSnackBar(QStringLiteral("plain"), child, 3s, QString(), timers);
    const QLabel* label = bar->findChild<QLabel*>();
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(label->font().bold());
    EXPECT_EQ(label->font().pixelSize(), 15);

    SnackBar* banner =
        SnackBar::showBanner(child, QStringLiteral("refused"), SnackBar::errorColour);
    EXPECT_TRUE(banner->atTop());
    EXPECT_EQ(banner->y(), SnackBar::margin);
    EXPECT_TRUE(banner->styleSheet().contains(QStringLiteral("#ff5252")));
    EXPECT_EQ(banner->actionButton()->text(), QStringLiteral("ok"));
    EXPECT_EQ(SnackBar::shown(&window), (QList<SnackBar*>{bar, banner})) << "both of one source";
    window.resize(900, 600);
    EXPECT_EQ(banner->y(), SnackBar::margin) << "stays at the top when the window changes";
    timers.advance(6s);
    EXPECT_EQ(SnackBar::shown(&window), QList<SnackBar*>{banner}) << "only the bar's time ends";
}

TEST_F(ShowToastTest, ABarReplacesOnlyTheBarOfItsOwnSourceAndBarsOfOthersStack) {
    SnackBar* receiveError = SnackBar::showSnackBar(QStringLiteral("receive error"), child, 24h,
                                                    QStringLiteral("ok"), timers, "receiveError");
    SnackBar* mqtt = SnackBar::showBanner(child, QStringLiteral("MQTT connection failed"),
                                          SnackBar::errorColour, "mqtt");
    SnackBar* standalone =
        SnackBar::showBanner(child, QStringLiteral("standalone"), SnackBar::infoColour, "boxMode");
    SnackBar::showSnackBar(QStringLiteral("stopped"), child, 6s, QStringLiteral("ok"), timers,
                           "busStatus");
    SnackBar* recovered = SnackBar::showSnackBar(QStringLiteral("recovered"), child, 6s,
                                                 QStringLiteral("ok"), timers, "busStatus");
    QCoreApplication::processEvents();
    EXPECT_EQ(SnackBar::shown(&window),
              (QList<SnackBar*>{receiveError, mqtt, standalone, recovered}));
    EXPECT_EQ(SnackBar::current(&window, "busStatus"), recovered);
    EXPECT_EQ(SnackBar::current(&window), recovered);

    // Bottom bars stack up from the bottom, banners down from the top, oldest at the edge.
    EXPECT_EQ(receiveError->geometry().bottom() + 1, window.height() - SnackBar::margin);
    EXPECT_EQ(recovered->geometry().bottom() + 1 + SnackBar::spacing, receiveError->y());
    EXPECT_EQ(mqtt->y(), SnackBar::margin);
    EXPECT_EQ(standalone->y(), SnackBar::margin + mqtt->height() + SnackBar::spacing);

    // A removed bar goes alone and the others close the gap.
    SnackBar::removeSource(child, "receiveError");
    EXPECT_EQ(SnackBar::shown(&window), (QList<SnackBar*>{mqtt, standalone, recovered}));
    EXPECT_EQ(recovered->geometry().bottom() + 1, window.height() - SnackBar::margin);
    mqtt->actionButton()->click();
    EXPECT_EQ(standalone->y(), SnackBar::margin);

    // Each bar's own time ends only that bar; a banner has none.
    timers.advance(6s);
    EXPECT_EQ(SnackBar::shown(&window), QList<SnackBar*>{standalone});
}

// A banner is a notice with an "ok": it stays until the "ok" is pressed, so that a click aimed at
// it never lands on what lies beneath, and no later notice replaces it unread. A later banner, of
// its source too, stacks under it, a repeated one shows once, and beyond MAX_BANNERS the later
// ones wait for room, in their order.
TEST_F(ShowToastTest, BannersStayUntilAcknowledgedAndNoLaterNoticeReplacesThem) {
    window.show();
    auto* beneath = new QPushButton(QStringLiteral("app bar icon"), &window);
    beneath->setGeometry(0, 0, window.width(), 120);
    beneath->show();
    SnackBar* dropped = SnackBar::showBanner(child, QStringLiteral("The lowered limit dropped..."),
                                             SnackBar::infoColour, "trace");
    SnackBar* pushed = SnackBar::showBanner(child, QStringLiteral("live frames push out..."),
                                            SnackBar::infoColour, "trace");
    EXPECT_EQ(SnackBar::showBanner(child, QStringLiteral("live frames push out..."),
                                   SnackBar::infoColour, "trace"),
              pushed);
    // A bar of the same source at the bottom replaces no banner.
    SnackBar::showSnackBar(QStringLiteral("plain"), child, 3s, QString(), timers, "trace");
    timers.advance(24h);
    ASSERT_EQ(SnackBar::shown(&window), (QList<SnackBar*>{dropped, pushed}));
    EXPECT_EQ(pushed->y(), dropped->geometry().bottom() + 1 + SnackBar::spacing);
    const QPoint ok =
        dropped->actionButton()->mapTo(&window, dropped->actionButton()->rect().center());
    EXPECT_EQ(window.childAt(ok), dropped->actionButton()) << "the ok lies over the icon";

    // Two more: the third shows, the fourth waits.
    SnackBar* third = SnackBar::showBanner(child, QStringLiteral("third"), SnackBar::errorColour);
    SnackBar* fourth = SnackBar::showBanner(child, QStringLiteral("fourth"), SnackBar::infoColour);
    EXPECT_EQ(SnackBar::shown(&window), (QList<SnackBar*>{dropped, pushed, third}));
    EXPECT_EQ(SnackBar::banner(&window, QString(), QStringLiteral("fourth")), fourth);
    EXPECT_FALSE(fourth->isVisible());

    QTest::mouseClick(dropped->actionButton(), Qt::LeftButton);
    EXPECT_EQ(SnackBar::shown(&window), (QList<SnackBar*>{pushed, third, fourth}));
    EXPECT_EQ(pushed->y(), SnackBar::margin);
    EXPECT_EQ(SnackBar::banner(&window, "trace", QStringLiteral("The lowered limit dropped...")),
              nullptr);
    for (SnackBar* bar : {pushed, third, fourth})
        bar->actionButton()->click();
    EXPECT_TRUE(SnackBar::shown(&window).isEmpty());
}

// What a bar says: the texts of its labels in sight.
QStringList shownTexts(const SnackBar* bar) {
    QStringList texts;
    for (const QLabel* label : bar->findChildren<QLabel*>())
        if (label->isVisible())
            texts.append(label->text());
    return texts;
}

// The lowest banner shown says how many wait for room, beside its text and its "ok", and says it
// no more once none waits.
TEST_F(ShowToastTest, TheLowestBannerShownSaysHowManyWait) {
    window.show();
    QList<SnackBar*> banners;
    for (int i = 0; i < SnackBar::MAX_BANNERS + 2; ++i)
        banners.append(SnackBar::showBanner(child, QString::number(i), SnackBar::infoColour));
    const auto told = [&] {
        QList<QStringList> texts;
        for (const SnackBar* banner : SnackBar::shown(&window))
            texts.append(shownTexts(banner));
        return texts;
    };
    EXPECT_EQ(told(), (QList<QStringList>{{"0"}, {"1"}, {"2", "2 more"}}));
    for (const QLabel* label : banners[2]->findChildren<QLabel*>()) {
        const QRect rect(label->mapTo(banners[2], QPoint()), label->size());
        EXPECT_TRUE(banners[2]->rect().contains(rect)) << label->text().toStdString();
        EXPECT_FALSE(rect.intersects(banners[2]->actionButton()->geometry()))
            << label->text().toStdString();
    }

    banners[0]->actionButton()->click();
    EXPECT_EQ(told(), (QList<QStringList>{{"1"}, {"2"}, {"3", "1 more"}}));
    banners[2]->actionButton()->click();
    EXPECT_EQ(told(), (QList<QStringList>{{"1"}, {"3"}, {"4"}}));
}

// The banners shown take room of their own at the window's top: the window's top inset grows by
// their stack (a margin above, each banner with the spacing below it), so that the content of the
// window's layout and the toasts lie below them, and shrinks again as they are acknowledged.
TEST_F(ShowToastTest, BannersTakeRoomAtTheTopAndTheContentAndTheToastLieBelowThem) {
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* control = new QPushButton(QStringLiteral("app bar icon"), &window);
    layout->addWidget(control);
    layout->addStretch();
    window.show();
    ShowToast* toast = ShowToast::showToast(QStringLiteral("saved"), child, 3, timers);
    QCoreApplication::processEvents();
    ASSERT_EQ(control->y(), 0);
    ASSERT_EQ(toast->y(), ShowToast::topOffset);

    SnackBar* first = SnackBar::showBanner(child, QStringLiteral("Not found: Seed/Key program."),
                                           SnackBar::infoColour);
    SnackBar* second = SnackBar::showBanner(
        child, QStringLiteral("a notice long enough to wrap: ").repeated(8), SnackBar::errorColour);
    QCoreApplication::processEvents();
    ASSERT_GT(second->height(), first->height()) << "the long one wraps";
    const int room = SnackBar::margin + first->height() + SnackBar::spacing + second->height() +
                     SnackBar::spacing;
    EXPECT_EQ(first->y(), SnackBar::margin);
    EXPECT_EQ(second->y(), SnackBar::margin + first->height() + SnackBar::spacing);
    EXPECT_EQ(window.contentsMargins().top(), room);
    EXPECT_EQ(control->y(), room);
    EXPECT_EQ(toast->y(), room + ShowToast::topOffset) << "the toast moves down with the content";

    first->actionButton()->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(control->y(), SnackBar::margin + second->height() + SnackBar::spacing);
    second->actionButton()->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(window.contentsMargins(), QMargins());
    EXPECT_EQ(control->y(), 0);
    EXPECT_EQ(toast->y(), ShowToast::topOffset);
}

// A toast on show when a banner comes moves below the banner, and back up once the banner is
// acknowledged: also in a window without a layout, and in one not shown yet, once it shows.
TEST_F(ShowToastTest, AToastOnShowMovesBelowABannerThatComesAndBackOnceItGoes) {
    for (const bool windowShown : {true, false}) {
        SCOPED_TRACE(windowShown ? "window shown" : "window not shown yet");
        QWidget bare;
        bare.resize(800, 800);
        auto* content = new QWidget(&bare);
        if (windowShown)
            bare.show();
        ShowToast* toast = ShowToast::showToast(QStringLiteral("saved"), content, 3, timers);
        SnackBar* banner = SnackBar::showBanner(
            content, QStringLiteral("Not found: Seed/Key program."), SnackBar::infoColour);
        bare.show();
        QCoreApplication::processEvents();
        const int room = SnackBar::margin + banner->height() + SnackBar::spacing;
        ASSERT_EQ(banner->y(), SnackBar::margin);
        EXPECT_EQ(toast->y(), room + ShowToast::topOffset);

        banner->actionButton()->click();
        QCoreApplication::processEvents();
        EXPECT_EQ(toast->y(), ShowToast::topOffset);
    }
}

// In the window's Tab order the bars stand where they stand on the screen: the banners' "ok"s
// first, the top one first, then the window's controls, then the action of the snack bar at the
// bottom; also after the window made a control that its focus chain puts after the bars.
TEST_F(ShowToastTest, TheBarsStandInTheTabOrderWhereTheyStandOnTheScreen) {
    const Qt::TabFocusBehavior tabFocus = QGuiApplication::styleHints()->tabFocusBehavior();
    QGuiApplication::styleHints()->setTabFocusBehavior(Qt::TabFocusAllControls);
    auto* layout = new QVBoxLayout(&window);
    auto* first = new QPushButton(QStringLiteral("first"), &window);
    auto* second = new QPushButton(QStringLiteral("second"), &window);
    layout->addWidget(first);
    layout->addWidget(second);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    SnackBar* top = SnackBar::showBanner(child, QStringLiteral("Not found: Seed/Key program."),
                                         SnackBar::infoColour);
    SnackBar* below = SnackBar::showBanner(child, QStringLiteral("MQTT connection failed"),
                                           SnackBar::errorColour);
    SnackBar* bottom =
        SnackBar::showSnackBar(QStringLiteral("response"), child, 3s, QStringLiteral("copy"));
    auto* later = new QPushButton(QStringLiteral("made later"), &window);
    layout->addWidget(later);
    QCoreApplication::processEvents();
    ASSERT_LT(below->geometry().bottom(), first->y());
    ASSERT_GT(bottom->y(), later->geometry().bottom());

    // From the top banner's "ok", a whole round each way.
    struct Case {
        Qt::Key key;
        QList<QWidget*> reached;
    };
    for (const Case& c : {Case{Qt::Key_Tab,
                               {below->actionButton(), first, second, later, bottom->actionButton(),
                                top->actionButton()}},
                          Case{Qt::Key_Backtab,
                               {bottom->actionButton(), later, second, first, below->actionButton(),
                                top->actionButton()}}}) {
        SCOPED_TRACE(QKeySequence(c.key).toString().toStdString());
        top->actionButton()->setFocus(Qt::TabFocusReason);
        QList<QWidget*> reached;
        for (qsizetype press = 0; press < c.reached.size(); ++press) {
            QTest::keyClick(QApplication::focusWidget(), c.key);
            reached.append(QApplication::focusWidget());
        }
        EXPECT_EQ(reached, c.reached);
    }
    QGuiApplication::styleHints()->setTabFocusBehavior(tabFocus);
}

// A banner that waits for room in a window not shown yet stays hidden when the window shows.
TEST_F(ShowToastTest, ABannerWaitingForRoomStaysHiddenWhenItsWindowShows) {
    for (int i = 0; i <= SnackBar::MAX_BANNERS; ++i)
        SnackBar::showBanner(child, QString::number(i), SnackBar::infoColour);
    window.show();
    QCoreApplication::processEvents();
    const QList<SnackBar*> bars = SnackBar::shown(&window);
    ASSERT_EQ(bars.size(), SnackBar::MAX_BANNERS);
    EXPECT_EQ(bars.last()->text(), QString::number(SnackBar::MAX_BANNERS - 1));
    const QList<SnackBar*> all = window.findChildren<SnackBar*>();
    EXPECT_EQ(
        std::count_if(all.begin(), all.end(), [](const SnackBar* bar) { return bar->isVisible(); }),
        SnackBar::MAX_BANNERS);
}

// A restart builds the window's content anew, after the toast and the bar were shown: they stay
// over it, and a toast shown later still lies over the bar it meets.
TEST_F(ShowToastTest, ToastsAndBarsStayOverContentTheWindowTakesLater) {
    SnackBar* banner = SnackBar::showBanner(child, QStringLiteral("Not found: Seed/Key program."),
                                            SnackBar::infoColour);
    ShowToast* toast = ShowToast::showToast(QStringLiteral("saved"), child, 3, timers);
    window.show();
    const QColor cover(0x12, 0x34, 0x56);
    auto* content = new QWidget(&window);
    content->setAutoFillBackground(true);
    QPalette palette = content->palette();
    palette.setColor(QPalette::Window, cover);
    content->setPalette(palette);
    content->setGeometry(window.rect());
    content->show();
    QCoreApplication::processEvents();

    const QImage shown = window.grab().toImage();
    EXPECT_EQ(shown.pixelColor(10, window.height() - 10), cover) << "the content is drawn";
    for (const QWidget* overlay : std::initializer_list<const QWidget*>{banner, toast}) {
        const QRect inside = overlay->geometry().adjusted(8, 8, -8, -8);
        EXPECT_NE(shown.pixelColor(inside.center()), cover) << overlay->objectName().toStdString();
        EXPECT_NE(shown.pixelColor(inside.topLeft()), cover) << overlay->objectName().toStdString();
    }

    // A bar shown over a toast is not pushed under it again by the next content.
    SnackBar* later = SnackBar::showSnackBar(QStringLiteral("later"), child, 3s, QString(), timers);
    (new QWidget(&window))->show();
    QCoreApplication::processEvents();
    const QObjectList children = window.children();
    EXPECT_GT(children.indexOf(later), children.indexOf(toast));
    EXPECT_GT(children.indexOf(toast), children.indexOf(content));
}

} // namespace
} // namespace velmar
