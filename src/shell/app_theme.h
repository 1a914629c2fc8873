#pragma once

#include <QColor>
#include <QList>
#include <QPalette>
#include <QString>

namespace velmar {

// The two colour sets of the application.
enum class ThemeType { FlockGreen, FlockGreen_Dark };

// "ThemeType." followed by the value's name.
QString themeTypeName(ThemeType type);

// One colour set. Its accent1 may be replaced by a colour of Konstants::kcolors().
struct AppTheme {
    bool isDark = false;
    QColor bg1; // background
    QColor surface;
    QColor accent1;       // primary colour
    QColor accent1Darker; // primary container
    QColor accent2;       // secondary colour
    QColor greyWeak;      // text selection, scrollbar thumb
    QColor txt;           // text
    QColor accentTxt;     // text on accents

    static AppTheme fromType(ThemeType type);

    // The colour set as the widgets' palette and style sheet; ThemeSwitcher applies both.
    QPalette palette() const;
    QString styleSheet() const;

    bool operator==(const AppTheme&) const = default;
};

namespace Konstants {
// The accent colours the user may pick, indexed by the setting COLOR_PAR.
const QList<QColor>& kcolors();
} // namespace Konstants

namespace ColorUtils {
// The colour with its HSL lightness moved by amount (negative darkens) and clamped to 0..1; hue,
// saturation and opacity stay.
QColor shiftHsl(const QColor& color, double amount);
} // namespace ColorUtils

} // namespace velmar
