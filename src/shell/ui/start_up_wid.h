#pragma once

#include "shell/timer_source.h"

#include <QWidget>

#include <memory>

namespace velmar {

class PreferencesSwitcher;
class ThemeSwitcher;

// The wrapper around the role's root view that applies the stored theme (APPL_THEME, "light"
// stored when absent, and the accent COLOR_PAR). It holds, outermost first, the
// PreferencesSwitcher and the ThemeSwitcher, whose switches cross-fade in 200 ms by `timers`. It
// is built anew on every restart, so a restart shows the theme chosen since the last start.
class StartUpWid : public QWidget {
    Q_OBJECT
public:
    explicit StartUpWid(std::unique_ptr<QWidget> child, TimerSource& timers = TimerSource::system(),
                        QWidget* parent = nullptr);

    PreferencesSwitcher* preferencesSwitcher() const { return _preferencesSwitcher; }
    ThemeSwitcher* themeSwitcher() const { return _themeSwitcher; }

private:
    ThemeSwitcher* _themeSwitcher;
    PreferencesSwitcher* _preferencesSwitcher;
};

} // namespace velmar
