#pragma once

#include "trace/lent_blocks.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace velmar {

class KorvoGridStateManager;

// The trace sheet's display modes as they act on the grid's columns: which of the four data
// columns the number type shows, which of the two time columns the time-stamp mode shows, the
// width remembered for the data columns, and the memory bar's text.
//
// User-interface thread only (the grid's state manager and the settings store are).
namespace trace_sheet_columns {

inline constexpr auto DEFAULT_NUMBER_TYPE = "Hex";

// "Integer", "Hex", "Binary", "Ascii": the number-type drop-down's items.
const QStringList& numberTypes();
// "NUMBER_TYPE", "Hex" when unset.
QString storedNumberType();
// Stores "NUMBER_TYPE" and "integer/HEX" (false only for "Integer").
void storeNumberType(const QString& numberType);
// The data column's field for a number type; none for any other text.
std::optional<QString> dataFieldFor(const QString& numberType);

// Shows the data column of the number type and hides the other three; an unknown type leaves all
// four as they are. `restoreOrder`: the rows go back to their insertion order first.
void showNumberType(KorvoGridStateManager& grid, const QString& numberType, bool restoreOrder);
// "DeltaTime :" shown and "Time :" hidden in time-stamp mode, the reverse otherwise.
void showTimeColumns(KorvoGridStateManager& grid, bool timeStampMode, bool restoreOrder);
// Every column's sort to none, without re-sorting the rows.
void clearSort(KorvoGridStateManager& grid);

// The width of the first data column in column order, hidden ones included.
std::optional<double> firstDataColumnWidth(const KorvoGridStateManager& grid);

// "Memory Buffer 12.50%" for a fill of 0.125.
QString memoryBufferText(double fill);
// The memory bar's tooltip: memoryBufferText(), and while jobs keep chunks the store lent them (a
// save, a search) that they keep them until they end, with the bytes of them it no longer holds.
QString memoryBarToolTip(double fill, const LentBlocks::Kept& keptByJobs);

} // namespace trace_sheet_columns
} // namespace velmar
