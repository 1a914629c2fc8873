#pragma once

#include <QHash>

#include <list>
#include <utility>

namespace velmar {

// The identifiers whose state the frame handling keeps (delta times, last data, fixed-mode rows):
// more than a bus database names, few enough that their state stays a few megabytes.
inline constexpr qsizetype IDENTIFIERS_KEPT = 8192;

// A map of per-identifier state that holds at most `capacity` keys: inserting beyond it drops the
// key used least recently. A bus carries up to 2^29 identifiers, so state kept per identifier
// seen must forget the oldest ones, or a stream of ever new identifiers grows it without bound.
//
// find() and insert() make the key the most recent one. Single-threaded.
template <typename Key, typename Value> class RecentKeyMap {
public:
    explicit RecentKeyMap(qsizetype capacity) : _capacity(capacity) {}

    // The key's value, now the most recent; null when the key is not held.
    Value* find(const Key& key) {
        const auto at = _index.constFind(key);
        if (at == _index.cend())
            return nullptr;
        _entries.splice(_entries.begin(), _entries, *at);
        return &(*at)->second;
    }
    // The key's value without changing the order; null when the key is not held.
    const Value* peek(const Key& key) const {
        const auto at = _index.constFind(key);
        return at == _index.cend() ? nullptr : &(*at)->second;
    }
    // Sets the key's value and makes it the most recent; a new key beyond the capacity drops
    // the least recent one.
    Value& insert(const Key& key, Value value) {
        if (Value* held = find(key)) {
            *held = std::move(value);
            return *held;
        }
        if (size() >= _capacity && !_entries.empty()) {
            _index.remove(_entries.back().first);
            _entries.pop_back();
        }
        _entries.emplace_front(key, std::move(value));
        _index.insert(_entries.front().first, _entries.begin());
        return _entries.front().second;
    }
    void remove(const Key& key) {
        const auto at = _index.constFind(key);
        if (at == _index.cend())
            return;
        _entries.erase(*at);
        _index.erase(at);
    }
    void clear() {
        _index.clear();
        _entries.clear();
    }
    qsizetype size() const { return _index.size(); }
    qsizetype capacity() const { return _capacity; }

private:
    using Entries = std::list<std::pair<Key, Value>>; // most recent first
    qsizetype _capacity;
    Entries _entries;
    QHash<Key, typename Entries::iterator> _index;
};

} // namespace velmar
