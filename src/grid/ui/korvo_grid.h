#pragma once

#include "grid/korvo_column_menu.h"
#include "grid/korvo_filter_store.h"
#include "grid/korvo_grid_configuration.h"
#include "grid/korvo_grid_event_manager.h"
#include "grid/korvo_grid_key_manager.h"
#include "grid/korvo_grid_layout.h"
#include "grid/korvo_grid_scroll.h"
#include "grid/korvo_grid_state_manager.h"
#include "grid/korvo_row_heights.h"
#include "grid/korvo_scrollbar_geometry.h"

#include "shell/frame_ticker.h"

#include <QMimeData>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace velmar {

class KorvoCellEditorHost;
class KorvoColumnFilterRow;
class KorvoCurrentCellKeeper;
class KorvoGridScrollbar;
class KorvoGridViewBinding;
class TimerSource;

struct KorvoGridOnLoadedEvent {
    KorvoGridStateManager* stateManager = nullptr;
};

// A row checkbox (row and rowIdx set) or the all-rows checkbox of a title (isAll).
struct KorvoGridOnRowCheckedEvent {
    bool isAll = false;
    KorvoRow* row = nullptr;
    qint64 rowIdx = 0;
    bool isChecked = false;
};

// The data grid's view: one painted widget showing the state manager's columns and rows in up to
// three panes (start-frozen, body, end-frozen) under their column titles and filter row, with the
// owner's header and footer views above and below. Each visible row is painted in one pass per
// pane, only the rows in view; every scroll, page and hit-test computation uses the rows' own
// heights. The panes scroll vertically as one; the body and its titles scroll sideways.
//
// The state manager (created here, owned by the grid) is the one source of truth of focus,
// selection, sort, filter and page; the grid keeps only its scroll offsets. createHeader and
// createFooter run once, in the constructor; onLoaded runs once, after the first frame.
// User-interface thread only.
class KorvoGrid : public QWidget {
    Q_OBJECT
public:
    struct Options {
        // The first configuration; later ones go to the state manager (setConfiguration).
        KorvoGridConfiguration configuration = KorvoGridConfiguration::light();
        KorvoGridMode mode = KorvoGridMode::normal;
        std::function<QWidget*(KorvoGridStateManager&)> createHeader;
        std::function<QWidget*(KorvoGridStateManager&)> createFooter;
        std::function<void(const KorvoGridOnLoadedEvent&)> onLoaded;
        std::function<void(const KorvoGridOnRowCheckedEvent&)> onRowChecked;
        // Titles above runs of neighbouring columns; none shows no group titles.
        std::vector<KorvoColumnGroup> columnGroups;
        // Where the filter popup saves and loads the filter; none offers no saving.
        std::shared_ptr<KorvoFilterStore> filterStore;
        // Times the event and key managers' windows, the column filter row's debounce and the
        // scrollbar's fade-out delay and hold (the system clock when null).
        TimerSource* timers = nullptr;
        // Opens the column menu at a global position and returns the choice (none when
        // dismissed); a popup menu when unset.
        std::function<std::optional<KorvoGridColumnMenuItem>(
            QPoint, const std::vector<KorvoColumnMenuEntry>&)>
            showColumnMenu;
        // Opens the filter popup for the grid, started from a column (may be null); the grid's
        // own filter popup (KorvoGridFilterPopupHeader::open) when unset.
        std::function<void(KorvoColumn*, const std::function<void()>& onClosed)> showFilterPopup;
    };

    // Frame: a one-pixel border inside a margin of 2 on every side.
    static constexpr int FRAME = 2;
    static constexpr double CHECKBOX_SIZE = 18 * 0.86;
    // The frame of the current cell while the grid has the focus (the style's border and a line
    // inside it): it shows where the keys act.
    static constexpr double CURRENT_CELL_MARK = 2;
    // The edge icon of a title: its box reaches this far past the title's end edge.
    static constexpr double EDGE_ICON_OVERHANG = 3;
    static constexpr double EDGE_ICON_BOX = 24;
    // The image of a column being moved, centred on the pointer.
    static constexpr double DRAG_IMAGE_WIDTH = 80;

