#include "shell/app_theme.h"
#include "shell/pref_service.h"
#include "shell/regex_validator.h"
#include "shell/shell_keys.h"
#include "shell/ui/dots_indicator.h"
#include "shell/ui/elided_label.h"
#include "shell/ui/formatter_validator.h"
#include "shell/ui/keyboard_focus_ring.h"
#include "shell/ui/long_press_button.h"
#include "shell/ui/show_toast.h"
#include "shell/ui/styled_scroll_view.h"
#include "shell/ui/styled_scrollbar.h"
#include "shell/ui/text_message_box.h"
#include "shell/ui/window_title_fallback.h"
#include "shell/window_size.h"
#include "support/manual_animation_driver.h"
#include "support/manual_timer_source.h"
#include "support/temporary_settings.h"

#include <QAccessible>
#include <QApplication>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSplitter>
#include <QSplitterHandle>
#include <QTest>
#include <QToolTip>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <gtest/gtest.h>

namespace velmar {
namespace {

class ShellWidgetsTest : public ::testing::Test {
protected:
    test::TemporarySettings settings;
};

// A message of any length shows whole over its window: a text whose lines fit is not wrapped, a
// line longer than the window is wide wraps within it, and a text higher than the window scrolls
// in a box that lies within it, title bar included. Its "OK" has the focus, as in any message box.
TEST(TextMessageBoxTest, AnyTextShowsWholeWithinItsWindow) {
    QWidget window;
    window.resize(800, 760);
    window.show();
    struct Case {
        const char* name;
        QString text;
        bool wraps;
        bool scrolls;
    };
    const QString word = QStringLiteral("setting ");
    for (const Case& c :
         {Case{"lines that fit",
               QStringLiteral("No setting came back from only_b.json.\n\nLeft out:\n- CAN0 "
                              "baudrate: expects a text, the file holds a whole number"),
               false, false},
          Case{"a line wider than the window", word.repeated(200), true, false},
          Case{"more lines than the window is high",
               QStringList(100, QStringLiteral("- a setting left out")).join('\n'), false, true}}) {
        SCOPED_TRACE(c.name);
        TextMessageBox box(QMessageBox::Warning, QStringLiteral("Settings import"), c.text,
                           &window);
        box.show();
        box.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&box));
        EXPECT_LE(box.width(), window.width());
        EXPECT_LE(box.height() + WindowSize::FRAME_ALLOWANCE, window.height());
        const auto* text = box.textArea()->widget();
        const int wrappedHeight = text->heightForWidth(text->width());
        EXPECT_GE(text->height(), wrappedHeight) << "the text's lines are cut";
        const int unwrappedHeight = text->fontMetrics().size(0, c.text).height();
        if (c.wraps)
            EXPECT_GT(wrappedHeight, unwrappedHeight);
        else
            EXPECT_EQ(wrappedHeight, unwrappedHeight);
        const QScrollBar* bar = box.textArea()->verticalScrollBar();
        EXPECT_EQ(bar->isVisible(), c.scrolls);
        EXPECT_EQ(bar->maximum(), text->height() - box.textArea()->viewport()->height())
            << "the scroll bar reaches the text's end";
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        EXPECT_EQ(box.result(), QDialog::Accepted) << "the OK has the focus";
        EXPECT_FALSE(box.isVisible());
    }
}

