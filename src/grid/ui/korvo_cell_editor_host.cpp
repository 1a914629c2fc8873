/*
 * Lays a single editor widget over the grid's current cell. sync() compares the state manager's
 * editing state with the open editor, closes one that no longer fits, opens a new one if needed,
 * then ends in place(). _widget and _editor point to the same object, seen as a widget and as an
 * editor.
 */
#include "grid/ui/korvo_cell_editor_host.h"

#include "grid/ui/korvo_cell_editor.h"
#include "grid/ui/korvo_grid.h"
#include "grid/ui/korvo_select_cell.h"
#include "grid/ui/korvo_text_cell.h"

#include <QApplication>

namespace velmar {

KorvoCellEditorHost::KorvoCellEditorHost(KorvoGrid& grid) : QObject(&grid), _grid(grid) {}

void KorvoCellEditorHost::sync() {
    KorvoGridStateManager& manager = _grid.stateManager();
    KorvoCell* cell = manager.currentCell();
    const bool wanted = manager.isEditing() && cell && manager.isEditableCell(cell);
    // A null cell makes wanted false, so the key is read only from a real cell. Moving from cell
    // key 7 to 8 closes the first editor here, which nulls _widget, and the next test opens the
    // second.
    if (_widget && (!wanted || cell->key() != _cellKey))
        close();
    if (wanted && !_widget)
        open(cell);
    place();
}

void KorvoCellEditorHost::open(KorvoCell* cell) {
    KorvoGridStateManager& manager = _grid.stateManager();
    if (cell->column()->type.isSelect()) {
        auto* editor = new KorvoSelectCell(_grid, *cell);
        _widget = editor;
        _editor = editor;
    } else {
        auto* editor = new KorvoTextCell(_grid, *cell);
        _widget = editor;
        _editor = editor;
    }
    _row = cell->row();
    _rowKey = _row->key();
    _cellKey = cell->key();
    place();
    if (manager.keepFocus())
        _widget->setFocus(Qt::OtherFocusReason);
}

void KorvoCellEditorHost::close() {
    KorvoGridStateManager& manager = _grid.stateManager();
    // The edited row may have been removed meanwhile: then there is nothing to store into.
    if (manager.holdsRow(_row) && _row->key() == _rowKey)
        _editor->closeEditor();
    // Read before hide(), since hiding a focused widget takes its focus away.
    const bool hadFocus = _widget->hasFocus() || _widget->isAncestorOf(QApplication::focusWidget());
    _widget->hide();
    // Deferred deletion keeps the object alive until control is back in the event loop, even when
    // one of its own handlers led here.
    _widget->deleteLater();
    _widget = nullptr;
    _editor = nullptr;
    _row = nullptr;
    if (hadFocus)
        _grid.setFocus(Qt::OtherFocusReason);
}

void KorvoCellEditorHost::place() {
    if (!_widget)
        return;
    const KorvoGridStateManager& manager = _grid.stateManager();
    const std::optional<qint64> rowIdx = manager.currentRowIdx();
    const QRectF cell = rowIdx ? _grid.cellRect(*rowIdx, manager.currentColumn()) : QRectF();
    if (cell.isEmpty()) {
        _widget->hide();
        return;
    }
    // Inside the current cell's mark.
    constexpr double mark = KorvoGrid::CURRENT_CELL_MARK;
    _widget->setGeometry(cell.adjusted(mark, mark, -mark, -mark).toAlignedRect());
    _widget->show();
}

bool KorvoCellEditorHost::focusEditor() {
    if (!_widget || !_widget->isVisible())
        return false;
    _widget->setFocus(Qt::OtherFocusReason);
    return true;
}

void KorvoCellEditorHost::discard() {
    _grid.stateManager().setTextEditingController(nullptr);
    // Deleted at once; the QPointer then reads null by itself, while _editor has to be cleared by
    // hand.
    delete _widget.data();
    _editor = nullptr;
}

} // namespace velmar
