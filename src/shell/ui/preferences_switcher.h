#pragma once

#include <QWidget>

#include <memory>

namespace velmar {

// The outermost holder of a role's view, around the ThemeSwitcher. It carries no settings, only
// a text that is always empty; views below find it with of().
class PreferencesSwitcher : public QWidget {
    Q_OBJECT
public:
    explicit PreferencesSwitcher(std::unique_ptr<QWidget> child, QWidget* parent = nullptr);

    // The nearest PreferencesSwitcher above context (context itself included), or nullptr.
    static PreferencesSwitcher* of(QWidget* context);

    const QString& text() const { return _text; }

private:
    QString _text;
};

} // namespace velmar
