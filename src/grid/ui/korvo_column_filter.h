#pragma once

#include "grid/korvo_filter_helper.h"
#include "grid/korvo_grid_configuration.h"
#include "grid/korvo_state_with_change.h"

#include <QLineEdit>

#include <functional>
#include <optional>
#include <vector>

namespace velmar {

class KorvoColumn;
class KorvoGridEvent;

// The text field under one column's title in the column filter row. Typing filters the rows by
// this column with the column's default filter type, once the typing has paused for the
// configured debounce time; the field shows the column's search text and is disabled while the
// column's filter cannot be told by one field (two filter rows, or one on all columns).
//
// Keys: Enter, Escape and Arrow Down move into the rows (Escape back to the cell that was current
// before), Tab and, in an empty field, Arrow Left/Right move to the neighbouring field, F3 opens
// the filter popup; the rest edit the text and never reach the grid's keys. Arrow Up refused in
// the first row of this column hands the focus to the field.
//
// The column and the state manager must outlive the field. User-interface thread only.
class KorvoColumnFilter : public QLineEdit, private KorvoStateWithChange {
    Q_OBJECT
public:
    struct Hooks {
        // Gives the grid the keyboard focus with the rows scrolled to the top (or left as they
        // are).
        std::function<void(bool scrollToTop)> focusGrid;
    };

    KorvoColumnFilter(KorvoGridStateManager& stateManager, KorvoColumn* column, Hooks hooks,
                      QWidget* parent = nullptr);

    KorvoColumn* column() const { return _column; }

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void updateState(const KorvoNotifierEvent& event) override;
    void markNeedsRebuild() override { applyState(); }
    void applyState();
    void applyStyle();
    // The hint in a colour that reads as text on the field's fill.
    void applyHintColour();
    void onTextEdited(const QString& text);
    void handleFocusFromRows(const KorvoGridEvent& event);
    void moveDown(bool returnToPrevious);
    QString filterValue() const;
    bool hasCompositeFilter() const;

    KorvoColumn* _column;
    Hooks _hooks;
    std::optional<std::vector<KorvoFilterRow>> _filterRows;
    std::optional<QString> _text;
    std::optional<bool> _enabled;
};

} // namespace velmar
