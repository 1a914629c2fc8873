/*
 * Turns the stored JSON object of value tables into a hash by signal name and answers look-ups
 * from it. fromJson() walks the signals, textsOf() flattens one JSON object into an ordered list
 * of text pairs, and insert() stores the result, replacing an earlier entry of the same name.
 * table() then picks between a signal's own list and its logical one.
 */
#include "busdb/signal_value_tables.h"

#include "busdb/shared_values.h"

namespace velmar {

namespace {

ValueTable textsOf(const nlohmann::ordered_json& object) {
    ValueTable table;
    table.reserve(qsizetype(object.size()));
    for (auto it = object.begin(); it != object.end(); ++it) {
        // With {"0": "Off", "1": 2, "logical_value": {"3": "On"}} this yields 0/Off and 1/2; the
        // nested object is read separately by fromJson().
        if (it->is_object())
            continue;
        table.append(
            {QString::fromStdString(it.key()),
             QString::fromStdString(it->is_string() ? it->get<std::string>() : it->dump())});
    }
    return table;
}

} // namespace

SignalValueTables SignalValueTables::fromJson(const nlohmann::ordered_json& map) {
    SignalValueTables tables;
    if (!map.is_object())
        return tables;
    tables._entries.reserve(qsizetype(map.size()));
    // Many signals carry the same table (a database's shared value tables): equal tables share
    // one list, so a large database's tables take the memory of its distinct ones.
    SharedValues<ValueTable> shared;
    for (auto it = map.begin(); it != map.end(); ++it) {
        if (!it->is_object())
            continue;
        std::optional<ValueTable> logical;
        const auto found = it->find("logical_value");
        if (found != it->end() && found->is_object())
            logical = shared.share(textsOf(*found));
        tables.insert(QString::fromStdString(it.key()), shared.share(textsOf(*it)),
                      std::move(logical));
    }
    return tables;
}

SignalValueTables SignalValueTables::placeholders() {
    SignalValueTables tables;
    for (int i = 0; i < 30; ++i)
        tables.insert(QStringLiteral("signal") + QString::number(i),
                      {{QString::number(i), QStringLiteral("no signal")}});
    return tables;
}

void SignalValueTables::insert(const QString& signal, ValueTable table,
                               std::optional<ValueTable> logical) {
    _entries.insert(signal, Entry{std::move(table), std::move(logical)});
}

std::optional<ValueTable> SignalValueTables::table(const QString& signal, bool lin) const {
    const auto entry = _entries.constFind(signal);
    if (entry == _entries.cend())
        return std::nullopt;
    // Presence decides, not content: an empty "logical_value" object still wins on LIN and gives
    // an empty table, not the own entries.
    if (lin && entry->logical)
        return entry->logical;
    return entry->own;
}

} // namespace velmar
