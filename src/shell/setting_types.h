#pragma once

#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <optional>
#include <string_view>

namespace velmar {

// The kinds of value the settings file holds, as bits of a SettingType.
enum class SettingKind : unsigned {
    Bool = 1,
    Int = 2,  // a whole number
    Real = 4, // any number: a whole one is a real one too
    Text = 8,
    TextList = 16,
};

// The kinds of value one setting is read as.
class SettingType {
public:
    constexpr SettingType(SettingKind kind) : _kinds(unsigned(kind)) {} // NOLINT: one kind
    constexpr SettingType operator|(SettingKind kind) const {
        return SettingType(_kinds | unsigned(kind));
    }
    constexpr bool includes(SettingKind kind) const { return (_kinds & unsigned(kind)) != 0; }

    // Whether a value of the settings file is one the setting's readers take.
    bool accepts(const nlohmann::ordered_json& value) const;
    // "a text", "a whole number or a text", for the user.
    QString description() const;

private:
    constexpr explicit SettingType(unsigned kinds) : _kinds(kinds) {}
    unsigned _kinds;
};

constexpr SettingType operator|(SettingKind a, SettingKind b) {
    return SettingType(a) | b;
}

// The one table of the type each stored setting is read as. The settings store reads a value of
// another type as unset (at start it sets such values aside, and says so once), the settings
// import leaves such members out, and a reader or writer that names a setting by another type
// than the table gives it is told to the store's listener (tests and fuzz targets make it fail).
// Every key the application stores is in the table, those built from parts (the layout of each
// bus variant and channel, the UDS service groups) by their pattern.
namespace setting_types {

// The type `key` is read as; nullopt for a key that is no setting of the application.
std::optional<SettingType> of(const QString& key);
// The same for a key in UTF-8, as the settings file holds it, without a conversion.
std::optional<SettingType> ofUtf8(std::string_view key);

// Whether `key` is built from parts: a layout slot of a bus variant and channel, or a UDS service
// group.
bool isBuiltKey(const QString& key);

// The kind of a value, for the user: "a bool", "a text", "an object".
QString describe(const nlohmann::ordered_json& value);

// The keys of the table but those built from parts, in no particular order.
QStringList fixedKeys();

} // namespace setting_types

} // namespace velmar
