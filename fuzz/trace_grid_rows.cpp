// The trace grid's rows: records read from a file (texts) and live frames (numbers) become grid
// rows, marked per byte or whole, and refresh a grid in fixed or scroll mode under a column filter.
// A live frame's row is the row of the same record held as its texts.
#include "fuzz_support.h"
#include "trace/ui/trace_grid_refresh.h"
#include "trace_grid_support.h"

namespace {

using namespace velmar;

// Splits every cell both ways, whichever way the grid would mark it, and drops the results, so
// only a crash or a sanitizer report fails here.
void drawCells(const trace_grid::Row& row) {
    for (const QString& cell : row.cells) {
        trace_grid::perByteParts(cell);
        trace_grid::wholeTextParts(cell);
    }
}

} // namespace

VELMAR_FUZZ_INITIALISE

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    const bool isLin = input.ConsumeBool();
    const std::unique_ptr<KorvoGridStateManager> grid = fuzz::traceGrid(isLin);
    TraceGridRefresh refresh(*grid, trace_grid::columnFields(isLin));
    StoredRecordBuilder builder(input.ConsumeBool() ? 0 : 4096);

    // Each pass takes at least one byte for its mode, so the loop ends. Once the bytes run out,
    // the provider gives false, the lowest value or an empty string, and the pass still completes.
    while (input.remaining_bytes() > 0) {
        const bool fixedMode = input.ConsumeBool();
        QList<trace_grid::Row> rows;
        for (int count = input.ConsumeIntegralInRange(0, 8); count > 0; --count) {
            StoredRecord record;
            if (input.ConsumeBool()) {
                record = fuzz::textRecord(input, builder);
            } else {
                const LiveFrame frame = fuzz::liveFrame(input, isLin);
                // Read before the branch, so its bytes are spent even when the changes come as a
                // number. The view passed below points into this string.
                const std::string changes = input.ConsumeRandomLengthString(24);
                record = input.ConsumeBool()
                             ? builder.frame(frame, QByteArrayView(changes))
                             : builder.frame(frame, input.ConsumeIntegral<quint64>());
                // Built from the record's own texts and change list alone, so differing cells
                // point to how the numbers are turned into text.
                const StoredRecord asTexts(record.fields(), record.changeList());
                if (trace_grid::row(record, fixedMode, isLin).cells !=
                    trace_grid::row(asTexts, fixedMode, isLin).cells)
                    std::abort();
            }
            rows.append(trace_grid::row(record, fixedMode, isLin));
            drawCells(rows.last());
            trace_grid::markDashedText(record.field(trace_record::DataHex), record.changeList());
        }
        if (input.ConsumeBool()) {
            const auto& columns = grid->columnList().originalList();
            // Neither list may be empty: size() - 1 would become the largest size_t.
            KorvoColumn* column =
                columns[input.ConsumeIntegralInRange<size_t>(0, columns.size() - 1)];
            const auto& types = grid->configuration().columnFilter.filters;
            const KorvoFilterType& type =
                types[input.ConsumeIntegralInRange<size_t>(0, types.size() - 1)];
            grid->changeColumnFilter(column, type,
                                     QString::fromUtf8(input.ConsumeRandomLengthString(12)));
        }
        // The mode must be the one the rows were made with; the next pass may switch it while the
        // grid holds rows.
        refresh.apply(rows, fixedMode, input.ConsumeBool());
        for (const KorvoRow* row : grid->rowList())
            row->cells();
    }
    return 0;
}
