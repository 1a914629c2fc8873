#include "shell/ui/wheel_guard.h"

#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSpontaneKeyEvent>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <functional>

namespace velmar {
namespace {

// One notch of the wheel turned towards the user over the middle of control, delivered as the
// window system delivers it: to the widget under the pointer, travelling on to its parents.
void turnWheelOver(QWidget* control) {
    QWidget* window = control->window();
    const QPoint inWindow = control->mapTo(window, control->rect().center());
    QWidget* target = window->childAt(inWindow);
    ASSERT_NE(target, nullptr);
    const QPoint at = target->mapFrom(window, inWindow);
    QWheelEvent wheel(at, target->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&wheel);
    qApp->notify(target, &wheel);
}

// A scrolling page with a text field that holds the focus, the three kinds of value control and
// enough below them to scroll.
class WheelGuardTest : public ::testing::Test {
protected:
    void SetUp() override {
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
        comboBox->setCurrentIndex(1);
        slider = new QSlider(Qt::Horizontal);
        slider->setRange(0, 100);
        slider->setValue(50);
        for (QWidget* widget : {static_cast<QWidget*>(elsewhere), static_cast<QWidget*>(spinBox),
                                static_cast<QWidget*>(comboBox), static_cast<QWidget*>(slider)})
            layout->addWidget(widget);
        layout->addSpacing(2000);
        page.setWidget(column);
        page.resize(300, 300);
        page.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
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

TEST_F(WheelGuardTest, AControlOutsideAScrollingViewKeepsItsWheel) {
    QDoubleSpinBox alone;
    alone.setRange(0, 1000);
    alone.setSingleStep(100);
    alone.setValue(500);
    alone.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&alone));
    turnWheelOver(&alone);
    EXPECT_EQ(alone.value(), 400);
}

} // namespace
} // namespace velmar
