#pragma once

#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace velmar {

// Settings values by key with constant-time lookup, kept in the order in which each key was first
// stored (the order of the members in the settings file). A value is never changed once stored,
// only replaced, so that copies of the values (the store's, the writer's) share it.
class PrefValues {
public:
    using Json = nlohmann::ordered_json;
    using Value = std::shared_ptr<const Json>;

    // A settings file nested deeper than this is not one (and would exhaust the stack of the
    // recursive JSON operations).
    static constexpr int maxNestingDepth = 64;

    // The members of the JSON object `text`, in its order; a key given twice keeps its first
    // place and takes the last value. Nullopt with the reason in `error` for text that is no JSON
    // object or is nested deeper than maxNestingDepth. Takes time in proportion to the text,
    // however many keys it holds.
    static std::optional<PrefValues> parse(std::string_view text, QString* error);

    // A key's value, which of the store's pending changes is the key's (valid in the store's
    // round `changeRound` only) and when the store last set it (PrefStore::changeCount(); 0: not
    // since it was loaded): the store finds them with one lookup. Unused but for the value
    // elsewhere.
    struct Slot {
        Value value;
        quint64 changeRound = 0;
        std::size_t change = 0;
        quint64 setAt = 0;
    };
    struct FoundSlot {
        const std::string& key;
        Slot& slot;
        bool added;
    };

    const Json* find(const std::string& key) const;
    bool contains(const std::string& key) const { return _entries.contains(key); }
    void set(std::string key, Value value);
    void erase(const std::string& key);
    // The slot of `key`; when the key is new, one without a value, last in order.
    FoundSlot slot(std::string key);
    Slot* findSlot(const std::string& key);
    // Makes room for `count` keys more at once.
    void reserve(std::size_t count) { _entries.reserve(_entries.size() + count); }

    QStringList keys() const;
    // The keys whose value `holds(key, value)` holds, in order; tried in no particular order.
    template <typename Predicate> QStringList keysWhere(Predicate&& holds) const {
        std::vector<EntryRef> found;
        for (const auto& entry : _entries)
            if (holds(entry.first, *entry.second.slot.value))
                found.push_back(&entry);
        return keysOf(std::move(found));
    }
    // The values as the settings file holds them: one JSON object, indented by two spaces.
    std::string toText() const;

    // Stores every key of `other` that this one lacks.
    void addMissing(const PrefValues& other);

private:
    struct Entry {
        quint64 order = 0;
        Slot slot;
    };
    using EntryRef = const std::pair<const std::string, Entry>*;
    std::vector<EntryRef> ordered() const;
    // The keys of `entries`, in order.
    static QStringList keysOf(std::vector<EntryRef> entries);

    std::unordered_map<std::string, Entry> _entries;
    quint64 _nextOrder = 0;
};

} // namespace velmar
