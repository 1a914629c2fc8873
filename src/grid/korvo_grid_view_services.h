#pragma once

#include "grid/korvo_grid_scroll.h"
#include "grid/korvo_grid_state_manager.h"

#include <QPointF>
#include <QString>

#include <optional>

namespace velmar {

// The held modifiers as a pointer gesture sees them: either Shift key, either Control key (Meta
// does not count here).
struct KorvoGridKeyPressed {
    bool shift = false;
    bool ctrl = false;
};

// What the grid's state needs of the view that shows it: its keyboard focus, its scroll
// positions, where the rows lie on the screen, and the clipboard. The grid view implements it and
// registers itself with the state manager; without a view these requests do nothing.
class KorvoGridViewServices {
public:
    virtual ~KorvoGridViewServices() = default;

    // The grid's focus scope (the grid or an editor inside it) holds the keyboard focus.
    virtual bool hasFocusNode() const = 0;
    virtual void requestFocus() = 0;
    // The modifiers held at the moment of the question.
    virtual KorvoGridKeyPressed keyPressed() const = 0;

    // Brings the row (column) one step from rowIdx (columnIdx) in direction fully into view.
    virtual void moveScrollByRow(KorvoMoveDirection direction, qint64 rowIdx) = 0;
    virtual void moveScrollByColumn(KorvoMoveDirection direction, qint64 columnIdx) = 0;
    // The vertical (up, down) or horizontal (left, right) scroll jumps to that end.
    virtual void scrollToEdge(KorvoMoveDirection direction) = 0;
    // How many rows one page moves from rowIdx: the rows that fill the row container by their
    // real heights, at least one.
    virtual qint64 rowsPerPage(qint64 rowIdx, KorvoMoveDirection direction) const = 0;
    // The cell under a point of the grid while a selection is dragged: none above the rows or
    // beside every column; a row index past the last row below them.
    virtual std::optional<KorvoGridCellPosition> selectingPositionAt(QPointF offset) const = 0;
    virtual void scrollUpdate(QPointF offset, KorvoGridScrollUpdateDirection direction) = 0;
    virtual void stopScroll(KorvoGridScrollUpdateDirection direction) = 0;
    // Moves the focus into the column's filter field; false when there is none to take it.
    virtual bool focusColumnFilter(const KorvoColumn* column) = 0;

    virtual QString clipboardText() const = 0;
    virtual void setClipboardText(const QString& text) = 0;
};

// The open cell editor's text, as the grid reaches it: the character that started editing
// replaces it.
class KorvoTextEditingController {
public:
    virtual ~KorvoTextEditingController() = default;
    virtual QString text() const = 0;
    virtual void setText(const QString& text) = 0;
};

} // namespace velmar
