#pragma once

#include <QHash>
#include <QList>

namespace velmar {

// A map that keeps its keys in insertion order, as the stored files and the model's maps do;
// assigning to an existing key keeps its place. Lookups are hashed.
template <typename Key, typename Value> class OrderedMap {
public:
    void insert(const Key& key, const Value& value) {
        const qsizetype before = _values.size();
        _values.insert(key, value);
        if (_values.size() != before)
            _keys.append(key);
    }
    // Room for `size` keys, so that a map filled at once is not rehashed as it grows.
    void reserve(qsizetype size) {
        _keys.reserve(size);
        _values.reserve(size);
    }
    bool contains(const Key& key) const { return _values.contains(key); }
    Value value(const Key& key, const Value& fallback = Value()) const {
        return _values.value(key, fallback);
    }
    const Value* find(const Key& key) const {
        const auto it = _values.constFind(key);
        return it == _values.cend() ? nullptr : &it.value();
    }
    const QList<Key>& keys() const { return _keys; }
    qsizetype size() const { return _keys.size(); }
    bool isEmpty() const { return _keys.isEmpty(); }

private:
    QList<Key> _keys;
    QHash<Key, Value> _values;
};

} // namespace velmar
