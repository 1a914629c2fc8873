#pragma once

#include "grid/korvo_filter_popup_state.h"
#include "grid/korvo_filter_store.h"
#include "grid/korvo_grid_configuration.h"

#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QToolButton;

namespace velmar {

class TimerSource;

class KorvoGridPopup;

// The filter popup: a KorvoGridPopup showing the grid's filter rows as a grid of its own (column,
// type, search text), whose every change filters the grid at once, with this toolbar above the
// rows. The toolbar adds, removes and clears rows and, when the grid has a filter store, saves
// the rows to it and loads them back; a failed save or load is told under the buttons and changes
// nothing. When the popup grid reports a selection the popup closes and runs onClosed; closing it
// any other way does not.
//
// The toolbar owns the popup's state. The grid's state manager must outlive the popup.
// User-interface thread only.
class KorvoGridFilterPopupHeader : public QWidget {
    Q_OBJECT
public:
    // Opens the popup for the grid, started from a column (may be null); returns at once. The
    // dialog deletes itself when closed. The popup's grid times its keys and events by timers
    // (the system clock when null), as the owning grid does.
    static KorvoGridPopup* open(QWidget* parent, KorvoGridStateManager& grid,
                                KorvoColumn* calledFrom,
                                const KorvoGridConfiguration& configuration,
                                std::shared_ptr<KorvoFilterStore> store,
                                std::function<void()> onClosed = {}, TimerSource* timers = nullptr);
    // The toolbar of a popup that open() returned.
    static KorvoGridFilterPopupHeader* of(KorvoGridPopup& popup);

    KorvoFilterPopupState& state() { return *_state; }
    QToolButton* addButton() const { return _add; }
    QToolButton* removeButton() const { return _remove; }
    QToolButton* clearButton() const { return _clear; }
    QToolButton* saveButton() const { return _save; }
    QToolButton* loadButton() const { return _load; }
    // The last problem told, empty when none.
    QString problem() const;
    // The popup has closed: its rows are no longer applied.
    void stopListening();

private:
    KorvoGridFilterPopupHeader(KorvoGridStateManager& popup,
                               std::shared_ptr<KorvoFilterPopupState> state, bool startsEditing,
                               const KorvoGridConfiguration& configuration,
                               std::shared_ptr<KorvoFilterStore> store);
    QToolButton* toolButton(const QString& glyph, const QString& tip, KorvoArgb color);
    void tell(const std::optional<QString>& problem);

    KorvoGridStateManager& _popup;
    std::shared_ptr<KorvoFilterPopupState> _state;
    std::shared_ptr<KorvoFilterStore> _store;
    QLabel* _problem;
    QToolButton* _add;
    QToolButton* _remove;
    QToolButton* _clear;
    QToolButton* _save;
    QToolButton* _load;
};

} // namespace velmar
