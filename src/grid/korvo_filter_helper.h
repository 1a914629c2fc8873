#pragma once

#include "grid/korvo_filter_type.h"

#include <QString>

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <span>
#include <stdexcept>
#include <vector>

namespace velmar {

class KorvoColumn;
class KorvoRow;

// One condition of the grid's row filter: a column (by field, or all columns), a filter type and
// a search text. The filter popup shows each as a grid row with the cells "column", "type" and
// "value" (toGridRow, fromGridRow).
struct KorvoFilterRow {
    // The column of a filter row on all columns.
    static constexpr auto ALL_COLUMNS = "korvoFilterAllColumns";

    QString column = QString::fromLatin1(ALL_COLUMNS);
    KorvoFilterType type = KorvoFilterTypes::contains();
    QString value;

    bool isAllColumns() const { return column == QLatin1String(ALL_COLUMNS); }
    bool operator==(const KorvoFilterRow&) const = default;
};

// Raised for a saved filter that cannot be read back; what() is meant for the user.
class KorvoFilterFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The row filter's stateless operations: building filter rows, turning them into a row predicate,
// and the saved-filter form (one JSON object: per column field, "all" for all columns, in order of
// first appearance, a list of {type title: search text}).
namespace FilterHelper {

inline constexpr auto FIELD_COLUMN = "column";
inline constexpr auto FIELD_TYPE = "type";
inline constexpr auto FIELD_VALUE = "value";
// The key of a filter row on all columns in the saved form.
inline constexpr auto SAVED_ALL_COLUMNS = "all";
// Change marks the trace puts into its cell texts; filtering ignores them.
inline constexpr auto CHANGE_MARK = "**";

KorvoFilterRow
createFilterRow(QString columnField = QString::fromLatin1(KorvoFilterRow::ALL_COLUMNS),
                KorvoFilterType filterType = KorvoFilterTypes::contains(),
                QString filterValue = {});

// A row passes when every filter row that has an effect matches (a filter row on all columns
// matches when any enabled column does) and at least one had an effect. A filter row naming no
// enabled column has no effect. None (an empty function) for no filter rows.
std::function<bool(const KorvoRow&)>
convertRowsToFilter(const std::vector<KorvoFilterRow>& filterRows,
                    std::span<KorvoColumn* const> enabledColumns);

// The type's compare of a cell text; a number column tries the shown ("#,###") form first, then
// the plain one.
bool compareByFilterType(const QString& cellText, const KorvoColumn& column,
                         const KorvoFilterType& type, const QString& search);

bool isFilteredColumn(const KorvoColumn& column, const std::vector<KorvoFilterRow>& filterRows);

// The saved form of filter rows; rows with an empty search text are kept.
nlohmann::ordered_json convertRowsToMap(const std::vector<KorvoFilterRow>& rows);
// Reads the saved form back with the usable filter types. The whole value is checked before
// anything is returned: throws KorvoFilterFileError when it is no object, a member is no list of
// one-member objects with a text value, or a title names no usable type.
std::vector<KorvoFilterRow> convertMapToRows(const nlohmann::ordered_json& map,
                                             const std::vector<KorvoFilterType>& usableTypes);

// The filter popup's grid rows: the type cell holds the type's title.
std::unique_ptr<KorvoRow> toGridRow(const KorvoFilterRow& filterRow);
KorvoFilterRow fromGridRow(const KorvoRow& row, const std::vector<KorvoFilterType>& usableTypes);

} // namespace FilterHelper

} // namespace velmar
