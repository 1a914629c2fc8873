#pragma once

#include "grid/korvo_grid_configuration.h"
#include "grid/korvo_grid_state_manager.h"
#include "trace/ui/trace_grid_refresh.h"

#include <QWidget>

#include <functional>
#include <memory>

namespace velmar {

class BottomSheetDemoState;
class KorvoGrid;

// The trace sheet's grid: a KorvoGrid with the trace columns, whose cells of changed bytes and
// identifiers are drawn bold, filled by the sheet state's refreshes (traceListUpdate) and
// showing its loading overlay and column filter row on the state's signals.
//
// The state outlives the view. User-interface thread only.
class TraceGridView : public QWidget {
    Q_OBJECT
public:
    struct Options {
        bool isLin = false;     // the five LIN columns and cells ("CAN/LIN" is "LIN Variant")
        double dataWidth = 240; // see trace_grid::dataColumnWidth
        KorvoGridConfiguration configuration = KorvoGridConfiguration::light();
        KorvoArgb primaryColor = 0xFF00A086; // the theme's primary colour (accent1): changed parts
        // The grid's footer, made once while the grid sets itself up (none: no footer).
        std::function<QWidget*(KorvoGridStateManager&)> createFooter;
    };

    TraceGridView(BottomSheetDemoState& state, Options options, QWidget* parent = nullptr);
    ~TraceGridView() override;

    KorvoGrid& grid() { return *_grid; }
    KorvoGridStateManager& stateManager();

    // Renders the state's rows for a refresh into the grid (handle_trace_lisupdate); false only
    // in scroll mode when a filter is set and no new row passes it.
    bool refresh(bool restart);
    // The grid's row filter; later refreshes judge their rows by it too. None clears it.
    void setRowFilter(KorvoGridStateManager::RowPredicate filter);

private:
    static KorvoGridStateManager::Columns buildColumns(const Options& options);

    BottomSheetDemoState& _state;
    Options _options;
    KorvoGrid* _grid;
    std::unique_ptr<TraceGridRefresh> _refresh;
};

} // namespace velmar
