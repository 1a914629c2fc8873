#pragma once

#include <QObject>
#include <QString>

#include <optional>

namespace velmar {

class KorvoGridStateManager;

// Keeps a current cell in a grid that holds the keyboard focus while the rows change under it.
// Replacing the rows, paging and inserting rows into a paged grid clear the current cell; in a
// grid that streams rows, a keyboard user would never see a cell for more than a moment, and every
// key would start again from the first cell. So when a publication of the state manager leaves a
// focused grid without a current cell, the cell at the place of the last one becomes current: the
// same column (or the column at the same display position, when that one is no longer shown) and
// the same row index (or the last row, when there are fewer rows), as a sort keeps the focus at its
// place on the screen. A grid without the focus keeps the cleared state.
//
// It listens to the state manager's plain listeners, so the cell is back within the same
// publication and no view ever draws the gap. User-interface thread only.
//
// Made with the state manager as parent, it lives as long as the manager.
class KorvoCurrentCellKeeper : public QObject {
public:
    explicit KorvoCurrentCellKeeper(KorvoGridStateManager& manager);

    // The place a focused grid without rows gives its current cell once rows come: the column of
    // `field` at display position `columnIdx`, row `rowIdx`.
    void holdPlace(const QString& field, qint64 columnIdx, qint64 rowIdx);

private:
    void published();
    void restore();

    KorvoGridStateManager& _manager;
    struct Place {
        QString field;
        qint64 columnIdx = 0;
        qint64 rowIdx = 0;
    };
    std::optional<Place> _place; // of the last current cell seen while it existed
};

} // namespace velmar
