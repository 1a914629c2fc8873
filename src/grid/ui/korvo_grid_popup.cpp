/*
 * Puts a grid edge to edge in a dialog and turns its closing into one outcome. A choice in the
 * grid is stored in _result and accepts the dialog; the handler of finished then calls the
 * selection callback if a result is there, and the dismissal callback otherwise.
 */
#include "grid/ui/korvo_grid_popup.h"

#include <QScreen>
#include <QVBoxLayout>

namespace velmar {

namespace {

// Moves the callbacks out of options and copies the rest; onSelected, onDismissed and name are
// left for the constructor, which still reads them afterwards.
KorvoGrid::Options gridOptions(KorvoGridPopup::Options& options) {
    KorvoGrid::Options grid;
    grid.configuration = options.configuration;
    grid.mode = options.mode;
    grid.onLoaded = std::move(options.onLoaded);
    grid.onRowChecked = std::move(options.onRowChecked);
    grid.createHeader = std::move(options.createHeader);
    grid.timers = options.timers;
    return grid;
}

} // namespace

KorvoGridPopup* KorvoGridPopup::open(QWidget* parent, Options options) {
    auto* popup = new KorvoGridPopup(parent, std::move(options));
    // Qualified because the static open() hides QDialog's own.
    popup->QDialog::open();
    return popup;
}

KorvoGridPopup::KorvoGridPopup(QWidget* parent, Options options)
    : QDialog(parent), _grid(new KorvoGrid(std::move(options.columns), std::move(options.rows),
                                           gridOptions(options), this)),
      _onSelected(std::move(options.onSelected)), _onDismissed(std::move(options.onDismissed)) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(options.name);
    _grid->setAccessibleName(options.name);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_grid);
    const double available = screen() ? screen()->availableGeometry().height() : 600;
    resize(int(options.width + 6), int(options.height.value_or(available)));
    // The grid's choice closes the dialog with it as the result.
    _grid->stateManager().onSelected = [this](const KorvoGridOnSelectedEvent& event) {
        // Stored before accept(), whose finished signal reads it: the other way round, a choice
        // would count as a dismissal.
        _result = event;
        accept();
    };
    connect(this, &QDialog::finished, this, [this] {
        if (_result) {
            if (_onSelected)
                _onSelected(*_result);
        } else if (_onDismissed) {
            _onDismissed();
        }
    });
}

} // namespace velmar