    KorvoGrid(KorvoGridStateManager::Columns columns, KorvoGridStateManager::Rows rows,
              Options options, QWidget* parent = nullptr);
    ~KorvoGrid() override;

    KorvoGridStateManager& stateManager() { return *_manager; }
    // The state manager's configuration: the one given in Options until the owner hands the
    // state manager another (setConfiguration), which the grid then paints in.
    const KorvoGridConfiguration& configuration() const { return _manager->configuration(); }
    // The clock the grid's managers run on (null: the system clock); its popups use it too.
    TimerSource* timers() const { return _options.timers; }
    const KorvoGridLayout& gridLayout() const { return _layout; }
    const KorvoRowHeights& rowHeights() const { return rowTable(); }
    KorvoGridScrollbar& scrollbar() { return *_scrollbar; }
    KorvoGridKeyManager& keyManager() { return *_keyManager; }
    KorvoGridEventManager& eventManager() { return *_eventManager; }
    // The open cell editor, if any.
    QWidget* cellEditor() const;
    // Lends the focus to a column's filter field (F3 in the rows, Tab between fields); false when
    // the column has no field to take it. The grid's own column filter row unless replaced.
    void setColumnFilterFocus(std::function<bool(const KorvoColumn*)> focus) {
        _columnFilterFocus = std::move(focus);
    }
    bool focusColumnFilter(const KorvoColumn* column) const {
        return _columnFilterFocus && _columnFilterFocus(column);
    }
    // Shift, Control, Alt and Meta as the last key or pointer event gave them.
    Qt::KeyboardModifiers heldModifiers() const { return _heldModifiers; }
    KorvoColumnFilterRow& columnFilterRow() { return *_columnFilterRow; }

    double verticalOffset() const { return _verticalOffset; }
    double horizontalOffset() const { return _horizontalOffset; }
    double maxVerticalOffset() const;
    double maxHorizontalOffset() const;
    void setVerticalOffset(double offset);
    void setHorizontalOffset(double offset);
    // Brings the row one step from rowIdx (up or down) fully into view, as a keyboard move does.
    void moveScrollByRow(KorvoMoveDirection direction, qint64 rowIdx);
    // Brings the column one step from display position columnIdx (left or right) fully into view,
    // as a keyboard move does; moving onto a shown frozen column never scrolls.
    void moveScrollByColumn(KorvoMoveDirection direction, qint64 columnIdx);
    bool canHorizontalCellScrollByDirection(const KorvoColumn* column) const;
    // Edge scrolling while a selection or a column is dragged (position in the widget): beyond an
    // edge of the rows the body runs towards that end; back inside, it stops where it is.
    void scrollUpdate(QPointF position, KorvoGridScrollUpdateDirection direction);
    void stopScroll(KorvoGridScrollUpdateDirection direction);
    // The vertical (up, down) or horizontal (left, right) scroll jumps to that end.
    void scrollToEdge(KorvoMoveDirection direction);
    // The rows one page moves from rowIdx: those that fill the row container by their own
    // heights, at least one.
    qint64 rowsPerPage(qint64 rowIdx, KorvoMoveDirection direction) const;
    bool isEdgeScrolling() const { return _edgeScrollTick.isActive(); }

    // The shown column and row under a point of the widget (none outside the row panes).
    struct Hit {
        KorvoColumn* column = nullptr;
        qint64 rowIdx = -1;
    };
    Hit hitTest(QPointF position) const;
    // A row as the last paint showed it: its place in the widget (across the row panes) and its
    // cells' values then.
    struct PaintedRow {
        QRectF rect;
        std::vector<std::pair<QString, QVariant>> values; // field and value, in cell order
        // The value of the cell of `field`; none when the row had no such cell.
        std::optional<QVariant> value(const QString& field) const;
    };
    // The row the last paint drew under a point of the widget; none where it drew no row. Rows
    // replaced or scrolled away since are answered as they were drawn: what the user pointed at.
    std::optional<PaintedRow> paintedRowAt(QPointF position) const;
    // A row's rectangle in the widget for a pane's column list (empty when out of view).
    QRectF rowRect(qint64 rowIdx) const;
    // A cell's rectangle in the widget, clipped to its pane (empty when out of view).
    QRectF cellRect(qint64 rowIdx, const KorvoColumn* column) const;
    // The cell under a point while a selection is dragged: none above the rows or beside every
    // column; a row index past the last row below them.
    std::optional<KorvoGridCellPosition> selectingPositionAt(QPointF position) const;

