#pragma once

#include <QProxyStyle>

namespace velmar {

// The application's style with radio buttons and check boxes whose marks read 3:1 on both colour
// sets: the base styles draw the indicators' outline in the window colour darkened, which all but
// vanishes on the dark set's near-black window. An empty indicator is a ring or box in the weak
// text's grey; a chosen one is filled with the theme's primary colour, which a rim of the same hue
// that reads on the window makes visible where the primary itself does not (the light set's pale
// primary). The check mark takes black or white, whichever reads on the primary.
// ThemeSwitcher installs it under the application's style sheet.
class ReadableIndicatorStyle : public QProxyStyle {
    Q_OBJECT
public:
    // Over a new instance of the style called `baseStyleName` (the application's own style).
    explicit ReadableIndicatorStyle(const QString& baseStyleName);

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
};

} // namespace velmar
