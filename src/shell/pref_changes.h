#pragma once

#include "shell/pref_values.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velmar {

// Changes to settings values, in the order in which their keys were first changed, each with the
// key's latest change: what one write of the settings file applies. The keys lie in one text and
// the values are shared, so that the changes move to the thread that writes and end there without
// an allocation for each key.
class PrefChanges {
public:
    enum class Kind : unsigned char {
        Set,
        Remove,
        // Dropped from memory without a change to the file.
        SetAside,
    };

    bool empty() const { return _changes.empty(); }
    std::size_t size() const { return _changes.size(); }
    void reserve(std::size_t count) { _changes.reserve(_changes.size() + count); }

    // Adds a change of a key not changed yet; where it lies, for replace().
    std::size_t append(Kind kind, std::string_view key, PrefValues::Value value = nullptr) {
        _changes.push_back({_keyText.size(), key.size(), kind, std::move(value)});
        _keyText.append(key);
        return _changes.size() - 1;
    }
    // Replaces the change at `index` by a later one of the same key.
    void replace(std::size_t index, Kind kind, PrefValues::Value value = nullptr) {
        _changes[index].kind = kind;
        _changes[index].value = std::move(value);
    }

    // Calls `visit(kind, key, value)` for each change in order; the value is null but for Set.
    template <typename Visit> void forEach(Visit&& visit) const {
        for (const Change& change : _changes)
            visit(change.kind, std::string_view(_keyText).substr(change.keyStart, change.keySize),
                  change.value);
    }

private:
    struct Change {
        std::size_t keyStart;
        std::size_t keySize;
        Kind kind;
        PrefValues::Value value;
    };
    std::vector<Change> _changes;
    std::string _keyText;
};

} // namespace velmar
