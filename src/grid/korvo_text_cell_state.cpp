/*
 * Moves text between an editor field and its cell, with a status that tells whether the field
 * holds something uncommitted. start loads the field, handleOnChanged follows the typing, and
 * changeValue commits. Escape and dispose act only on the status changed, so an untouched field
 * writes nothing to the cell.
 */
#include "grid/korvo_text_cell_state.h"

#include "grid/korvo_grid_state_manager.h"

namespace velmar {

TextCellState::TextCellState(KorvoGridStateManager& stateManager, KorvoCell& cell,
                             KorvoTextCellField& field)
    : _stateManager(stateManager), _cell(cell), _field(field) {}

const KorvoColumn& TextCellState::column() const {
    return *_cell.column();
}

void TextCellState::start() {
    _initialText = formattedValue();
    _field.setFieldText(_initialText);
    // Set last, because setFieldText runs the change callback, which may set the status itself.
    _cellEditingStatus = Status::init;
}

QString TextCellState::formattedValue() const {
    return column().formattedValueForDisplayInEditing(_cell.value());
}

void TextCellState::handleOnChanged(const QString& text) {
    if (text != formattedValue())
        _cellEditingStatus = Status::changed;
    else
        _cellEditingStatus = text == _initialText ? Status::init : Status::updated;
}

// The text is read back after storing, since the cell may format it differently from what was
// typed. _initialText is renewed too, so a later Escape returns to the committed value and not to
// the one the editor opened with.
void TextCellState::changeValue() {
    if (formattedValue() == _field.fieldText())
        return;
    _stateManager.changeCellValue(&_cell, _field.fieldText());
    _initialText = formattedValue();
    _field.setFieldText(_initialText);
    _cellEditingStatus = Status::updated;
}

void TextCellState::handleOnComplete() {
    // Taken before changeValue overwrites the field. If the stored value formats differently from
    // the typed text, the status ends as changed.
    const QString typed = _field.fieldText();
    changeValue();
    handleOnChanged(typed);
}

void TextCellState::restoreText() {
    if (_cellEditingStatus != Status::changed)
        return;
    _field.setFieldText(_initialText);
    _stateManager.changeCellValue(&_cell, _initialText, true, false, false);
}

// True when the arrow should leave the cell: in a read-only column at once, otherwise only with no
// selection and the cursor at the end it points to. In a text of 3 characters, Right leaves at
// position 3.
bool TextCellState::moveHorizontal(const KorvoKeyManagerEvent& event) const {
    if (!event.isHorizontal())
        return false;
    if (column().readOnly)
        return true;
    if (_field.hasSelectedText())
        return false;
    return event.key == Qt::Key_Left ? _field.cursorPosition() == 0
                                     : _field.cursorPosition() == _field.fieldText().size();
}

TextCellState::KeyRoute TextCellState::handleOnKey(const KorvoKeyManagerEvent& event) {
    const int key = event.key;
    const bool gridKey = event.isVertical() || moveHorizontal(event) || key == Qt::Key_Tab ||
                         key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape ||
                         key == Qt::Key_F3;
    if (!gridKey)
        return KeyRoute::field;
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        handleOnComplete();
        return KeyRoute::gridKeyHandler;
    }
    // The text is restored before the caller forwards Escape to the key manager.
    if (key == Qt::Key_Escape)
        restoreText();
    return KeyRoute::keyManager;
}

void TextCellState::dispose() {
    if (_cellEditingStatus == Status::changed)
        changeValue();
}

} // namespace velmar
