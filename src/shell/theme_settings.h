#pragma once

#include "shell/app_theme.h"

#include <QString>

namespace velmar {

// The theme settings APPL_THEME and COLOR_PAR and the operations that change them. Each returns
// the colour set to switch to (ThemeSwitcher applies it).
namespace ThemeSettings {

inline constexpr auto lightTheme = "light";
inline constexpr auto darkTheme = "dark";

// FlockGreen for "light", FlockGreen_Dark for anything else.
ThemeType typeFor(const QString& themeName);

// APPL_THEME; "light" is stored and returned when the key is absent. A value of another type
// (a hand-edited settings file) reads as "light" and is left as it is.
QString themeName();

// APPL_THEME as the toast and the scrollbar read it: "light" when absent, nothing stored.
QString currentThemeName();

// COLOR_PAR as an index into Konstants::kcolors(), or -1 for the colour set's own accent. An
// absent key, a value of another type or an index outside the table count as -1.
int accentIndex();

// The colour set the program starts with (on every build of StartUpWid): the set of the stored
// theme, with the stored accent as accent1.
AppTheme startupTheme();

// Light or dark chosen on the settings page (the radio rows store APPL_THEME themselves): the
// plain colour set, and COLOR_PAR := -1.
AppTheme chooseTheme(const QString& themeName);

// The app bar's toggle: the set opposite to currentThemeName; stores it in APPL_THEME and
// COLOR_PAR := -1.
AppTheme toggleTheme(const QString& currentThemeName);

// An accent picked from Konstants::kcolors(): the stored theme's set with that accent; stores the
// index in COLOR_PAR. An index outside the table picks the set's own accent (-1).
AppTheme pickAccent(int index);

} // namespace ThemeSettings

} // namespace velmar
