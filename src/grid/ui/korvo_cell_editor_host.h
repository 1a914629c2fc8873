#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

namespace velmar {

class KorvoCell;
class KorvoCellEditor;
class KorvoGrid;
class KorvoRow;

// Keeps the grid's one cell editor in step with its state: while the grid is editing a cell whose
// column has an editing mode, that cell shows the editor of its column type (select, number or
// text) over it; when the current cell changes or editing ends, the editor closes, storing a
// changed text first, and the keyboard focus goes back to the grid.
class KorvoCellEditorHost : public QObject {
    Q_OBJECT
public:
    explicit KorvoCellEditorHost(KorvoGrid& grid);

    QWidget* editor() const { return _widget; }
    // Opens, replaces or closes the editor after a state change.
    void sync();
    // Puts the editor over its cell (hidden while the cell is out of view).
    void place();
    // Gives the keyboard focus to the open editor; false when there is none.
    bool focusEditor();
    // Drops the editor without storing anything (the grid goes away).
    void discard();

private:
    void open(KorvoCell* cell);
    void close();

    KorvoGrid& _grid;
    QPointer<QWidget> _widget;
    KorvoCellEditor* _editor = nullptr;
    // The edited cell, known by its row (checked to be alive before anything is stored).
    KorvoRow* _row = nullptr;
    qint64 _rowKey = 0;
    qint64 _cellKey = 0;
};

} // namespace velmar
