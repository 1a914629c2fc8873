#pragma once

#include "shell/ui/preference_row.h"

#include <functional>

class QRadioButton;

namespace velmar {

// A radio row for the theme: it stands for one value of APPL_THEME and shows as selected while
// that value is stored. Choosing it stores the value, rebuilds every theme radio row through
// PrefService::notify() and calls onSelected. With storesDefault, the row stores its value when
// APPL_THEME is absent as it is shown. Destroying a row removes the callbacks of all rows, as
// they leave the settings page together.
class RadioPreference : public PreferenceRow {
    Q_OBJECT
public:
    RadioPreference(const QString& title, QString radioValue, bool storesDefault,
                    std::function<void()> onSelected, QWidget* parent = nullptr);
    ~RadioPreference() override;

    bool isSelected() const;
    QRadioButton* radioButton() const { return _button; }

    void onChange(const QString& value);

private:
    void rebuild();

    QString _radioValue;
    bool _storesDefault;
    std::function<void()> _onSelected;
    QRadioButton* _button;
};

} // namespace velmar
