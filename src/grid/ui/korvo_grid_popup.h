#pragma once

#include "grid/ui/korvo_grid.h"

#include <QDialog>

#include <functional>
#include <optional>

namespace velmar {

// A grid in a dialog (a select cell's choices, the filter popup, the set-columns popup). Opening
// it returns at once; the outcome arrives through the callbacks: onSelected with the event the
// grid reported (an empty one for Escape), onDismissed when the window was closed otherwise.
// The dialog deletes itself when closed.
class KorvoGridPopup : public QDialog {
    Q_OBJECT
public:
    struct Options {
        KorvoGridStateManager::Columns columns;
        KorvoGridStateManager::Rows rows;
        KorvoGridMode mode = KorvoGridMode::popup;
        KorvoGridConfiguration configuration = KorvoGridConfiguration::light();
        // What the popup's list holds, as a screen reader names it and the window's title.
        QString name;
        double width = 0;
        std::optional<double> height; // the available height when none
        // A view above the rows (the filter popup's toolbar), made once with the grid.
        std::function<QWidget*(KorvoGridStateManager&)> createHeader;
        std::function<void(const KorvoGridOnLoadedEvent&)> onLoaded;
        std::function<void(const KorvoGridOnRowCheckedEvent&)> onRowChecked;
        std::function<void(const KorvoGridOnSelectedEvent&)> onSelected;
        std::function<void()> onDismissed;
        TimerSource* timers = nullptr;
    };

    static KorvoGridPopup* open(QWidget* parent, Options options);

    KorvoGrid& grid() { return *_grid; }

private:
    KorvoGridPopup(QWidget* parent, Options options);

    KorvoGrid* _grid;
    std::function<void(const KorvoGridOnSelectedEvent&)> _onSelected;
    std::function<void()> _onDismissed;
    std::optional<KorvoGridOnSelectedEvent> _result;
};

} // namespace velmar
