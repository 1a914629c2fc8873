/*
 * Turns the trace sheet's display modes into shown, hidden or reordered grid columns, and words
 * the memory bar's texts. Nothing is kept here: the number type lives in the settings store and
 * the columns belong to the grid. Storing a number type and showing it are therefore separate
 * steps, and a change of type needs both. Columns are looked up by field name on each call, so
 * their place in the list does not matter.
 */
#include "trace/trace_sheet_columns.h"

#include "grid/korvo_grid_state_manager.h"
#include "shell/pref_service.h"
#include "trace/held_record_counts.h"
#include "trace/trace_keys.h"

namespace velmar::trace_sheet_columns {

namespace {

constexpr auto DELTA_TIME_FIELD = "timeStampDifferent";
constexpr auto TIME_FIELD = "timeStamp";
constexpr auto HEX_FIELD = "messageIdData";
constexpr auto ASCII_FIELD = "messageIdDataAscii";

// A set to test fields against and to loop over; its order carries no meaning, unlike the lists
// that dataFieldFor() pairs.
const QStringList& dataFields() {
    static const QStringList fields{HEX_FIELD, ASCII_FIELD, "messageIdDataInteger",
                                    "messageIdDataBinary"};
    return fields;
}

// Searches the original list, which keeps hidden columns too; otherwise a column once hidden could
// not be found to be shown again.
KorvoColumn* columnByField(const KorvoGridStateManager& grid, const QString& field) {
    for (KorvoColumn* column : grid.columnList().originalList())
        if (column->field == field)
            return column;
    return nullptr;
}

void sortBySortIdx(KorvoGridStateManager& grid, std::initializer_list<const char*> fields) {
    for (const char* field : fields)
        grid.sortBySortIdx(columnByField(grid, QString::fromLatin1(field)));
}

} // namespace

const QStringList& numberTypes() {
    static const QStringList types{"Integer", "Hex", "Binary", "Ascii"};
    return types;
}

QString storedNumberType() {
    return PrefService::getString(NUMBER_TYPE).value_or(DEFAULT_NUMBER_TYPE);
}

void storeNumberType(const QString& numberType) {
    PrefService::setString(NUMBER_TYPE, numberType);
    PrefService::setBool(INTEGER_HEX, numberType != QLatin1StringView("Integer"));
}

std::optional<QString> dataFieldFor(const QString& numberType) {
    // Paired by position with numberTypes(), so both lists must change together: "Hex" is at index
    // 1 and gives HEX_FIELD, "Ascii" at index 3 gives ASCII_FIELD.
    static const QStringList fields{"messageIdDataInteger", HEX_FIELD, "messageIdDataBinary",
                                    ASCII_FIELD};
    const qsizetype index = numberTypes().indexOf(numberType);
    if (index < 0)
        return std::nullopt;
    return fields[index];
}

void showNumberType(KorvoGridStateManager& grid, const QString& numberType, bool restoreOrder) {
    // Done before the type is checked, so the rows get their order back even for an unknown type.
    if (restoreOrder)
        sortBySortIdx(grid, {HEX_FIELD, ASCII_FIELD});
    const std::optional<QString> shown = dataFieldFor(numberType);
    if (!shown)
        return;
    // Sets all four columns, so the type shown before need not be known.
    for (const QString& field : dataFields())
        grid.hideColumn(columnByField(grid, field), field != *shown);
}

void showTimeColumns(KorvoGridStateManager& grid, bool timeStampMode, bool restoreOrder) {
    grid.hideColumn(columnByField(grid, DELTA_TIME_FIELD), !timeStampMode);
    grid.hideColumn(columnByField(grid, TIME_FIELD), timeStampMode);
    if (restoreOrder)
        sortBySortIdx(grid, {DELTA_TIME_FIELD, TIME_FIELD});
}

void clearSort(KorvoGridStateManager& grid) {
    for (KorvoColumn* column : grid.columnList().originalList())
        column->sort = KorvoColumnSort::none;
}

std::optional<double> firstDataColumnWidth(const KorvoGridStateManager& grid) {
    for (KorvoColumn* column : grid.columnList().originalList())
        if (dataFields().contains(column->field))
            return column->width;
    return std::nullopt;
}

QString memoryBufferText(double fill) {
    return QStringLiteral("Memory Buffer %1%").arg(fill * 100, 0, 'f', 2);
}

QString memoryBarToolTip(double fill, const LentBlocks::Kept& keptByJobs) {
    QString text = memoryBufferText(fill);
    if (keptByJobs.loans == 0)
        return text;
    // The sentence stays open here: the bytes may follow after a comma, and the full stop comes
    // last in either case.
    text +=
        QStringLiteral("\nA save or search under way keeps the records it was given until it ends");
    if (keptByJobs.bytesBeyondHeld > 0)
        text += QStringLiteral(", %1 of them no longer in the buffer")
                    .arg(held_records::limitText(keptByJobs.bytesBeyondHeld));
    return text + u'.';
}

} // namespace velmar::trace_sheet_columns
