/*
 * Turns the mouse wheel over value controls and checks who takes it, the control or the page
 * around it. The fixture installs the guard on the application, builds the page and gives the
 * focus to a text field, so the value controls start unfocused. Three tests loop over one list of
 * widgets and value readers, putting the page back to the top before each turn so that any
 * scrolling seen comes from that turn. The last test uses a control with no scrolling view around
 * it.
 */
#include "shell/ui/wheel_guard.h"

#include "support/wheel_turn.h"

#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>

namespace velmar {
namespace {

// The fatal check needs a function returning void, and its failure ends only this helper: the
// calling test goes on to its expectations with the failure recorded.
void turnWheelOver(QWidget* control) {
    ASSERT_TRUE(test::turnWheelOver(control)) << "the control is not under the pointer";
}

// A scrolling page with a text field that holds the focus, the three kinds of value control and
// enough below them to scroll.
class WheelGuardTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A filter on the application object sees the events of the widgets before they do, so the
        // controls need no set-up of their own.
        qApp->installEventFilter(&guard);
        auto* column = new QWidget;
        auto* layout = new QVBoxLayout(column);
        elsewhere = new QLineEdit;
        spinBox = new QDoubleSpinBox;
        spinBox->setRange(0, 10000);
        spinBox->setSingleStep(100);
        spinBox->setValue(500);
        comboBox = new QComboBox;
        comboBox->addItems({"first", "second", "third"});
        // The middle of three entries leaves a step free in either direction, so a turn that
        // reaches the box must change it; 500 and 50 do the same for the other two.
        comboBox->setCurrentIndex(1);
        slider = new QSlider(Qt::Horizontal);
        slider->setRange(0, 100);
        slider->setValue(50);
        for (QWidget* widget : {static_cast<QWidget*>(elsewhere), static_cast<QWidget*>(spinBox),
                                static_cast<QWidget*>(comboBox), static_cast<QWidget*>(slider)})
            layout->addWidget(widget);
        // Far taller than the 300-pixel page, so the scroll bar has a range to move in.
        layout->addSpacing(2000);
        page.setWidget(column);
        page.resize(300, 300);
        page.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
        // A widget has the keyboard focus only in the active window, so activation comes before
        // setFocus and its check.
        QApplication::setActiveWindow(&page);
        elsewhere->setFocus();
        ASSERT_TRUE(elsewhere->hasFocus());
    }

    void TearDown() override { qApp->removeEventFilter(&guard); }

    int scrolled() const { return page.verticalScrollBar()->value(); }

    struct Control {
        const char* name;
        QWidget* widget;
        std::function<double()> value;
    };
    QList<Control> controls() const {
        return {{"spin box", spinBox, [this] { return spinBox->value(); }},
                {"drop-down", comboBox, [this] { return double(comboBox->currentIndex()); }},
                {"slider", slider, [this] { return double(slider->value()); }}};
    }

    WheelGuard guard; // installed before the controls are made, as the program does
    QScrollArea page;
    // The page owns the column and, through it, these controls, so the pointers are not deleted
    // here.
    QLineEdit* elsewhere = nullptr;
    QDoubleSpinBox* spinBox = nullptr;
    QComboBox* comboBox = nullptr;
    QSlider* slider = nullptr;
};

TEST_F(WheelGuardTest, WheelOverAnUnfocusedControlScrollsThePageAndLeavesTheValue) {
    for (const Control& control : controls()) {
        SCOPED_TRACE(control.name);
        page.verticalScrollBar()->setValue(0);
        const double before = control.value();
        turnWheelOver(control.widget);
        EXPECT_EQ(control.value(), before);
        EXPECT_GT(scrolled(), 0);
        EXPECT_TRUE(elsewhere->hasFocus()) << "the wheel gave the control the focus";
    }
}

TEST_F(WheelGuardTest, AFocusedControlTakesTheWheelAndThePageStays) {
    for (const Control& control : controls()) {
        SCOPED_TRACE(control.name);
        page.verticalScrollBar()->setValue(0);
        control.widget->setFocus(Qt::MouseFocusReason);
        ASSERT_TRUE(control.widget->hasFocus());
        const double before = control.value();
        turnWheelOver(control.widget);
        EXPECT_NE(control.value(), before);
        EXPECT_EQ(scrolled(), 0);
    }
}

// A view whose controls store each change at once: the wheel scrolls it even over the focused
// control, which keeps its value and its focus.
TEST_F(WheelGuardTest, InAViewLeftTheWheelAFocusedControlLetsThePageScroll) {
    WheelGuard::leaveWheelToView(&page);
    for (const Control& control : controls()) {
        SCOPED_TRACE(control.name);
        page.verticalScrollBar()->setValue(0);
        control.widget->setFocus(Qt::MouseFocusReason);
        ASSERT_TRUE(control.widget->hasFocus());
        const double before = control.value();
        turnWheelOver(control.widget);
        EXPECT_EQ(control.value(), before);
        EXPECT_GT(scrolled(), 0);
        EXPECT_TRUE(control.widget->hasFocus());
    }
}

TEST_F(WheelGuardTest, AControlOutsideAScrollingViewKeepsItsWheel) {
    QDoubleSpinBox alone;
    alone.setRange(0, 1000);
    alone.setSingleStep(100);
    alone.setValue(500);
    alone.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&alone));
    turnWheelOver(&alone);
    // One turn lowers the value by the single step: 500 - 100 = 400.
    EXPECT_EQ(alone.value(), 400);
}

} // namespace
} // namespace velmar
