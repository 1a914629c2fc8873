#include "shell/ui/theme_switcher.h"

#include "shell/ui/readable_indicator_style.h"
#include "shell/ui/theme_transition.h"

#include <QApplication>
#include <QVBoxLayout>

namespace velmar {

ThemeSwitcher::ThemeSwitcher(const AppTheme& initialTheme, std::unique_ptr<QWidget> child,
                             TimerSource& timers, QWidget* parent)
    : QWidget(parent), _theme(initialTheme), _timers(timers) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(child.release());
    apply();
}

ThemeSwitcher* ThemeSwitcher::of(QWidget* context) {
    for (QWidget* widget = context; widget; widget = widget->parentWidget())
        if (auto* switcher = qobject_cast<ThemeSwitcher*>(widget))
            return switcher;
    return nullptr;
}

void ThemeSwitcher::switchTheme(const AppTheme& theme) {
    ThemeTransition::run(
        window(),
        [this, &theme] {
            _theme = theme;
            apply();
            emit themeSwitched();
        },
        _timers);
}

void ThemeSwitcher::apply() {
    // Application-wide, so that dialogs, toasts and other windows follow the theme too. The
    // palette first: a palette set under an application style sheet does not reach the widgets
    // inside scroll areas, while setting the style sheet afterwards polishes them all again.
    QApplication::setPalette(_theme.palette());
    // Qt repolishes a changed application style sheet again for every ancestor of a widget, some
    // fifteen times for the main page's deepest ones. Taken away and set anew, the sheet is
    // polished in two passes over the widgets, each widget once in each.
    if (!qApp->styleSheet().isEmpty())
        qApp->setStyleSheet(QString());
    // Without a style sheet the application's style is its own again: the first theme puts the
    // readable indicators over it, once for the program's life.
    if (!qobject_cast<ReadableIndicatorStyle*>(QApplication::style()))
        QApplication::setStyle(new ReadableIndicatorStyle(QApplication::style()->name()));
    qApp->setStyleSheet(_theme.styleSheet());
}

} // namespace velmar
