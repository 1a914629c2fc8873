#pragma once

#include "grid/korvo_grid_configuration.h"

class QWidget;

namespace velmar {

class KorvoGridPopup;
class KorvoGridStateManager;

// The "Set columns" popup of the column menu: one ticked row per column of the grid, hidden ones
// included, in list order. Unticking a row hides its column at once, ticking shows it; the
// all-rows box shows every column or hides all but the first. The last shown column stays shown.
// The grid's state manager must outlive the popup.
KorvoGridPopup* showSetColumnsPopup(QWidget* parent, KorvoGridStateManager& grid,
                                    const KorvoGridConfiguration& configuration);

} // namespace velmar
