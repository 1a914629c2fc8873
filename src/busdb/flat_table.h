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
// lie side by side, so a large table touches few pages. A slot keeps part of its key's hash, so
// that a probe reads an entry (a cache miss in a large table) only when that part matches. Keys
// are hashed with flatTableHash, which falls back on qHash; views as keys must outlive the table.
// A value stays where it is while the table holds no more entries than reserved.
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
        const size_t hash = flatTableHash(key, _seed);
        size_t slot = hash & (_slots.size() - 1);
        for (; _slots[slot].entry >= 0; slot = (slot + 1) & (_slots.size() - 1)) {
            if (_slots[slot].tag != tagOf(hash))
                continue;
            auto& [entryKey, value] = _entries[size_t(_slots[slot].entry)];
            if (entryKey == key)
                return value;
        }
        _slots[slot] = {qint32(_entries.size()), tagOf(hash)};
        return _entries.emplace_back(key, Value()).second;
    }

    // The value of key; null when absent.
    const Value* find(const Key& key) const {
        if (_slots.empty())
            return nullptr;
        const size_t hash = flatTableHash(key, _seed);
        for (size_t slot = hash & (_slots.size() - 1); _slots[slot].entry >= 0;
             slot = (slot + 1) & (_slots.size() - 1)) {
            if (_slots[slot].tag != tagOf(hash))
                continue;
            const auto& [entryKey, value] = _entries[size_t(_slots[slot].entry)];
            if (entryKey == key)
                return &value;
        }
        return nullptr;
    }

    bool contains(const Key& key) const { return find(key) != nullptr; }

    // Starts loading the slot where the key's search begins, so that several look-ups can wait
    // for memory at once instead of one after the other.
    void prefetch(const Key& key) const {
        if (!_slots.empty())
            __builtin_prefetch(&_slots[flatTableHash(key, _seed) & (_slots.size() - 1)]);
    }

private:
    struct Slot {
        qint32 entry = -1; // -1: free
        quint32 tag = 0;   // the high bits of the key's hash
    };

    // At most half the slots are taken, so that probes stay short.
    static size_t slotCountFor(qsizetype count) {
        size_t slotCount = 16;
        while (slotCount < size_t(count) * 2)
            slotCount *= 2;
        return slotCount;
    }

    static quint32 tagOf(size_t hash) { return quint32(quint64(hash) >> 32); }

    void rebuild(size_t slotCount) {
        _slots.assign(slotCount, Slot());
        for (size_t i = 0; i < _entries.size(); ++i) {
            const size_t hash = flatTableHash(_entries[i].first, _seed);
            size_t slot = hash & (slotCount - 1);
            while (_slots[slot].entry >= 0)
                slot = (slot + 1) & (slotCount - 1);
            _slots[slot] = {qint32(i), tagOf(hash)};
        }
    }

    size_t _seed = QHashSeed::globalSeed();
    std::pmr::vector<std::pair<Key, Value>> _entries;
    std::pmr::vector<Slot> _slots;
};

} // namespace velmar
