#pragma once

#include <QtGlobal>

#include <algorithm>
#include <functional>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace velmar {

// A half-open window [from, to) over a list.
struct FilteredListRange {
    qint64 from = 0;
    qint64 to = 0;
    void setRange(qint64 newFrom, qint64 newTo) {
        from = newFrom;
        to = newTo;
    }
    bool operator==(const FilteredListRange&) const = default;
};

// A list that shows only the elements passing a filter, cut to a range (the grid's shown columns
// and its page of rows), while every change lands at the right place of the full list, so that
// filtering and paging never lose an element. Positions given to changing operations count in
// the effective list.
//
// Elements are compared by ==; the grid keeps pointers, so equality is identity, and a list never
// holds the same element twice. The filter runs once per element when the element enters the list
// or when the filter is set: appending k elements costs O(k) whatever the list holds, reads are
// O(1). Set the filter again to re-judge elements that changed.
template <typename T> class FilteredList {
public:
    using Predicate = std::function<bool(const T&)>;

    FilteredList() = default;
    explicit FilteredList(std::vector<T> elements) : _all(std::move(elements)) {}

    // --- the effective list ---
    qsizetype length() const {
        const auto [from, to] = window();
        return to - from;
    }
    bool isEmpty() const { return length() == 0; }
    const T& operator[](qsizetype i) const { return base()[window().first + i]; }
    std::span<const T> effective() const {
        const auto [from, to] = window();
        return base().subspan(from, to - from);
    }
    auto begin() const { return effective().begin(); }
    auto end() const { return effective().end(); }
    const T& first() const { return (*this)[0]; }
    const T& last() const { return (*this)[length() - 1]; }
    // Effective index of e, or -1.
    qsizetype indexOf(const T& e) const {
        const auto list = effective();
        const auto found = std::find(list.begin(), list.end(), e);
        return found == list.end() ? -1 : found - list.begin();
    }
    bool contains(const T& e) const { return indexOf(e) >= 0; }

    // --- the full list ---
    const std::vector<T>& originalList() const { return _all; }
    qsizetype originalLength() const { return qsizetype(_all.size()); }
    // The filtered elements (all elements without a filter), range ignored.
    std::span<const T> filterOrOriginal() const { return base(); }
    std::vector<T> filterOrOriginalList() const {
        const auto list = base();
        return std::vector<T>(list.begin(), list.end());
    }
    // Position in the full list of effective element i; none when i is out of range.
    std::optional<qsizetype> toOriginalIndex(qsizetype i) const {
        if (i < 0 || i >= length())
            return std::nullopt;
        const qsizetype inBase = window().first + i;
        return _filter ? _filteredPositions[inBase] : inBase;
    }

    // --- filter and range ---
    bool hasFilter() const { return bool(_filter); }
    // Sets (or, with an empty function, clears) the filter and judges every element anew.
    void setFilter(Predicate filter) {
        _filter = std::move(filter);
        _passes.clear();
        if (_filter) {
            _passes.reserve(_all.size());
            for (const T& e : _all)
                _passes.push_back(_filter(e));
        }
        rebuildFiltered();
    }
    const std::optional<FilteredListRange>& range() const { return _range; }
    void setRange(std::optional<FilteredListRange> range) { _range = range; }

    // --- changes ---
    bool set(qsizetype i, T e) {
        const auto position = toOriginalIndex(i);
        if (!position)
            return false;
        _all[*position] = std::move(e);
        if (_filter) {
            _passes[*position] = _filter(_all[*position]);
            rebuildFiltered();
        }
        return true;
    }
    void add(T e) { insertAtOriginal(_all.size(), std::vector<T>{std::move(e)}); }
    void addAll(std::vector<T> es) { insertAtOriginal(_all.size(), std::move(es)); }
    // Inserts before effective element i; past the last effective element, right after it; into
    // an empty effective list, at position i of the full list. False (nothing changed) for i < 0.
    bool insert(qsizetype i, T e) { return insertAll(i, std::vector<T>{std::move(e)}); }
    bool insertAll(qsizetype i, std::vector<T> es) {
        if (i < 0)
            return false;
        insertAtOriginal(insertPosition(i), std::move(es));
        return true;
    }
    std::optional<T> removeAt(qsizetype i) {
        const auto position = toOriginalIndex(i);
        if (!position)
            return std::nullopt;
        T removed = std::move(_all[*position]);
        removeOriginalPositions({*position});
        return removed;
    }
    std::optional<T> removeLast() { return removeAt(length() - 1); }
    // Removes e when it is effective.
    bool remove(const T& e) {
        const qsizetype i = indexOf(e);
        return i >= 0 && removeAt(i).has_value();
    }
    bool removeFromOriginal(const T& e) {
        const auto found = std::find(_all.begin(), _all.end(), e);
        if (found == _all.end())
            return false;
        removeOriginalPositions({found - _all.begin()});
        return true;
    }
    // The effective elements that pass test are removed and returned.
    template <typename Test> std::vector<T> removeWhere(Test test) {
        return removeEffective([&](const T& e) { return test(e); });
    }
    // The effective elements that fail test are removed and returned.
    template <typename Test> std::vector<T> retainWhere(Test test) {
        return removeEffective([&](const T& e) { return !test(e); });
    }
    template <typename Test> std::vector<T> removeWhereFromOriginal(Test test) {
        std::vector<qsizetype> positions;
        for (qsizetype p = 0; p < originalLength(); ++p) {
            if (test(_all[p]))
                positions.push_back(p);
        }
        return removeOriginalPositions(positions);
    }
    // Removes the effective elements; hidden ones stay.
    std::vector<T> clear() {
        return removeEffective([](const T&) { return true; });
    }
    std::vector<T> clearFromOriginal() {
        std::vector<T> removed = std::move(_all);
        _all.clear();
        _passes.clear();
        rebuildFiltered();
        return removed;
    }
    // Stable sort of the full list: compare(a, b) < 0 puts a first; equal elements keep their
    // order.
    template <typename Compare> void sort(Compare compare) {
        sortBy([](const T& e) -> const T& { return e; }, compare);
    }
    // Stable sort by a key computed once per element (compareKeys(a, b) < 0 puts a first).
    template <typename KeyOf, typename CompareKeys>
    void sortBy(KeyOf keyOf, CompareKeys compareKeys) {
        using Key = std::decay_t<decltype(keyOf(std::declval<const T&>()))>;
        struct Item {
            Key key;
            qsizetype position;
        };
        std::vector<Item> items;
        items.reserve(_all.size());
        for (qsizetype p = 0; p < originalLength(); ++p)
            items.push_back({keyOf(_all[p]), p});
        std::stable_sort(items.begin(), items.end(), [&](const Item& a, const Item& b) {
            return compareKeys(a.key, b.key) < 0;
        });
        std::vector<T> sorted;
        sorted.reserve(_all.size());
        std::vector<char> passes;
        passes.reserve(_passes.size());
        for (const Item& item : items) {
            sorted.push_back(std::move(_all[item.position]));
            if (_filter)
                passes.push_back(_passes[item.position]);
        }
        _all = std::move(sorted);
        _passes = std::move(passes);
        rebuildFiltered();
    }

private:
    std::span<const T> base() const { return _filter ? std::span<const T>(_filtered) : _all; }

    // The effective window into base(), clamped to its length.
    std::pair<qsizetype, qsizetype> window() const {
        const qsizetype max = qsizetype(base().size());
        if (!_range)
            return {0, max};
        const qsizetype from = std::clamp<qint64>(_range->from, 0, std::max<qsizetype>(max, 0));
        const qsizetype to = std::clamp<qint64>(_range->to, 0, max);
        return {from, std::max(from, to)};
    }

    qsizetype insertPosition(qsizetype i) const {
        const qsizetype count = length();
        if (count == 0)
            return std::min(i, originalLength());
        if (i >= count)
            return *toOriginalIndex(count - 1) + 1;
        return *toOriginalIndex(i);
    }

    void insertAtOriginal(qsizetype position, std::vector<T> es) {
        if (es.empty())
            return;
        const bool atEnd = position == originalLength();
        std::vector<char> passes;
        if (_filter) {
            passes.reserve(es.size());
            for (const T& e : es)
                passes.push_back(_filter(e));
        }
        _all.insert(_all.begin() + position, std::make_move_iterator(es.begin()),
                    std::make_move_iterator(es.end()));
        if (!_filter)
            return;
        _passes.insert(_passes.begin() + position, passes.begin(), passes.end());
        if (!atEnd) {
            rebuildFiltered();
            return;
        }
        for (qsizetype p = position; p < originalLength(); ++p) {
            if (_passes[p]) {
                _filtered.push_back(_all[p]);
                _filteredPositions.push_back(p);
            }
        }
    }

    template <typename Test> std::vector<T> removeEffective(Test test) {
        std::vector<qsizetype> positions;
        for (qsizetype i = 0; i < length(); ++i) {
            if (test((*this)[i]))
                positions.push_back(*toOriginalIndex(i));
        }
        std::sort(positions.begin(), positions.end());
        return removeOriginalPositions(positions);
    }

    // Removes the elements at ascending full-list positions; returns them in that order.
    std::vector<T> removeOriginalPositions(const std::vector<qsizetype>& positions) {
        std::vector<T> removed;
        if (positions.empty())
            return removed;
        removed.reserve(positions.size());
        qsizetype write = positions.front();
        auto next = positions.begin();
        for (qsizetype read = positions.front(); read < originalLength(); ++read) {
            if (next != positions.end() && *next == read) {
                removed.push_back(std::move(_all[read]));
                ++next;
                continue;
            }
            _all[write] = std::move(_all[read]);
            if (_filter)
                _passes[write] = _passes[read];
            ++write;
        }
        _all.resize(write);
        if (_filter)
            _passes.resize(write);
        rebuildFiltered();
        return removed;
    }

    void rebuildFiltered() {
        _filtered.clear();
        _filteredPositions.clear();
        if (!_filter)
            return;
        for (qsizetype p = 0; p < originalLength(); ++p) {
            if (_passes[p]) {
                _filtered.push_back(_all[p]);
                _filteredPositions.push_back(p);
            }
        }
    }

    std::vector<T> _all;
    Predicate _filter;
    std::vector<char> _passes; // per element of _all while a filter is set
    std::vector<T> _filtered;
    std::vector<qsizetype> _filteredPositions; // position in _all of each filtered element
    std::optional<FilteredListRange> _range;
};

} // namespace velmar
