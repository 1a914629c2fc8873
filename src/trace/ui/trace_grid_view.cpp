/*
 * Hosts the trace grid and connects it to the sheet's state. Each traceListUpdate signal runs
 * refresh(), which takes rows from the state and hands them to TraceGridRefresh. An event filter
 * on the grid handles the keyboard hint and the cell menu before the grid sees those events.
 * recordFilter() and rowMaker() give search workers closures that hold copies only, and showRows()
 * takes the resulting rows back. The mark colour is built into the column renderers, so it is
 * applied after the grid is made and again on each palette change.
 */
#include "trace/ui/trace_grid_view.h"

#include "grid/korvo_cell.h"
#include "grid/ui/korvo_grid.h"
#include "shell/ui/placed_tool_tip.h"
#include "trace/bottom_sheet_demo_state.h"
#include "trace/trace_filter_file.h"
#include "trace/ui/trace_cell_renderers.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QEvent>
#include <QFocusEvent>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <utility>

namespace velmar {

namespace {

// The cell's border and the rounding of the text's advance.
constexpr double TIME_COLUMN_SLACK = 4;

QString popupMenu(QWidget* parent, QPoint globalPosition, const QStringList& entries) {
    // Not on the stack: a rebuild of the page while the menu is open deletes it with its parent.
    const QPointer<QMenu> menu = new QMenu(parent);
    for (const QString& entry : entries)
        menu->addAction(entry);
    const QAction* chosen = menu->exec(globalPosition);
    // This test must come before chosen is read: the menu owns its actions, so if it was deleted
    // while open, chosen points to nothing valid.
    if (!menu)
        return {};
    // The text is copied out before the menu, and the action with it, is deleted.
    const QString choice = chosen ? chosen->text() : QString();
    delete menu;
    return choice;
}

} // namespace

// The initialisers run in the order the members are declared, and each needs the ones before it:
// the grid is built from _options, because the parameter has been moved from by then, and _refresh
// needs the grid's state manager.
TraceGridView::TraceGridView(BottomSheetDemoState& state, Options options, QWidget* parent)
    : QWidget(parent), _state(state), _options(std::move(options)),
      _grid(new KorvoGrid(buildColumns(_options, font()), {}, gridOptions(), this)),
      _keysHint(new PlacedToolTip(_state.timers(), this)),
      _refresh(std::make_unique<TraceGridRefresh>(_grid->stateManager(),
                                                  trace_grid::columnFields(_options.isLin))) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_grid);
    _grid->setAccessibleName(QStringLiteral("Data Trace"));
    _grid->setAccessibleDescription(QLatin1String(KEYS_HINT));
    applyMarkColor();
    connect(&_state, &BottomSheetDemoState::traceListUpdate, this,
            [this](bool restart) { refresh(restart); });
    connect(&_state, &BottomSheetDemoState::loadingShown, this,
            [this](bool shown) { stateManager().setShowLoading(shown); });
    connect(&_state, &BottomSheetDemoState::columnFilterShown, this,
            [this](bool shown) { stateManager().setShowColumnFilter(shown); });
    _grid->installEventFilter(this);
}

