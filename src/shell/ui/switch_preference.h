#pragma once

#include "shell/ui/preference_row.h"

#include <QColor>

#include <functional>

namespace velmar {

class ToggleSwitch;

// A switch row bound to a bool setting. The key gets the default when the row is first shown.
// Turning the switch on stores true, calls onChange, then runs the onEnable callback; when that
// callback throws, false is stored again and its message shown in a snack bar (onDisable
// likewise with the values swapped).
class SwitchPreference : public PreferenceRow {
    Q_OBJECT
public:
    using Callback = std::function<void()>;

    SwitchPreference(const QString& title, QString prefKey, bool defaultValue, const QString& desc,
                     const QColor& primary, Callback onChange = {}, Callback onEnable = {},
                     Callback onDisable = {}, QWidget* parent = nullptr);

    // The stored value, or the default while the key is absent.
    bool shownValue() const;
    // The setting the switch stands for.
    const QString& prefKey() const { return _prefKey; }
    ToggleSwitch* toggle() const { return _switch; }

    void onEnable();
    void onDisable();

private:
    void change(bool value, const Callback& callback);
    void rebuild();

    QString _prefKey;
    bool _defaultValue;
    Callback _onChange;
    Callback _onEnable;
    Callback _onDisable;
    ToggleSwitch* _switch;
};

} // namespace velmar
