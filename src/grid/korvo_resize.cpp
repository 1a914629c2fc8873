/*
 * Moves width between a dragged item and its siblings through size callbacks, so the same
 * arithmetic works without knowing columns. forColumns() wraps the columns as items, and update()
 * then picks one of three cases: widening, narrowing between two siblings, or narrowing at an end.
 * Each update() reads the current sizes and applies the whole offset, so a second call would move
 * the widths again.
 */
#include "grid/korvo_resize.h"

#include "grid/korvo_column.h"

#include <algorithm>
#include <cmath>

namespace velmar {

KorvoResizePushAndPull::KorvoResizePushAndPull(double offset, std::span<const Item> items,
                                               qsizetype mainIdx)
    : _offset(offset), _items(items), _main(mainIdx) {}

KorvoResizePushAndPull KorvoResizePushAndPull::forColumns(double offset,
                                                          std::span<KorvoColumn* const> columns,
                                                          const KorvoColumn* dragged,
                                                          std::vector<Item>& storage) {
    // The returned object keeps only a span into storage, so storage must outlive it and stay
    // unmodified, and the captured columns must stay alive too.
    storage.clear();
    qsizetype main = 0;
    for (KorvoColumn* column : columns) {
        if (column->key() == dragged->key())
            main = qsizetype(storage.size());
        storage.push_back({[column] { return column->width; },
                           [column] { return column->minWidth(); },
                           [column](double width) { column->width = width; }});
    }
    return KorvoResizePushAndPull(offset, storage, main);
}

double KorvoResizePushAndPull::takeFromWide(qsizetype from, qsizetype step,
                                            double remaining) const {
    // The nearest sibling gives first, down to its minimum, before the next one is asked.
    for (qsizetype i = from; i >= 0 && i < qsizetype(_items.size()) && remaining > 0; i += step) {
        const double spare = size(i) - minSize(i);
        if (spare <= 0)
            continue;
        const double taken = std::min(spare, remaining);
        setSize(i, size(i) - taken);
        remaining -= taken;
    }
    return remaining;
}

bool KorvoResizePushAndPull::update() {
    const double d = _offset;
    if (d == 0)
        return false;
    const double s = size(_main);
    const double target = s + d;
    const double n = std::max(target, minSize(_main));
    const qsizetype last = qsizetype(_items.size()) - 1;

    if (d > 0) {
        // Items after the main one give first, then those before it. With three widths of 100,
        // minimum 80, and the middle one dragged by 30, the right gives 20, the left 10, and the
        // middle becomes 130.
        double remaining = takeFromWide(_main + 1, 1, d);
        if (remaining > 0)
            remaining = takeFromWide(_main - 1, -1, remaining);
        if (remaining == d)
            return false;
        setSize(_main, remaining <= 0 ? target : s + (d - remaining));
        return true;
    }

    const double shrink = std::abs(d);
    if (_main > 0 && _main < last) {
        // What the main item cannot give is taken from the items before it, and the next item
        // gains the total. With the same widths and an offset of -50, main and left give 20 each,
        // 10 stays unmet, and the right grows to 140.
        double remaining = shrink - (s - n);
        if (remaining > 0)
            remaining = takeFromWide(_main - 1, -1, remaining);
        remaining = std::max(remaining, 0.0);
        if (s == n && remaining == shrink)
            return false;
        setSize(_main, n);
        setSize(_main + 1, size(_main + 1) + shrink - remaining);
        return true;
    }

    // At either end only the main item gives, and its single neighbour gains that; a lone item has
    // nowhere to pass width.
    if (n == s || last == 0)
        return false;
    const qsizetype neighbour = _main == 0 ? 1 : _main - 1;
    setSize(_main, n);
    setSize(neighbour, size(neighbour) + s - n);
    return true;
}

} // namespace velmar
