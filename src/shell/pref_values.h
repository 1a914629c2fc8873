#pragma once

#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace velmar {

// Settings values by key with constant-time lookup, kept in the order in which each key was first
// stored (the order of the members in the settings file).
class PrefValues {
public:
    using Json = nlohmann::ordered_json;

    // A settings file nested deeper than this is not one (and would exhaust the stack of the
    // recursive JSON operations).
    static constexpr int maxNestingDepth = 64;

    // The members of the JSON object `text`, in its order; a key given twice keeps its first
    // place and takes the last value. Nullopt with the reason in `error` for text that is no JSON
    // object or is nested deeper than maxNestingDepth. Takes time in proportion to the text,
    // however many keys it holds.
    static std::optional<PrefValues> parse(std::string_view text, QString* error);

    const Json* find(const std::string& key) const;
    bool contains(const std::string& key) const { return _entries.contains(key); }
    void set(std::string key, Json value);
    void erase(const std::string& key);

    QStringList keys() const;
    // The keys whose value `holds(key, value)` holds, in order; tried in no particular order.
    template <typename Predicate> QStringList keysWhere(Predicate&& holds) const {
        std::vector<EntryRef> found;
        for (const auto& entry : _entries)
            if (holds(entry.first, entry.second.value))
                found.push_back(&entry);
        return keysOf(std::move(found));
    }
    Json toObject() const;

    // Stores every key of `other` that this one lacks.
    void addMissing(const PrefValues& other);

private:
    struct Entry {
        quint64 order = 0;
        Json value;
    };
    using EntryRef = const std::pair<const std::string, Entry>*;
    std::vector<EntryRef> ordered() const;
    // The keys of `entries`, in order.
    static QStringList keysOf(std::vector<EntryRef> entries);

    std::unordered_map<std::string, Entry> _entries;
    quint64 _nextOrder = 0;
};

} // namespace velmar
