// The slow page route, mouse-drag scrolling, the styled scroll view's Tab, the preferences holder
// and the theme cross-fade.
#include "shell/ui/app_page_route.h"
#include "shell/ui/my_custom_scroll_behavior.h"
#include "shell/ui/preferences_switcher.h"
#include "shell/ui/styled_scroll_view.h"
#include "shell/ui/styled_scrollbar.h"
#include "shell/ui/theme_transition.h"
#include "support/manual_timer_source.h"
#include "support/temporary_settings.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleHints>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace velmar {
namespace {

// Searches the widget's whole subtree and gives null if there is no animation. With several it
// would return one of them, so it suits widgets that have a single fade.
QPropertyAnimation* animationOf(QWidget* widget) {
    return widget->findChild<QPropertyAnimation*>();
}

TEST(SharedControlsTest, PageRouteCoversTheHostAndFadesInOverOneSecond) {
    QWidget host;
    host.resize(400, 300);
    host.show();
    QWidget* page =
        AppPageRoute([](QWidget* parent) { return new QLabel("chart", parent); }).push(&host);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->parentWidget(), &host);
    EXPECT_EQ(page->geometry(), host.rect());
    QPropertyAnimation* fadeIn = animationOf(page);
    ASSERT_TRUE(fadeIn);
    EXPECT_EQ(fadeIn->duration(), 1000);
    EXPECT_EQ(fadeIn->startValue().toDouble(), 0.0);
    EXPECT_EQ(fadeIn->endValue().toDouble(), 1.0);

    // The page has to follow its host's later size, not just take the size at the push; otherwise
    // the host would show beside it.
    host.resize(500, 350);
    EXPECT_EQ(page->geometry(), host.rect());
    QPointer<QWidget> closed = page;
    // Closing the page must also delete it. No event loop runs here, so the deferred deletion is
    // sent by hand, and the QPointer turns null once the page is gone.
    page->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(closed.isNull());
    // A builder that makes no page is allowed: push then returns null instead of setting up a fade
    // for nothing.
    EXPECT_EQ(AppPageRoute([](QWidget*) { return nullptr; }).push(&host), nullptr);
}

// A tall column of buttons in a scroll area with mouse-drag scrolling.
class DragScrollingTest : public ::testing::Test {
protected:
    // The content is 2000 high in an area of 400, so there is ample room to scroll. At offset 0
    // the button covers 200 to 300 and the field 320 to 350, which puts both in sight for the
    // first press. The area takes ownership of the content and with it of both controls.
    DragScrollingTest() {
        auto* content = new QWidget;
        content->setFixedSize(200, 2000);
        button = new QPushButton(QStringLiteral("row"), content);
        button->setGeometry(0, 200, 200, 100);
        field = new QLineEdit(content);
        field->setGeometry(0, 320, 200, 30);
        QObject::connect(button, &QPushButton::clicked, [this] { ++clicks; });
        area.setWidget(content);
        area.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        area.resize(220, 400);
        behaviour = MyCustomScrollBehavior::apply(&area);
        area.show();
    }

    // Presses on a widget and moves the pointer in steps; from and to are in the widget's
    // coordinates at the press, so the pointer moves by to - from on the screen even when the
    // widget scrolls away under it.
    void drag(QWidget* on, QPoint from, QPoint to) {
        QTest::mousePress(on, Qt::LeftButton, {}, from);
        QWidget* viewport = area.viewport();
        // Taken before the first move, while the widget is still where it was pressed. Once the
        // content scrolls, the same point of the widget maps to another place in the viewport.
        const QPoint start = on->mapTo(viewport, from);
        // Dividing a QPoint rounds: a way of 49 gives steps of 5, and the last move ends at 50.
        // The release below uses the full distance, so it ends at the exact point.
        const QPoint step = (to - from) / 10;
        for (int i = 1; i <= 10; ++i)
            QTest::mouseMove(viewport, start + step * i);
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, start + (to - from));
    }

    int offset() const { return area.verticalScrollBar()->value(); }

    QScrollArea area;
    QPushButton* button = nullptr;
    QLineEdit* field = nullptr;
    MyCustomScrollBehavior* behaviour = nullptr;
    int clicks = 0;
};

