#pragma once

#include "grid/decimal_text_input_formatter.h"
#include "grid/korvo_grid_view_services.h"
#include "grid/korvo_text_cell_state.h"
#include "grid/ui/korvo_cell_editor.h"

#include <QLineEdit>

#include <optional>

namespace velmar {

class KorvoGrid;

// The editor of a text or number cell: a one-line field over the cell (TextCellState decides
// what it commits and which keys steer the grid). A number cell's field takes only a signed
// decimal number, typed, pasted or handed over by the grid (the character that opened it).
class KorvoTextCell : public QLineEdit,
                      public KorvoCellEditor,
                      public KorvoTextCellField,
                      public KorvoTextEditingController {
    Q_OBJECT
public:
    KorvoTextCell(KorvoGrid& grid, KorvoCell& cell);

    TextCellState& state() { return _state; }

    // KorvoTextCellField
    QString fieldText() const override { return text(); }
    void setFieldText(const QString& text) override;
    int cursorPosition() const override { return QLineEdit::cursorPosition(); }
    bool hasSelectedText() const override { return QLineEdit::hasSelectedText(); }
    // KorvoTextEditingController: the number filter applies to text from the grid too.
    QString text() const override { return QLineEdit::text(); }
    void setText(const QString& text) override;
    // KorvoCellEditor
    void closeEditor() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    KorvoGrid& _grid;
    TextCellState _state;
    std::optional<DecimalTextInputFormatter> _numberFilter;
};

} // namespace velmar
