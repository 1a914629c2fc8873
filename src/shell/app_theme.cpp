/*
 * Turns a theme type into a set of colours, and that set into the palette and style sheet the
 * widgets use. The contrast functions below serve both the palette and the focus mark: standingOut
 * shifts a colour's lightness with shiftHsl until contrastRatio reports the wanted ratio. The
 * focus mark takes its colour from a finished palette, so it follows whatever accent that palette
 * was built with. The functions keep no state between calls apart from the constant list of accent
 * colours.
 */
#include "shell/app_theme.h"

#include <algorithm>
#include <cmath>

namespace velmar {

QString themeTypeName(ThemeType type) {
    return type == ThemeType::FlockGreen ? QStringLiteral("ThemeType.FlockGreen")
                                         : QStringLiteral("ThemeType.FlockGreen_Dark");
}

// The six-digit values go through QColor's QRgb constructor, which ignores the alpha byte, so
// these colours are opaque.
AppTheme AppTheme::fromType(ThemeType type) {
    if (type == ThemeType::FlockGreen_Dark)
        return AppTheme{.isDark = true,
                        .bg1 = QColor(0x121212),
                        .surface = QColor(0x252525),
                        .accent1 = QColor(0x00A086),
                        .accent1Darker = QColor(0x00CAA5),
                        .accent2 = QColor(0xF19E46),
                        .greyWeak = QColor(0xA8B3B0),
                        .txt = Qt::white,
                        .accentTxt = Qt::black};
    return AppTheme{.isDark = false,
                    .bg1 = QColor(0xF5F7FD),
                    .surface = Qt::white,
                    .accent1 = QColor(0x9DB7EE),
                    .accent1Darker = QColor(0x006B5A),
                    .accent2 = QColor(0xF09433),
                    .greyWeak = QColor(0x909F9C),
                    .txt = Qt::black,
                    .accentTxt = Qt::white};
}

QPalette AppTheme::palette() const {
    // Weak texts (descriptions, hints, placeholders) in greyWeak, darkened where it would not
    // read as text on the light set's background and surface.
    const QColor weakText =
        ColorUtils::standingOut(ColorUtils::standingOut(greyWeak, bg1, ColorUtils::READABLE_TEXT),
                                surface, ColorUtils::READABLE_TEXT);
    // In the light set greyWeak reaches only about 2.6:1 against bg1 and is darkened; in the dark
    // set it has about 7:1 against the surface and stays as it is.
    QPalette palette;
    // setColor without a group writes the active, inactive and disabled groups alike, so the
    // greying of disabled texts has to come after these calls or it would be overwritten.
    palette.setColor(QPalette::Window, bg1);
    palette.setColor(QPalette::WindowText, txt);
    palette.setColor(QPalette::Base, surface);
    palette.setColor(QPalette::AlternateBase, bg1);
    palette.setColor(QPalette::Text, txt);
    palette.setColor(QPalette::Button, surface);
    palette.setColor(QPalette::ButtonText, txt);
    palette.setColor(QPalette::ToolTipBase, surface);
    palette.setColor(QPalette::ToolTipText, txt);
    palette.setColor(QPalette::PlaceholderText, weakText);
    // Selected items, checked boxes and switches take the primary colour.
    palette.setColor(QPalette::Highlight, accent1);
    palette.setColor(QPalette::HighlightedText, accentTxt);
    palette.setColor(QPalette::Link, accent1);
    // Disabled controls and menu entries: their text greyed as their icons are.
    for (const QPalette::ColorRole role :
         {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, greyWeak);
    return palette;
}

// The three colours are filled in by one arg() call; txt serves twice, for selected text and for
// the unfocused underline.
QString AppTheme::styleSheet() const {
    // Text fields: one thin underline with rounded top corners, in the text colour, in the
    // primary colour while the field has focus; selected text in greyWeak.
    return QStringLiteral("QLineEdit, QTextEdit, QPlainTextEdit { selection-background-color: %1; "
                          "selection-color: %2; }\n"
                          "QLineEdit { border: none; border-bottom: 1px solid %2; "
                          "border-top-left-radius: 4px; border-top-right-radius: 4px; "
                          "background: transparent; }\n"
                          "QLineEdit:focus { border-bottom: 2px solid %3; }")
        .arg(greyWeak.name(), txt.name(), accent1.name());
}

namespace Konstants {

// The list is built at the first call and shared afterwards. Since a setting holds an index into
// it, reordering or removing entries would change the colour a stored index selects; valid indexes
// are 0 to 25.
const QList<QColor>& kcolors() {
    static const QList<QColor> colours{
        QColor(0x9DB7EE), QColor(0xF44336), QColor(0xFF5252), QColor(0xFF9800), QColor(0xFFAB40),
        QColor(0xFF5722), QColor(0xFFEB3B), QColor(0x330066), QColor(0x660066), QColor(0x9D45BD),
        QColor(0xB2C1D1), QColor(0x4CAF50), QColor(0x0AB873), QColor(0xB0DF04), QColor(0x555C5F),
        QColor(0x37748E), QColor(0x07425B), QColor(0xBAD4DF), QColor(0x034A2E), QColor(0x587368),
        QColor(0x708D6B), QColor(0x8DAAB6), QColor(0x006666), QColor(0x66A3A3), QColor(0xC199C1),
        QColor(0x666600)};
    return colours;
}

} // namespace Konstants

namespace ColorUtils {

// The clamp matters because fromHslF rejects a lightness outside 0..1 and gives an invalid colour.
// A grey has hue -1, which fromHslF accepts, so greys stay grey.
QColor shiftHsl(const QColor& color, double amount) {
    const QColor hsl = color.toHsl();
    const double lightness = std::clamp(hsl.lightnessF() + amount, 0.0, 1.0);
    return QColor::fromHslF(hsl.hslHueF(), hsl.hslSaturationF(), lightness, hsl.alphaF());
}

// Symmetric in its arguments: black and white give 1.05 / 0.05 = 21 in either order. Opacity is
// not taken into account.
double contrastRatio(const QColor& a, const QColor& b) {
    const auto luminance = [](const QColor& colour) {
        // Undoes the sRGB encoding of a channel, linear near black and a power curve above,
        // because luminance is a weighted sum of linear light.
        const auto linear = [](double channel) {
            return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) +
               0.0722 * linear(colour.blueF());
    };
    const double first = luminance(a);
    const double second = luminance(b);
    return (std::max(first, second) + 0.05) / (std::min(first, second) + 0.05);
}

// The direction depends on the background alone. Fifty steps of 0.02 span the whole lightness
// range, so the loop ends at black or white even when the ratio cannot be reached. White on white
// with ratio 3 takes 21 steps and stops at lightness 0.58, about 3.04:1.
QColor standingOut(const QColor& color, const QColor& background, double ratio) {
    const double step = background.lightnessF() > 0.5 ? -0.02 : 0.02;
    QColor shown = color;
    for (int steps = 0; steps < 50 && contrastRatio(shown, background) < ratio; ++steps)
        shown = shiftHsl(shown, step);
    return shown;
}

// Black wins ties and any background whose luminance is above about 0.18, so a medium tone such as
// 0x9DB7EE (about 0.47) gets black text.
QColor textOn(const QColor& background) {
    return contrastRatio(Qt::black, background) >= contrastRatio(Qt::white, background)
               ? QColor(Qt::black)
               : QColor(Qt::white);
}

QColor standingOutOf(const QColor& color, const QPalette& palette, double ratio) {
    // Against the window's background and the fields' surface, whichever is nearer to it first.
    const QColor window = palette.color(QPalette::Window);
    const QColor base = palette.color(QPalette::Base);
    // The background with the lower contrast needs the larger shift, so handling it first often
    // leaves the second pass nothing to do. The light set's accent1 has about 1.9:1 against the
    // window and 2.0:1 against the surface, so the window comes first.
    const QColor nearer = contrastRatio(color, window) < contrastRatio(color, base) ? window : base;
    const QColor shown = standingOut(color, nearer, ratio);
    // This keeps the first result only while both backgrounds lie on the same side of lightness
    // 0.5, as in both colour sets; otherwise this pass could shift the colour back.
    return standingOut(shown, nearer == window ? base : window, ratio);
}

} // namespace ColorUtils

namespace FocusMark {

QColor colour(const QPalette& palette) {
    return ColorUtils::standingOutOf(palette.color(QPalette::Highlight), palette, MIN_CONTRAST);
}

} // namespace FocusMark

} // namespace velmar
