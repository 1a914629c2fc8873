#pragma once

#include "grid/korvo_key_manager_event.h"

#include <QString>

namespace velmar {

class KorvoCell;
class KorvoColumn;
class KorvoGridStateManager;

// The field a text or number cell editor edits: what its behaviour needs to read and change.
class KorvoTextCellField {
public:
    virtual ~KorvoTextCellField() = default;
    virtual QString fieldText() const = 0;
    // Sets the text (running the change callback) and puts the cursor at its end.
    virtual void setFieldText(const QString& text) = 0;
    virtual int cursorPosition() const = 0;
    virtual bool hasSelectedText() const = 0;
};

// The editing behaviour shared by the text and number cell editors: the field starts with the
// cell's value formatted for editing, tracks whether its text differs from the cell, commits into
// the cell through the editing state (Enter, or leaving the cell with a changed text), restores
// the start text on Escape, and decides which keys the field keeps and which steer the grid.
//
// One per open editor; the cell must outlive it (the grid view checks before committing).
class TextCellState {
public:
    enum class Status { init, changed, updated };
    // Where a key goes: the field keeps it, the key manager takes it, or (Enter) the editor
    // commits and the key travels on to the grid's own key handler.
    enum class KeyRoute { field, keyManager, gridKeyHandler };

    TextCellState(KorvoGridStateManager& stateManager, KorvoCell& cell, KorvoTextCellField& field);

    // Sets the field's text to formattedValue(); call once the field exists.
    void start();
    QString formattedValue() const;
    Status status() const { return _cellEditingStatus; }

    void handleOnChanged(const QString& text);
    // Commit: a text that differs from the cell goes into the cell, and the field then shows the
    // value as stored.
    void changeValue();
    // Enter or the field's submit.
    void handleOnComplete();
    // Escape: a changed text goes back to the start text, in the field and in the cell.
    void restoreText();
    // Decides a key press's way and does the editor's own part (commit on Enter, restore on
    // Escape); the caller forwards keyManager keys and lets gridKeyHandler keys propagate.
    KeyRoute handleOnKey(const KorvoKeyManagerEvent& event);
    // The editor closes: a changed text is committed first.
    void dispose();

private:
    bool moveHorizontal(const KorvoKeyManagerEvent& event) const;
    const KorvoColumn& column() const;

    KorvoGridStateManager& _stateManager;
    KorvoCell& _cell;
    KorvoTextCellField& _field;
    QString _initialText;
    Status _cellEditingStatus = Status::init;
};

} // namespace velmar
