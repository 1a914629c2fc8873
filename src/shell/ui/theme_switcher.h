#pragma once

#include "shell/app_theme.h"
#include "shell/timer_source.h"

#include <QWidget>

#include <memory>

namespace velmar {

// Holds the application's current theme above the role's root view and applies it, so that the
// theme can be switched live, without a restart: a shown window cross-fades from the old look to
// the new one in 200 ms (ThemeTransition). The application's palette and style sheet belong to
// it.
class ThemeSwitcher : public QWidget {
    Q_OBJECT
public:
    ThemeSwitcher(const AppTheme& initialTheme, std::unique_ptr<QWidget> child,
                  TimerSource& timers = TimerSource::system(), QWidget* parent = nullptr);

    // The nearest ThemeSwitcher above context (context itself included), or nullptr. Widgets
    // that colour themselves by the theme connect to themeSwitched().
    static ThemeSwitcher* of(QWidget* context);

    const AppTheme& theme() const { return _theme; }

    // Makes theme the current one and applies it to every widget of the application, fading the
    // old look of this widget's window out over the new one.
    void switchTheme(const AppTheme& theme);

signals:
    void themeSwitched();

private:
    void apply();

    AppTheme _theme;
    TimerSource& _timers;
};

} // namespace velmar
