/*
 * Builds a popup grid with one row per column of the owning grid and turns its tick events into
 * hide and show calls there. A hidden second column carries each column's field, and the handler
 * looks the column up by it on every event instead of keeping column pointers. The handler also
 * refuses to hide the last shown column, putting the tick back through a pointer that is filled
 * once the popup is open.
 */
#include "grid/ui/korvo_set_columns_popup.h"

#include "grid/korvo_grid_state_manager.h"
#include "grid/ui/korvo_grid_popup.h"

#include <QPointer>

#include <algorithm>
#include <memory>

namespace velmar {

namespace {

constexpr double POPUP_WIDTH = 200;
constexpr double POPUP_HEIGHT = 500;
const QString TITLE_FIELD = QStringLiteral("title");
const QString COLUMN_FIELD = QStringLiteral("field");

KorvoGridStateManager::Columns popupColumns(const KorvoGridLocaleText& texts) {
    KorvoGridStateManager::Columns columns;
    auto title =
        std::make_unique<KorvoColumn>(texts.columnTitleText, TITLE_FIELD, KorvoColumnType::text());
    title->enableRowChecked = true;
    title->enableEditingMode = false;
    title->enableContextMenu = false;
    title->enableColumnDrag = false;
    columns.push_back(std::move(title));
    // Carries the key that leads from a popup row back to its column. The visible title is only a
    // label; matching is done on the field.
    auto field = std::make_unique<KorvoColumn>(QStringLiteral("hidden column"), COLUMN_FIELD,
                                               KorvoColumnType::text());
    field->hide = true;
    columns.push_back(std::move(field));
    return columns;
}

// A row starts ticked when its column is shown. The ticks are taken once, when the popup is built.
KorvoGridStateManager::Rows popupRows(const KorvoGridStateManager& grid) {
    KorvoGridStateManager::Rows rows;
    for (const KorvoColumn* column : grid.columnList().originalList())
        rows.push_back(std::make_unique<KorvoRow>(
            std::vector<std::pair<QString, QVariant>>{{TITLE_FIELD, column->titleWithGroup()},
                                                      {COLUMN_FIELD, column->field}},
            !column->hide));
    return rows;
}

} // namespace

KorvoGridPopup* showSetColumnsPopup(QWidget* parent, KorvoGridStateManager& grid,
                                    const KorvoGridConfiguration& configuration) {
    KorvoGridPopup::Options options;
    options.columns = popupColumns(configuration.localeText);
    options.rows = popupRows(grid);
    options.mode = KorvoGridMode::popup;
    options.name = configuration.localeText.setColumnsText;
    options.configuration = configuration;
    options.configuration.style.gridBorderRadius = 0;
    options.width = POPUP_WIDTH;
    options.height = POPUP_HEIGHT;
    options.onLoaded = [](const KorvoGridOnLoadedEvent& event) {
        event.stateManager->setSelectingMode(KorvoGridSelectingMode::none);
    };
    // The grid keeps one column shown: without one there would be no title left to reach the
    // column menu by. A tick that would hide the last one is put back.
    auto popup = std::make_shared<QPointer<KorvoGridPopup>>();
    // The handlers are handed over before the popup exists, so they share a holder that is filled
    // after open() returns. The QPointer turns null when the popup is destroyed, and a call with a
    // null pointer does nothing.
    const auto tickAgain = [popup](const QString& field) {
        if (!*popup)
            return;
        KorvoGridStateManager& list = (*popup)->grid().stateManager();
        for (KorvoRow* row : list.rowList().originalList()) {
            const KorvoCell* cell = row->cell(COLUMN_FIELD);
            if (cell && cell->value().toString() == field)
                list.setRowChecked(row, true);
        }
    };
    options.onRowChecked = [&grid, tickAgain](const KorvoGridOnRowCheckedEvent& event) {
        const std::vector<KorvoColumn*>& all = grid.columnList().originalList();
        // Guards front() and subspan(1) below, which need at least one column.
        if (all.empty())
            return;
        if (event.isAll) {
            if (event.isChecked) {
                grid.hideColumns(all, false);
                return;
            }
            // With columns A, B and C, clearing the all-rows box hides B and C and shows A, even
            // if A was hidden before. A's row is then ticked again to match.
            grid.hideColumns(std::span(all).subspan(1), true);
            grid.hideColumn(all.front(), false);
            tickAgain(all.front()->field);
            return;
        }
        const KorvoCell* cell = event.row ? event.row->cell(COLUMN_FIELD) : nullptr;
        if (!cell)
            return;
        const QString field = cell->value().toString();
        const auto column =
            std::ranges::find_if(all, [&field](const KorvoColumn* c) { return c->field == field; });
        if (column == all.end())
            return;
        // Counted before anything changes. With A shown and B hidden the count is 1, so unticking
        // A is refused; with both shown it is 2 and A may be hidden.
        const bool lastShown =
            !(*column)->hide &&
            std::ranges::count_if(all, [](const KorvoColumn* c) { return !c->hide; }) == 1;
        if (!event.isChecked && lastShown) {
            tickAgain(field);
            return;
        }
        // The tick means shown and the argument means hide, hence the negation.
        grid.hideColumn(*column, !event.isChecked);
    };
    KorvoGridPopup* opened = KorvoGridPopup::open(parent, std::move(options));
    *popup = opened;
    return opened;
}

} // namespace velmar
