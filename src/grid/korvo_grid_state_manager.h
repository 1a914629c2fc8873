#pragma once

#include "grid/filtered_list.h"
#include "grid/korvo_cell.h"
#include "grid/korvo_change_notifier.h"
#include "grid/korvo_column.h"
#include "grid/korvo_column_group.h"
#include "grid/korvo_filter_helper.h"
#include "grid/korvo_grid_configuration.h"
#include "grid/korvo_row.h"
#include "grid/owned_pool.h"

#include <QPointF>

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace velmar {

enum class KorvoGridMode { normal, select, selectWithOneTap, multiSelect, popup };
enum class KorvoGridSelectingMode { cell, row, none, horizontal };
enum class KorvoMoveDirection { left, right, up, down };
// How dragging a title's edge resizes: not at all, only that column, or that column with its
// neighbours giving or taking the difference (the total width stays).
enum class KorvoResizeMode { none, normal, pushAndPull };

// A cell's place: the column's position in display order of the shown columns, the row's index
// among the shown rows.
struct KorvoGridCellPosition {
    std::optional<qint64> columnIdx;
    qint64 rowIdx = 0;
    bool operator==(const KorvoGridCellPosition&) const = default;
};

class KorvoGridEventManager;
class KorvoGridKeyManager;
class KorvoGridViewServices;
class KorvoTextEditingController;

// A cell value changed by an editor or a paste: the column's display position, the row's index
// among the shown rows (-1 when it is not shown), the value stored and the one before.
struct KorvoGridOnChangedEvent {
    qint64 columnIndex = 0;
    qint64 rowIndex = -1;
    QVariant value;
    QVariant oldValue;
};

// A secondary (right) click on a cell of row.
struct KorvoGridOnRowSecondaryTapEvent {
    KorvoRow* row = nullptr;
};

struct KorvoGridOnSelectedEvent {
    KorvoRow* row = nullptr;
    std::optional<qint64> rowIdx;
    KorvoCell* cell = nullptr;
    std::vector<KorvoRow*> selectedRows; // multiSelect only
};

// The controller of one data grid and the one source of truth of everything its views show: the
// columns, rows and column groups (it owns them), the current cell, the selection, editing and
// focus flags, the row filter, the page, the sort and the layout switches. Views and the trace
// call its operations; each operation publishes its identity (see KorvoChangeNotifier), an
// operation that runs another as a step passes notify false to it, so one call is one event.
//
// Shown columns are columnList()'s effective list (hidden columns removed), shown rows rowList()'s
// (row filter and page applied); row indexes and cell positions count shown items. Rows appended
// in a batch cost time proportional to the batch, not to the rows held.
//
// Pointers to columns, rows and cells stay valid until the operation that removes them; the
// manager clears its own references (current cell, selection) before destroying anything.
// User-interface thread only.
class KorvoGridStateManager : public KorvoChangeNotifier {
    Q_OBJECT
public:
    using Columns = std::vector<std::unique_ptr<KorvoColumn>>;
    using Rows = std::vector<std::unique_ptr<KorvoRow>>;
    using RowPredicate = std::function<bool(const KorvoRow&)>;

    static constexpr qint64 DEFAULT_PAGE_SIZE = 40;
    static constexpr double DEFAULT_ROW_HEIGHT = 45;
    // Room the body keeps beside the frozen columns, and the frozen areas' borders.
    static constexpr double BODY_MIN_WIDTH = 200;
    static constexpr double FROZEN_BORDERS = 6;

    KorvoGridStateManager(Columns columns, Rows rows, KorvoGridMode mode = KorvoGridMode::normal,
                          std::vector<KorvoColumnGroup> columnGroups = {},
                          QObject* parent = nullptr);
    ~KorvoGridStateManager() override;

    // Attaches the cells of every row not yet prepared to its columns and, when forceApplySortIdx,
    // numbers the rows 0, 1, 2, ...; does nothing when either list is empty. A row that lacks the
    // cell of a column is prepared for the other columns.
    static void initializeRows(std::span<KorvoColumn* const> columns,
                               std::span<KorvoRow* const> rows, bool forceApplySortIdx = true);

    const FilteredList<KorvoColumn*>& columnList() const { return _columnList; }
    const FilteredList<KorvoRow*>& rowList() const { return _rowList; }
    const FilteredList<KorvoColumnGroup*>& columnGroupList() const { return _columnGroupList; }

    // ---- grid state ----
    const KorvoGridConfiguration& configuration() const { return _configuration; }
    const KorvoGridStyleConfig& style() const { return _configuration.style; }
    // Takes a configuration unequal to the current one (an owner's rebuild, a theme switch):
    // applies its default filters to every column and emits configurationChanged. Publishes
    // nothing; an equal configuration changes nothing.
    void setConfiguration(const KorvoGridConfiguration& configuration);
    KorvoGridMode mode() const { return _mode; }
    bool isSelectMode() const;
    bool isEditableMode() const;
    void setGridMode(KorvoGridMode mode);
    void resetCurrentState(bool notify = true);
    std::function<void(const KorvoGridOnSelectedEvent&)> onSelected;
    void handleOnSelected();

    // ---- cell state ----
    KorvoCell* currentCell() const { return _currentCell; }
    const std::optional<KorvoGridCellPosition>& currentCellPosition() const {
        return _currentCellPosition;
    }
    void setCurrentCell(KorvoCell* cell, std::optional<qint64> rowIdx, bool notify = true);
    void setCurrentCellPosition(std::optional<KorvoGridCellPosition> position, bool notify = true);
    void updateCurrentCellPosition(bool notify = true);
    void clearCurrentCell(bool notify = true);
    std::optional<KorvoGridCellPosition> cellPositionByCellKey(qint64 key) const;
    std::optional<qint64> columnIdxByCellKeyAndRowIdx(qint64 key, qint64 rowIdx) const;
    bool isInvalidCellPosition(const std::optional<KorvoGridCellPosition>& position) const;
    bool canMoveCell(const std::optional<KorvoGridCellPosition>& position,
                     KorvoMoveDirection direction) const;
    bool canNotMoveCell(const std::optional<KorvoGridCellPosition>& position,
                        KorvoMoveDirection direction) const {
        return !canMoveCell(position, direction);
    }
    bool isCurrentCell(const KorvoCell* cell) const;
    KorvoCell* firstCell() const;
    // The row is one of this grid's (compared by address only: a row removed since is not).
    bool holdsRow(const KorvoRow* row) const { return _ownedRows.owns(row); }

    // ---- column groups ----
    bool hasColumnGroups() const { return !_columnGroupList.isEmpty(); }
    bool showColumnGroups() const { return _showColumnGroups && hasColumnGroups(); }
    void setShowColumnGroups(bool flag, bool notify = true);
    void setGroupToColumn();
    void removeColumnsInColumnGroup(std::span<KorvoColumn* const> columns, bool notify = true);
    std::vector<KorvoColumnGroupPair> separateLinkedGroup() const;

    // ---- column state ----
    std::vector<KorvoColumn*> columns() const;
    std::vector<qint64> columnIndexes() const;
    std::vector<qint64> columnIndexesForShowFrozen() const;
    std::vector<qint64> columnIndexesByShowFrozen() const;
    std::vector<KorvoColumn*> leftFrozenColumns() const;
    std::vector<KorvoColumn*> rightFrozenColumns() const;
    std::vector<KorvoColumn*> bodyColumns() const;
    double leftFrozenColumnsWidth() const;
    double rightFrozenColumnsWidth() const;
    double bodyColumnsWidth() const;
    KorvoColumn* currentColumn() const;
    std::optional<QString> currentColumnField() const;
    KorvoColumn* getSortedColumn() const;
    bool hasSortedColumn() const { return getSortedColumn() != nullptr; }
    // Display position of the shown column with the same field.
    std::optional<qint64> columnIndex(const KorvoColumn* column) const;
    // The shown column at a display position (null when out of range).
    KorvoColumn* columnAtDisplayPosition(qint64 columnIdx) const;

    void toggleFrozenColumn(KorvoColumn* column, KorvoColumnFrozen frozen);
    void insertColumns(qint64 columnIdx, Columns columns);
    void removeColumns(std::vector<KorvoColumn*> columns);
    void moveColumn(KorvoColumn* column, KorvoColumn* targetColumn);
    void hideColumn(KorvoColumn* column, bool hide, bool notify = true);
    void hideColumns(std::span<KorvoColumn* const> columns, bool hide);
    void sortAscending(KorvoColumn* column, bool notify = true);
    void sortDescending(KorvoColumn* column, bool notify = true);
    void sortBySortIdx(KorvoColumn* column = nullptr, bool notify = true);
    void toggleSortColumn(KorvoColumn* column);
    KorvoResizeMode resizeMode() const { return _resizeMode; }
    void setResizeMode(KorvoResizeMode mode) { _resizeMode = mode; }
    void resizeColumn(KorvoColumn* column, double offset);
    bool limitMoveColumn(const KorvoColumn* column, const KorvoColumn* targetColumn) const;
    bool limitToggleFrozenColumn(const KorvoColumn* column, KorvoColumnFrozen frozen) const;
    bool limitHideColumn(const KorvoColumn* column, bool hide, double accumulateWidth = 0) const;
    bool limitResizeColumn(const KorvoColumn* column, double offset) const;

    // ---- row state ----
    std::optional<qint64> currentRowIdx() const;
    KorvoRow* currentRow() const;
    KorvoRow* getRowByIdx(std::optional<qint64> rowIdx) const;
    // True, false, or none when shown rows are mixed.
    std::optional<bool> tristateCheckedRow() const;
    void insertRows(qint64 rowIdx, Rows rows, bool notify = true);
    // Adds the rows at the end of all rows, whatever filter or page is shown.
    void appendRows(Rows rows);
    void prependRows(Rows rows);
    void removeCurrentRow();
    void removeRows(std::span<KorvoRow* const> rows, bool notify = true);
    // Many rows are destroyed on a worker thread afterwards (their cells must hold plain values).
    void removeAllRows(bool notify = true);
    void setRowChecked(KorvoRow* row, bool flag, bool notify = true);
    void toggleAllRowChecked(bool flag, bool notify = true);
    void moveRowsByIndex(std::span<KorvoRow* const> rows, std::optional<qint64> index,
                         bool notify = true);
    void setRowGroup(bool notify = true);

    // ---- row filter ----
    bool hasFilter() const { return _rowList.hasFilter(); }
    // Every row goes back to the state none; then a row is shown when it is added or updated
    // later, or when filter accepts it. No filter shows every row and drops the filter rows.
    void setFilter(RowPredicate filter, bool notify = true);
    const std::vector<KorvoFilterRow>& filterRows() const { return _filterRows; }
    // Keeps the rows with a search text as the filter rows; applies nothing.
    void setFilterRows(std::vector<KorvoFilterRow> rows);
    // Makes the rows (those with a search text) the filter over the shown filterable columns and,
    // when the rows are paged, brings the page back into range.
    void setFilterWithFilterRows(std::vector<KorvoFilterRow> rows, bool notify = true);
    std::vector<KorvoFilterRow> filterRowsByField(const QString& field) const;
    // The predicate of the current filter rows over the shown filterable columns; none without
    // filter rows. Rows added later are judged by it before they go in.
    RowPredicate filterRowsPredicate() const;
    // The column takes part in the row filter (its title shows the filter icon).
    bool isFilteredColumn(const KorvoColumn* column) const;
    // Drops the filter rows of removed columns and applies the rest, without notification.
    void removeColumnsInFilterRows(std::span<KorvoColumn* const> columns);
    // The column filter row's edit: sets the search text of the column's first filter row, or
    // adds one of the given type; an emptied text removes the column's filter row.
    void changeColumnFilter(KorvoColumn* column, const KorvoFilterType& filterType,
                            const QString& filterValue);
    // The filter type a column's filter field uses: its own default, else Contains.
    static KorvoFilterType defaultFilterOf(const KorvoColumn& column);
    // Asks the grid view to open the filter popup, started from column (may be null); onClosed
    // runs when the popup reports a selected row and closes.
    void showFilterPopup(KorvoColumn* column, std::function<void()> onClosed = {});

    // ---- pagination ----
    qint64 page() const { return _page; }
    qint64 pageSize() const { return _pageSize; }
    qint64 totalPage() const;
    bool isPaginated() const { return _rowList.range().has_value(); }
    qint64 pageRangeFrom() const { return _pageRange.from; }
    void setPage(qint64 page, bool resetCurrentState = true, bool notify = true);
    void resetPage(bool resetCurrentState = true, bool notify = true);
    // Refuses a size below 1 (returns false, nothing changes).
    bool setPageSize(qint64 size, bool notify = true);

    // ---- layout state ----
    const std::optional<double>& maxWidth() const { return _maxWidth; }
    // The first and every later layout: stores the width and decides whether frozen columns are
    // shown in their areas.
    void setLayoutWidth(double width);
    bool showFrozenColumn() const { return _showFrozenColumn.value_or(false); }
    void resetShowFrozenColumn();
    bool shouldShowFrozenColumns(double width) const;
    bool enoughFrozenColumnsWidth(double width) const;
    void notifyChangedShowFrozenColumn();
    bool showColumnTitle() const { return _showColumnTitle; }
    bool showColumnFilter() const { return _showColumnFilter; }
    bool showColumnFooter() const { return _showColumnFooter; }
    bool showLoading() const { return _showLoading; }
    void setShowColumnTitle(bool flag, bool notify = true);
    void setShowColumnFilter(bool flag, bool notify = true);
    void setShowColumnFooter(bool flag, bool notify = true);
    void setShowLoading(bool flag, bool notify = true);

    // ---- the view and the managers that feed this state (set by the grid view) ----
    KorvoGridViewServices* view() const { return _view; }
    void setView(KorvoGridViewServices* view) { _view = view; }
    KorvoGridEventManager* eventManager() const { return _eventManager; }
    void setEventManager(KorvoGridEventManager* manager) { _eventManager = manager; }
    KorvoGridKeyManager* keyManager() const { return _keyManager; }
    void setKeyManager(KorvoGridKeyManager* manager) { _keyManager = manager; }

    // ---- editing ----
    bool isEditing() const { return _isEditing; }
    // Editing never starts by itself when a cell becomes current.
    bool autoEditing() const { return false; }
    void setEditing(bool flag, bool notify = true);
    void toggleEditing();
    KorvoTextEditingController* textEditingController() const { return _textEditingController; }
    // The open editor registers its text; a character that started editing is handed to it.
    void setTextEditingController(KorvoTextEditingController* controller);
    // The character typed on a cell that is not being edited: it becomes the whole text of the
    // editor that opens (now, or when that editor registers).
    void setEditingText(const QString& text);
    bool isEditableCell(const KorvoCell* cell) const;
    QVariant castValueByColumnType(const QVariant& value, const KorvoColumn& column) const;
    QVariant filteredCellValue(const KorvoColumn& column, const QVariant& newValue,
                               const QVariant& oldValue) const;
    bool canChangeCellValue(const KorvoCell* cell, const QVariant& newValue,
                            const QVariant& oldValue) const;
    bool canNotChangeCellValue(const KorvoCell* cell, const QVariant& newValue,
                               const QVariant& oldValue) const {
        return !canChangeCellValue(cell, newValue, oldValue);
    }
    void changeCellValue(KorvoCell* cell, const QVariant& newValue, bool callOnChangedEvent = true,
                         bool force = false, bool notify = true);
    // Clipboard rows of texts into the block at the current cell (repeated over a larger
    // selection) or into the selected rows.
    void pasteCellValue(const QList<QStringList>& textRows);
    std::function<void(const KorvoGridOnChangedEvent&)> onChanged;
    // Cells report secondary clicks only while this is set.
    std::function<void(const KorvoGridOnRowSecondaryTapEvent&)> onRowSecondaryTap;

    // ---- keyboard moves (each brings the cell it reaches into view) ----
    void moveCurrentCell(KorvoMoveDirection direction, bool force = false, bool notify = true);
    void moveSelectingCell(KorvoMoveDirection direction);
    void moveCurrentCellByRowIdx(qint64 rowIdx, KorvoMoveDirection direction);
    void moveSelectingCellByRowIdx(qint64 rowIdx, KorvoMoveDirection direction);
    void moveCurrentCellToEdgeOfColumns(KorvoMoveDirection direction, bool force = false);
    void moveCurrentCellToEdgeOfRows(KorvoMoveDirection direction);
    void moveSelectingCellToEdgeOfColumns(KorvoMoveDirection direction);
    void moveSelectingCellToEdgeOfRows(KorvoMoveDirection direction);
    // Rows one page moves from rowIdx (1 without a view).
    qint64 rowsPerPage(qint64 rowIdx, KorvoMoveDirection direction) const;

    // ---- focus ----
    bool keepFocus() const { return _keepFocus; }
    // The grid counts as focused: keepFocus and its focus scope holds the keyboard focus.
    bool hasFocus() const;
    void setKeepFocus(bool flag, bool notify = true);
    // Tab (reversed: Shift + Tab) in a column filter field: the focus goes to the field of the
    // next (previous) column in display order that has one, scrolled into view.
    void nextFocusOfColumnFilter(const KorvoColumn* column, bool reversed = false);

    // ---- selection ----
    KorvoGridSelectingMode selectingMode() const { return _selectingMode; }
    void setSelectingMode(KorvoGridSelectingMode mode, bool notify = true);
    bool isSelecting() const { return _isSelecting; }
    // Starts (true) and ends a drag selection.
    void setSelecting(bool flag, bool notify = true);
    const std::optional<KorvoGridCellPosition>& currentSelectingPosition() const {
        return _currentSelectingPosition;
    }
    bool hasCurrentSelectingPosition() const { return _currentSelectingPosition.has_value(); }
    void setCurrentSelectingPosition(std::optional<KorvoGridCellPosition> position,
                                     bool notify = true);
    void setCurrentSelectingPositionByCellKey(std::optional<qint64> cellKey, bool notify = true);
    // The corner under the pointer (in the grid's coordinates) while a selection is dragged.
    void setCurrentSelectingPositionWithOffset(QPointF offset);
    const std::vector<KorvoRow*>& selectedRows() const { return _selectedRows; }
    void setCurrentSelectingRowsByRange(qint64 from, qint64 to, bool notify = true);
    void toggleSelectingRow(qint64 rowIdx, bool notify = true);
    void clearCurrentSelecting(bool notify = true);
    void setAllCurrentSelecting();
    bool isSelectedCell(const KorvoColumn* column, qint64 rowIdx) const;
    bool isSelectedRow(qint64 rowKey) const;
    // A Shift or Control tap selects instead of moving the current cell.
    bool isSelectingInteraction() const;
    // The text Control + C copies: tab-separated values, one line per row.
    QString currentSelectingText() const;
    // The select editor stores a picked value; the grid keeps the keyboard focus.
    void handleAfterSelectingRow(KorvoCell* cell, const QVariant& value);

signals:
    // A new configuration was taken: the views repaint in its style.
    void configurationChanged();
    // A column's width changed by resizing (the layout's resizing listeners).
    void columnResized();
    // Rows were put above the current cell: the body scrolls by offset logical pixels so the
    // current cell stays in view.
    void scrollByDirectionRequested(velmar::KorvoMoveDirection direction, double offset);
    // The filter popup is to be opened (showFilterPopup); the grid view opens it.
    void filterPopupRequested(velmar::KorvoColumn* column, const std::function<void()>& onClosed);

private:
    KorvoCell* cellAt(qint64 columnIdx, qint64 rowIdx) const;
    void pasteCellValueInOrder(const QList<QStringList>& textRows,
                               const std::vector<qint64>& rowIdxs, qint64 columnFrom,
                               qint64 columnTo);
    void scrollToEdge(KorvoMoveDirection direction);
    void scrollByRow(KorvoMoveDirection direction, qint64 rowIdx);
    void scrollByColumn(KorvoMoveDirection direction, qint64 columnIdx);
    bool frozenWidthLimit(KorvoColumnFrozen frozen, double width) const;
    void updateAfterHideColumn(bool notify);
    void updateBeforeColumnSort();
    void sortRows(KorvoColumn* column, bool descending);
    void fillCellsInRows(std::span<KorvoColumn* const> columns);
    std::vector<qint64> findIndexOfColumns(std::span<const KorvoColumn* const> columns) const;
    void prepareNewRows(std::span<KorvoRow* const> rows, qint64 firstSortIdx);
    std::vector<KorvoRow*> adoptRows(Rows rows);
    void insertAdoptedRows(qint64 rowIdx, std::vector<KorvoRow*> rows);
    void destroyRows(const std::vector<KorvoRow*>& rows);
    void destroyColumns(const std::vector<KorvoColumn*>& columns);
    void rowFilterChanged();

    OwnedPool<KorvoColumn> _ownedColumns;
    OwnedPool<KorvoRow> _ownedRows;
    OwnedPool<KorvoColumnGroup> _ownedGroups;
    FilteredList<KorvoColumn*> _columnList;
    FilteredList<KorvoRow*> _rowList;
    FilteredList<KorvoColumnGroup*> _columnGroupList;

    KorvoGridConfiguration _configuration;
    KorvoGridMode _mode = KorvoGridMode::normal;
    KorvoCell* _currentCell = nullptr;
    std::optional<KorvoGridCellPosition> _currentCellPosition;
    bool _showColumnGroups = false;
    KorvoResizeMode _resizeMode = KorvoResizeMode::normal;
    // One past the largest sortIdx given out: appended rows continue from it.
    qint64 _sortIdxEnd = 0;
    RowPredicate _rowFilter;
    std::vector<KorvoFilterRow> _filterRows;

    qint64 _pageSize = DEFAULT_PAGE_SIZE;
    qint64 _page = 1;
    FilteredListRange _pageRange{0, DEFAULT_PAGE_SIZE};

    std::optional<double> _maxWidth;
    std::optional<bool> _showFrozenColumn;
    bool _showColumnTitle = true;
    bool _showColumnFilter = false;
    bool _showColumnFooter = false;
    bool _showLoading = false;

    KorvoGridViewServices* _view = nullptr;
    KorvoGridEventManager* _eventManager = nullptr;
    KorvoGridKeyManager* _keyManager = nullptr;

    bool _isEditing = false;
    KorvoTextEditingController* _textEditingController = nullptr;
    std::optional<QString> _editingText;
    bool _keepFocus = false;
    bool _isSelecting = false;
    KorvoGridSelectingMode _selectingMode = KorvoGridSelectingMode::cell;
    std::optional<KorvoGridCellPosition> _currentSelectingPosition;
    std::vector<KorvoRow*> _selectedRows;
};

} // namespace velmar
