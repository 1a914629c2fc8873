/*
 * Reads the dragged row's key from the mime data, settles which rows move with it, and tells
 * whether they already stand at the drop position.
 */
#include "grid/korvo_row_drop.h"

namespace velmar::KorvoRowDrop {

KorvoRow* droppedRow(const KorvoGridStateManager& manager, const QMimeData& data) {
    const QLatin1StringView type(MIME_TYPE);
    if (!data.hasFormat(type))
        return nullptr;
    bool ok = false;
    const qint64 key = data.data(type).toLongLong(&ok);
    if (!ok)
        return nullptr;
    for (KorvoRow* row : manager.rowList().originalList()) {
        if (row->key() == key)
            return row;
    }
    return nullptr;
}

std::vector<KorvoRow*> movingRows(const KorvoGridStateManager& manager, KorvoRow* dropped) {
    if (!manager.selectedRows().empty())
        return manager.selectedRows();
    return {dropped};
}

// An empty list counts as already in place. Positions run on from rowIdx: three rows dropped at 4
// are compared with shown rows 4, 5 and 6, and running past the last row gives false.
bool checkSameDragRows(const KorvoGridStateManager& manager, const std::vector<KorvoRow*>& moving,
                       qint64 rowIdx) {
    const auto& shown = manager.rowList();
    for (size_t i = 0; i < moving.size(); ++i) {
        const qint64 at = rowIdx + qint64(i);
        if (at < 0 || at >= shown.length() || shown[at]->key() != moving[i]->key())
            return false;
    }
    return true;
}

} // namespace velmar::KorvoRowDrop
