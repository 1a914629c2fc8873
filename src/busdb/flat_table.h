#pragma once

#include <QHashFunctions>

#include <memory_resource>
#include <utility>
#include <vector>

namespace velmar {

template <typename Key> size_t flatTableHash(const Key& key, size_t seed) {
    return qHash(key, seed);
}

// ISO-8859-1 text is hashed as the bytes it is.
inline size_t flatTableHash(QLatin1StringView key, size_t seed) {
    return qHashBits(key.data(), size_t(key.size()), seed);
}

// A hash table whose entries lie in one array, in the order they were added, found through a
// power-of-two array of slots probed one after another. Whatever its size it costs two
// allocations (a QHash makes one per 128 buckets and moves them as they fill), and its entries
// lie side by side, so a large table touches few pages. Keys are hashed with flatTableHash, which
// falls back on qHash; views as keys must outlive the table.
template <typename Key, typename Value> class FlatTable {
public:
    // The arrays come from `memory`, which must outlive the table.
    explicit FlatTable(std::pmr::memory_resource* memory = std::pmr::get_default_resource())
        : _entries(memory), _slots(memory) {}

    // Room for `count` entries without a rebuild.
    void reserve(qsizetype count) {
        _entries.reserve(size_t(count));
        if (slotCountFor(count) > _slots.size())
            rebuild(slotCountFor(count));
    }

    // The value of key, added default-constructed when absent.
    Value& operator[](const Key& key) {
        if (slotCountFor(qsizetype(_entries.size()) + 1) > _slots.size())
            rebuild(slotCountFor(qsizetype(_entries.size()) + 1));
        size_t slot = firstSlot(key);
        for (; _slots[slot] >= 0; slot = (slot + 1) & (_slots.size() - 1)) {
            auto& [entryKey, value] = _entries[size_t(_slots[slot])];
            if (entryKey == key)
                return value;
        }
        _slots[slot] = qint32(_entries.size());
        return _entries.emplace_back(key, Value()).second;
    }

    // The value of key; null when absent.
    const Value* find(const Key& key) const {
        if (_slots.empty())
            return nullptr;
        for (size_t slot = firstSlot(key); _slots[slot] >= 0;
             slot = (slot + 1) & (_slots.size() - 1)) {
            const auto& [entryKey, value] = _entries[size_t(_slots[slot])];
            if (entryKey == key)
                return &value;
        }
        return nullptr;
    }

    bool contains(const Key& key) const { return find(key) != nullptr; }

private:
    // At most half the slots are taken, so that probes stay short.
    static size_t slotCountFor(qsizetype count) {
        size_t slotCount = 16;
        while (slotCount < size_t(count) * 2)
            slotCount *= 2;
        return slotCount;
    }

    size_t firstSlot(const Key& key) const {
        return flatTableHash(key, _seed) & (_slots.size() - 1);
    }

    void rebuild(size_t slotCount) {
        _slots.assign(slotCount, -1);
        for (size_t i = 0; i < _entries.size(); ++i) {
            size_t slot = firstSlot(_entries[i].first);
            while (_slots[slot] >= 0)
                slot = (slot + 1) & (slotCount - 1);
            _slots[slot] = qint32(i);
        }
    }

    size_t _seed = QHashSeed::globalSeed();
    std::pmr::vector<std::pair<Key, Value>> _entries;
    std::pmr::vector<qint32> _slots;
};

} // namespace velmar
