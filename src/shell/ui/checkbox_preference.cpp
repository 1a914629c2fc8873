/*
 * The stored setting, not the box, holds the state: a click on the box and a tap on the row both
 * read it, write its opposite and then redraw the box from it.
 */
#include "shell/ui/checkbox_preference.h"

#include "shell/pref_service.h"

#include <QCheckBox>
#include <QSignalBlocker>

namespace velmar {

CheckboxPreference::CheckboxPreference(const QString& title, const QString& desc, QString prefKey,
                                       bool defaultValue, std::function<void()> onChange,
                                       QWidget* parent)
    : PreferenceRow(title, desc, parent), _prefKey(std::move(prefKey)), _defaultValue(defaultValue),
      _onChange(std::move(onChange)), _checkBox(new QCheckBox(this)) {
    setTrailing(_checkBox);
    // By the time clicked arrives the box has already flipped itself, so the choice rests on the
    // stored value. With no stored value and a default of true, the first click stores false.
    const auto toggle = [this] { shownValue() ? onDisable() : onEnable(); };
    connect(_checkBox, &QCheckBox::clicked, this, toggle);
    connect(this, &PreferenceRow::tapped, this, toggle);
    rebuild();
}

bool CheckboxPreference::shownValue() const {
    return PrefService::getBool(_prefKey).value_or(_defaultValue);
}

void CheckboxPreference::onEnable() {
    change(true);
}

void CheckboxPreference::onDisable() {
    change(false);
}

void CheckboxPreference::change(bool value) {
    PrefService::setBool(_prefKey, value);
    rebuild();
    if (_onChange)
        _onChange();
}

void CheckboxPreference::rebuild() {
    // setChecked emits toggled when the state changes; blocked, a redraw is not heard as a change.
    const QSignalBlocker blocker(_checkBox);
    _checkBox->setChecked(shownValue());
}

} // namespace velmar