// An untitled window shows the product's name, never the executable's; titles are kept, and
// popups, which have no title bar, are left alone.
TEST(WindowTitleFallback, UntitledWindowsAreNamedAfterTheProductAndTitlesAreKept) {
    WindowTitleFallback titles;
    QCoreApplication::instance()->installEventFilter(&titles);
    QDialog untitled;
    QMessageBox message(QMessageBox::Warning, QString(), QStringLiteral("text"));
    QDialog titled;
    titled.setWindowTitle(QStringLiteral("start Action:"));
    QMenu popup;
    popup.addAction(QStringLiteral("entry"));
    for (QWidget* window : {static_cast<QWidget*>(&untitled), static_cast<QWidget*>(&message),
                            static_cast<QWidget*>(&titled), static_cast<QWidget*>(&popup)})
        window->show();
    EXPECT_EQ(untitled.windowTitle(), QStringLiteral("Velmar"));
    EXPECT_EQ(message.windowTitle(), QStringLiteral("Velmar"));
    EXPECT_EQ(titled.windowTitle(), QStringLiteral("start Action:"));
    EXPECT_EQ(popup.windowTitle(), QString());
    QCoreApplication::instance()->removeEventFilter(&titles);
}

TEST_F(ShellWidgetsTest, HexFieldRefusesAWrongCharacterAndSaysWhatItExpects) {
    QWidget window;
    window.resize(800, 800);
    auto* field = new QLineEdit(&window);
    field->setValidator(new FormatterValidator(std::make_shared<HexSubmitRegexValidator>(), field));

    QTest::keyClicks(field, QStringLiteral("1a"));
    EXPECT_EQ(field->text(), QStringLiteral("1a")) << "lower case stays lower case";
    EXPECT_EQ(ShowToast::current(&window), nullptr);

    QTest::keyClicks(field, QStringLiteral("G"));
    EXPECT_EQ(field->text(), QStringLiteral("1a"));
    const ShowToast* toast = ShowToast::current(&window);
    ASSERT_NE(toast, nullptr);
    EXPECT_EQ(toast->text(), QStringLiteral("Enter Valid Hex Number"));

    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClick(field, Qt::Key_Backspace);
    EXPECT_EQ(field->text(), QString()) << "deleting the last character is accepted";
}

class StyledScrollViewTest : public ShellWidgetsTest {
protected:
    StyledScrollViewTest() : view(makeContent()) {
        view.resize(200, 400);
        view.show();
    }

    QWidget* makeContent() {
        auto* content = new QWidget;
        auto* layout = new QVBoxLayout(content);
        layout->setContentsMargins(0, 0, 0, 0);
        filler = new QWidget(content);
        layout->addWidget(filler);
        return content;
    }

    void setContentHeight(int height) {
        filler->setFixedHeight(height);
        // The new size reaches the scroll area through a chain of posted layout requests.
        for (int pass = 0; pass < 3; ++pass)
            QCoreApplication::processEvents();
    }

    QWidget* filler = nullptr;
    StyledScrollView view;
};

TEST_F(StyledScrollViewTest, ScrollbarRunsAlongTheRightEdge) {
    const StyledScrollbar* bar = view.scrollbar();
    EXPECT_EQ(bar->geometry(), QRect(192, 0, 8, 400));
}

TEST_F(StyledScrollViewTest, ShortContentFillsTheBarAndDoesNotScroll) {
    setContentHeight(100);
    StyledScrollbar* bar = view.scrollbar();
    EXPECT_EQ(bar->thumbRect(), QRectF(0, 0, 8, 400));
    QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(4, 10));
    QTest::mouseMove(bar, QPoint(4, 200));
    QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(4, 200));
    EXPECT_EQ(view.controller()->value(), 0);
}

TEST_F(StyledScrollViewTest, DraggingMovesTheContentByTheRatio) {
    setContentHeight(800); // E = 400, V = 400: ratio 2, thumb 200 long
    StyledScrollbar* bar = view.scrollbar();
    ASSERT_EQ(view.controller()->maximum(), 400);
    EXPECT_EQ(bar->thumbRect(), QRectF(0, 0, 8, 200));

    QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(4, 50));
    QTest::mouseMove(bar, QPoint(4, 80));
    QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(4, 80));
    EXPECT_EQ(view.controller()->value(), 60);
    EXPECT_EQ(bar->thumbRect(), QRectF(0, 30, 8, 200));

    // A tap moves by its distance from the last pointer position.
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(4, 100));
    EXPECT_EQ(view.controller()->value(), 100);
    EXPECT_EQ(bar->lastPointerY(), 100);

    QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(4, 100));
    QTest::mouseMove(bar, QPoint(4, 390));
    QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(4, 390));
    EXPECT_EQ(view.controller()->value(), 400) << "clamped to the end";
    EXPECT_EQ(bar->thumbRect(), QRectF(0, 200, 8, 200));
}