    // A shown column's title in the widget (empty when the titles are hidden or it is out of view),
    // and the places on it that take a press.
    QRectF titleRect(const KorvoColumn* column) const;
    QRectF edgeIconRect(const KorvoColumn* column) const;
    QRectF filterIconRect(const KorvoColumn* column) const;
    // Widens or narrows the column to its widest text, title included.
    void autoFitColumn(KorvoColumn* column);
    // The step by which Alt + Left and Alt + Right narrow and widen the current column.
    static constexpr double KEY_RESIZE_STEP = 10;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    // A row of this grid dropped on a row moves there (KorvoGridDragRowsEvent), with the other
    // selected rows; see KorvoRowDrop.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    // The grid's own keys (Control + C, F2, ...) win over window shortcuts while it has focus.
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    // Tab and Shift + Tab move between cells, never out of the grid; Control + Tab and
    // Control + Shift + Tab leave it (see isLeaveGridKey). From the controls of the header and
    // the footer, Tab goes on as anywhere else.
    bool focusNextPrevChild(bool next) override;

private:
    TimerSource& timerSource() const;
    // The time on the edge scroller's clock, which starts at the first edge scroll.
    qint64 edgeScrollTime();

    struct Pane {
        QRectF columns;
        QRectF rows;
        QRectF footers; // column footers
        const std::vector<KorvoPlacedColumn>* placed;
        bool scrollsSideways;
    };

    struct RowDrop {
        std::vector<KorvoRow*> rows;
        qint64 rowIdx = 0;
    };
    // The rows that a drop at the position would move and the row they go to; none when the data
    // is not one of this grid's rows, no row is there, or the drop would move nothing.
    std::optional<RowDrop> rowDropAt(QPointF position, const QMimeData& data) const;

    void onNotified(const KorvoNotifierEvent& event);
    void onConfigurationChanged();
    void relayout();
    // The row table as the state manager's shown rows are now: every paint, scroll and hit test
    // reads it, so rows removed or added before their queued notification arrives are never
    // reached through an old table.
    const KorvoRowHeights& rowTable() const;
    struct RowTableCounts {
        quint64 rowChanges = 0;
        quint64 appends = 0;
    };
    RowTableCounts rowTableCounts() const;
    void rebuildRowTable() const;
    // Brings the row table up to date; true when it changed.
    bool refreshRowTable() const;
    // refreshRowTable, then the scrollbar and the vertical offset follow a changed table.
    void syncRowTable();
    void updateScrollbarMetrics();
    QPointF area() const { return {FRAME, FRAME}; }
    std::vector<Pane> panes() const;
    std::optional<Pane> paneAt(QPointF areaPosition, bool rows) const;

    void paintTitles(QPainter& painter, const Pane& pane) const;
    // The group titles above runs of neighbouring columns of one group.
    void paintGroupTitles(QPainter& painter, const Pane& pane) const;
    // A shown column's title in the area (scrolled): below the group titles, or over their
    // height too for a column of no group.
    QRectF titleInArea(const Pane& pane, const KorvoPlacedColumn& placed) const;
    void paintRows(QPainter& painter, const Pane& pane, qsizetype first, qsizetype last) const;
    // Keeps the rows [first, last) as this paint draws them, for paintedRowAt.
    void notePaintedRows(qsizetype first, qsizetype last);
    void paintRow(QPainter& painter, const Pane& pane, qsizetype rowIdx, double y) const;
    // A column renderer's runs, left to right from the text rectangle's start, clipped to it.
    void paintTextRuns(QPainter& painter, QRectF text, const QList<KorvoTextRun>& runs) const;
    void paintColumnFooters(QPainter& painter, const Pane& pane) const;
    void paintLoading(QPainter& painter) const;
    void paintCheckbox(QPainter& painter, QRectF box, std::optional<bool> value) const;
    // The colour of the line inside the current cell's border on a cell of that background: the
    // style's activated border colour, deepened where it would not stand out 3:1 from the cell or
    // the rows around.
    QColor currentCellMark(const QColor& under) const;
    // A grid that the keyboard focus enters without a current cell takes the first cell in view:
    // in the top row and the first column, each unless scrolled more than half out of view. A
    // grid without rows takes the first row's cell once rows come.
    void takeFirstCellInView();
    // The focus goes to the next (previous) control outside the grid; false when there is none.
    bool focusOutOfGrid(bool next);
    QRectF checkboxRect(QRectF cell) const;

