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

// The contrast ratio of two opaque colours, from 1 (alike) to 21 (black and white): the lighter
// one's relative luminance plus 0.05 over the darker one's plus 0.05, as accessibility guidelines
// measure it.
double contrastRatio(const QColor& a, const QColor& b);

// `color` made to stand out from `background` by at least `ratio`: darkened in lightness steps on
// a light background, lightened on a dark one, as far as black or white.
QColor standingOut(const QColor& color, const QColor& background, double ratio);

// Black or white, whichever reads better on `background`.
QColor textOn(const QColor& background);

// The least contrast a control's text, icon or mark keeps to what it is painted on, as the
// accessibility guidelines ask of the parts of a control a user must see.
inline constexpr double READABLE = 3.0;
// The least contrast a text keeps to what it is painted on, as the accessibility guidelines ask of
// text of normal size; hints and placeholders are text too.
inline constexpr double READABLE_TEXT = 4.5;

// `color` made to stand out by `ratio` from both backgrounds a control of `palette` sits on: the
// window's and the fields' surface. A colour that does already is returned as it is.
QColor standingOutOf(const QColor& color, const QPalette& palette, double ratio = READABLE);
} // namespace ColorUtils

// What marks the keyboard focus and the current entry of a menu: a mark must differ from what it
// replaces by 3:1 to be seen (the contrast accessibility guidelines ask of focus indicators).
namespace FocusMark {
inline constexpr double MIN_CONTRAST = ColorUtils::READABLE;
// The palette's highlight colour, made to stand out from the window's background and from the
// surface of its fields.
QColor colour(const QPalette& palette);
} // namespace FocusMark

} // namespace velmar