TEST_F(StyledScrollViewTest, SmallDragStepsDoNotAddUpRounding) {
    setContentHeight(600); // E = 200, V = 400: ratio 1.5
    StyledScrollbar* bar = view.scrollbar();
    QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(4, 10));
    for (int y = 12; y <= 30; ++y)
        QTest::mouseMove(bar, QPoint(4, y));
    QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(4, 30));
    EXPECT_EQ(view.controller()->value(), 30);
}

TEST_F(StyledScrollViewTest, AnotherChildReplacesTheOldOne) {
    QPointer<QWidget> old = view.child();
    auto* replacement = new QWidget;
    view.setChild(replacement);
    EXPECT_TRUE(old.isNull());
    EXPECT_EQ(view.child(), replacement);
}

TEST_F(StyledScrollViewTest, ControllerJumpsWithinTheRangeAndTheThumbFollows) {
    setContentHeight(800); // E = 400, V = 400: thumb 200 long, 200 pixels to travel
    ScrollController* controller = view.controller();
    ASSERT_EQ(controller->maxScrollExtent(), 400);

    controller->jumpTo(100);
    EXPECT_EQ(controller->offset(), 100);
    EXPECT_EQ(view.child()->y(), -100);
    EXPECT_EQ(view.scrollbar()->thumbRect(), QRectF(0, 50, 8, 200));

    controller->jumpTo(-30);
    EXPECT_EQ(controller->offset(), 0);
    controller->jumpTo(5000);
    EXPECT_EQ(controller->offset(), 400);
    EXPECT_EQ(view.scrollbar()->thumbRect(), QRectF(0, 200, 8, 200));
}

TEST_F(StyledScrollViewTest, ControllerAnimatesAlongItsCurveAndAJumpStopsIt) {
    test::ManualAnimationDriver animations;
    setContentHeight(800);
    ScrollController* controller = view.controller();
    controller->animateTo(5000, std::chrono::milliseconds(400), QEasingCurve::Linear);
    ASSERT_TRUE(controller->isAnimating());
    QVariantAnimation* animation = controller->animation();
    EXPECT_EQ(animation->endValue().toDouble(), 400) << "the target is clamped to the range";
    animation->pause();
    animation->setCurrentTime(100);
    EXPECT_EQ(controller->offset(), 100);
    EXPECT_EQ(view.scrollbar()->thumbRect(), QRectF(0, 50, 8, 200));
    animation->setCurrentTime(400);
    EXPECT_EQ(controller->offset(), 400);

    controller->jumpTo(0);
    controller->animateTo(300, std::chrono::milliseconds(400), QEasingCurve::Linear);
    animations.advance(std::chrono::milliseconds(100));
    EXPECT_EQ(controller->offset(), 75);
    controller->jumpTo(50);
    EXPECT_FALSE(controller->isAnimating());
    animations.advance(std::chrono::milliseconds(100));
    EXPECT_EQ(controller->offset(), 50) << "the stopped animation moves nothing";
}

TEST_F(StyledScrollViewTest, VeryLongContentKeepsASixtyPixelThumb) {
    setContentHeight(100000);
    EXPECT_EQ(view.scrollbar()->thumbRect().height(), 60);
}

TEST_F(StyledScrollViewTest, ThumbTakesGreyWeakOfTheStoredTheme) {
    QColor light = view.scrollbar()->thumbColour();
    EXPECT_EQ(light.rgb(), QColor(0x909F9C).rgb());
    EXPECT_NEAR(light.alphaF(), 0.85, 0.01);

    PrefService::setString(APPL_THEME, QStringLiteral("dark"));
    QColor dark = view.scrollbar()->thumbColour();
    EXPECT_EQ(dark.rgb(), QColor(0xA8B3B0).rgb());
    EXPECT_NEAR(dark.alphaF(), 0.2 * 0.85, 0.01);
}