TEST_F(DragScrollingTest, TheContentFollowsTheMouseAndADragIsNoClick) {
    // The pointer goes up by 80, so the content does too and the offset becomes 80. The next drag
    // goes down by 50 and leaves 30. The third goes down by 49, which would give -19 and stops at
    // 0.
    drag(button, QPoint(100, 90), QPoint(100, 10));
    EXPECT_EQ(offset(), 80);
    EXPECT_EQ(clicks, 0) << "the drag started on the button but is no click";
    // The button got the press, so it must also be let go when the drag takes over, or it would
    // stay drawn as pressed.
    EXPECT_FALSE(button->isDown());
    EXPECT_FALSE(behaviour->isDragging());

    drag(button, QPoint(100, 10), QPoint(100, 60));
    EXPECT_EQ(offset(), 30);
    drag(button, QPoint(100, 50), QPoint(100, 99));
    EXPECT_EQ(offset(), 0) << "clamped at the top";

    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(50, 50));
    EXPECT_EQ(clicks, 1) << "a click without a drag is still a click";
    EXPECT_EQ(MyCustomScrollBehavior::apply(&area), behaviour) << "applied once";
}

TEST_F(DragScrollingTest, SidewaysDragsAndTextFieldsAreLeftAlone) {
    // The drag goes 160 sideways and 30 up. If its upward part were followed, the offset would be
    // 30.
    drag(button, QPoint(20, 50), QPoint(180, 20));
    EXPECT_EQ(offset(), 0) << "the area does not scroll sideways";
    // Upwards by 65, enough to scroll if it had started on the button. In a text field a drag
    // selects text, so it must stay with the field.
    drag(field, QPoint(10, 5), QPoint(10, -60));
    EXPECT_EQ(offset(), 0) << "a text field keeps its own drag";
}

TEST(SharedControlsTest, DraggingTheContentOfAStyledScrollViewMovesItsThumb) {
    test::TemporarySettings settings; // the thumb takes its colour from the stored theme
    auto* content = new QWidget;
    content->setMinimumHeight(800);
    StyledScrollView view(content);
    view.resize(200, 400); // E = 400, V = 400: the thumb travels half the drag
    MyCustomScrollBehavior::apply(view.scrollArea());
    view.show();
    // The expected numbers need the final layout: content of 800 in a view of 400 leaves 400 to
    // scroll.
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.controller()->maxScrollExtent() == 400; }));
    // At offset 0 the content's coordinates are the viewport's, so the press at 300 and the moves
    // after it share one scale. The pointer travels from 300 to 100, which scrolls by 200 and
    // moves the thumb by half of that, 100.
    QTest::mousePress(content, Qt::LeftButton, {}, QPoint(50, 300));
    for (int y = 280; y >= 100; y -= 20)
        QTest::mouseMove(view.scrollArea()->viewport(), QPoint(50, y));
    QTest::mouseRelease(view.scrollArea()->viewport(), Qt::LeftButton, {}, QPoint(50, 100));
    EXPECT_EQ(view.controller()->offset(), 200);
    EXPECT_EQ(view.scrollbar()->thumbRect().top(), 100);
}

TEST(SharedControlsTest, StyledScrollViewScrollsByTheControllerItIsGivenAndDeletesIt) {
    auto* controller = new ScrollController;
    // A QPointer, because it turns null when the object is deleted and so can be asked after the
    // view is gone.
    QPointer<QScrollBar> given = controller;
    auto* content = new QWidget;
    content->setMinimumHeight(1000);
    {
        StyledScrollView view(content, controller);
        view.resize(200, 100);
        view.show();
        ASSERT_EQ(view.controller(), controller);
        // Content of 1000 in a view of 100 leaves 900. The given controller gets this range, and
        // setting its value moves the content, so it is the bar in use and not just a stored
        // pointer.
        EXPECT_EQ(controller->maximum(), 900);
        controller->setValue(300);
        EXPECT_EQ(content->y(), -300);
    }
    EXPECT_TRUE(given.isNull());
}

TEST(SharedControlsTest, PreferencesSwitcherIsFoundFromBelowAndHoldsAnEmptyText) {
    // The raw pointer is for the lookup below; the switcher owns the label. The search starts at
    // the widget itself and goes up through its parents, so the switcher finds itself and a widget
    // outside it finds null.
    auto* content = new QLabel(QStringLiteral("page"));
    PreferencesSwitcher switcher{std::unique_ptr<QWidget>(content)};
    EXPECT_EQ(PreferencesSwitcher::of(content), &switcher);
    EXPECT_EQ(PreferencesSwitcher::of(&switcher), &switcher);
    EXPECT_TRUE(switcher.text().isEmpty());
    QLabel outside;
    EXPECT_EQ(PreferencesSwitcher::of(&outside), nullptr);
}

