#pragma once

#include "grid/korvo_select_cell_state.h"
#include "grid/ui/korvo_cell_editor.h"
#include "grid/ui/korvo_grid_popup.h"

#include <QPointer>
#include <QWidget>

class QLineEdit;
class QToolButton;

namespace velmar {

class KorvoGrid;

// The editor of a select cell: a read-only field with a drop-down arrow over the cell. A tap, the
// arrow, F2 or a typed character open a popup grid of the column's items; the item picked there
// is stored (KorvoSelectCellState). Other keys steer the grid.
class KorvoSelectCell : public QWidget, public KorvoCellEditor {
    Q_OBJECT
public:
    KorvoSelectCell(KorvoGrid& grid, KorvoCell& cell);

    KorvoSelectCellState& state() { return _state; }
    QLineEdit& field() { return *_field; }
    QToolButton& arrow() { return *_arrow; }
    // The open popup, if any.
    KorvoGridPopup* popup() const { return _popup; }
    void openPopup();
    // A select value is stored only when picked: nothing to do on closing.
    void closeEditor() override {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void onSelected(const KorvoGridOnSelectedEvent& event);

    KorvoGrid& _grid;
    KorvoSelectCellState _state;
    QLineEdit* _field;
    QToolButton* _arrow;
    QPointer<KorvoGridPopup> _popup;
};

} // namespace velmar