TEST(DotsIndicatorTest, DotsGrowTowardsTheCurrentPageAndReportClicks) {
    DotsIndicator dots(4);
    dots.resize(200, 25);
    EXPECT_EQ(dots.sizeHint(), QSize(100, 25));
    EXPECT_DOUBLE_EQ(dots.dotDiameter(0), 16) << "page 0 before the view reports one";

    dots.setPage(1.5);
    EXPECT_GT(dots.dotDiameter(1), 8);
    EXPECT_LT(dots.dotDiameter(1), 16);
    EXPECT_DOUBLE_EQ(dots.dotDiameter(1), dots.dotDiameter(2));
    EXPECT_DOUBLE_EQ(dots.dotDiameter(0), 8);
    EXPECT_EQ(dots.dotCentre(0), QPointF(62.5, 12.5)) << "a centred row of 25-pixel slots";

    QSignalSpy selected(&dots, &DotsIndicator::pageSelected);
    QTest::mouseClick(&dots, Qt::LeftButton, {}, dots.dotCentre(2).toPoint());
    QTest::mouseClick(&dots, Qt::LeftButton, {}, QPoint(10, 12)); // left of the row
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected.at(0).at(0).toInt(), 2);
}

// The keyboard turns the pages as a click on a dot does: the arrow keys to the page before or
// after, Home and End to the first and the last, none past either end. The dots are a stop of
// the Tab order, and a screen reader hears which page of how many is shown.
TEST(DotsIndicatorTest, TheKeysTurnThePagesAndAScreenReaderHearsWhichIsShown) {
    DotsIndicator dots(4);
    dots.setPageWord(QStringLiteral("icon page"));
    EXPECT_TRUE(dots.focusPolicy() & Qt::TabFocus);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&dots);
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("icon page 1 of 4"));
    QSignalSpy selected(&dots, &DotsIndicator::pageSelected);
    struct Case {
        double shown;
        Qt::Key key;
        int asked; // -1: none
    };
    const Case cases[] = {
        {0, Qt::Key_Right, 1}, {0, Qt::Key_Down, 1}, {0, Qt::Key_Left, -1}, {0, Qt::Key_End, 3},
        {2, Qt::Key_Left, 1},  {2, Qt::Key_Up, 1},   {2, Qt::Key_Home, 0},  {3, Qt::Key_Right, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QKeySequence(c.key).toString().toStdString() + " at " +
                     std::to_string(c.shown));
        dots.setPage(c.shown);
        selected.clear();
        QTest::keyClick(&dots, c.key);
        if (c.asked < 0) {
            EXPECT_TRUE(selected.isEmpty());
        } else {
            ASSERT_EQ(selected.size(), 1);
            EXPECT_EQ(selected.at(0).at(0).toInt(), c.asked);
        }
    }
    dots.setPage(2.4); // on its way: the nearest page
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("icon page 3 of 4"));
}

