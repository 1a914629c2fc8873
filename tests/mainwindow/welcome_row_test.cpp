// The welcome row: two bordered cards around the animated line, centred.
#include "mainwindow/ui/welcome_row.h"
#include "visualisation/ui/line_animated.h"

#include <QApplication>
#include <QFrame>
#include <QImage>
#include <QLabel>

#include <gtest/gtest.h>

namespace velmar {
namespace {

QColor pixelAt(QWidget* widget, QPoint at) {
    return widget->grab().toImage().pixelColor(at);
}

TEST(WelcomeRowTest, TwoBorderedCardsAroundTheLineCentred) {
    WelcomeRow row;
    row.resize(500, 120);
    row.show();
    QCoreApplication::processEvents();

    auto* velmar = row.findChild<QFrame*>(QStringLiteral("velmarCard"));
    auto* box = row.findChild<QFrame*>(QStringLiteral("velmarBoxCard"));
    LineAnimated* line = row.line();
    ASSERT_TRUE(velmar && box && line);
    EXPECT_EQ(velmar->size(), QSize(100, 80));
    EXPECT_EQ(line->size(), QSize(100, 100));
    EXPECT_EQ(box->size(), QSize(40, 60));
    EXPECT_LT(velmar->geometry().right(), line->x());
    EXPECT_LT(line->geometry().right(), box->x());
    EXPECT_NEAR(velmar->x(), row.width() - 1 - box->geometry().right(), 1) << "centred";

    const QColor grey(0x80, 0x80, 0x80); // the colour named "grey"
    // The "Velmar" card's border is 5 pixels wide, the "VelmarBox" card's one pixel.
    EXPECT_EQ(pixelAt(velmar, QPoint(0, 40)), grey);
    EXPECT_EQ(pixelAt(velmar, QPoint(4, 40)), grey);
    EXPECT_NE(pixelAt(velmar, QPoint(6, 40)), grey);
    EXPECT_EQ(pixelAt(box, QPoint(0, 30)), grey);
    EXPECT_NE(pixelAt(box, QPoint(1, 30)), grey);

    EXPECT_EQ(velmar->findChild<QLabel*>()->text(), QStringLiteral("Velmar"));
    auto* boxLabel = box->findChild<QLabel*>();
    EXPECT_EQ(boxLabel->text(), QStringLiteral("VelmarBox"));
    EXPECT_EQ(boxLabel->font().pointSize(), 8);

    // Half way through its growth the line reaches the box's middle, in the primary colour.
    line->advanceTo(LineAnimated::PERIOD_MS / 2);
    EXPECT_EQ(pixelAt(line, QPoint(10, 50)), row.palette().color(QPalette::Highlight));
    EXPECT_NE(pixelAt(line, QPoint(90, 50)), row.palette().color(QPalette::Highlight));
}

} // namespace
} // namespace velmar
