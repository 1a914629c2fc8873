/*
 * Spreads the filter fields over one strip widget per pane and reuses both between layouts.
 * place() is the centre: it positions the strips, gets each column's field from ensureField(), and
 * disposes of the fields it did not place. The _fields map, keyed by column key, is what fieldOf()
 * and focusField() search, so they know a column only after place() has laid it out.
 */
#include "grid/ui/korvo_column_filter_row.h"

#include "grid/korvo_grid_state_manager.h"
#include "grid/ui/korvo_column_filter.h"
#include "grid/ui/korvo_grid.h"
#include "shell/ui/widget_disposal.h"

#include <QSet>

namespace velmar {

KorvoColumnFilterRow::KorvoColumnFilterRow(QWidget& grid, KorvoGridStateManager& stateManager)
    : QObject(&grid), _grid(grid), _stateManager(stateManager) {}

void KorvoColumnFilterRow::place(const std::vector<Strip>& strips) {
    // Strips are added but not removed: when fewer are asked for, the surplus ones are hidden
    // below and wait for reuse.
    while (_strips.size() < strips.size()) {
        auto* strip = new QWidget(&_grid);
        strip->setObjectName(QStringLiteral("column_filter_strip"));
        _strips.push_back(strip);
    }
    const KorvoInsets& padding = _stateManager.style().defaultColumnFilterPadding;
    QSet<qint64> shown;
    for (std::size_t i = 0; i < _strips.size(); ++i) {
        QWidget* strip = _strips[i];
        const bool used = i < strips.size() && !strips[i].rect.isEmpty();
        strip->setVisible(used);
        // The columns of an unused strip are not entered in shown, so their fields are disposed of
        // at the end unless another strip holds them.
        if (!used)
            continue;
        strip->setGeometry(strips[i].rect);
        for (const PlacedColumn& placed : strips[i].columns) {
            KorvoColumnFilter* field = ensureField(placed.column, strip);
            shown.insert(placed.column->key());
            // With x 200, width 120 and paddings of 4, the field starts at 204 and is 120 - 4 - 4
            // - 1 = 111 wide.
            const QRectF box(placed.x + padding.left, padding.top,
                             placed.column->width - padding.left - padding.right - 1,
                             strips[i].rect.height() - padding.top - padding.bottom);
            field->setGeometry(box.toRect());
            // Needed for a moved field too, since setParent() hides the widget.
            field->show();
        }
    }
    for (auto it = _fields.begin(); it != _fields.end();) {
        if (shown.contains(it->first)) {
            ++it;
            continue;
        }
        disposeWidget(it->second); // placed during a relayout, which a style change may start
        it = _fields.erase(it);
    }
}

KorvoColumnFilter* KorvoColumnFilterRow::ensureField(KorvoColumn* column, QWidget* strip) {
    auto found = _fields.find(column->key());
    if (found != _fields.end()) {
        // Moving the field rather than making a new one keeps its text and its connections.
        if (found->second->parentWidget() != strip) // the column was frozen or unfrozen
            found->second->setParent(strip);
        return found->second;
    }
    KorvoColumnFilter::Hooks hooks;
    hooks.focusGrid = [this](bool scrollToTop) {
        if (auto* grid = qobject_cast<KorvoGrid*>(&_grid); grid && scrollToTop)
            grid->setVerticalOffset(0);
        _grid.setFocus(Qt::OtherFocusReason);
    };
    auto* field = new KorvoColumnFilter(_stateManager, column, hooks, strip);
    _fields.emplace(column->key(), field);
    return field;
}

KorvoColumnFilter* KorvoColumnFilterRow::fieldOf(const KorvoColumn* column) const {
    // A null column counts as not found.
    const auto found = column ? _fields.find(column->key()) : _fields.end();
    return found == _fields.end() ? nullptr : found->second;
}

bool KorvoColumnFilterRow::focusField(const KorvoColumn* column) const {
    KorvoColumnFilter* field = fieldOf(column);
    // isVisible() is also false while the strip or the grid itself is hidden.
    if (!field || !field->isVisible() || !field->isEnabled())
        return false;
    field->setFocus(Qt::OtherFocusReason);
    return true;
}

} // namespace velmar