// The keyboard and a screen reader do with the button what the mouse does: Space released early,
// Enter and a reader's press tap it; Space held for the long press's time, the context menu key
// and a reader's show-menu action press it long, without a tap. The mouse keeps its ways.
TEST(LongPressButtonTest, TheKeyboardAndAScreenReaderTapAndPressItLong) {
    test::ManualTimerSource timers;
    QWidget window;
    auto* button = new LongPressButton(timers, &window);
    button->setText(QStringLiteral("tile"));
    window.show();
    QSignalSpy taps(button, &LongPressButton::tapped);
    QSignalSpy longPresses(button, &LongPressButton::longPressed);
    const auto hold = std::chrono::milliseconds(LongPressButton::LONG_PRESS_MS);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(button);
    ASSERT_NE(accessible->actionInterface(), nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::Button);
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("tile"));
    struct Case {
        const char* name;
        std::function<void()> act;
        int taps;
        int longPresses;
    };
    const QList<Case> cases{
        {"Space", [&] { QTest::keyClick(button, Qt::Key_Space); }, 1, 0},
        {"Space held",
         [&] {
             QTest::keyPress(button, Qt::Key_Space);
             timers.advance(hold);
             QTest::keyRelease(button, Qt::Key_Space);
         },
         0, 1},
        {"Enter", [&] { QTest::keyClick(button, Qt::Key_Return); }, 1, 0},
        {"menu key",
         [&] {
             QContextMenuEvent menu(QContextMenuEvent::Keyboard, button->rect().center(),
                                    button->rect().center());
             QCoreApplication::sendEvent(button, &menu);
         },
         0, 1},
        {"reader's press",
         [&] {
             accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
         },
         1, 0},
        {"reader's show menu",
         [&] {
             accessible->actionInterface()->doAction(QAccessibleActionInterface::showMenuAction());
         },
         0, 1},
        {"click", [&] { QTest::mouseClick(button, Qt::LeftButton); }, 1, 0},
        {"mouse held",
         [&] {
             QTest::mousePress(button, Qt::LeftButton);
             timers.advance(hold);
             QTest::mouseRelease(button, Qt::LeftButton);
         },
         0, 1},
        {"released away",
         [&] {
             QTest::mousePress(button, Qt::LeftButton);
             QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(-5, -5));
         },
         0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        taps.clear();
        longPresses.clear();
        c.act();
        timers.advance(hold); // no long press follows a release
        EXPECT_EQ(taps.size(), c.taps);
        EXPECT_EQ(longPresses.size(), c.longPresses);
    }
    button->setEnabled(false);
    accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QTest::keyClick(button, Qt::Key_Return);
    EXPECT_EQ(taps.size(), 0) << "a disabled button takes no tap";
}

// The button's text drawn black on white, whatever the theme.
QImage blackOnWhite(LongPressButton& button) {
    QPalette palette = button.palette();
    palette.setColor(QPalette::ButtonText, Qt::black);
    button.setPalette(palette);
    QImage image(button.size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    button.render(&image, {}, {}, QWidget::DrawChildren);
    return image;
}

void expectNoInkAtTheSides(const QImage& image) {
    for (int y = 0; y < image.height(); ++y) {
        EXPECT_GT(qGray(image.pixel(0, y)), 128) << y;
        EXPECT_GT(qGray(image.pixel(image.width() - 1, y)), 128) << y;
    }
}

TEST(LongPressButtonTest, AWrappingButtonTooNarrowForItsTextShowsItOnMoreLines) {
    TimerSource& timers = TimerSource::system();
    LongPressButton button(timers);
    QFont font = button.font();
    font.setPixelSize(12);
    font.setBold(true);
    button.setFont(font);
    button.setText(QStringLiteral("long Click to assign Signal :"));
    button.setTextFit(LongPressButton::TextFit::Wrap);
    const QFontMetrics metrics(font);
    const int oneLine = metrics.horizontalAdvance(button.text());
    ASSERT_TRUE(button.hasHeightForWidth());
    // Wide enough: one line; at 60 % of that: two lines; the minimum width keeps more lines.
    EXPECT_LT(button.heightForWidth(oneLine + 20), 2 * metrics.height());
    const int narrow = oneLine * 6 / 10;
    EXPECT_GE(button.heightForWidth(narrow), 2 * metrics.height());
    EXPECT_LT(button.minimumSizeHint().width(), narrow);

    // Drawn at that width, the text has ink on both lines and none cut at the sides.
    button.resize(narrow, button.heightForWidth(narrow));
    const QImage image = blackOnWhite(button);
    const auto inkInRows = [&image](int top, int bottom) {
        int ink = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = 0; x < image.width(); ++x)
                ink += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
        return ink;
    };
    const int middle = image.height() / 2;
    EXPECT_GT(inkInRows(0, middle), 0);
    EXPECT_GT(inkInRows(middle, image.height()), 0);
    expectNoInkAtTheSides(image);
}