TEST(SharedControlsTest, ThemeTransitionFadesThePictureOfTheOldLookIn200Ms) {
    test::ManualTimerSource timers;
    bool switched = false;
    QWidget hidden;
    // Without a visible window there is no old look to fade, so no picture is returned, but the
    // switch must still take place.
    EXPECT_EQ(ThemeTransition::run(
                  &hidden, [&] { switched = true; }, timers),
              nullptr);
    EXPECT_TRUE(switched) << "a window not shown switches at once";

    QWidget window;
    window.resize(300, 200);
    window.show();
    // Cleared so that the check below proves the second run called the switch as well.
    switched = false;
    QPointer<QWidget> oldLook = ThemeTransition::run(
        &window, [&] { switched = true; }, timers);
    EXPECT_TRUE(switched);
    ASSERT_TRUE(oldLook);
    EXPECT_EQ(oldLook->geometry(), window.rect());
    // The picture covers the window while it fades; letting mouse events through keeps the
    // controls beneath it usable.
    EXPECT_TRUE(oldLook->testAttribute(Qt::WA_TransparentForMouseEvents));
    QPropertyAnimation* fadeOut = animationOf(oldLook);
    ASSERT_TRUE(fadeOut);
    EXPECT_EQ(fadeOut->duration(), 200);
    EXPECT_EQ(fadeOut->endValue().toDouble(), 0.0);

    timers.advance(std::chrono::milliseconds(199));
    // Sent at 199 ms too, so that a deletion requested too early would show here and not hide in
    // the queue until the next step.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(oldLook.isNull()) << "still fading at 199 ms";
    timers.advance(std::chrono::milliseconds(1));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(oldLook.isNull()) << "the picture goes at 200 ms";
}

// Tab within a styled scroll view brings the whole control the focus comes to into sight: one
// lower than the view whole, one higher than the view from its top at the view's top, also where
// the control tells a text cursor's place of its own.
TEST(StyledScrollViewTab, TabBringsTheWholeControlIntoSightOrItsTopWhenHigherThanTheView) {
    test::TemporarySettings settings; // the scroll bar reads the theme
    const Qt::TabFocusBehavior tabFocus = QGuiApplication::styleHints()->tabFocusBehavior();
    // On some platforms Tab skips buttons by default, and the high button would then not get the
    // focus. The setting holds for the whole application, so the old value is put back at the end.
    QGuiApplication::styleHints()->setTabFocusBehavior(Qt::TabFocusAllControls);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setSpacing(0);
    column->setContentsMargins(0, 0, 0, 0);
    auto* first = new QLineEdit(content);
    column->addWidget(first);
    // The gaps of 400 are higher than the view of 200, so the next control is out of sight
    // whenever Tab is pressed. The button of 300 cannot fit into the view, the field of 40 can.
    column->addSpacing(400);
    auto* high = new QPushButton(QStringLiteral("high"), content);
    high->setFixedHeight(300);
    column->addWidget(high);
    column->addSpacing(400);
    auto* low = new QLineEdit(content);
    low->setFixedHeight(40);
    column->addWidget(low);
    StyledScrollView view(content);
    view.resize(300, 200);
    view.show();
    view.activateWindow();
    // Qt reports a focus widget just for the active window, so the checks need the window to be
    // active first.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    QWidget* viewport = view.scrollArea()->viewport();
    const auto shownAt = [&](const QWidget* control) {
        return QRect(control->mapTo(viewport, QPoint()), control->size());
    };

    first->setFocus(Qt::TabFocusReason);
    QTest::keyClick(first, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), high);
    // Of the button's 300, the upper 200 are shown. Scrolling just far enough to reach its lower
    // edge would hide its beginning.
    EXPECT_EQ(shownAt(high).top(), 0) << "its top at the view's top";
    QTest::keyClick(high, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), low);
    EXPECT_TRUE(viewport->rect().contains(shownAt(low)))
        << shownAt(low).y() << " in a view " << viewport->height() << " high";
    // Coming back from below, the button's lower edge is the nearer one, yet its top must again be
    // at the view's top.
    QTest::keyClick(low, Qt::Key_Backtab);
    ASSERT_EQ(QApplication::focusWidget(), high);
    EXPECT_EQ(shownAt(high).top(), 0);
    QGuiApplication::styleHints()->setTabFocusBehavior(tabFocus);
}

} // namespace
} // namespace velmar
