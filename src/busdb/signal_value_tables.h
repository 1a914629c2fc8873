#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>
#include <string_view>
#include <utility>

namespace velmar {

// A value table: raw value in decimal text to its meaning, in the order the database stores it
// (the first and later entries carry meaning for those who search a table in order).
using ValueTable = QList<std::pair<QString, QString>>;

// The value tables of the selected database by signal name ("Signals_Values_Map"), each in its
// stored order. A CAN entry is the table itself; a LIN entry holds it under "logical_value".
class SignalValueTables {
public:
    // The member of a stored database that holds the tables.
    static constexpr std::string_view STORED_MEMBER = "Signals_Values_Map";

    // From the stored JSON object; values that are no text are written as JSON, nested objects
    // other than "logical_value" are left out. Anything but an object gives no tables.
    static SignalValueTables fromJson(const nlohmann::ordered_json& map);
    // The tables when the selected database gives none: "signal0" to "signal29", each mapping its
    // number to "no signal".
    static SignalValueTables placeholders();

    bool isEmpty() const { return _entries.isEmpty(); }
    qsizetype size() const { return _entries.size(); }
    void insert(const QString& signal, ValueTable table, std::optional<ValueTable> logical = {});
    // The table of `signal`: on LIN its "logical_value" table when it has one, else its own
    // entries; nullopt when the database has no entry for the signal.
    std::optional<ValueTable> table(const QString& signal, bool lin) const;

private:
    struct Entry {
        ValueTable own;
        std::optional<ValueTable> logical;
    };
    QHash<QString, Entry> _entries;
};

} // namespace velmar
