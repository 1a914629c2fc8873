#include "shell/pref_service.h"
#include "shell/shell_keys.h"
#include "shell/ui/screen_fit.h"
#include "shell/window_size.h"
#include "support/temporary_settings.h"

#include <QScreen>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace velmar {
namespace {

struct SizeCase {
    const char* name;
    QRect workArea;
    double storedWidth;
    double storedHeight;
    QSize minimum;
    QSize opening;
};

// Work areas: 1280 x 800 with a 32-px panel; 1920 x 1080 with a 30-px panel; 900 x 900 bare.
// A window needs the work area's height less 40 px for its frame.
const SizeCase cases[] = {
    {"laptopUnset", {0, 32, 1280, 768}, 0, 0, {800, 728}, {800, 728}},
    {"laptopStoredLarger", {0, 32, 1280, 768}, 1920, 1080, {800, 728}, {1280, 728}},
    {"laptopStoredSmaller", {0, 32, 1280, 768}, 900, 500, {800, 728}, {900, 728}},
    {"desktopUnset", {0, 0, 1920, 1050}, 0, 0, {800, 800}, {800, 800}},
    {"desktopStored", {0, 0, 1920, 1050}, 1400, 900, {800, 800}, {1400, 900}},
    {"desktopStoredTooSmall", {0, 0, 1920, 1050}, 300, 200, {800, 800}, {800, 800}},
    {"squareStoredLarger", {0, 0, 900, 900}, 1280, 860, {800, 800}, {900, 860}},
};

class WindowSizeTest : public ::testing::TestWithParam<SizeCase> {};

TEST_P(WindowSizeTest, OpensAtTheStoredSizeWithinTheWorkArea) {
    const SizeCase& c = GetParam();
    EXPECT_EQ(WindowSize::minimum(c.workArea), c.minimum);
    EXPECT_EQ(WindowSize::opening(c.storedWidth, c.storedHeight, c.workArea), c.opening);
    // The window with its frame fits the work area.
    EXPECT_LE(c.opening.height() + WindowSize::FRAME_ALLOWANCE, c.workArea.height());
    EXPECT_LE(c.opening.width(), c.workArea.width());
}

INSTANTIATE_TEST_SUITE_P(WorkAreas, WindowSizeTest, ::testing::ValuesIn(cases),
                         [](const auto& info) { return std::string(info.param.name); });

struct PlacementCase {
    const char* name;
    QRect workArea;
    QMargins frame;
    QSize wanted;
    QRect client;
};

// Frames: openbox's (1 px borders, a 20-px title bar, a 5-px bottom handle) and a 31-px title bar
// with 8-px borders. The client area is what fits the work area with the frame, the frame centred.
const PlacementCase placements[] = {
    // 1400 x 900 stored on a 1280 x 800 screen: the frame fills the screen.
    {"storedLargerThanTheScreen",
     {0, 0, 1280, 800},
     {1, 20, 1, 5},
     {1400, 900},
     {1, 20, 1278, 775}},
    // The 1280 x 760 that a 40-px allowance for the frame gave: 785 px high with its frame, at
    // (800 - 785) / 2 = 7.
    {"heightLessTheAllowance", {0, 0, 1280, 800}, {1, 20, 1, 5}, {1280, 760}, {1, 27, 1278, 760}},
    {"underAPanel", {0, 32, 1280, 768}, {1, 20, 1, 5}, {1920, 1080}, {1, 52, 1278, 743}},
    {"thickFrame", {0, 0, 1280, 800}, {8, 31, 8, 8}, {1400, 900}, {8, 31, 1264, 761}},
    // (1920 - 902) / 2 = 509 and (1050 - 725) / 2 = 162 for the frame.
    {"smallerThanTheScreen", {0, 0, 1920, 1050}, {1, 20, 1, 5}, {900, 700}, {510, 182, 900, 700}},
    {"secondScreen", {1920, 0, 1280, 800}, {1, 20, 1, 5}, {1280, 720}, {1921, 47, 1278, 720}},
};

class WindowPlacementTest : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(WindowPlacementTest, TheWindowWithItsFrameOpensInsideTheWorkArea) {
    const PlacementCase& c = GetParam();
    const QRect client = WindowSize::placement(c.wanted, c.workArea, c.frame);
    EXPECT_EQ(client, c.client);
    EXPECT_TRUE(c.workArea.contains(client.marginsAdded(c.frame)));
}

INSTANTIATE_TEST_SUITE_P(Frames, WindowPlacementTest, ::testing::ValuesIn(placements),
                         [](const auto& info) { return std::string(info.param.name); });

// However small the work area, the title bar and the left edge stay on the screen.
TEST(WindowPlacement, ASmallWorkAreaKeepsTheTitleBarOnTheScreen) {
    const QRect client =
        WindowSize::placement({1280, 720}, QRect(0, 0, 640, 480), QMargins(1, 20, 1, 5));
    EXPECT_EQ(client.topLeft(), QPoint(1, 20));
    EXPECT_EQ(client.size(), QSize(638, 455));
    EXPECT_EQ(WindowSize::placement({0, -5}, QRect(0, 0, 1, 1), QMargins(1, 20, 1, 5)).size(),
              QSize(1, 1));
}

// The window opens at the stored size, larger than the screen, with the frame guessed; once it is
// framed (the offscreen platform draws 2-px borders on every side, narrower than the guess allows
// for), it is placed again to lie inside the area with its real frame, its minimum size giving
// way.
TEST(ScreenFitTest, AFramedWindowIsPlacedAgainInsideTheArea) {
    QWidget window;
    const QRect area = window.screen()->availableGeometry();
    window.setMinimumSize(area.size() - QSize(0, WindowSize::FRAME_ALLOWANCE));
    new ScreenFit(window, area.size() + QSize(200, 100));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QCoreApplication::processEvents();
    const QRect client = window.geometry();
    const QRect framed = window.frameGeometry();
    ASSERT_NE(client, framed);
    const QMargins frame(client.left() - framed.left(), client.top() - framed.top(),
                         framed.right() - client.right(), framed.bottom() - client.bottom());
    EXPECT_EQ(framed, area);
    EXPECT_EQ(window.minimumWidth(), area.width() - frame.left() - frame.right());
    EXPECT_EQ(window.findChild<ScreenFit*>(), nullptr); // it has done its work

    // Moved later, as a user may, the window stays where it was put.
    window.move(area.topLeft() + QPoint(40, 40));
    QCoreApplication::processEvents();
    EXPECT_EQ(window.pos(), area.topLeft() + QPoint(40, 40));
}

TEST(WindowSizeSettings, TheSizeStoredAtTheLastCloseIsRead) {
    test::TemporarySettings settings;
    const QRect workArea(0, 0, 1920, 1050);
    EXPECT_EQ(WindowSize::openingFromSettings(workArea), QSize(800, 800));
    WindowSize::storeOpening(QSize(1500, 950));
    EXPECT_EQ(WindowSize::openingFromSettings(workArea), QSize(1500, 950));
    // The page's size the close stores besides, its height plus 60, is not read.
    PrefService::setDouble(QLatin1String("contextwidth"), 1400);
    PrefService::setDouble(QLatin1String("contextHeigth"), 960);
    EXPECT_EQ(WindowSize::openingFromSettings(workArea), QSize(1500, 950));
    // Whole numbers from an edited file are read too; a text counts as unset.
    PrefService::setInt(QLatin1String("WINDOW_OPENING_WIDTH"), 1000);
    EXPECT_EQ(WindowSize::openingFromSettings(workArea), QSize(1000, 950));
}

// Settings of a version that opened at the page's size of the last close: the 60 px the close
// added to its height are taken off.
TEST(WindowSizeSettings, SettingsWithOnlyThePageSizeOfTheLastCloseOpenAtThePageSize) {
    test::TemporarySettings settings;
    const QRect workArea(0, 0, 1920, 1050);
    PrefService::setDouble(QLatin1String("contextwidth"), 1500);
    PrefService::setDouble(QLatin1String("contextHeigth"), 950);
    EXPECT_EQ(WindowSize::openingFromSettings(workArea), QSize(1500, 890));
    PrefService::setInt(QLatin1String("contextwidth"), 1000);
    PrefService::setString(QLatin1String("contextHeigth"), QStringLiteral("high"));
    EXPECT_EQ(WindowSize::openingFromSettings(workArea), QSize(1000, 800));
    // A stored opening size of which one side is missing is not used.
    PrefService::setDouble(QLatin1String("WINDOW_OPENING_WIDTH"), 1200);
    EXPECT_EQ(WindowSize::openingFromSettings(workArea), QSize(1000, 800));
}

} // namespace
} // namespace velmar
