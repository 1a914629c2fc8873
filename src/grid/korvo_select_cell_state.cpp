/*
 * Runs the select editor from key press to stored value. handleKey only tells the caller to open
 * the popup, which is then filled from choiceColumns and choiceRows and positioned by onLoaded.
 * onSelected takes the popup's answer and passes a choice to the state manager. The popup flag is
 * shared: the caller sets it through popupOpened, and while it is set no key opens a second popup.
 */
#include "grid/korvo_select_cell_state.h"

#include "grid/korvo_grid_view_services.h"

namespace velmar {

KorvoSelectCellState::KorvoSelectCellState(KorvoGridStateManager& stateManager, KorvoCell& cell)
    : _stateManager(stateManager), _cell(cell) {}

QString KorvoSelectCellState::text() const {
    return _cell.column()->formattedValueForDisplayInEditing(_cell.value());
}

QString KorvoSelectCellState::valueField() const {
    return _cell.column()->title;
}

// The edited column's title serves as both title and field, matching the field that choiceRows
// stores under and that onLoaded and onSelected look up. The formatter is taken over so that items
// read as they do in the grid column.
KorvoGridStateManager::Columns KorvoSelectCellState::choiceColumns() const {
    const KorvoColumn& edited = *_cell.column();
    auto column =
        std::make_unique<KorvoColumn>(edited.title, edited.title, KorvoColumnType::text());
    column->readOnly = true;
    column->formatter = edited.formatter;
    column->enableFilterMenuItem = false;
    column->enableHideColumnMenuItem = false;
    column->enableSetColumnsMenuItem = false;
    column->width = POPUP_COLUMN_WIDTH;
    KorvoGridStateManager::Columns columns;
    columns.push_back(std::move(column));
    return columns;
}

KorvoGridStateManager::Rows KorvoSelectCellState::choiceRows() const {
    KorvoGridStateManager::Rows rows;
    for (const QString& item : items())
        rows.push_back(std::make_unique<KorvoRow>(
            std::vector<std::pair<QString, QVariant>>{{valueField(), item}}));
    return rows;
}

bool KorvoSelectCellState::canOpenPopup() const {
    return !_cell.column()->readOnly;
}

KorvoSelectCellState::KeyRoute
KorvoSelectCellState::handleKey(const KorvoKeyManagerEvent& event) const {
    if (event.isKeyUpEvent())
        return KeyRoute::handled;
    const bool opens = event.key == Qt::Key_F2 || event.isCharacter();
    // A read-only column swallows the opening keys rather than passing them on. With the popup
    // already shown, F2 and characters fall through to the key manager.
    if (opens && !_popupShown)
        return canOpenPopup() ? KeyRoute::openPopup : KeyRoute::handled;
    if (event.key == Qt::Key_Return || event.key == Qt::Key_Enter)
        return KeyRoute::gridKeyHandler;
    return KeyRoute::keyManager;
}

// Values are compared as text, so a stored number can match an item, which is always text. The
// first match wins among duplicates; without a match the popup keeps whatever current cell it had.
void KorvoSelectCellState::onLoaded(KorvoGridStateManager& popup) const {
    const QString field = valueField();
    const QString stored = korvoValueText(_cell.value());
    for (qsizetype rowIdx = 0; rowIdx < popup.rowList().length(); ++rowIdx) {
        KorvoCell* choice = popup.rowList()[rowIdx]->cell(field);
        if (choice && korvoValueText(choice->value()) == stored) {
            popup.setCurrentCell(choice, rowIdx);
            break;
        }
    }
    const std::optional<qint64> rowIdx = popup.currentRowIdx();
    if (rowIdx && popup.view())
        popup.view()->moveScrollByRow(KorvoMoveDirection::up, *rowIdx + 1);
    popup.setSelectingMode(KorvoGridSelectingMode::none);
}

// The flag is cleared before anything else, so the popup can be opened again whether or not a
// choice was made. The row's cell under valueField takes precedence, and the event's own cell is
// used only when the row gives none.
bool KorvoSelectCellState::onSelected(const KorvoGridOnSelectedEvent& event) {
    _popupShown = false;
    const KorvoCell* chosen = event.row ? event.row->cell(valueField()) : nullptr;
    if (!chosen)
        chosen = event.cell;
    if (!chosen) {
        _stateManager.setKeepFocus(true);
        return false;
    }
    handleSelected(chosen->value());
    return true;
}

void KorvoSelectCellState::handleSelected(const QVariant& value) {
    _stateManager.handleAfterSelectingRow(&_cell, value);
}

} // namespace velmar
