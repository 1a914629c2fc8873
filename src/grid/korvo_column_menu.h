#pragma once

#include "grid/korvo_grid_configuration.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace velmar {

class KorvoColumn;
class KorvoGridStateManager;

enum class KorvoGridColumnMenuItem {
    unfreeze,
    freezeToStart,
    freezeToEnd,
    autoFit,
    hideColumn,
    setColumns,
    setFilter,
    resetFilter
};

// "KorvoGridColumnMenuItem." followed by the value's name.
QString toString(KorvoGridColumnMenuItem item);

// One line of the column menu: an entry, or a divider (no item).
struct KorvoColumnMenuEntry {
    static constexpr double ENTRY_HEIGHT = 36;
    static constexpr double DIVIDER_HEIGHT = 16;

    std::optional<KorvoGridColumnMenuItem> item;
    QString text;
    bool enabled = true;

    bool isDivider() const { return !item; }
    double height() const { return isDivider() ? DIVIDER_HEIGHT : ENTRY_HEIGHT; }
    bool operator==(const KorvoColumnMenuEntry&) const = default;
};

// What the grid's view does for the entries that need it (they are skipped once the title is gone).
struct KorvoColumnMenuViewActions {
    std::function<void(KorvoColumn*)> autoFitColumn;
    std::function<void()> showSetColumnsPopup;
    std::function<void(KorvoColumn*)> showFilterPopup;
};

// The column menu: which entries a column's menu offers and what a chosen one does.
class KorvoColumnMenuDelegate {
public:
    virtual ~KorvoColumnMenuDelegate() = default;
    virtual std::vector<KorvoColumnMenuEntry> buildMenuItems(const KorvoGridStateManager& manager,
                                                             const KorvoColumn& column,
                                                             const KorvoGridLocaleText& texts) = 0;
    // mounted: the column's title is still shown.
    virtual void onSelected(KorvoGridStateManager& manager, KorvoColumn* column, bool mounted,
                            std::optional<KorvoGridColumnMenuItem> selected,
                            const KorvoColumnMenuViewActions& view) = 0;
};

// The menu every column title uses: freezing entries by the frozen state and the room left,
// auto fit, hiding while more than one column shows, choosing columns, and the filter entries of
// a filterable column ("Reset filter" only while rows are filtered).
class KorvoColumnMenuDelegateDefault : public KorvoColumnMenuDelegate {
public:
    std::vector<KorvoColumnMenuEntry> buildMenuItems(const KorvoGridStateManager& manager,
                                                     const KorvoColumn& column,
                                                     const KorvoGridLocaleText& texts) override;
    void onSelected(KorvoGridStateManager& manager, KorvoColumn* column, bool mounted,
                    std::optional<KorvoGridColumnMenuItem> selected,
                    const KorvoColumnMenuViewActions& view) override;
};

} // namespace velmar
