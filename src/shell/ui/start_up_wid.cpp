/*
 * Nests the given child in a ThemeSwitcher and that in a PreferencesSwitcher, which fills the
 * wrapper without margins.
 */
#include "shell/ui/start_up_wid.h"

#include "shell/theme_settings.h"
#include "shell/ui/preferences_switcher.h"
#include "shell/ui/theme_switcher.h"

#include <QVBoxLayout>

namespace velmar {

// Members initialize in declaration order: _themeSwitcher must precede _preferencesSwitcher, whose
// initializer hands over its ownership.
StartUpWid::StartUpWid(std::unique_ptr<QWidget> child, TimerSource& timers, QWidget* parent)
    : QWidget(parent),
      _themeSwitcher(new ThemeSwitcher(ThemeSettings::startupTheme(), std::move(child), timers)),
      _preferencesSwitcher(
          new PreferencesSwitcher(std::unique_ptr<QWidget>(_themeSwitcher), this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_preferencesSwitcher);
}

} // namespace velmar
