#pragma once

#include "grid/korvo_filter_helper.h"
#include "grid/korvo_grid_state_manager.h"

#include <QString>

#include <optional>
#include <vector>

namespace velmar {

class KorvoFilterStore;

// What the filter popup does with its rows: the popup is a small grid of its own (its state
// manager holds one row per filter row, cells "column", "type", "value"), and every change of
// those rows is applied to the main grid's filter at once. Its toolbar adds, removes and clears
// rows, and saves the rows to and loads them from a KorvoFilterStore.
//
// Both state managers must outlive it. User-interface thread only.
class KorvoFilterPopupState {
public:
    static constexpr double WIDTH = 600;
    static constexpr double HEIGHT = 450;
    static constexpr double COLUMN_WIDTH = 200;

    KorvoFilterPopupState(KorvoGridStateManager& grid, std::vector<KorvoFilterType> usableTypes);

    // The rows the popup starts with: the grid's filter rows, or one empty row on the calling
    // column (all columns when it is not filterable) with its default type; startsEditing tells
    // the second case.
    struct Start {
        std::vector<KorvoFilterRow> rows;
        bool startsEditing = false;
    };
    Start startRows(const KorvoColumn* calledFrom) const;
    // The popup grid's columns: the filterable columns to choose from, the usable types, the text.
    KorvoGridStateManager::Columns makeColumns(const KorvoGridLocaleText& texts) const;

    // The popup grid has loaded: its rows now speak for the filter.
    void attach(KorvoGridStateManager& popup);
    KorvoGridStateManager* popup() const { return _popup; }
    std::vector<KorvoFilterRow> popupRows() const;

    // Applies the popup's rows to the grid when they differ from those last applied.
    void applyIfChanged();
    void handleAddButton();
    // The selected rows, else the current row.
    void handleRemoveButton();
    // Removes every row; true when there were none, so the popup closes.
    bool handleClearButton();
    // Stores the rows; the message of a failed write (the stored filter then stays as it was).
    std::optional<QString> handleSaveButton(KorvoFilterStore& store);
    // Replaces the rows by the stored ones once the whole store has been read and checked; the
    // message when it could not be, with the rows left as they were.
    std::optional<QString> handleLoadButton(KorvoFilterStore& store);

private:
    void replaceRows(const std::vector<KorvoFilterRow>& rows);

    KorvoGridStateManager& _grid;
    std::vector<KorvoFilterType> _usableTypes;
    std::vector<KorvoColumn*> _columns; // the grid's shown columns when the popup opened
    KorvoGridStateManager* _popup = nullptr;
    std::vector<KorvoFilterRow> _previousFilterRows;
};

} // namespace velmar
