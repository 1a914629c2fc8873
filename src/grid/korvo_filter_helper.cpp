/*
 * Turns filter rows into a predicate over grid rows, and converts them to and from two other
 * forms: the JSON that is saved and the grid rows in which a filter is edited. The predicate looks
 * up the column of each filter row, takes the cell's text and leaves the decision to
 * compareByFilterType(). Types are written by title in both forms and looked up among the usable
 * types when read back. The JSON reader rejects what it doesn't know, while the grid reader falls
 * back to a default type.
 */
#include "grid/korvo_filter_helper.h"

#include "grid/korvo_column.h"
#include "grid/korvo_row.h"

namespace velmar::FilterHelper {

namespace {

// A row without this field reads as empty text. The change mark is taken out so that it can't
// affect a match.
QString cellText(const KorvoRow& row, const QString& field) {
    const KorvoCell* cell = row.cell(field);
    if (!cell)
        return {};
    return korvoValueText(cell->value()).remove(QLatin1String(CHANGE_MARK));
}

const KorvoColumn* columnByField(std::span<KorvoColumn* const> columns, const QString& field) {
    for (const KorvoColumn* column : columns) {
        if (column->field == field)
            return column;
    }
    return nullptr;
}

QString toQString(const std::string& text) {
    return QString::fromStdString(text);
}

} // namespace

KorvoFilterRow createFilterRow(QString columnField, KorvoFilterType filterType,
                               QString filterValue) {
    if (!filterType.isValid())
        filterType = KorvoFilterTypes::contains();
    return {std::move(columnField), std::move(filterType), std::move(filterValue)};
}

// A row must match each filter row that has an effect, and an all-columns filter row matches as
// soon as one enabled column does. An empty function, not one that accepts everything, stands for
// no filter.
std::function<bool(const KorvoRow&)>
convertRowsToFilter(const std::vector<KorvoFilterRow>& filterRows,
                    std::span<KorvoColumn* const> enabledColumns) {
    if (filterRows.empty())
        return {};
    // The span only views the caller's list, so the pointers are copied for the returned function,
    // which may run much later. The columns themselves are not owned and must outlive that
    // function.
    const std::vector<KorvoColumn*> columns(enabledColumns.begin(), enabledColumns.end());
    return [filterRows, columns](const KorvoRow& row) {
        bool hadEffect = false;
        for (const KorvoFilterRow& filterRow : filterRows) {
            bool matched = false;
            if (filterRow.isAllColumns()) {
                bool anyCell = false;
                for (const KorvoRow::Entry& entry : row.cells()) {
                    const KorvoColumn* column = columnByField(columns, entry.field);
                    if (!column)
                        continue;
                    anyCell = true;
                    if (compareByFilterType(cellText(row, entry.field), *column, filterRow.type,
                                            filterRow.value)) {
                        matched = true;
                        break;
                    }
                }
                // With no cell in an enabled column there is nothing to test, so the filter row is
                // skipped and does not count as a mismatch.
                if (!anyCell)
                    continue;
            } else {
                const KorvoColumn* column = columnByField(columns, filterRow.column);
                // A filter row on a column that is not enabled is skipped too, and the remaining
                // ones decide.
                if (!column)
                    continue;
                matched = compareByFilterType(cellText(row, filterRow.column), *column,
                                              filterRow.type, filterRow.value);
            }
            hadEffect = true;
            if (!matched)
                return false;
        }
        // When each filter row was skipped, nothing has matched and the row is filtered out.
        return hadEffect;
    };
}

bool compareByFilterType(const QString& cellText, const KorvoColumn& column,
                         const KorvoFilterType& type, const QString& search) {
    QString searchText = search;
    if (column.type.isNumber()) {
        // A number is tried first as it is displayed and then as its plain text. For a cell
        // "1234.6" shown as "1,235", a Contains search finds both "1,2" and "34.6".
        const QString shown = korvoValueText(column.type.applyFormat(cellText));
        if (type.compare(shown, search, column))
            return true;
        const qsizetype separator = searchText.indexOf(KorvoColumnType::decimalSeparator());
        if (separator >= 0)
            searchText[separator] = u'.';
    }
    return type.compare(cellText, searchText, column);
}

bool isFilteredColumn(const KorvoColumn& column, const std::vector<KorvoFilterRow>& filterRows) {
    return std::ranges::any_of(filterRows, [&](const KorvoFilterRow& row) {
        // An all-columns filter row counts for whichever column is asked about.
        return row.isAllColumns() || row.column == column.field;
    });
}

// Builds an object from column to a list of one-entry objects, each holding a type title and its
// text. Filter rows are gathered under their column in order of first appearance, so rows on A, B,
// A are read back as A, A, B.
nlohmann::ordered_json convertRowsToMap(const std::vector<KorvoFilterRow>& rows) {
    nlohmann::ordered_json map = nlohmann::ordered_json::object();
    for (const KorvoFilterRow& row : rows) {
        // The all-columns marker has a separate name in the saved form, which convertMapToRows()
        // turns back.
        const std::string key =
            row.isAllColumns() ? std::string(SAVED_ALL_COLUMNS) : row.column.toStdString();
        nlohmann::ordered_json entry = nlohmann::ordered_json::object();
        entry[row.type.title().toStdString()] = row.value.toStdString();
        if (!map.contains(key))
            map[key] = nlohmann::ordered_json::array();
        map[key].push_back(std::move(entry));
    }
    return map;
}

// Reads the form written by convertRowsToMap(). The first malformed part throws, so a caller gets
// the complete filter or none of it; an empty object or list simply adds no rows.
std::vector<KorvoFilterRow> convertMapToRows(const nlohmann::ordered_json& map,
                                             const std::vector<KorvoFilterType>& usableTypes) {
    if (!map.is_object())
        throw KorvoFilterFileError("The saved filter is not a filter object.");
    std::vector<KorvoFilterRow> rows;
    for (const auto& [key, entries] : map.items()) {
        if (!entries.is_array())
            throw KorvoFilterFileError("The saved filter of \"" + key + "\" is not a list.");
        const QString column = key == SAVED_ALL_COLUMNS
                                   ? QString::fromLatin1(KorvoFilterRow::ALL_COLUMNS)
                                   : toQString(key);
        for (const auto& entry : entries) {
            // Exactly one member is required, which also makes the begin() calls below valid.
            if (!entry.is_object() || entry.size() != 1 || !entry.begin().value().is_string())
                throw KorvoFilterFileError("A saved filter of \"" + key +
                                           "\" is not one type with its text.");
            const std::string& title = entry.begin().key();
            // Titles are matched against the types passed in, so a filter saved with a type that
            // is not among them is refused.
            const KorvoFilterType type = KorvoFilterTypes::byTitle(usableTypes, toQString(title));
            if (!type.isValid())
                throw KorvoFilterFileError("The saved filter type \"" + title + "\" is unknown.");
            rows.push_back(
                createFilterRow(column, type, toQString(entry.begin().value().get<std::string>())));
        }
    }
    return rows;
}

// Stores the type as its title, since the row's cells hold plain values; fromGridRow() looks the
// title up again.
std::unique_ptr<KorvoRow> toGridRow(const KorvoFilterRow& filterRow) {
    return std::make_unique<KorvoRow>(std::vector<std::pair<QString, QVariant>>{
        {QString::fromLatin1(FIELD_COLUMN), filterRow.column},
        {QString::fromLatin1(FIELD_TYPE), filterRow.type.title()},
        {QString::fromLatin1(FIELD_VALUE), filterRow.value}});
}

// The inverse of toGridRow(), but lenient: a missing cell reads as empty text and an unknown type
// title becomes Contains, so a half-edited row still gives a usable filter row.
KorvoFilterRow fromGridRow(const KorvoRow& row, const std::vector<KorvoFilterType>& usableTypes) {
    const auto text = [&](const char* field) {
        const KorvoCell* cell = row.cell(QString::fromLatin1(field));
        return cell ? korvoValueText(cell->value()) : QString();
    };
    KorvoFilterType type = KorvoFilterTypes::byTitle(usableTypes, text(FIELD_TYPE));
    if (!type.isValid())
        type = KorvoFilterTypes::contains();
    return createFilterRow(text(FIELD_COLUMN), std::move(type), text(FIELD_VALUE));
}

} // namespace velmar::FilterHelper
