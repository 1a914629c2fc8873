/*
 * Keeps a theme radio button in step with the stored theme value. A click on the button and a tap
 * on the row both go through onChange, which writes the store before the rows read it again. The
 * button's own state is never the source: rebuild() sets it from the store.
 */
#include "shell/ui/radio_preference.h"

#include "shell/pref_service.h"
#include "shell/shell_keys.h"

#include <QDebug>
#include <QPointer>
#include <QRadioButton>
#include <QSignalBlocker>

namespace velmar {

RadioPreference::RadioPreference(const QString& title, QString radioValue, bool storesDefault,
                                 std::function<void()> onSelected, QWidget* parent)
    : PreferenceRow(title, QString(), parent), _radioValue(std::move(radioValue)),
      _storesDefault(storesDefault), _onSelected(std::move(onSelected)),
      _button(new QRadioButton(this)) {
    _button->setAutoExclusive(false); // the rows are exclusive through the stored value
    setTrailing(_button);
    connect(_button, &QRadioButton::clicked, this, [this] { onChange(_radioValue); });
    connect(this, &PreferenceRow::tapped, this, [this] { onChange(_radioValue); });
    // The callback may still be registered when its row is gone; the guarded pointer then turns it
    // into a no-op.
    PrefService::onNotify([row = QPointer<RadioPreference>(this)] {
        if (!row)
            return;
        try {
            row->rebuild();
        } catch (const std::exception& failure) {
            qWarning() << "theme row not rebuilt:" << failure.what();
        }
    });
    rebuild();
}

RadioPreference::~RadioPreference() {
    try {
        PrefService::onNotifyRemove();
    } catch (const PrefNotInitializedError&) {
        // The store is gone already (end of a test): nothing to remove.
    }
}

// A value stored under another type selects no row, even if its text would match.
bool RadioPreference::isSelected() const {
    const QVariant stored = PrefService::get(APPL_THEME);
    return stored.typeId() == QMetaType::QString && stored.toString() == _radioValue;
}

void RadioPreference::onChange(const QString& value) {
    PrefService::setString(APPL_THEME, value);
    // With auto-exclusion off, a click on the chosen button unchecks it; reading the store again
    // checks it.
    rebuild();
    PrefService::notify();
    if (_onSelected)
        _onSelected();
}

void RadioPreference::rebuild() {
    // onChange calls back into rebuild(), which ends there because the value is no longer null.
    if (_storesDefault && PrefService::get(APPL_THEME).isNull()) {
        onChange(_radioValue);
        return;
    }
    const QSignalBlocker blocker(_button);
    _button->setChecked(isSelected());
}

} // namespace velmar
