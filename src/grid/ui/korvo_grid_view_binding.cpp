/*
 * Hands the state manager's requests on to the grid widget, mostly one call for one call. Focus
 * also involves the editor host, and the clipboard and the focused widget come from QApplication.
 * Nothing is cached here, so an answer holds for the moment of the call.
 */
#include "grid/ui/korvo_grid_view_binding.h"

#include "grid/ui/korvo_cell_editor_host.h"
#include "grid/ui/korvo_grid.h"

#include <QApplication>
#include <QClipboard>

namespace velmar {

// An open editor is a child widget of the grid, so focus inside it counts as the grid's.
// focusWidget() is null while no widget of the application has the focus, which gives false.
bool KorvoGridViewBinding::hasFocusNode() const {
    const QWidget* focus = QApplication::focusWidget();
    return focus && (focus == &_grid || _grid.isAncestorOf(focus));
}

// An editor that takes the focus keeps it; the grid itself is focused only when focusEditor()
// returns false.
void KorvoGridViewBinding::requestFocus() {
    if (!_editors.focusEditor())
        _grid.setFocus(Qt::OtherFocusReason);
}

// Shift and Control are passed on; other held modifiers are dropped.
KorvoGridKeyPressed KorvoGridViewBinding::keyPressed() const {
    const Qt::KeyboardModifiers held = _grid.heldModifiers();
    return {held.testFlag(Qt::ShiftModifier), held.testFlag(Qt::ControlModifier)};
}

void KorvoGridViewBinding::moveScrollByRow(KorvoMoveDirection direction, qint64 rowIdx) {
    _grid.moveScrollByRow(direction, rowIdx);
}

void KorvoGridViewBinding::moveScrollByColumn(KorvoMoveDirection direction, qint64 columnIdx) {
    _grid.moveScrollByColumn(direction, columnIdx);
}

void KorvoGridViewBinding::scrollToEdge(KorvoMoveDirection direction) {
    _grid.scrollToEdge(direction);
}

qint64 KorvoGridViewBinding::rowsPerPage(qint64 rowIdx, KorvoMoveDirection direction) const {
    return _grid.rowsPerPage(rowIdx, direction);
}

std::optional<KorvoGridCellPosition>
KorvoGridViewBinding::selectingPositionAt(QPointF offset) const {
    return _grid.selectingPositionAt(offset);
}

void KorvoGridViewBinding::scrollUpdate(QPointF offset, KorvoGridScrollUpdateDirection direction) {
    _grid.scrollUpdate(offset, direction);
}

void KorvoGridViewBinding::stopScroll(KorvoGridScrollUpdateDirection direction) {
    _grid.stopScroll(direction);
}

bool KorvoGridViewBinding::focusColumnFilter(const KorvoColumn* column) {
    return _grid.focusColumnFilter(column);
}

QString KorvoGridViewBinding::clipboardText() const {
    return QApplication::clipboard()->text();
}

void KorvoGridViewBinding::setClipboardText(const QString& text) {
    QApplication::clipboard()->setText(text);
}

} // namespace velmar
