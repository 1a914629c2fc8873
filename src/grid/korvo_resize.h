#pragma once

#include <QtGlobal>

#include <functional>
#include <span>
#include <vector>

namespace velmar {

class KorvoColumn;

// Push-and-pull resizing: one item (the dragged column) widens or narrows by an offset while its
// neighbours give or take the difference, so that the sum of all sizes stays the same. Items
// before the main item are the negative siblings, items after it the positive ones; a sibling
// gives only down to its minimum.
class KorvoResizePushAndPull {
public:
    struct Item {
        std::function<double()> size;
        std::function<double()> minSize;
        std::function<void(double)> setSize;
    };

    // mainIdx must index items.
    KorvoResizePushAndPull(double offset, std::span<const Item> items, qsizetype mainIdx);
    // Columns in display order, the dragged one among them; sets their widths.
    static KorvoResizePushAndPull forColumns(double offset, std::span<KorvoColumn* const> columns,
                                             const KorvoColumn* dragged,
                                             std::vector<Item>& storage);

    // Applies the offset once; true when any size changed.
    bool update();

private:
    double size(qsizetype i) const { return _items[size_t(i)].size(); }
    double minSize(qsizetype i) const { return _items[size_t(i)].minSize(); }
    void setSize(qsizetype i, double value) const { _items[size_t(i)].setSize(value); }
    // Takes up to remaining from the items from `from` stepping by `step`; returns what is left.
    double takeFromWide(qsizetype from, qsizetype step, double remaining) const;

    double _offset;
    std::span<const Item> _items;
    qsizetype _main;
};

} // namespace velmar
