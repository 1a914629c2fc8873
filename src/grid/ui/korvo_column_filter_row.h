#pragma once

#include "grid/korvo_grid_configuration.h"

#include <QObject>
#include <QRect>

#include <map>
#include <vector>

class QWidget;

namespace velmar {

class KorvoColumn;
class KorvoColumnFilter;
class KorvoGridStateManager;

// The column filter row's fields (KorvoColumnFilter), one per shown column, laid into strips the
// grid gives it (one per pane, clipping the fields that scroll out of it). It lends the focus to a
// column's field (F3 and Tab from the grid's keys) and moves it from a field into the rows.
//
// Owned by the grid view, whose widget parents the strips. User-interface thread only.
class KorvoColumnFilterRow : public QObject {
    Q_OBJECT
public:
    struct PlacedColumn {
        KorvoColumn* column = nullptr;
        double x = 0; // left edge within the strip, scrolled
    };
    struct Strip {
        QRect rect; // in the grid widget
        std::vector<PlacedColumn> columns;
    };

    KorvoColumnFilterRow(QWidget& grid, KorvoGridStateManager& stateManager);

    // Lays the fields into the strips; fields of columns no longer shown go away. No strips (or
    // empty ones) hide the row.
    void place(const std::vector<Strip>& strips);
    KorvoColumnFilter* fieldOf(const KorvoColumn* column) const;
    // The column's field takes the focus; false when the column has no shown, enabled field.
    bool focusField(const KorvoColumn* column) const;

private:
    KorvoColumnFilter* ensureField(KorvoColumn* column, QWidget* strip);

    QWidget& _grid;
    KorvoGridStateManager& _stateManager;
    std::vector<QWidget*> _strips;
    std::map<qint64, KorvoColumnFilter*> _fields; // by column key
};

} // namespace velmar
