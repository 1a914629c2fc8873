/*
 * Builds a column's menu from the column's switches and the grid's state, then carries out the
 * chosen entry. Building only reads the manager, while a selection either changes it directly or
 * calls back into the view. The two halves are linked by the item value alone, so a new item needs
 * a name, a place in the menu and a case in the selection switch.
 */
#include "grid/korvo_column_menu.h"

#include "grid/korvo_grid_state_manager.h"

namespace velmar {

QString toString(KorvoGridColumnMenuItem item) {
    // Indexed by the enum's value, so the order here must match the declaration order of the enum.
    static const char* const names[] = {"unfreeze",  "freezeToStart", "freezeToEnd",
                                        "autoFit",   "hideColumn",    "setColumns",
                                        "setFilter", "resetFilter"};
    return QStringLiteral("KorvoGridColumnMenuItem.") + QLatin1String(names[int(item)]);
}

std::vector<KorvoColumnMenuEntry>
KorvoColumnMenuDelegateDefault::buildMenuItems(const KorvoGridStateManager& manager,
                                               const KorvoColumn& column,
                                               const KorvoGridLocaleText& texts) {
    using Item = KorvoGridColumnMenuItem;
    std::vector<KorvoColumnMenuEntry> entries;
    if (column.frozen != KorvoColumnFrozen::none) {
        entries.push_back({Item::unfreeze, texts.unfreezeText, true});
    } else {
        // The manager is asked about the width left once this column is taken off: a maximum of
        // 1000 and a column of 200 ask about 800. While no maximum width is known, both freezing
        // entries are shown disabled.
        const bool room = manager.maxWidth() &&
                          manager.enoughFrozenColumnsWidth(*manager.maxWidth() - column.width);
        entries.push_back({Item::freezeToStart, texts.freezeToStartText, room});
        entries.push_back({Item::freezeToEnd, texts.freezeToEndText, room});
    }
    // An entry without an item is a divider.
    entries.push_back({});
    entries.push_back({Item::autoFit, texts.autoFitText, true});
    if (column.enableHideColumnMenuItem)
        entries.push_back({Item::hideColumn, texts.hideColumnText, manager.columns().size() > 1});
    if (column.enableSetColumnsMenuItem)
        entries.push_back({Item::setColumns, texts.setColumnsText, true});
    if (column.enableFilterMenuItem) {
        entries.push_back({});
        entries.push_back({Item::setFilter, texts.setFilterText, true});
        entries.push_back({Item::resetFilter, texts.resetFilterText, manager.hasFilter()});
    }
    return entries;
}

void KorvoColumnMenuDelegateDefault::onSelected(KorvoGridStateManager& manager, KorvoColumn* column,
                                                bool mounted,
                                                std::optional<KorvoGridColumnMenuItem> selected,
                                                const KorvoColumnMenuViewActions& view) {
    // No selection, or no column to act on, leaves the grid unchanged.
    if (!selected || !column)
        return;
    switch (*selected) {
    case KorvoGridColumnMenuItem::unfreeze:
        manager.toggleFrozenColumn(column, KorvoColumnFrozen::none);
        break;
    case KorvoGridColumnMenuItem::freezeToStart:
        manager.toggleFrozenColumn(column, KorvoColumnFrozen::start);
        break;
    case KorvoGridColumnMenuItem::freezeToEnd:
        manager.toggleFrozenColumn(column, KorvoColumnFrozen::end);
        break;
    case KorvoGridColumnMenuItem::autoFit:
        // The view callbacks may be unset, and they work on the shown title, so both conditions
        // are checked before the call. The entries that go to the manager don't depend on the
        // title and run even when it is gone.
        if (mounted && view.autoFitColumn)
            view.autoFitColumn(column);
        break;
    case KorvoGridColumnMenuItem::hideColumn:
        manager.hideColumn(column, true);
        break;
    case KorvoGridColumnMenuItem::setColumns:
        if (mounted && view.showSetColumnsPopup)
            view.showSetColumnsPopup();
        break;
    case KorvoGridColumnMenuItem::setFilter:
        if (mounted && view.showFilterPopup)
            view.showFilterPopup(column);
        break;
    case KorvoGridColumnMenuItem::resetFilter:
        // The column plays no part here: the grid's filter is replaced by an empty one, just as
        // the entry is enabled by a filter on the grid and not on this column.
        manager.setFilter({});
        break;
    }
}

} // namespace velmar