    void postGesture(KorvoGridGestureType type, QPointF position, const Hit& hit);
    // Pointer input on the column titles: sorting, moving, resizing, the menu and the filter icon.
    struct TitleHit {
        KorvoColumn* column = nullptr;
        QRectF title; // in the widget
    };
    TitleHit titleAt(QPointF position) const;
    QFont titleFont() const;
    bool pressTitle(QPointF position, QPointF globalPosition);
    bool moveTitle(QPointF position, QPointF globalPosition);
    bool releaseTitle(QPointF position, QPointF globalPosition);
    void openColumnMenu(KorvoColumn* column, QPointF globalPosition);
    void paintEdgeIcon(QPainter& painter, QRectF box, const KorvoColumn* column) const;
    void paintDraggedColumn(QPainter& painter) const;
    void placeColumnFilters();
    void openFilterPopup(KorvoColumn* column, const std::function<void()>& onClosed);

    void toggleRowChecked(KorvoRow* row, qint64 rowIdx);
    void cycleAllRowsChecked();
    // Beside the key map, the keys that do to the current column what the pointer does to its
    // title and check boxes; true when the key did something of that kind.
    bool isColumnKey(const QKeyEvent& key) const;
    bool handleColumnKey(const QKeyEvent& key);
    void showColumnMenuUnderTitle(KorvoColumn* column);
    void stepEdgeScroll();
    void startFling(KorvoScrollAxis axis, double velocity);
    void stepFling();

    Options _options;
    KorvoGridStateManager* _manager;
    KorvoGridKeyManager* _keyManager;
    KorvoGridEventManager* _eventManager;
    KorvoCurrentCellKeeper* _currentCellKeeper;
    std::unique_ptr<KorvoGridViewBinding> _binding;
    KorvoCellEditorHost* _editors;
    std::function<bool(const KorvoColumn*)> _columnFilterFocus;
    Qt::KeyboardModifiers _heldModifiers;
    // A left press on a cell: a tap on release, a drag selection once it moves.
    std::optional<QPointF> _pressAt;
    Hit _pressHit;
    bool _dragSelecting = false;
    QWidget* _header = nullptr;
    QWidget* _footer = nullptr;
    KorvoGridScrollbar* _scrollbar;
    KorvoGridLayout _layout;
    QSize _layoutSize; // the size _layout was computed for
    mutable KorvoRowHeights _rowHeights;
    std::vector<PaintedRow> _paintedRows; // by the last paint, top to bottom
    // The state manager's record counts of row changes and of appends that _rowHeights reflects.
    mutable RowTableCounts _rowTableCounts;
    double _verticalOffset = 0;
    double _horizontalOffset = 0;
    bool _loaded = false;
    struct TitlePress {
        KorvoColumn* column = nullptr;
        bool onEdgeIcon = false;
        QPointF last; // global: the press, then each resize step
        bool moved = false;
        KorvoColumn* dropTarget = nullptr;
        QPointF pointer; // in the widget, while a column is dragged
    };
    std::optional<TitlePress> _titlePress;
    KorvoColumnMenuDelegateDefault _columnMenu;
    KorvoColumnFilterRow* _columnFilterRow;
    KorvoEdgeScroller _edgeScroller;
    FrameTicker _edgeScrollTick; // one step a frame while an edge scroll runs
    std::optional<qint64> _edgeScrollEpoch; // the edge scroller's zero on the monotonic clock
    KorvoScrollAxis _flingAxis = KorvoScrollAxis::none;
    KorvoFling _fling;
    FrameTicker _flingTick; // one step a frame while the content flings on after a thumb drag
    qint64 _flingStartedAt = 0;
};

} // namespace velmar
