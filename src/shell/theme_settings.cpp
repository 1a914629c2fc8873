/*
 * Turns the stored theme name and accent index into a colour set and writes changes back through
 * PrefService. Nothing is kept between calls. Stored and picked indexes pass the same range check
 * before they reach the colour table, and a change of theme resets the accent to -1.
 */
#include "shell/theme_settings.h"

#include "shell/pref_service.h"
#include "shell/shell_keys.h"

namespace velmar::ThemeSettings {

namespace {

constexpr int ownAccent = -1;

// Takes 64 bits so that a large stored number is refused before accentIndex() narrows it:
// 4294967296 would become 0 as an int and pass for the first colour.
bool isAccentIndex(qint64 index) {
    return index >= 0 && index < Konstants::kcolors().size();
}

AppTheme withAccent(ThemeType type, int index) {
    AppTheme theme = AppTheme::fromType(type);
    if (isAccentIndex(index))
        theme.accent1 = Konstants::kcolors().at(index);
    return theme;
}

} // namespace

ThemeType typeFor(const QString& themeName) {
    return themeName == QLatin1String(lightTheme) ? ThemeType::FlockGreen
                                                  : ThemeType::FlockGreen_Dark;
}

QString themeName() {
    // Asks for the raw value, since getString() gives nothing for another type as well, and that
    // value would then be overwritten.
    if (PrefService::get(APPL_THEME).isNull())
        PrefService::setString(APPL_THEME, QLatin1String(lightTheme));
    return currentThemeName();
}

QString currentThemeName() {
    return PrefService::getString(APPL_THEME).value_or(QLatin1String(lightTheme));
}

int accentIndex() {
    const std::optional<qint64> stored = PrefService::getInt(COLOR_PAR);
    return stored && isAccentIndex(*stored) ? static_cast<int>(*stored) : ownAccent;
}

AppTheme startupTheme() {
    return withAccent(typeFor(themeName()), accentIndex());
}

AppTheme chooseTheme(const QString& themeName) {
    PrefService::setInt(COLOR_PAR, ownAccent);
    return AppTheme::fromType(typeFor(themeName));
}

AppTheme toggleTheme(const QString& currentThemeName) {
    const QString next = currentThemeName == QLatin1String(lightTheme) ? QLatin1String(darkTheme)
                                                                       : QLatin1String(lightTheme);
    PrefService::setInt(COLOR_PAR, ownAccent);
    PrefService::setString(APPL_THEME, next);
    return AppTheme::fromType(typeFor(next));
}

AppTheme pickAccent(int index) {
    // Stored and shown alike: pickAccent(-5) stores -1 and returns the plain set.
    const int stored = isAccentIndex(index) ? index : ownAccent;
    PrefService::setInt(COLOR_PAR, stored);
    return withAccent(typeFor(themeName()), stored);
}

} // namespace velmar::ThemeSettings
