#pragma once

#include "grid/korvo_grid_configuration.h"
#include "grid/korvo_grid_state_manager.h"
#include "grid/ui/korvo_grid.h"
#include "trace/trace_chunk_store.h"
#include "trace/trace_grid_configuration.h"
#include "trace/trace_record_search.h"
#include "trace/ui/trace_grid_refresh.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace velmar {

class BottomSheetDemoState;
class PlacedToolTip;

// The trace sheet's grid: a KorvoGrid with the trace columns, whose cells of changed bytes and
// identifiers are drawn bold in the palette's primary colour (the theme's accent), filled by the
// sheet state's refreshes (traceListUpdate) and showing its loading overlay and column filter row
// on the state's signals. Once the grid has started it restores the column filter saved in the work
// folder (TraceFilterFile), which its filter popup saves and loads. A right click on a cell offers
// to copy its text as shown, without the change marks, or to select every cell.
//
// The state outlives the view. User-interface thread only.
class TraceGridView : public QWidget {
    Q_OBJECT
public:
    struct Options {
        bool isLin = false;     // the five LIN columns and cells ("CAN/LIN" is "LIN Variant")
        double dataWidth = 240; // see trace_grid::dataColumnWidth
        KorvoGridConfiguration configuration = trace_grid::configuration(std::nullopt);
        // The grid's footer, made once while the grid sets itself up (none: no footer).
        std::function<QWidget*(KorvoGridStateManager&)> createFooter;
        // Opens a cell's menu at a global position; gives the chosen entry, or the empty text
        // when dismissed (none: a popup menu).
        std::function<QString(QPoint, const QStringList&)> showCellMenu;
    };

    // A cell's menu: its text as shown, or every cell of the grid selected (as Control + A).
    static constexpr auto COPY_ENTRY = "Copy";
    static constexpr auto SELECT_ALL_ENTRY = "Select all";
    // The grid keeps Tab for its cells: a hint beside the grid (keysHint()) says how the keyboard
    // leaves it, when the grid takes the focus from the keyboard or the pointer rests on the grid
    // where it shows no row. Resting on a row shows nothing, which would cover the rows.
    static constexpr auto KEYS_HINT =
        "Tab and Shift+Tab move between the cells; Ctrl+Tab leaves the grid, Ctrl+Shift+Tab "
        "backwards";

    TraceGridView(BottomSheetDemoState& state, Options options, QWidget* parent = nullptr);
    ~TraceGridView() override;

    KorvoGrid& grid() { return *_grid; }
    PlacedToolTip& keysHint() { return *_keysHint; }
    KorvoGridStateManager& stateManager();

    // Renders the state's rows for a refresh into the grid (handle_trace_lisupdate); false only
    // in scroll mode when a filter is set and no new row passes it.
    bool refresh(bool restart);
    // The grid's row filter; later refreshes judge their rows by it too. None clears it.
    void setRowFilter(KorvoGridStateManager::RowPredicate filter);

    // The grid's filter as a record filter that the search workers may call (none: no filter).
    TraceRecordFilter recordFilter() const;
    // Whether that filter reads the record-key cell alone (a "Message ID" filter).
    bool recordFilterReadsKeyOnly() const;
    // How a scroll-mode row is made, for the search workers.
    TraceRowMaker rowMaker() const;
    // Lists rows made by rowMaker(), newest first, in place of every row.
    void showRows(KorvoGridStateManager::Rows rows);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    // The saved filter could not be restored at start; the text is meant for the user.
    void savedFilterProblem(const QString& message);

protected:
    // A theme switch (a new palette): the grid takes the configuration of the stored theme and
    // the marks take the new primary colour, without a restart.
    void changeEvent(QEvent* event) override;

private:
    KorvoGrid::Options gridOptions();
    // The text of the cell painted under a point, as shown; none where no cell was painted.
    std::optional<QString> paintedTextAt(QPoint position) const;
    void showCellMenu(const QString& cellText, QPoint globalPosition);
    // Gives the marked columns renderers in the palette's primary colour.
    void applyMarkColor();
    // Shows or hides the keys hint for an event of the grid; true when the event is taken.
    bool followKeysHint(const QEvent& event);
    void showKeysHint();

    static KorvoGridStateManager::Columns buildColumns(const Options& options, QFont cellFont);

    BottomSheetDemoState& _state;
    Options _options;
    KorvoGrid* _grid;
    PlacedToolTip* _keysHint;
    std::unique_ptr<TraceGridRefresh> _refresh;
    // What the last right press hit (a cell's text, or nothing), until the menu it opens takes
    // it: the rows may move on before the menu opens.
    std::optional<std::optional<QString>> _rightPress;
};

} // namespace velmar