bool TraceGridView::eventFilter(QObject* watched, QEvent* event) {
    if (watched != _grid)
        return QWidget::eventFilter(watched, event);
    // The hint goes first because it takes tooltip events completely; focus, leave and hide events
    // only pass through it and still reach the grid.
    if (followKeysHint(*event))
        return true;
    if (event->type() == QEvent::MouseButtonPress) {
        // The menu of a right press copies the row painted under the pointer at the press,
        // whatever the refreshes replace before the menu opens or while it is open.
        const auto* press = static_cast<QMouseEvent*>(event);
        if (press->button() == Qt::RightButton)
            _rightPress = paintedTextAt(press->position().toPoint());
    } else if (event->type() == QEvent::ContextMenu) {
        const auto* request = static_cast<QContextMenuEvent*>(event);
        // The stored press is used up by whichever menu request comes next, so it cannot serve a
        // later one. The outer optional says that there was a right press, the inner one whether
        // it hit a cell. A press on an empty area therefore opens no menu, even if a refresh has
        // since painted a row there. A request from the keyboard ignores the press and looks at
        // its own position.
        const std::optional<std::optional<QString>> press = std::exchange(_rightPress, {});
        const std::optional<QString> text = request->reason() == QContextMenuEvent::Mouse && press
                                                ? *press
                                                : paintedTextAt(request->pos());
        if (text)
            showCellMenu(*text, request->globalPos());
        // The menu may have outlived this view, so nothing of the view is used after it. The event
        // counts as handled even where there was no cell.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

bool TraceGridView::followKeysHint(const QEvent& event) {
    switch (event.type()) {
    case QEvent::FocusIn:
        // Only focus gained by keyboard shows the hint; a mouse click or a window becoming active
        // does not.
        switch (static_cast<const QFocusEvent&>(event).reason()) {
        case Qt::TabFocusReason:
        case Qt::BacktabFocusReason:
        case Qt::ShortcutFocusReason:
            showKeysHint();
            break;
        default:
            break;
        }
        return false;
    case QEvent::ToolTip:
        // Over a row, any tooltip would cover the rows under it.
        if (_grid->paintedRowAt(static_cast<const QHelpEvent&>(event).pos()))
            _keysHint->hide();
        else
            showKeysHint();
        // Taking the event in both cases keeps the grid from showing a tooltip of its own.
        return true;
    case QEvent::FocusOut:
    case QEvent::Leave:
    case QEvent::Hide:
        _keysHint->hide();
        return false;
    default:
        return false;
    }
}

void TraceGridView::showKeysHint() {
    _keysHint->showBeside(QRect(_grid->mapToGlobal(QPoint(0, 0)), _grid->size()),
                          QLatin1String(KEYS_HINT));
}

std::optional<QString> TraceGridView::paintedTextAt(QPoint position) const {
    // The hit test supplies the column and the painted row supplies the value. Reading the row as
    // painted, not the current list, gives the text the user actually sees, even if a refresh has
    // replaced the rows since the last paint.
    const KorvoGrid::Hit hit = _grid->hitTest(position);
    const std::optional<KorvoGrid::PaintedRow> row = _grid->paintedRowAt(position);
    const std::optional<QVariant> value =
        hit.column && row ? row->value(hit.column->field) : std::nullopt;
    if (!value)
        return std::nullopt;
    return hit.column->formattedValueForDisplay(*value).remove(QLatin1StringView(trace_grid::MARK));
}

void TraceGridView::showCellMenu(const QString& cellText, QPoint globalPosition) {
    // The menu runs an event loop of its own: refreshes replace the rows meanwhile and a rebuild
    // of the page may delete this view, so nothing of the grid is held across it. Selecting all,
    // like Control + A, needs no cell.
    const QPointer<TraceGridView> alive(this);
    const QStringList entries{QString::fromLatin1(COPY_ENTRY),
                              QString::fromLatin1(SELECT_ALL_ENTRY)};
    // A copy: the menu may outlive the options it came with.
    const auto showMenu = _options.showCellMenu;
    const QString choice =
        showMenu ? showMenu(globalPosition, entries) : popupMenu(_grid, globalPosition, entries);
    // If the view was deleted while the menu was open, the choice is dropped, because selecting
    // all needs the grid.
    if (!alive)
        return;
    // The entry is recognised by its text. A dismissed menu gives the empty text, which matches
    // neither entry.
    if (choice == QLatin1StringView(COPY_ENTRY))
        QApplication::clipboard()->setText(cellText);
    else if (choice == QLatin1StringView(SELECT_ALL_ENTRY))
        stateManager().setAllCurrentSelecting();
}

TraceGridView::~TraceGridView() = default;

// Runs while _grid is still being initialised, so it may read _options but not the grid. The
// onLoaded callback gets the state manager from its event for the same reason.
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
    // The restart flag is used twice: the state chooses the rows by it, and in scroll mode the
    // grid is emptied by it.
    return _refresh->apply(_state.rowsForRefresh(restart, _options.isLin), _state.fixedMode(),
                           restart);
}

void TraceGridView::setRowFilter(KorvoGridStateManager::RowPredicate filter) {
    _refresh->setRowFilter(std::move(filter));
}

TraceRecordFilter TraceGridView::recordFilter() const {
    TraceGridRefresh::DetachedFilter filter = _refresh->detachedRowFilter();
    if (!filter.passes)
        return {};
    // Only the cells the filter reads are made.
    const QStringList fields = trace_grid::columnFields(_options.isLin);
    // Field names and cells are both listed in the order of readColumns, so the reduced row pairs
    // them correctly. If only column 2 is read, the row has one field and one cell, and the
    // predicate finds it by its field name.
    QStringList readFields;
    for (const qsizetype column : filter.readColumns)
        readFields.append(fields[column]);
    // The closure owns the filter and the field names and refers to nothing in the view, so
    // workers can call it while the grid changes.
    return [filter = std::move(filter), readFields](const StoredRecordView& record) {
        QVariantList cells;
        cells.reserve(filter.readColumns.size());
        for (const qsizetype column : filter.readColumns)
            cells.append(trace_grid::cell(record, column, false));
        return filter.passes(KorvoRow(readFields, cells));
    };
}

bool TraceGridView::recordFilterReadsKeyOnly() const {
    const qsizetype keyColumn = trace_grid::columnFields(_options.isLin).indexOf(u"messageId");
    // The list must hold exactly the key column. No filter gives an empty list and a filter set
    // through setRowFilter() lists every column, so both answer false.
    return _refresh->detachedRowFilter().readColumns == QList<qsizetype>{keyColumn};
}

TraceRowMaker TraceGridView::rowMaker() const {
    // Fields and variant are captured by value, so the maker does not depend on the view.
    return [fields = trace_grid::columnFields(_options.isLin),
            isLin = _options.isLin](const StoredRecordView& record) {
        return TraceGridRefresh::toKorvoRow(trace_grid::row(record, false, isLin), fields);
    };
}

void TraceGridView::showRows(KorvoGridStateManager::Rows rows) {
    _refresh->replaceRows(std::move(rows));
}

KorvoGridStateManager::Columns TraceGridView::buildColumns(const Options& options, QFont cellFont) {
    // A time of day with microseconds must fit its column, whatever the font.
    const KorvoGridStyleConfig& style = options.configuration.style;
    // Measuring needs the grid's cell font size, so it is set on the by-value copy of the font;
    // the widget's own font stays as it is.
    cellFont.setPixelSize(int(style.cellFontSize));
    const double timeWidth =
        std::ceil(QFontMetricsF(cellFont).horizontalAdvance(QStringLiteral("00:00:00.000000"))) +
        style.defaultCellPadding.left + style.defaultCellPadding.right + TIME_COLUMN_SLACK;
    KorvoGridStateManager::Columns columns;
    for (const trace_grid::Column& traceColumn :
         trace_grid::columns(options.isLin, options.dataWidth)) {
        auto column = std::make_unique<KorvoColumn>(
            traceColumn.title, traceColumn.field,
            traceColumn.isNumber ? KorvoColumnType::number()
                                 : KorvoColumnType::text(traceColumn.defaultValue));
        // Only plain columns with the default time are widened, and none is narrowed. If the text
        // measures 110 and the padding is 10 on each side, the width needed is 110 + 20 + 4 = 134:
        // a column set to 120 grows to 134, one set to 150 keeps its width.
        column->width = traceColumn.renderer == trace_grid::Column::Renderer::Plain &&
                                traceColumn.defaultValue == trace_grid::DEFAULT_TIME
                            ? std::max(traceColumn.width, timeWidth)
                            : traceColumn.width;
        columns.push_back(std::move(column));
    }
    return columns;
}

void TraceGridView::applyMarkColor() {
    const KorvoArgb primary = palette().color(QPalette::Highlight).rgba();
    for (const trace_grid::Column& traceColumn :
         trace_grid::columns(_options.isLin, _options.dataWidth)) {
        // Columns are matched by field name, not by position, so the result does not depend on the
        // order in which the grid holds them. A plain column gets an empty renderer.
        for (KorvoColumn* column : stateManager().columnList().originalList()) {
            if (column->field == traceColumn.field)
                column->renderer = trace_cell_renderers::rendererFor(traceColumn.renderer, primary);
        }
    }
}

void TraceGridView::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange) {
        stateManager().setConfiguration(trace_grid::configurationFromSettings());
        // The existing renderers still hold the old colour, so they are replaced before the
        // repaint is requested.
        applyMarkColor();
        _grid->update();
    }
    QWidget::changeEvent(event);
}

} // namespace velmar
