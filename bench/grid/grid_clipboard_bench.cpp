// Control + A, Control + C on the trace's largest grid (100,000 rows of 13 columns), and a paste
// of a 100-row block: the copy must stay linear in the cells copied.
#include "grid/korvo_clipboard_transformation.h"
#include "grid/korvo_grid_state_manager.h"

#include <benchmark/benchmark.h>

using namespace velmar;

namespace {

constexpr int COLUMNS = 13;

// Fields run from c0 to c12, and rows() builds the same names for its cells, so a change to the
// naming or to the number column c3 has to be made in both.
KorvoGridStateManager::Columns columns() {
    KorvoGridStateManager::Columns result;
    for (int c = 0; c < COLUMNS; ++c) {
        const QString field = QStringLiteral("c%1").arg(c);
        result.push_back(std::make_unique<KorvoColumn>(
            field, field, c == 3 ? KorvoColumnType::number() : KorvoColumnType::text()));
    }
    return result;
}

KorvoGridStateManager::Rows rows(int count) {
    KorvoGridStateManager::Rows result;
    result.reserve(size_t(count));
    for (int r = 0; r < count; ++r) {
        std::vector<std::pair<QString, QVariant>> values;
        // Column 3 cycles through 0 to 8; the other cells carry their row and column around a tab,
        // so row 7, column 2 holds "7-00-11-22-33", a tab and "2".
        for (int c = 0; c < COLUMNS; ++c)
            values.push_back({QStringLiteral("c%1").arg(c),
                              c == 3
                                  ? QVariant(qint64(r % 9))
                                  : QVariant(QStringLiteral("%1-00-11-22-33\t%2").arg(r).arg(c))});
        result.push_back(std::make_unique<KorvoRow>(values));
    }
    return result;
}

void BM_CopyWholeGrid(benchmark::State& state) {
    KorvoGridStateManager manager(columns(), rows(int(state.range(0))));
    // Selecting once, before the loop, keeps its cost out of the timing, which covers only the
    // building of the text.
    manager.setAllCurrentSelecting();
    qsizetype size = 0;
    for (auto _ : state)
        size = manager.currentSelectingText().size();
    // With 100,000 rows this is 1,300,000 cells, ten times the smaller run, so a linear copy takes
    // about ten times as long.
    state.counters["cells"] = double(state.range(0) * COLUMNS);
    state.counters["chars"] = double(size);
    state.SetItemsProcessed(state.iterations() * state.range(0) * COLUMNS);
}
BENCHMARK(BM_CopyWholeGrid)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

void BM_PasteBlock(benchmark::State& state) {
    KorvoGridStateManager manager(columns(), rows(1'000));
    KorvoGridStateManager source(columns(), rows(100));
    source.setAllCurrentSelecting();
    const QList<QStringList> block =
        KorvoClipboardTransformation::stringToList(source.currentSelectingText());
    // pasteCellValue() is given no position, so the target cell is set beforehand. The grid is not
    // rebuilt between iterations: later pastes meet the values of earlier ones.
    manager.setCurrentCell(manager.firstCell(), 0);
    for (auto _ : state)
        manager.pasteCellValue(block);
    // The 100 repeats the row count of the source grid, giving 1,300 cells a paste; change both
    // together.
    state.SetItemsProcessed(state.iterations() * 100 * COLUMNS);
}
BENCHMARK(BM_PasteBlock)->Unit(benchmark::kMillisecond);

} // namespace