// A 60-character name, one word as signal names are.
const QString longName =
    QStringLiteral("Accel_Longitudinal_Measured_Value_From_Sensor_Cluster_Channel");

// Where a name is too long for its place: a wrapping button breaks even a single long word into
// lines, with no ink cut at its sides.
TEST(LongPressButtonTest, AWrappingButtonBreaksAWordLongerThanALine) {
    LongPressButton button(TimerSource::system());
    QFont font = button.font();
    font.setPixelSize(12);
    button.setFont(font);
    button.setText(longName);
    button.setTextFit(LongPressButton::TextFit::Wrap);
    const QFontMetrics metrics(font);
    const int narrow = metrics.horizontalAdvance(longName) / 3;
    EXPECT_GE(button.heightForWidth(narrow), 3 * metrics.height());
    button.resize(narrow, button.heightForWidth(narrow));
    expectNoInkAtTheSides(blackOnWhite(button));
}

// A row of five equal tabs in a 400 px window, as the bottom bar shows them: long names are cut,
// never the row, a short name stays whole, and each cut name shows whole in its tooltip.
TEST(LongPressButtonTest, ElidingButtonsKeepTheirRowInsideTheWindow) {
    QWidget window;
    auto* row = new QHBoxLayout(&window);
    QList<LongPressButton*> tabs;
    for (int tab = 0; tab < 5; ++tab) {
        auto* button = new LongPressButton(TimerSource::system(), &window);
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setTextFit(LongPressButton::TextFit::Elide);
        button->setText(tab == 0 ? QStringLiteral("NM Sleep") : longName);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        row->addWidget(button);
        tabs << button;
    }
    window.resize(400, 80);
    window.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(window.width(), 400);
    for (LongPressButton* tab : tabs)
        EXPECT_LE(tab->geometry().right(), window.rect().right());
    EXPECT_FALSE(tabs[0]->isElided());
    ASSERT_TRUE(tabs[1]->isElided());
    EXPECT_EQ(tabs[1]->text(), longName);

    QHelpEvent help(QEvent::ToolTip, tabs[1]->rect().center(),
                    tabs[1]->mapToGlobal(tabs[1]->rect().center()));
    QCoreApplication::sendEvent(tabs[1], &help);
    EXPECT_EQ(QToolTip::text(), longName);
    QToolTip::hideText();
}

TEST(ElidedLabelTest, ALongNameIsCutToItsColumnAndWholeInTheTooltip) {
    QWidget window;
    auto* row = new QHBoxLayout(&window);
    auto* label = new ElidedLabel(longName, &window);
    auto* button = new QPushButton(QStringLiteral("send"), &window);
    row->addWidget(label);
    row->addWidget(button);
    window.resize(200, 40);
    window.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(window.width(), 200);
    EXPECT_LE(button->geometry().right(), window.rect().right());
    EXPECT_LT(label->minimumSizeHint().width(), 60);
    ASSERT_TRUE(label->isElided());
    EXPECT_EQ(label->text(), longName);
    QHelpEvent help(QEvent::ToolTip, label->rect().center(),
                    label->mapToGlobal(label->rect().center()));
    QCoreApplication::sendEvent(label, &help);
    EXPECT_EQ(QToolTip::text(), longName);
    QToolTip::hideText();

    // With room for it the whole name is shown, and no tooltip is offered.
    window.resize(QFontMetrics(label->font()).horizontalAdvance(longName) + 200, 40);
    QCoreApplication::processEvents();
    EXPECT_FALSE(label->isElided());
    QHelpEvent again(QEvent::ToolTip, help.pos(), help.globalPos());
    QCoreApplication::sendEvent(label, &again);
    EXPECT_FALSE(again.isAccepted());
}

