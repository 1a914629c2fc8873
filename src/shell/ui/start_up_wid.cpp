#include "shell/ui/start_up_wid.h"

#include "shell/theme_settings.h"
#include "shell/ui/theme_switcher.h"

#include <QVBoxLayout>

namespace velmar {

StartUpWid::StartUpWid(std::unique_ptr<QWidget> child, QWidget* parent)
    : QWidget(parent),
      _themeSwitcher(new ThemeSwitcher(ThemeSettings::startupTheme(), std::move(child), this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_themeSwitcher);
}

} // namespace velmar
