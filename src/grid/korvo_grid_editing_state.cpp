// Editing of the grid's state manager: when the current cell is being edited, and how editors,
// the select popup and pasting change cell values.

#include "grid/korvo_grid_state_manager.h"
#include "grid/korvo_grid_view_services.h"

#include <algorithm>

namespace velmar {

using Op = KorvoOperation;

// A request to open that cannot be met becomes a request to close: with no current cell, or in a
// mode that is not editable, setEditing(true) ends an edit that is running.
void KorvoGridStateManager::setEditing(bool flag, bool notify) {
    if (!isEditableMode() || (flag && !_currentCell))
        flag = false;
    // Comes before the cell's own check, so asking again during an edit changes nothing. A cell
    // refused below still runs clearCurrentSelecting() and notifyListeners().
    if (flag == _isEditing)
        return;
    if (flag && !isEditableCell(_currentCell))
        flag = false;
    _isEditing = flag;
    if (!flag) {
        // The editor that was open is closing: the grid no longer reaches its text.
        _textEditingController = nullptr;
        // Text still waiting for an editor belongs to this edit; if kept, it would appear in the
        // next editor that opens.
        _editingText.reset();
    }
    clearCurrentSelecting(false);
    notifyListeners(notify, Op::setEditing);
}

void KorvoGridStateManager::toggleEditing() {
    setEditing(!_isEditing, false);
}

void KorvoGridStateManager::setTextEditingController(KorvoTextEditingController* controller) {
    _textEditingController = controller;
    // The exchange empties _editingText before setText() runs, so the waiting text is delivered
    // once. A null controller leaves it waiting.
    if (controller && _editingText)
        controller->setText(*std::exchange(_editingText, std::nullopt));
}

void KorvoGridStateManager::setEditingText(const QString& text) {
    if (!_isEditing)
        return;
    _editingText = text;
    // An editor already open takes it at once; otherwise the editor that opens does.
    if (_textEditingController)
        setTextEditingController(_textEditingController);
}

bool KorvoGridStateManager::isEditableCell(const KorvoCell* cell) const {
    return cell && cell->column() && cell->column()->enableEditingMode;
}

QVariant KorvoGridStateManager::castValueByColumnType(const QVariant& value,
                                                      const KorvoColumn& column) const {
    if (!column.type.isNumber())
        return value;
    // The number goes through the column's format and is read back from the resulting text, so
    // digits that the format drops are missing from the stored value too.
    return KorvoColumnType::toNumber(korvoValueText(column.type.applyFormat(value)));
}

QVariant KorvoGridStateManager::filteredCellValue(const KorvoColumn& column,
                                                  const QVariant& newValue,
                                                  const QVariant& oldValue) const {
    // A text outside the list of items falls back to the old value, which canChangeCellValue()
    // then finds unchanged, so pasting it leaves the cell alone.
    if (column.type.isSelect())
        return column.type.items().contains(korvoValueText(newValue)) ? newValue : oldValue;
    return newValue;
}

bool KorvoGridStateManager::canChangeCellValue(const KorvoCell* cell, const QVariant& newValue,
                                               const QVariant& oldValue) const {
    if (!isEditableMode() || !cell || !cell->column() || !cell->row())
        return false;
    if (!cell->row()->cell(cell->column()->field) || cell->column()->readOnly)
        return false;
    if (!isEditableCell(cell))
        return false;
    // Compared as texts: a number and its decimal text are the same value.
    return korvoValueText(newValue) != korvoValueText(oldValue);
}

void KorvoGridStateManager::changeCellValue(KorvoCell* cell, const QVariant& newValue,
                                            bool callOnChangedEvent, bool force, bool notify) {
    if (!cell || !cell->column() || !cell->row())
        return;
    const KorvoColumn& column = *cell->column();
    const QVariant oldValue = cell->value(); // applies a pending first formatting
    const QVariant value =
        castValueByColumnType(filteredCellValue(column, newValue, oldValue), column);
    // force passes over this check, but not over the filter and cast above: a forced select value
    // must still be among the column's items.
    if (!force && canNotChangeCellValue(cell, value, oldValue))
        return;
    cell->row()->setState(KorvoRowState::updated);
    cell->setValue(value);
    if (callOnChangedEvent && onChanged) {
        // A column without an index changes its value with no onChanged call. The listener runs
        // after the cell holds the new value.
        if (const std::optional<qint64> columnIdx = columnIndex(&column))
            onChanged({*columnIdx, _rowList.indexOf(cell->row()), value, oldValue});
    }
    notifyListeners(notify, Op::changeCellValue);
}

void KorvoGridStateManager::pasteCellValue(const QList<QStringList>& textRows) {
    if (!_currentCellPosition || !_currentCellPosition->columnIdx || textRows.isEmpty())
        return;
    // Whole rows are filled from the first column on, whatever column the current cell is in.
    // Walking _rowList gives the indexes in list order, not in the order of selection, and stops
    // once as many rows are found as are selected.
    if (_selectingMode == KorvoGridSelectingMode::row && !_selectedRows.empty()) {
        std::vector<qint64> rowIdxs;
        for (qsizetype rowIdx = 0;
             rowIdx < _rowList.length() && rowIdxs.size() < _selectedRows.size(); ++rowIdx) {
            if (isSelectedRow(_rowList[rowIdx]->key()))
                rowIdxs.push_back(rowIdx);
        }
        pasteCellValueInOrder(textRows, rowIdxs, 0, _columnList.length() - 1);
    } else {
        const KorvoGridCellPosition& current = *_currentCellPosition;
        qint64 columnFrom = *current.columnIdx;
        // Without a selected range the texts set the size: from column 2, row 5, three lines of
        // two texts cover columns 2 to 3 and rows 5 to 7.
        qint64 columnTo = columnFrom + textRows.first().size() - 1;
        qint64 rowFrom = current.rowIdx;
        qint64 rowTo = rowFrom + textRows.size() - 1;
        if (_currentSelectingPosition && _currentSelectingPosition->columnIdx) {
            const KorvoGridCellPosition& corner = *_currentSelectingPosition;
            // The two positions are opposite corners in either order, hence min and max. The range
            // replaces the size of the text, which is repeated or cut to fit.
            columnFrom = std::min(*current.columnIdx, *corner.columnIdx);
            columnTo = std::max(*current.columnIdx, *corner.columnIdx);
            rowFrom = std::min(current.rowIdx, corner.rowIdx);
            rowTo = std::max(current.rowIdx, corner.rowIdx);
        }
        std::vector<qint64> rowIdxs;
        for (qint64 rowIdx = rowFrom; rowIdx <= rowTo; ++rowIdx)
            rowIdxs.push_back(rowIdx);
        pasteCellValueInOrder(textRows, rowIdxs, columnFrom, columnTo);
    }
    notifyListeners(true, Op::pasteCellValue);
}

// Expects at least one line of text and ascending row indexes, as it stops at the first index past
// the end. columnFrom and columnTo are places in display order, which displayOrder turns into
// _columnList indexes.
void KorvoGridStateManager::pasteCellValueInOrder(const QList<QStringList>& textRows,
                                                  const std::vector<qint64>& rowIdxs,
                                                  qint64 columnFrom, qint64 columnTo) {
    const qsizetype textColumns = textRows.first().size();
    const qint64 lastColumn = std::min<qint64>(columnTo, _columnList.length() - 1);
    const std::vector<qint64> displayOrder = columnIndexesByShowFrozen();
    qsizetype textRow = 0;
    for (const qint64 rowIdx : rowIdxs) {
        if (rowIdx >= _rowList.length())
            break;
        // Starts the lines again when there are more rows than lines: two lines over five rows are
        // used as 0, 1, 0, 1, 0.
        if (textRow >= textRows.size())
            textRow = 0;
        const QStringList& texts = textRows[textRow];
        KorvoRow* row = _rowList[rowIdx];
        qsizetype textColumn = 0;
        // textColumn moves on even when a cell is passed over, so a read-only column uses up its
        // text and the texts after it keep their places.
        for (qint64 columnIdx = columnFrom; columnIdx <= lastColumn; ++columnIdx, ++textColumn) {
            if (textColumn >= textColumns)
                textColumn = 0;
            // A row shorter than the first (the empty line after a trailing line break) has no
            // text for this place: the cell is passed over.
            if (textColumn >= texts.size())
                continue;
            KorvoColumn* column = columnIdx >= 0 ? _columnList[displayOrder[columnIdx]] : nullptr;
            KorvoCell* cell = column ? row->cell(column->field) : nullptr;
            if (!cell)
                continue;
            const QVariant oldValue = cell->value();
            const QVariant value = castValueByColumnType(
                filteredCellValue(*column, texts[textColumn], oldValue), *column);
            // Same filter, cast and check as in changeCellValue(), but without a notification for
            // each cell; pasteCellValue() notifies once at the end.
            if (!canChangeCellValue(cell, value, oldValue))
                continue;
            row->setState(KorvoRowState::updated);
            cell->setValue(value);
            if (onChanged)
                onChanged({columnIdx, rowIdx, value, oldValue});
        }
        ++textRow;
    }
}

} // namespace velmar