// The ring follows the control the keyboard reached, and goes when the control is taken out of
// its window (as a rebuilt pager does with its buttons) or deleted.
TEST(KeyboardFocusRingTest, TheRingFollowsItsControlAndGoesWithIt) {
    KeyboardFocusRing ring;
    qApp->installEventFilter(&ring);
    QWidget window;
    auto* row = new QHBoxLayout(&window);
    auto* first = new QPushButton(QStringLiteral("first"), &window);
    auto* second = new QPushButton(QStringLiteral("second"), &window);
    row->addWidget(first);
    row->addWidget(second);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    second->setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(ring.markedWidget(), nullptr);
    first->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(ring.markedWidget(), first);
    second->setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(ring.markedWidget(), nullptr);
    first->setFocus(Qt::OtherFocusReason);
    second->setFocus(Qt::BacktabFocusReason);
    ASSERT_EQ(ring.markedWidget(), second);
    QWidget* frame = nullptr;
    for (QWidget* child : window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (child != first && child != second)
            frame = child;
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->geometry().contains(second->geometry()));
    second->move(second->pos() + QPoint(5, 0));
    EXPECT_TRUE(frame->geometry().contains(second->geometry()));

    // Qt hands the focus on to the next control, as a Tab would.
    second->setParent(nullptr);
    QCoreApplication::processEvents();
    EXPECT_NE(ring.markedWidget(), second);
    delete second;
    first->setFocus(Qt::ShortcutFocusReason);
    EXPECT_EQ(ring.markedWidget(), first);
    ASSERT_TRUE(frame->isVisible());
    delete first;
    QCoreApplication::processEvents();
    EXPECT_EQ(ring.markedWidget(), nullptr);
    EXPECT_FALSE(frame->isVisible()) << "no ring left around nothing";
    qApp->removeEventFilter(&ring);
}

// A control that draws its own mark is never ringed, however the focus reaches it (the keyboard,
// or the program passing it on from a marked control deleted); the ring leaves the control before.
TEST(KeyboardFocusRingTest, AControlThatMarksItselfIsLeftToItsOwnMark) {
    KeyboardFocusRing ring;
    qApp->installEventFilter(&ring);
    QWidget window;
    auto* row = new QHBoxLayout(&window);
    auto* other = new QPushButton(QStringLiteral("other"), &window);
    auto* own = new QPushButton(QStringLiteral("own"), &window);
    KeyboardFocusRing::leaveToItsOwnMark(own);
    row->addWidget(other);
    row->addWidget(own);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    own->setFocus(Qt::MouseFocusReason); // the window gave the first control the focus

    for (const Qt::FocusReason reason :
         {Qt::TabFocusReason, Qt::BacktabFocusReason, Qt::ShortcutFocusReason}) {
        other->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(ring.markedWidget(), other);
        own->setFocus(reason);
        EXPECT_EQ(ring.markedWidget(), nullptr) << reason;
    }
    auto* marked = new QPushButton(QStringLiteral("marked"), &window);
    row->addWidget(marked);
    marked->show();
    marked->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(ring.markedWidget(), marked);
    marked->clearFocus();
    delete marked;
    own->setFocus(Qt::OtherFocusReason);
    EXPECT_EQ(ring.markedWidget(), nullptr);
    other->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(ring.markedWidget(), other) << "the others are still ringed";
    qApp->removeEventFilter(&ring);
}

