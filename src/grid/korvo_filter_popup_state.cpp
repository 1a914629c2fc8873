/*
 * Turns edits in the popup's small grid into the main grid's filter. startRows and makeColumns
 * supply what the popup is built from; attach then links the loaded popup and records its rows as
 * the baseline. The button handlers change the popup's rows and end in applyIfChanged, which reads
 * them back through popupRows and passes them on when they differ from the baseline. Saving and
 * loading go through the saved form of FilterHelper. Before attach, popupRows is empty and the row
 * handlers change nothing.
 */
#include "grid/korvo_filter_popup_state.h"

#include "grid/korvo_filter_store.h"

namespace velmar {

namespace {

const QString allColumns = QString::fromLatin1(KorvoFilterRow::ALL_COLUMNS);

} // namespace

// The columns are kept as plain pointers into the grid, so makeColumns has to run while those
// columns still exist.
KorvoFilterPopupState::KorvoFilterPopupState(KorvoGridStateManager& grid,
                                             std::vector<KorvoFilterType> usableTypes)
    : _grid(grid), _usableTypes(std::move(usableTypes)),
      _columns(grid.columnList().begin(), grid.columnList().end()) {}

KorvoFilterPopupState::Start KorvoFilterPopupState::startRows(const KorvoColumn* calledFrom) const {
    // Filter rows already in force win over the calling column, which is then ignored.
    if (!_grid.filterRows().empty())
        return {_grid.filterRows(), false};
    const bool own = calledFrom && calledFrom->enableFilterMenuItem;
    // The type comes from the calling column even when that column is not filterable; the row then
    // covers all columns with that column's default type. Without a calling column it is Contains
    // on all columns.
    const KorvoFilterType type = calledFrom ? KorvoGridStateManager::defaultFilterOf(*calledFrom)
                                            : KorvoFilterTypes::contains();
    return {{FilterHelper::createFilterRow(own ? calledFrom->field : allColumns, type)}, true};
}

KorvoGridStateManager::Columns
KorvoFilterPopupState::makeColumns(const KorvoGridLocaleText& texts) const {
    // The select cell holds the field, not the title, so two columns with the same title stay
    // distinct. The formatter turns the field into the title, and a field missing from the hash
    // gives an empty text.
    QStringList fields{allColumns};
    QHash<QString, QString> titles{{allColumns, texts.allColumnsText}};
    for (const KorvoColumn* column : _columns) {
        if (!column->enableFilterMenuItem)
            continue;
        fields << column->field;
        titles.insert(column->field, column->titleWithGroup());
    }
    QStringList typeTitles;
    for (const KorvoFilterType& type : _usableTypes)
        typeTitles << type.title();

    KorvoGridStateManager::Columns columns;
    auto column = std::make_unique<KorvoColumn>(texts.filterColumnText,
                                                QString::fromLatin1(FilterHelper::FIELD_COLUMN),
                                                KorvoColumnType::select(fields));
    // The hash is captured by value because the formatter outlives this call.
    column->formatter = [titles](const QVariant& value) {
        return titles.value(korvoValueText(value));
    };
    columns.push_back(std::move(column));
    column = std::make_unique<KorvoColumn>(texts.filterTypeText,
                                           QString::fromLatin1(FilterHelper::FIELD_TYPE),
                                           KorvoColumnType::select(typeTitles));
    column->formatter = [](const QVariant& value) { return korvoValueText(value); };
    columns.push_back(std::move(column));
    columns.push_back(std::make_unique<KorvoColumn>(texts.filterValueText,
                                                    QString::fromLatin1(FilterHelper::FIELD_VALUE),
                                                    KorvoColumnType::text()));
    // Three columns of COLUMN_WIDTH 200 fill the popup's WIDTH of 600.
    for (auto& each : columns) {
        each->width = COLUMN_WIDTH;
        each->enableFilterMenuItem = false;
        each->applyFormatterInEditing = true;
    }
    return columns;
}

void KorvoFilterPopupState::attach(KorvoGridStateManager& popup) {
    _popup = &popup;
    // Needs _popup set first, as popupRows is empty without it. With an empty baseline, the first
    // applyIfChanged would send the opening row to the grid even if nobody had edited it.
    _previousFilterRows = popupRows();
}

std::vector<KorvoFilterRow> KorvoFilterPopupState::popupRows() const {
    std::vector<KorvoFilterRow> rows;
    if (!_popup)
        return rows;
    for (const KorvoRow* row : _popup->rowList())
        rows.push_back(FilterHelper::fromGridRow(*row, _usableTypes));
    return rows;
}

void KorvoFilterPopupState::applyIfChanged() {
    std::vector<KorvoFilterRow> rows = popupRows();
    // The comparison covers the order of the rows too, and compares types by title.
    if (rows == _previousFilterRows)
        return;
    // The copy has to be taken before rows is moved from on the next line.
    _previousFilterRows = rows;
    _grid.setFilterWithFilterRows(std::move(rows));
}

void KorvoFilterPopupState::handleAddButton() {
    if (!_popup)
        return;
    KorvoGridStateManager::Rows rows;
    rows.push_back(FilterHelper::toGridRow(FilterHelper::createFilterRow()));
    _popup->appendRows(std::move(rows));
    applyIfChanged();
}

void KorvoFilterPopupState::handleRemoveButton() {
    if (!_popup)
        return;
    // A selection takes precedence over the current row. The selection is passed as a copy, so the
    // removal does not walk a list that it may change itself.
    if (!_popup->selectedRows().empty())
        _popup->removeRows(std::vector<KorvoRow*>(_popup->selectedRows()));
    else
        _popup->removeCurrentRow();
    applyIfChanged();
}

bool KorvoFilterPopupState::handleClearButton() {
    // A missing popup counts as empty, so the caller closes here as well.
    if (!_popup || _popup->rowList().isEmpty())
        return true;
    _popup->removeAllRows();
    applyIfChanged();
    return false;
}

// Saves the rows as they stand in the popup, including those without a search text. An exception
// other than KorvoFilterFileError passes through to the caller.
std::optional<QString> KorvoFilterPopupState::handleSaveButton(KorvoFilterStore& store) {
    try {
        store.save(FilterHelper::convertRowsToMap(popupRows()));
        return std::nullopt;
    } catch (const KorvoFilterFileError& error) {
        return QStringLiteral("The filter was not saved: %1").arg(QString::fromUtf8(error.what()));
    }
}

std::optional<QString> KorvoFilterPopupState::handleLoadButton(KorvoFilterStore& store) {
    // Filled inside the try block but used after it, so a failed read or check leaves before the
    // popup is touched.
    std::vector<KorvoFilterRow> rows;
    try {
        const std::optional<nlohmann::ordered_json> map = store.load();
        // Nothing stored is no error: the popup keeps its rows and there is no message.
        if (!map)
            return std::nullopt;
        rows = FilterHelper::convertMapToRows(*map, _usableTypes);
    } catch (const KorvoFilterFileError& error) {
        return QStringLiteral("The filter was not loaded: %1").arg(QString::fromUtf8(error.what()));
    }
    replaceRows(rows);
    return std::nullopt;
}

void KorvoFilterPopupState::replaceRows(const std::vector<KorvoFilterRow>& rows) {
    if (!_popup)
        return;
    _popup->removeAllRows(false);
    KorvoGridStateManager::Rows gridRows;
    for (const KorvoFilterRow& row : rows)
        gridRows.push_back(FilterHelper::toGridRow(row));
    _popup->appendRows(std::move(gridRows));
    // Applied once at the end, so this method takes the grid straight from the old rows to the new
    // ones without an empty filter in between.
    applyIfChanged();
}

} // namespace velmar
