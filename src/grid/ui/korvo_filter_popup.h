#pragma once

#include "grid/korvo_filter_popup_state.h"
#include "grid/korvo_filter_store.h"
#include "grid/korvo_grid_configuration.h"

#include <QDialog>

#include <memory>

class QLabel;
class QToolButton;

namespace velmar {

class KorvoGrid;

// The filter popup: a dialog showing the grid's filter rows as a grid of its own (column, type,
// search text), whose every change filters the grid at once. Its toolbar adds, removes and clears
// rows and, when the grid has a filter store, saves the rows to it and loads them back; a failed
// save or load is told in the dialog and changes nothing. When the popup grid reports a selected
// row the dialog closes and runs onClosed; closing it any other way does not.
//
// The grid's state manager must outlive the dialog. User-interface thread only.
class KorvoFilterPopup : public QDialog {
    Q_OBJECT
public:
    KorvoFilterPopup(KorvoGridStateManager& grid, KorvoColumn* calledFrom,
                     const KorvoGridConfiguration& configuration,
                     std::shared_ptr<KorvoFilterStore> store, std::function<void()> onClosed = {},
                     QWidget* parent = nullptr);
    ~KorvoFilterPopup() override;

    KorvoFilterPopupState& state() { return *_state; }
    KorvoGrid& popupGrid() { return *_popupGrid; }
    QToolButton* addButton() const { return _add; }
    QToolButton* removeButton() const { return _remove; }
    QToolButton* clearButton() const { return _clear; }
    QToolButton* saveButton() const { return _save; }
    QToolButton* loadButton() const { return _load; }
    // The last problem told, empty when none.
    QString problem() const;

private:
    QToolButton* toolButton(const QString& glyph, const QString& tip, KorvoArgb color);
    void tell(const std::optional<QString>& problem);

    std::unique_ptr<KorvoFilterPopupState> _state;
    std::shared_ptr<KorvoFilterStore> _store;
    KorvoGrid* _popupGrid;
    QLabel* _problem;
    QToolButton* _add;
    QToolButton* _remove;
    QToolButton* _clear;
    QToolButton* _save;
    QToolButton* _load;
};

} // namespace velmar
