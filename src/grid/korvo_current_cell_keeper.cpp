#include "grid/korvo_current_cell_keeper.h"

#include "grid/korvo_grid_state_manager.h"

#include <algorithm>

namespace velmar {

KorvoCurrentCellKeeper::KorvoCurrentCellKeeper(KorvoGridStateManager& manager)
    : QObject(&manager), _manager(manager) {
    connect(&manager, &KorvoChangeNotifier::notified, this, &KorvoCurrentCellKeeper::published);
}

void KorvoCurrentCellKeeper::holdPlace(const QString& field, qint64 columnIdx, qint64 rowIdx) {
    _place = Place{field, columnIdx, rowIdx};
}

void KorvoCurrentCellKeeper::published() {
    if (!_manager.currentCell() && _place && _manager.hasFocus())
        restore();
    const KorvoColumn* column = _manager.currentColumn();
    const std::optional<qint64> rowIdx = _manager.currentRowIdx();
    if (column && rowIdx)
        _place = Place{column->field, *_manager.currentCellPosition()->columnIdx, *rowIdx};
    else if (!_manager.hasFocus())
        _place.reset();
    // A focused grid whose rows are all gone keeps the place for the rows that come next.
}

void KorvoCurrentCellKeeper::restore() {
    const qint64 rows = _manager.rowList().length();
    const FilteredList<KorvoColumn*>& columns = _manager.columnList();
    if (rows == 0 || columns.isEmpty())
        return;
    // The same column wherever it is shown now; else the one at the same display position.
    const auto sameField = std::find_if(columns.begin(), columns.end(), [this](const auto* column) {
        return column->field == _place->field;
    });
    const KorvoColumn* column =
        sameField != columns.end() ? *sameField
                                   : _manager.columnAtDisplayPosition(
                                         std::min<qint64>(_place->columnIdx, columns.length() - 1));
    const qint64 rowIdx = std::min(_place->rowIdx, rows - 1);
    // Inside the publication: the outer one reports this change with its own.
    _manager.setCurrentCell(_manager.rowList()[rowIdx]->cell(column->field), rowIdx, false);
}

} // namespace velmar
