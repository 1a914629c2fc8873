#include "trace/ui/trace_grid_view.h"

#include "grid/ui/korvo_grid.h"
#include "trace/bottom_sheet_demo_state.h"
#include "trace/trace_filter_file.h"
#include "trace/ui/trace_cell_renderers.h"

#include <QEvent>
#include <QVBoxLayout>

namespace velmar {

TraceGridView::TraceGridView(BottomSheetDemoState& state, Options options, QWidget* parent)
    : QWidget(parent), _state(state), _options(std::move(options)),
      _grid(new KorvoGrid(buildColumns(_options), {}, gridOptions(), this)),
      _refresh(std::make_unique<TraceGridRefresh>(_grid->stateManager(),
                                                  trace_grid::columnFields(_options.isLin))) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_grid);
    applyMarkColor();
    connect(&_state, &BottomSheetDemoState::traceListUpdate, this,
            [this](bool restart) { refresh(restart); });
    connect(&_state, &BottomSheetDemoState::loadingShown, this,
            [this](bool shown) { stateManager().setShowLoading(shown); });
    connect(&_state, &BottomSheetDemoState::columnFilterShown, this,
            [this](bool shown) { stateManager().setShowColumnFilter(shown); });
}

TraceGridView::~TraceGridView() = default;

KorvoGrid::Options TraceGridView::gridOptions() {
    KorvoGrid::Options options;
    options.configuration = _options.configuration;
    options.createFooter = _options.createFooter;
    options.filterStore = std::make_shared<TraceFilterFile>();
    options.onLoaded = [this](const KorvoGridOnLoadedEvent& event) {
        if (const std::optional<QString> problem = TraceFilterFile::loadDefaultFilter(
                *event.stateManager, _options.configuration.columnFilter.filters))
            emit savedFilterProblem(*problem);
    };
    return options;
}

KorvoGridStateManager& TraceGridView::stateManager() {
    return _grid->stateManager();
}

bool TraceGridView::refresh(bool restart) {
    return _refresh->apply(_state.rowsForRefresh(restart, _options.isLin), _state.fixedMode(),
                           restart);
}

void TraceGridView::setRowFilter(KorvoGridStateManager::RowPredicate filter) {
    _refresh->setRowFilter(std::move(filter));
}

KorvoGridStateManager::Columns TraceGridView::buildColumns(const Options& options) {
    KorvoGridStateManager::Columns columns;
    for (const trace_grid::Column& traceColumn :
         trace_grid::columns(options.isLin, options.dataWidth)) {
        auto column = std::make_unique<KorvoColumn>(
            traceColumn.title, traceColumn.field,
            traceColumn.isNumber ? KorvoColumnType::number()
                                 : KorvoColumnType::text(traceColumn.defaultValue));
        column->width = traceColumn.width;
        columns.push_back(std::move(column));
    }
    return columns;
}

void TraceGridView::applyMarkColor() {
    const KorvoArgb primary = palette().color(QPalette::Highlight).rgba();
    for (const trace_grid::Column& traceColumn :
         trace_grid::columns(_options.isLin, _options.dataWidth)) {
        for (KorvoColumn* column : stateManager().columnList().originalList()) {
            if (column->field == traceColumn.field)
                column->renderer = trace_cell_renderers::rendererFor(traceColumn.renderer, primary);
        }
    }
}

void TraceGridView::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange) {
        stateManager().setConfiguration(trace_grid::configurationFromSettings());
        applyMarkColor();
        _grid->update();
    }
    QWidget::changeEvent(event);
}

} // namespace velmar
