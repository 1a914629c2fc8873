#include "shell/pref_service.h"
#include "shell/shell_keys.h"
#include "shell/window_size.h"
#include "support/temporary_settings.h"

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
