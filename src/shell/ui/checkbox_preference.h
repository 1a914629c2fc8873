#pragma once

#include "shell/ui/preference_row.h"

#include <functional>

class QCheckBox;

namespace velmar {

// A checkbox row bound to a bool setting. Unlike the switch it never stores its default: the key
// stays absent, and its readers see none, until the user changes the box.
class CheckboxPreference : public PreferenceRow {
    Q_OBJECT
public:
    CheckboxPreference(const QString& title, const QString& desc, QString prefKey,
                       bool defaultValue, std::function<void()> onChange,
                       QWidget* parent = nullptr);

    bool shownValue() const;
    // The setting the box stands for.
    const QString& prefKey() const { return _prefKey; }
    QCheckBox* checkBox() const { return _checkBox; }

    // Store true or false, show it, then call onChange.
    void onEnable();
    void onDisable();

private:
    void change(bool value);
    void rebuild();

    QString _prefKey;
    bool _defaultValue;
    std::function<void()> _onChange;
    QCheckBox* _checkBox;
};

} // namespace velmar
