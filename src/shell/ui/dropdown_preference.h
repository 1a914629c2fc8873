#pragma once

#include "shell/pref_service.h"
#include "shell/ui/preference_row.h"

#include <QComboBox>
#include <QVariant>

#include <concepts>
#include <functional>

namespace velmar {

// The value types a dropdown row can store.
template <typename T>
concept PreferenceValue = std::same_as<T, QString> || std::same_as<T, qint64> ||
    std::same_as<T, double> || std::same_as<T, bool>;

// The text form of a dropdown entry: "true"/"false", integers in decimal, reals always with a
// fraction ("1.0").
QString preferenceValueText(const QVariant& value);

// A dropdown row bound to a setting of type T. The key gets the default when the row is first
// shown. A stored value of another type shows as the default until the user chooses an entry; a
// stored value of type T that is not among the entries shows as the combo box's placeholder.
// Choosing an entry stores it, then calls onChange with it.
template <PreferenceValue T> class DropdownPreference : public PreferenceRow {
public:
    DropdownPreference(const QString& title, const QString& desc, QString prefKey, T defaultValue,
                       QList<T> values, std::function<void(const T&)> onChange = {},
                       QWidget* parent = nullptr)
        : PreferenceRow(title, desc, parent), _prefKey(std::move(prefKey)),
          _defaultValue(std::move(defaultValue)), _values(std::move(values)),
          _onChange(std::move(onChange)), _comboBox(new QComboBox(this)) {
        if (PrefService::get(_prefKey).isNull())
            PrefService::setDefaultValues({{_prefKey, QVariant::fromValue(_defaultValue)}});
        for (const T& value : _values) {
            _comboBox->addItem(preferenceValueText(QVariant::fromValue(value)));
            _comboBox->setItemData(_comboBox->count() - 1,
                                   QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter),
                                   Qt::TextAlignmentRole);
        }
        setTrailing(_comboBox);
        QObject::connect(_comboBox, &QComboBox::activated, this,
                         [this](int index) { this->onChange(_values.at(index)); });
        rebuild();
    }

    // The stored value when it is of type T, else the default.
    T shownValue() const {
        const QVariant stored = PrefService::get(_prefKey);
        return stored.metaType() == QMetaType::fromType<T>() ? stored.value<T>() : _defaultValue;
    }

    // The setting the row stands for.
    const QString& prefKey() const { return _prefKey; }
    QComboBox* comboBox() const { return _comboBox; }

    // Stores value by its type, shows it, then calls the row's onChange.
    void onChange(const T& value) {
        if constexpr (std::same_as<T, QString>)
            PrefService::setString(_prefKey, value);
        else if constexpr (std::same_as<T, qint64>)
            PrefService::setInt(_prefKey, value);
        else if constexpr (std::same_as<T, double>)
            PrefService::setDouble(_prefKey, value);
        else
            PrefService::setBool(_prefKey, value);
        rebuild();
        if (_onChange)
            _onChange(value);
    }

private:
    void rebuild() {
        const T shown = shownValue();
        const qsizetype index = _values.indexOf(shown);
        _comboBox->setCurrentIndex(int(index));
        if (index < 0)
            _comboBox->setPlaceholderText(preferenceValueText(QVariant::fromValue(shown)));
    }

    QString _prefKey;
    T _defaultValue;
    QList<T> _values;
    std::function<void(const T&)> _onChange;
    QComboBox* _comboBox;
};

} // namespace velmar
