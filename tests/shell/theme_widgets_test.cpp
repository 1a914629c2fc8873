#include "shell/pref_service.h"
#include "shell/shell_keys.h"
#include "shell/theme_settings.h"
#include "shell/ui/restartable_root.h"
#include "shell/ui/start_up_wid.h"
#include "shell/ui/styled_scroll_view.h"
#include "shell/ui/theme_switcher.h"
#include "support/temporary_settings.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

namespace velmar {
namespace {

TEST(ThemeWidgetsTest, StartUpWidAppliesTheStoredThemeAndStoresLightWhenAbsent) {
    test::TemporarySettings settings;
    auto* content = new QLabel(QStringLiteral("page"));
    StartUpWid startUp{std::unique_ptr<QWidget>(content)};

    EXPECT_EQ(PrefService::getString(APPL_THEME), QStringLiteral("light"));
    EXPECT_EQ(ThemeSwitcher::of(content), startUp.themeSwitcher());
    EXPECT_EQ(startUp.themeSwitcher()->theme(), AppTheme::fromType(ThemeType::FlockGreen));
    QCoreApplication::processEvents(); // the palette reaches existing widgets by posted events
    EXPECT_EQ(content->palette().color(QPalette::Window), QColor(0xF5F7FD));
}

TEST(ThemeWidgetsTest, SwitchThemeAppliesAtOnceWithoutARestart) {
    test::TemporarySettings settings;
    auto* content = new QLabel(QStringLiteral("page"));
    StartUpWid startUp{std::unique_ptr<QWidget>(content)};
    int switched = 0;
    QObject::connect(startUp.themeSwitcher(), &ThemeSwitcher::themeSwitched, [&] { ++switched; });

    ThemeSwitcher::of(content)->switchTheme(ThemeSettings::toggleTheme(QStringLiteral("light")));
    EXPECT_EQ(switched, 1);
    EXPECT_TRUE(startUp.themeSwitcher()->theme().isDark);
    QCoreApplication::processEvents();
    EXPECT_EQ(content->palette().color(QPalette::Window), QColor(0x121212));
    EXPECT_EQ(content->palette().color(QPalette::Highlight), QColor(0x00A086));
}

TEST(ThemeWidgetsTest, ThemeReachesWidgetsInsideScrollViews) {
    test::TemporarySettings settings;
    PrefService::setString(APPL_THEME, QStringLiteral("dark"));
    auto* label = new QLabel(QStringLiteral("row"));
    StartUpWid startUp{std::make_unique<StyledScrollView>(label)};
    startUp.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(label->palette().color(QPalette::Window), QColor(0x121212));

    startUp.themeSwitcher()->switchTheme(ThemeSettings::pickAccent(3));
    QCoreApplication::processEvents();
    EXPECT_EQ(label->palette().color(QPalette::Highlight), QColor(0xFF9800));
}

TEST(ThemeWidgetsTest, RestartShowsTheThemeChosenSinceTheLastStart) {
    test::TemporarySettings settings;
    RestartableRoot root([] { return std::make_unique<StartUpWid>(std::make_unique<QLabel>()); });
    auto themeOf = [&root] {
        return static_cast<StartUpWid*>(root.content())->themeSwitcher()->theme();
    };
    EXPECT_FALSE(themeOf().isDark);

    PrefService::setString(APPL_THEME, QStringLiteral("dark"));
    PrefService::setInt(COLOR_PAR, 1);
    QPointer<QWidget> before = root.content();
    root.restart();
    QCoreApplication::processEvents();
    ASSERT_TRUE(before.isNull());

    EXPECT_TRUE(themeOf().isDark);
    EXPECT_EQ(themeOf().accent1, QColor(0xF44336));
    EXPECT_EQ(QApplication::palette().color(QPalette::Highlight), QColor(0xF44336));
}

} // namespace
} // namespace velmar
