/*
 * Keeps a toggle and a stored bool in step: a flip of the switch or a tap on the row goes through
 * change(), which writes the setting first and then sets the switch from it. The stored value, not
 * the switch, decides which way a row tap goes.
 */
#include "shell/ui/switch_preference.h"

#include "shell/pref_service.h"
#include "shell/ui/snack_bar.h"
#include "shell/ui/toggle_switch.h"

#include <QSignalBlocker>

namespace velmar {

SwitchPreference::SwitchPreference(const QString& title, QString prefKey, bool defaultValue,
                                   const QString& desc, const QColor& primary, Callback onChange,
                                   Callback onEnable, Callback onDisable, QWidget* parent)
    : PreferenceRow(title, desc, parent), _prefKey(std::move(prefKey)), _defaultValue(defaultValue),
      _onChange(std::move(onChange)), _onEnable(std::move(onEnable)),
      _onDisable(std::move(onDisable)), _switch(new ToggleSwitch(primary, this)) {
    // Writes the default only for an absent key, so a stored false survives a default of true.
    if (PrefService::get(_prefKey).isNull())
        PrefService::setBool(_prefKey, _defaultValue);
    setTrailing(_switch);
    connect(_switch, &ToggleSwitch::toggled, this,
            [this](bool on) { on ? this->onEnable() : this->onDisable(); });
    connect(this, &PreferenceRow::tapped, this,
            [this] { shownValue() ? this->onDisable() : this->onEnable(); });
    rebuild();
}

bool SwitchPreference::shownValue() const {
    return PrefService::getBool(_prefKey).value_or(_defaultValue);
}

void SwitchPreference::onEnable() {
    change(true, _onEnable);
}

void SwitchPreference::onDisable() {
    change(false, _onDisable);
}

void SwitchPreference::change(bool value, const Callback& callback) {
    PrefService::setBool(_prefKey, value);
    rebuild();
    if (_onChange)
        _onChange();
    if (!callback)
        return;
    // _onChange has run by now and is not called again when a throwing callback puts the opposite
    // value back.
    try {
        callback();
    } catch (const std::exception& failure) {
        PrefService::setBool(_prefKey, !value);
        rebuild();
        SnackBar::showError(this, QString::fromUtf8(failure.what()));
    }
}

void SwitchPreference::rebuild() {
    // Without the blocker, setChecked would emit toggled on a changed state and enter change()
    // again.
    const QSignalBlocker blocker(_switch);
    _switch->setChecked(shownValue());
}

} // namespace velmar
