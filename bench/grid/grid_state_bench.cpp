// The trace's use of the grid's state layer: 100,000 rows of 13 text and number columns appended
// in batches of 100, then sorted and filtered; and the cost of one batch as the grid grows.
#include "grid/korvo_grid_state_manager.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

using namespace velmar;

namespace {

constexpr int ROWS = 100'000;
constexpr int BATCH = 100;

const QStringList fields{"timeStampDifferent",   "timeStamp",           "messageId",
                         "messagedlc",           "messageIdData",       "messageIdDataAscii",
                         "messageIdDataInteger", "messageIdDataBinary", "Checksum",
                         "BreakLength",          "Header_Time",         "Response_Time",
                         "Lin_baudrate"};

KorvoGridStateManager::Columns traceColumns() {
    KorvoGridStateManager::Columns columns;
    for (const QString& field : fields) {
        columns.push_back(std::make_unique<KorvoColumn>(
            field, field,
            field == "messagedlc" ? KorvoColumnType::number() : KorvoColumnType::text()));
    }
    return columns;
}

// One batch of trace-like rows: identifiers cycle over 50 values, data over 256 patterns. As the
// trace's rows, they share one list of fields.
KorvoGridStateManager::Rows batch(int first) {
    KorvoGridStateManager::Rows rows;
    rows.reserve(BATCH);
    for (int i = first; i < first + BATCH; ++i) {
        const QString id = QStringLiteral("0x%1(RX0)").arg(0x100 + i % 50, 0, 16).toUpper();
        const QString hex =
            QStringLiteral("%1-00-11-22-33-44-55-66").arg(i % 256, 2, 16, QChar(u'0'));
        const QVariantList values{QStringLiteral("00:00:00.010000"),
                                  QStringLiteral("12:00:%1.000000").arg(i % 60, 2, 10, QChar(u'0')),
                                  id,
                                  QString::number(i % 9),
                                  hex,
                                  QStringLiteral("........"),
                                  QStringLiteral("%1-0-17-34-51-68-85-102").arg(i % 256),
                                  QStringLiteral("00000000-00000000-00010001-00100010"),
                                  QString(),
                                  QString(),
                                  QString(),
                                  QString(),
                                  QString()};
        rows.push_back(std::make_unique<KorvoRow>(fields, values, false, 30));
    }
    return rows;
}

std::unique_ptr<KorvoGridStateManager> filledGrid(int rows) {
    auto grid =
        std::make_unique<KorvoGridStateManager>(traceColumns(), KorvoGridStateManager::Rows{});
    for (int first = 0; first < rows; first += BATCH)
        grid->appendRows(batch(first));
    QCoreApplication::processEvents();
    return grid;
}

KorvoColumn* columnOf(KorvoGridStateManager& grid, const QString& field) {
    for (KorvoColumn* column : grid.columnList().originalList()) {
        if (column->field == field)
            return column;
    }
    return nullptr;
}

// The whole intake: rows built and appended batch by batch into a paged grid (15 rows a page, as
// the trace shows them); one plain notification per batch.
void BM_Append100kInBatches(benchmark::State& state) {
    for (auto _ : state) {
        KorvoGridStateManager grid(traceColumns(), {});
        grid.setPageSize(15, false);
        grid.setPage(1, true, false);
        int notifications = 0;
        QObject::connect(&grid, &KorvoChangeNotifier::notified, [&] { ++notifications; });
        for (int first = 0; first < ROWS; first += BATCH)
            grid.appendRows(batch(first));
        state.counters["notifications"] = notifications;
        state.PauseTiming();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * ROWS);
}
BENCHMARK(BM_Append100kInBatches)->Unit(benchmark::kMillisecond)->Iterations(3);

// One batch of 100 (rows built outside the timing) into a grid that already holds N rows, with a
// row filter and a page range in force: the cost must not grow with N.
void BM_AppendOneBatch(benchmark::State& state) {
    auto grid = filledGrid(int(state.range(0)));
    grid->setFilter([](const KorvoRow& row) {
        return row.cell("messageId")->value().toString().contains(u'A');
    });
    grid->setPageSize(15, false);
    grid->setPage(1, true, false);
    int first = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto rows = batch(first);
        first += BATCH;
        state.ResumeTiming();
        grid->appendRows(std::move(rows));
    }
    state.SetItemsProcessed(state.iterations() * BATCH);
}
BENCHMARK(BM_AppendOneBatch)
    ->Arg(0)
    ->Arg(10'000)
    ->Arg(100'000)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(200);

void BM_SortText100k(benchmark::State& state) {
    auto grid = filledGrid(ROWS);
    KorvoColumn* id = columnOf(*grid, "messageId");
    bool ascending = true;
    for (auto _ : state) {
        ascending ? grid->sortAscending(id) : grid->sortDescending(id);
        ascending = !ascending;
    }
    state.SetItemsProcessed(state.iterations() * ROWS);
}
BENCHMARK(BM_SortText100k)->Unit(benchmark::kMillisecond);

void BM_SortNumber100k(benchmark::State& state) {
    auto grid = filledGrid(ROWS);
    KorvoColumn* dlc = columnOf(*grid, "messagedlc");
    bool ascending = true;
    for (auto _ : state) {
        ascending ? grid->sortAscending(dlc) : grid->sortDescending(dlc);
        ascending = !ascending;
    }
    state.SetItemsProcessed(state.iterations() * ROWS);
}
BENCHMARK(BM_SortNumber100k)->Unit(benchmark::kMillisecond);

void BM_RestoreOrder100k(benchmark::State& state) {
    auto grid = filledGrid(ROWS);
    KorvoColumn* id = columnOf(*grid, "messageId");
    for (auto _ : state) {
        state.PauseTiming();
        grid->sortDescending(id);
        state.ResumeTiming();
        grid->sortBySortIdx(id);
    }
    state.SetItemsProcessed(state.iterations() * ROWS);
}
BENCHMARK(BM_RestoreOrder100k)->Unit(benchmark::kMillisecond);

// A contains filter on the identifier text over every row, then the first page.
void BM_Filter100k(benchmark::State& state) {
    auto grid = filledGrid(ROWS);
    grid->setPageSize(15, false);
    for (auto _ : state) {
        grid->setFilter([](const KorvoRow& row) {
            return row.cell("messageId")->value().toString().contains(QStringLiteral("1A"));
        });
        grid->resetPage();
        benchmark::DoNotOptimize(grid->totalPage());
    }
    state.SetItemsProcessed(state.iterations() * ROWS);
}
BENCHMARK(BM_Filter100k)->Unit(benchmark::kMillisecond);

// The filter rows as the column filter row and the filter popup set them, over 100,000 rows of
// a paged grid: a Contains on the identifier column (arg 0), or on all columns (arg 1), where a
// row that matches nowhere is tried against every column.
void BM_FilterRows100k(benchmark::State& state) {
    auto grid = filledGrid(ROWS);
    grid->setPageSize(15, false);
    grid->setPage(1, true, false);
    const QString column = state.range(0) == 0 ? QStringLiteral("messageId")
                                               : QString::fromLatin1(KorvoFilterRow::ALL_COLUMNS);
    const std::vector<KorvoFilterRow> rows{
        FilterHelper::createFilterRow(column, KorvoFilterTypes::contains(), QStringLiteral("1a"))};
    for (auto _ : state) {
        grid->setFilterWithFilterRows(rows);
        benchmark::DoNotOptimize(grid->totalPage());
    }
    state.SetItemsProcessed(state.iterations() * ROWS);
}
BENCHMARK(BM_FilterRows100k)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
