#pragma once

#include <QWidget>

#include <memory>

namespace velmar {

class ThemeSwitcher;

// The wrapper around the role's root view that applies the stored theme (APPL_THEME, "light"
// stored when absent, and the accent COLOR_PAR). It is built anew on every restart, so a restart
// shows the theme chosen since the last start.
class StartUpWid : public QWidget {
    Q_OBJECT
public:
    explicit StartUpWid(std::unique_ptr<QWidget> child, QWidget* parent = nullptr);

    ThemeSwitcher* themeSwitcher() const { return _themeSwitcher; }

private:
    ThemeSwitcher* _themeSwitcher;
};

} // namespace velmar
