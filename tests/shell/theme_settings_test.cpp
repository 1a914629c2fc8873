/*
 * Pins how a stored theme name and accent index become an AppTheme, and how that theme turns into
 * a palette that stays legible. The settings tests put values under APPL_THEME and COLOR_PAR, call
 * ThemeSettings, then check both the returned theme and what the store holds afterwards, since
 * those calls may write as well as read. A TemporarySettings has to exist before the first
 * PrefService call of a test. The colour tests need no store: they build a set with
 * AppTheme::fromType and measure it through ColorUtils and FocusMark.
 */
#include "shell/pref_service.h"
#include "shell/shell_keys.h"
#include "shell/theme_settings.h"
#include "support/temporary_settings.h"

#include <gtest/gtest.h>

namespace velmar {
namespace {

using test::TemporarySettings;

TEST(ThemeSettingsTest, EmptySettingsStartLightWithOwnAccentAndStoreLight) {
    TemporarySettings settings;
    const AppTheme theme = ThemeSettings::startupTheme();

    EXPECT_EQ(theme, AppTheme::fromType(ThemeType::FlockGreen));
    // This is also entry 0 of the accent table, so the colour alone does not tell the set's own
    // accent from a stored index 0.
    EXPECT_EQ(theme.accent1, QColor(0x9DB7EE));
    EXPECT_EQ(PrefService::getString(APPL_THEME), QStringLiteral("light"));
    // Only the theme name gets a default written; reading the accent must leave its key absent.
    EXPECT_FALSE(PrefService::get(COLOR_PAR).isValid());

    settings.reload(); // the stored "light" is in the file too
    EXPECT_EQ(PrefService::getString(APPL_THEME), QStringLiteral("light"));
}

TEST(ThemeSettingsTest, DarkThemeWithAccentOneHasMaterialRedPrimary) {
    TemporarySettings settings;
    PrefService::setString(APPL_THEME, QStringLiteral("dark"));
    PrefService::setInt(COLOR_PAR, 1);

    // The expected theme is the dark set with accent1 alone replaced: a picked accent does not
    // bring its own accent1Darker or text colours.
    AppTheme expected = AppTheme::fromType(ThemeType::FlockGreen_Dark);
    expected.accent1 = QColor(0xF44336);
    EXPECT_EQ(ThemeSettings::startupTheme(), expected);
    EXPECT_EQ(ThemeSettings::startupTheme().palette().color(QPalette::Highlight), QColor(0xF44336));
}

TEST(ThemeSettingsTest, AccentOutsideTheTableCountsAsOwnAccent) {
    TemporarySettings settings;
    // The table's indices run from 0 to 25, so 26 is the first one past the end and -1 is the
    // value that a theme change stores.
    for (const qint64 stored : {-1LL, -2LL, 26LL, 1000LL}) {
        PrefService::setInt(COLOR_PAR, stored);
        EXPECT_EQ(ThemeSettings::accentIndex(), -1) << stored;
        EXPECT_EQ(ThemeSettings::startupTheme(), AppTheme::fromType(ThemeType::FlockGreen))
            << stored;
        EXPECT_EQ(PrefService::getInt(COLOR_PAR), stored) << "the stored value is left alone";
    }
    // Both ends of the valid range are used as they are, which catches a bounds check that is off
    // by one.
    for (const qint64 stored : {0LL, 25LL}) {
        PrefService::setInt(COLOR_PAR, stored);
        EXPECT_EQ(ThemeSettings::accentIndex(), stored);
        EXPECT_EQ(ThemeSettings::startupTheme().accent1, Konstants::kcolors().at(stored));
    }
    // The text would parse as 3, a valid index, so it is the stored type that rules it out.
    PrefService::setString(COLOR_PAR, QStringLiteral("3"));
    EXPECT_EQ(ThemeSettings::accentIndex(), -1) << "a text is not an index";
}

TEST(ThemeSettingsTest, ThemeOfAnotherTypeReadsAsLightWithoutCrashing) {
    TemporarySettings settings;
    // A missing name is replaced by "light" in the store, but a value of the wrong type is only
    // read as light and stays as it was.
    PrefService::setInt(APPL_THEME, 1);
    EXPECT_EQ(ThemeSettings::startupTheme(), AppTheme::fromType(ThemeType::FlockGreen));
    EXPECT_EQ(PrefService::getInt(APPL_THEME), 1);
}

TEST(ThemeSettingsTest, AnyThemeNameButLightIsTheDarkSet) {
    EXPECT_EQ(ThemeSettings::typeFor(QStringLiteral("light")), ThemeType::FlockGreen);
    EXPECT_EQ(ThemeSettings::typeFor(QStringLiteral("dark")), ThemeType::FlockGreen_Dark);
    // The comparison is case-sensitive and "light" is the one name that gives the light set, so an
    // unknown text falls to dark, whereas a missing or non-text value falls to light.
    EXPECT_EQ(ThemeSettings::typeFor(QStringLiteral("Light")), ThemeType::FlockGreen_Dark);
}

TEST(ThemeSettingsTest, PickingAnAccentThenSwitchingThemeResetsTheAccent) {
    TemporarySettings settings;
    // No theme name is stored yet, so the accent is laid over the light set; the call both saves
    // the index and returns the finished theme.
    const AppTheme picked = ThemeSettings::pickAccent(12);
    EXPECT_EQ(picked.accent1, QColor(0x0AB873));
    EXPECT_FALSE(picked.isDark);
    EXPECT_EQ(PrefService::getInt(COLOR_PAR), 12);

    EXPECT_EQ(ThemeSettings::chooseTheme(QStringLiteral("dark")),
              AppTheme::fromType(ThemeType::FlockGreen_Dark));
    // The reset writes -1 instead of removing the key, and accentIndex() reads that as the set's
    // own accent.
    EXPECT_EQ(PrefService::getInt(COLOR_PAR), -1);
}

TEST(ThemeSettingsTest, ToggleSwitchesToTheOppositeSetAndStoresIt) {
    TemporarySettings settings;
    PrefService::setInt(COLOR_PAR, 4);
    // The argument names the theme to leave, not the one to enter: "light" gives the dark set.
    EXPECT_TRUE(ThemeSettings::toggleTheme(QStringLiteral("light")).isDark);
    EXPECT_EQ(PrefService::getString(APPL_THEME), QStringLiteral("dark"));
    EXPECT_EQ(PrefService::getInt(COLOR_PAR), -1);

    EXPECT_FALSE(ThemeSettings::toggleTheme(QStringLiteral("dark")).isDark);
    EXPECT_EQ(PrefService::getString(APPL_THEME), QStringLiteral("light"));
}

TEST(AppThemeTest, ColourSetsHoldTheirExactColours) {
    const AppTheme light = AppTheme::fromType(ThemeType::FlockGreen);
    EXPECT_EQ(light.bg1, QColor(0xF5F7FD));
    EXPECT_EQ(light.surface, QColor(0xFFFFFF));
    EXPECT_EQ(light.accent1Darker, QColor(0x006B5A));
    EXPECT_EQ(light.accent2, QColor(0xF09433));
    EXPECT_EQ(light.greyWeak, QColor(0x909F9C));
    EXPECT_EQ(light.txt, QColor(Qt::black));
    EXPECT_EQ(light.accentTxt, QColor(0xFFFFFF));

    const AppTheme dark = AppTheme::fromType(ThemeType::FlockGreen_Dark);
    EXPECT_TRUE(dark.isDark);
    EXPECT_EQ(dark.bg1, QColor(0x121212));
    EXPECT_EQ(dark.surface, QColor(0x252525));
    EXPECT_EQ(dark.accent1, QColor(0x00A086));
    EXPECT_EQ(dark.accent1Darker, QColor(0x00CAA5));
    EXPECT_EQ(dark.accent2, QColor(0xF19E46));
    EXPECT_EQ(dark.greyWeak, QColor(0xA8B3B0));
    // The two text colours swap between the sets: black text with white on the accent in light,
    // white text with black on the accent in dark.
    EXPECT_EQ(dark.txt, QColor(0xFFFFFF));
    EXPECT_EQ(dark.accentTxt, QColor(Qt::black));

    EXPECT_EQ(dark.palette().color(QPalette::Window), QColor(0x121212));
    EXPECT_EQ(dark.palette().color(QPalette::Base), QColor(0x252525));
    EXPECT_EQ(themeTypeName(ThemeType::FlockGreen_Dark),
              QStringLiteral("ThemeType.FlockGreen_Dark"));
}

TEST(AppThemeTest, AccentTableHasTwentySixColours) {
    const auto& colours = Konstants::kcolors();
    // The at() calls below need an index inside the table, so a wrong size ends the test here.
    ASSERT_EQ(colours.size(), 26);
    EXPECT_EQ(colours.at(0), QColor(0x9DB7EE));
    EXPECT_EQ(colours.at(6), QColor(0xFFEB3B));
    EXPECT_EQ(colours.at(13), QColor(0xB0DF04));
    EXPECT_EQ(colours.at(25), QColor(0x666600));
}

TEST(ColorUtilsTest, ShiftHslMovesLightnessAndClamps) {
    const QColor dim = QColor::fromHslF(0.3, 0.5, 0.1);
    // 0.1 - 0.2 would be -0.1, outside the 0.0 to 1.0 that QColor accepts for lightness, so the
    // result has to stop at 0.
    const QColor darkened = ColorUtils::shiftHsl(dim, -0.2);
    EXPECT_DOUBLE_EQ(darkened.lightnessF(), 0.0);

    const QColor accent = QColor(0xF09433);
    const QColor lighter = ColorUtils::shiftHsl(accent, 0.1);
    // QColor keeps its components as 16-bit integers, so converting to HSL and back loses a little
    // and exact equality would be too strict.
    EXPECT_NEAR(lighter.lightnessF(), accent.lightnessF() + 0.1, 1e-3);
    EXPECT_NEAR(lighter.hslHueF(), accent.hslHueF(), 1e-3);
    EXPECT_NEAR(lighter.hslSaturationF(), accent.hslSaturationF(), 1e-3);

    QColor translucent = Qt::gray;
    translucent.setAlphaF(0.5);
    EXPECT_NEAR(ColorUtils::shiftHsl(translucent, 2.0).lightnessF(), 1.0, 1e-6);
    // Alpha is not one of the three HSL parts, so the shift has to carry it over separately.
    EXPECT_NEAR(ColorUtils::shiftHsl(translucent, 2.0).alphaF(), 0.5, 1e-3);
}

// Contrast ratios worked out by hand from the relative luminance: white 1.0, black 0.0, #9DB7EE
// 0.472, #F5F7FD 0.927, #121212 0.006, #00A086 0.268.
TEST(ColorUtilsTest, ContrastRatioIsTheLuminanceRatioOfTheTwoColours) {
    // (1.0 + 0.05) / (0.0 + 0.05) = 21, and the lighter colour always goes on top, so swapping the
    // arguments changes nothing.
    EXPECT_NEAR(ColorUtils::contrastRatio(Qt::black, Qt::white), 21.0, 1e-6);
    EXPECT_NEAR(ColorUtils::contrastRatio(Qt::white, Qt::black), 21.0, 1e-6);
    EXPECT_NEAR(ColorUtils::contrastRatio(QColor(0x9DB7EE), QColor(0xF5F7FD)), 1.88, 0.02);
    // (0.268 + 0.05) / (0.006 + 0.05) is about 5.7.
    EXPECT_NEAR(ColorUtils::contrastRatio(QColor(0x00A086), QColor(0x121212)), 5.7, 0.05);
    // Black reaches about 10.4:1 on this blue and white only about 2:1.
    EXPECT_EQ(ColorUtils::textOn(QColor(0x9DB7EE)), QColor(Qt::black));
    EXPECT_EQ(ColorUtils::textOn(QColor(0x252525)), QColor(Qt::white));
}

// The focus mark of each colour set, and of each accent the user may pick, stands out from the
// background and from the fields' surface by 3:1: the light set's pale primary is darkened (keeping
// its hue), the dark set's primary is kept as it already stands out.
TEST(ColorUtilsTest, TheFocusMarkStandsOutOfEveryBackground) {
    const AppTheme light = AppTheme::fromType(ThemeType::FlockGreen);
    const QColor lightMark = FocusMark::colour(light.palette());
    EXPECT_GE(ColorUtils::contrastRatio(lightMark, light.bg1), 3.0);
    EXPECT_GE(ColorUtils::contrastRatio(lightMark, light.surface), 3.0);
    EXPECT_LT(ColorUtils::contrastRatio(lightMark, light.bg1), 3.5) << "no darker than it must";
    EXPECT_NEAR(lightMark.hslHueF(), light.accent1.hslHueF(), 0.01);
    const AppTheme dark = AppTheme::fromType(ThemeType::FlockGreen_Dark);
    EXPECT_EQ(FocusMark::colour(dark.palette()), dark.accent1);
    for (const ThemeType type : {ThemeType::FlockGreen, ThemeType::FlockGreen_Dark})
        for (const QColor& accent : Konstants::kcolors()) {
            AppTheme theme = AppTheme::fromType(type);
            // The accent must be set before palette() is called, as the mark is worked out from
            // the palette and not from the theme.
            theme.accent1 = accent;
            const QColor mark = FocusMark::colour(theme.palette());
            EXPECT_GE(ColorUtils::contrastRatio(mark, theme.bg1), 3.0)
                << accent.name().toStdString();
            EXPECT_GE(ColorUtils::contrastRatio(mark, theme.surface), 3.0)
                << accent.name().toStdString();
        }
}

// Descriptions, hints and placeholders use the palette's weak text: greyWeak, darkened in the light
// set, where greyWeak reads at about 2.6:1 on the background, until it reads as text, 4.5:1, on
// the background and on the fields' surface; the dark set's greyWeak reads already and is kept.
TEST(ColorUtilsTest, TheWeakTextReadsOnTheBackgroundAndTheSurface) {
    for (const ThemeType type : {ThemeType::FlockGreen, ThemeType::FlockGreen_Dark}) {
        const AppTheme theme = AppTheme::fromType(type);
        const QColor weak = theme.palette().color(QPalette::PlaceholderText);
        SCOPED_TRACE(themeTypeName(type).toStdString());
        EXPECT_GE(ColorUtils::contrastRatio(weak, theme.bg1), 4.5);
        EXPECT_GE(ColorUtils::contrastRatio(weak, theme.surface), 4.5);
        EXPECT_NEAR(weak.hslHueF(), theme.greyWeak.hslHueF(), 0.01);
    }
    const AppTheme dark = AppTheme::fromType(ThemeType::FlockGreen_Dark);
    EXPECT_EQ(dark.palette().color(QPalette::PlaceholderText), dark.greyWeak);
}

} // namespace
} // namespace velmar
