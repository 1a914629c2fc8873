#pragma once

#include "grid/korvo_grid_state_manager.h"

#include <QMimeData>

#include <vector>

namespace velmar {

// Rows dropped on a row of a grid. A dragged row travels as KorvoRowDrop::MIME_TYPE with its key
// as decimal text; it is one of this grid's rows or is refused. The rows that move are the
// selected rows or, when none are selected, the dropped row alone; a drop that would leave them
// where they are is refused.
namespace KorvoRowDrop {

inline constexpr auto MIME_TYPE = "application/x-korvo-row";

// The grid's row that the data carries; null when it carries none of them.
KorvoRow* droppedRow(const KorvoGridStateManager& manager, const QMimeData& data);
std::vector<KorvoRow*> movingRows(const KorvoGridStateManager& manager, KorvoRow* dropped);
// _checkSameDragRows: the moving rows already stand, in order, from shown row `rowIdx` on.
bool checkSameDragRows(const KorvoGridStateManager& manager, const std::vector<KorvoRow*>& moving,
                       qint64 rowIdx);

} // namespace KorvoRowDrop
} // namespace velmar
