// The painted grid holding the trace's 100,000 rows of 13 columns with rows 30/50/70/90 high:
// the cost of one repaint, and of the repaint after an append of 100 rows with the view kept at
// the end (what the trace does while recording). Both must depend on the visible rows only.
#include "grid/ui/korvo_grid.h"

#include <QCoreApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

using namespace velmar;

namespace {

constexpr int ROWS = 100'000;
constexpr int BATCH = 100;
constexpr int COLUMNS = 13;

KorvoGridStateManager::Columns traceColumns() {
    KorvoGridStateManager::Columns columns;
    for (int c = 0; c < COLUMNS; ++c) {
        const QString field = QString("f%1").arg(c);
        columns.push_back(std::make_unique<KorvoColumn>(
            field, field, c == 3 ? KorvoColumnType::number() : KorvoColumnType::text()));
        columns.back()->width = 120;
    }
    columns.front()->frozen = KorvoColumnFrozen::start;
    return columns;
}

KorvoGridStateManager::Rows traceRows(int count, int first) {
    static const double heights[] = {30, 50, 70, 90};
    KorvoGridStateManager::Rows rows;
    rows.reserve(size_t(count));
    for (int r = first; r < first + count; ++r) {
        std::vector<std::pair<QString, QVariant>> values;
        values.reserve(COLUMNS);
        for (int c = 0; c < COLUMNS; ++c) {
            const QString field = QString("f%1").arg(c);
            values.emplace_back(field, c == 3 ? QVariant(r % 64)
                                              : QVariant(QString("%1 %2").arg(r).arg(c)));
        }
        rows.push_back(std::make_unique<KorvoRow>(values, false, heights[r % 4]));
    }
    return rows;
}

struct Fixture {
    Fixture()
        : grid(traceColumns(), traceRows(ROWS, 0), {}),
          image(1200, 800, QImage::Format_ARGB32_Premultiplied) {
        // Not shown: render() is the only painting, as the repaint of a visible grid.
        grid.resize(image.size());
        paint(); // lays the grid out
        QCoreApplication::processEvents();
    }
    void paint() {
        QPainter painter(&image);
        grid.render(&painter);
    }
    KorvoGrid grid;
    QImage image;
};

void BM_GridRepaint(benchmark::State& state) {
    Fixture fixture;
    fixture.grid.setVerticalOffset(fixture.grid.maxVerticalOffset() / 2);
    const auto [first, last] = fixture.grid.rowHeights().visibleRange(
        fixture.grid.verticalOffset(), fixture.grid.gridLayout().bodyRows.height());
    state.counters["painted_rows"] = double(last - first);
    for (auto _ : state)
        fixture.paint();
}
BENCHMARK(BM_GridRepaint)->Unit(benchmark::kMillisecond);

void BM_GridAppend100ThenRepaint(benchmark::State& state) {
    Fixture fixture;
    int next = ROWS;
    for (auto _ : state) {
        state.PauseTiming();
        KorvoGridStateManager::Rows batch = traceRows(BATCH, next);
        next += BATCH;
        state.ResumeTiming();
        fixture.grid.stateManager().appendRows(std::move(batch));
        QCoreApplication::processEvents(); // the view takes the rows' notification
        fixture.grid.setVerticalOffset(fixture.grid.maxVerticalOffset());
        fixture.paint();
    }
    state.counters["rows"] = double(fixture.grid.stateManager().rowList().length());
}
BENCHMARK(BM_GridAppend100ThenRepaint)->Unit(benchmark::kMillisecond);

} // namespace
