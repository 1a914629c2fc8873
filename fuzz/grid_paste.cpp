// Clipboard text pasted into a grid: text, number and select columns, some read-only, the current
// cell and the selection (a block, or rows) set by the input, then the paste. A select cell
// keeps a value its column offers.
#include "fuzz_support.h"
#include "grid/korvo_clipboard_transformation.h"
#include "grid/korvo_grid_state_manager.h"

#include <fuzzer/FuzzedDataProvider.h>

namespace {

using namespace velmar;

// Each column takes two values from the input, in this order, so a column added or moved here
// changes what a stored input means. The keys must match those gridRows gives its cells.
KorvoGridStateManager::Columns gridColumns(FuzzedDataProvider& input) {
    KorvoGridStateManager::Columns columns;
    columns.push_back(std::make_unique<KorvoColumn>("Name", "name", KorvoColumnType::text()));
    columns.push_back(std::make_unique<KorvoColumn>("DL :", "dlc", KorvoColumnType::number()));
    columns.push_back(std::make_unique<KorvoColumn>(
        "Kind", "kind", KorvoColumnType::select({QStringLiteral("CAN"), QStringLiteral("LIN")})));
    columns.push_back(std::make_unique<KorvoColumn>("Data", "data", KorvoColumnType::text()));
    for (auto& column : columns) {
        column->readOnly = input.ConsumeBool();
        // Hides a column for one value in eight, so hidden and visible columns can stand side by
        // side in one grid.
        column->hide = input.ConsumeIntegralInRange(0, 7) == 0;
    }
    return columns;
}

// Every row starts with the kind "CAN", which the check after the paste relies on: any other value
// found there came from the paste. A count of 0 gives a grid without rows.
KorvoGridStateManager::Rows gridRows(int count) {
    KorvoGridStateManager::Rows rows;
    for (int i = 0; i < count; ++i)
        rows.push_back(std::make_unique<KorvoRow>(
            std::vector<std::pair<QString, QVariant>>{{"name", QStringLiteral("r%1").arg(i)},
                                                      {"dlc", qint64(i)},
                                                      {"kind", QStringLiteral("CAN")},
                                                      {"data", QString()}}));
    return rows;
}

std::optional<KorvoGridCellPosition> position(FuzzedDataProvider& input) {
    if (input.ConsumeIntegralInRange(0, 5) == 0)
        return std::nullopt;
    // Both ranges reach past the grid on purpose: -1 to 4 against columns 0 to 3, and -1 to 8
    // against at most seven rows, 0 to 6. The braces also fix the order in which the two numbers
    // are read.
    return KorvoGridCellPosition{input.ConsumeIntegralInRange<qint64>(-1, 4),
                                 input.ConsumeIntegralInRange<qint64>(-1, 8)};
}

} // namespace

VELMAR_FUZZ_INITIALISE

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    KorvoGridStateManager::Columns columns = gridColumns(input);
    KorvoGridStateManager::Rows rows = gridRows(input.ConsumeIntegralInRange(0, 7));
    const auto mode = KorvoGridMode(input.ConsumeIntegralInRange(0, 4));
    // The columns and rows now belong to the grid and the two local lists are spent, so the check
    // at the end goes through grid.rowList().
    KorvoGridStateManager grid(std::move(columns), std::move(rows), mode);
    grid.setSelectingMode(KorvoGridSelectingMode(input.ConsumeIntegralInRange(0, 3)));
    grid.setCurrentCellPosition(position(input));
    switch (input.ConsumeIntegralInRange(0, 3)) {
    case 0:
        grid.setCurrentSelectingPosition(position(input));
        break;
    case 1:
        // The same row may come up twice, which toggles it again, and -1, 7 and 8 name no row in
        // any grid built here.
        for (int count = input.ConsumeIntegralInRange(0, 4); count > 0; --count)
            grid.toggleSelectingRow(input.ConsumeIntegralInRange<qint64>(-1, 8));
        break;
    case 2:
        grid.setAllCurrentSelecting();
        break;
    default:
        break;
    }
    // Takes all that is left of the input, so every other choice has to be read before it.
    const QString text = QString::fromUtf8(input.ConsumeRemainingBytesAsString());
    grid.pasteCellValue(KorvoClipboardTransformation::stringToList(text));
    grid.currentSelectingText();

    // Read-only, hidden or not, the kind column must still hold one of its two options in every
    // row. A grid without rows passes.
    for (const KorvoRow* row : grid.rowList().originalList()) {
        const QString kind = row->cell(QStringLiteral("kind"))->value().toString();
        if (kind != QLatin1String("CAN") && kind != QLatin1String("LIN"))
            std::abort();
    }
    return 0;
}