// A control that fills its parent (as the trace grid fills its view) has no room around it, where
// the ring would be cut away: it shows the ring on its own edge.
TEST(KeyboardFocusRingTest, AControlThatFillsItsParentShowsTheRingOnItsOwnEdge) {
    KeyboardFocusRing ring;
    qApp->installEventFilter(&ring);
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    column->addWidget(new QPushButton(QStringLiteral("before"), &window));
    auto* holder = new QWidget(&window);
    auto* filled = new QVBoxLayout(holder);
    filled->setContentsMargins(0, 0, 0, 0);
    auto* control = new QPushButton(QStringLiteral("filling"), holder);
    control->setMinimumHeight(40);
    filled->addWidget(control);
    column->addWidget(holder);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    ASSERT_EQ(control->geometry(), holder->rect());

    control->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    ASSERT_EQ(ring.markedWidget(), control);
    const QImage image = holder->grab().toImage();
    const QColor mark = FocusMark::colour(holder->palette());
    const QRect edge = holder->rect();
    const auto near = [&mark](QColor pixel) {
        return std::abs(pixel.red() - mark.red()) < 24 &&
               std::abs(pixel.green() - mark.green()) < 24 &&
               std::abs(pixel.blue() - mark.blue()) < 24;
    };
    for (const QPoint& at :
         {QPoint(edge.center().x(), 0), QPoint(edge.center().x(), 1), QPoint(0, edge.center().y()),
          QPoint(edge.right(), edge.center().y()), QPoint(edge.center().x(), edge.bottom())})
        EXPECT_TRUE(near(image.pixelColor(at)))
            << at.x() << "," << at.y() << ": " << image.pixelColor(at).name().toStdString();
    qApp->removeEventFilter(&ring);
}

// A control deleted with the mark, and the program passing the focus to the one built anew in its
// place: the new one is marked. Any other focus between the two ends that.
// The divider of a splitter, marked: the ring lies around it, and the splitter keeps its two panes
// (a widget given to a splitter becomes a pane of its own).
TEST(KeyboardFocusRingTest, ASplittersDividerIsRingedAndTheSplitterKeepsItsPanes) {
    KeyboardFocusRing ring;
    qApp->installEventFilter(&ring);
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* split = new QSplitter(Qt::Horizontal, &window);
    split->addWidget(new QPushButton(QStringLiteral("left")));
    split->addWidget(new QPushButton(QStringLiteral("right")));
    column->addWidget(split);
    window.resize(400, 200);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QSplitterHandle* divider = split->handle(1);
    divider->setFocusPolicy(Qt::TabFocus);
    divider->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    ASSERT_EQ(ring.markedWidget(), divider);
    EXPECT_EQ(split->count(), 2);
    const QWidget* frame = nullptr;
    for (const QWidget* child : window.findChildren<QWidget*>())
        if (child->isVisible() && child->parentWidget() == &window && child != split)
            frame = child;
    ASSERT_NE(frame, nullptr) << "the ring lies in the splitter's parent";
    const QRect around(divider->mapTo(&window, QPoint()), divider->size());
    EXPECT_TRUE(frame->geometry().contains(around));
    qApp->removeEventFilter(&ring);
}

TEST(KeyboardFocusRingTest, AControlBuiltAnewInPlaceOfTheMarkedOneKeepsTheMark) {
    KeyboardFocusRing ring;
    qApp->installEventFilter(&ring);
    QWidget window;
    auto* row = new QHBoxLayout(&window);
    auto* other = new QPushButton(QStringLiteral("other"), &window);
    row->addWidget(other);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    const auto buildAnew = [&] {
        auto* button = new QPushButton(QStringLiteral("anew"), &window);
        row->addWidget(button);
        button->show();
        return button;
    };

    QPushButton* marked = buildAnew();
    marked->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(ring.markedWidget(), marked);
    marked->clearFocus();
    delete marked;
    QPushButton* anew = buildAnew();
    anew->setFocus(Qt::OtherFocusReason);
    EXPECT_EQ(ring.markedWidget(), anew);

    delete anew; // and the user clicks elsewhere before the program gives the focus on
    other->setFocus(Qt::MouseFocusReason);
    anew = buildAnew();
    anew->setFocus(Qt::OtherFocusReason);
    EXPECT_EQ(ring.markedWidget(), nullptr);
}

} // namespace
} // namespace velmar
