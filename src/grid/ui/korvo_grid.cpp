/*
 * Draws a data grid and turns mouse, keyboard, wheel and drag input into calls on a state manager,
 * which holds the rows, columns, current cell and selection. The widget itself keeps what belongs
 * to the view: two scroll offsets, the computed layout, a table of row heights and the press in
 * progress. Notifications from the manager refresh the row table, redo the layout and schedule a
 * repaint. Layout, offsets and scrollbar metrics depend on one another, so offsets change through
 * two clamping setters. Cell gestures and row drops go to the event manager as events, and keys
 * that are not column keys go to the key manager.
 */
#include "grid/ui/korvo_grid.h"

#include "grid/korvo_current_cell_keeper.h"
#include "grid/korvo_grid_event.h"
#include "grid/korvo_grid_shortcut.h"
#include "grid/korvo_row_drop.h"
#include "grid/ui/korvo_cell_editor_host.h"
#include "grid/ui/korvo_column_filter_row.h"
#include "grid/ui/korvo_filter_popup.h"
#include "grid/ui/korvo_grid_scrollbar.h"
#include "grid/ui/korvo_grid_view_binding.h"
#include "grid/ui/korvo_key_event_conversion.h"
#include "grid/ui/korvo_set_columns_popup.h"
#include "grid/ui/korvo_text_alignment.h"
#include "shell/app_theme.h"
#include "shell/timer_source.h"

#include <QApplication>
#include <QDropEvent>
#include <QFontMetricsF>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QStyleHints>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>

namespace velmar {

namespace {

// fromRgba keeps the alpha byte, which the QColor constructor that takes a QRgb drops, so a
// translucent style colour stays translucent.
QColor color(KorvoArgb argb) {
    return QColor::fromRgba(argb);
}

// Right and bottom are negated because adjusted() adds to the edges. Nothing clamps the result, so
// a rect narrower than its insets comes out with a negative width, and callers that need room for
// text must allow for that.
QRectF padded(QRectF rect, const KorvoInsets& insets) {
    return rect.adjusted(insets.left, insets.top, -insets.right, -insets.bottom);
}

// The operations that change the shown rows (the rows sections' filter).
const KorvoOperationSet& rowOperations() {
    // Resolved once, on the first call, and kept for the life of the process. refreshRowTable()
    // counts these operations to find out whether the rows changed.
    static const KorvoOperationSet operations =
        KorvoChangeNotifierFilter::resolve(KorvoViewKind::KorvoBodyRows).operations();
    return operations;
}

// A thumb that shows on the grid's background.
QColor thumbColorOn(const KorvoGridStyleConfig& style) {
    // The grey value decides: a background of grey 32 gets a half-transparent white thumb, one of
    // grey 200 a translucent black one. The thumb lies over painted cells, so both keep some
    // transparency.
    return qGray(style.gridBackgroundColor) < 128 ? QColor(255, 255, 255, 0x80)
                                                  : QColor(0, 0, 0, 0x59);
}

// Fixed, opaque colours of the sort icon; unlike the other colours of the titles they do not come
// from the style.
constexpr KorvoArgb ASCENDING_COLOR = 0xFF4CAF50;
constexpr KorvoArgb DESCENDING_COLOR = 0xFFF44336;

// Runs the menu in a nested event loop and returns when it closes, so other events, even the end
// of the grid, may be handled before the caller goes on. Dismissing the menu gives no value.
std::optional<KorvoGridColumnMenuItem>
execColumnMenu(QWidget* parent, QPoint at, const std::vector<KorvoColumnMenuEntry>& entries,
               const KorvoGridStyleConfig& style) {
    QMenu menu(parent);
    QColor text = color(style.textColor);
    QColor disabled = text;
    disabled.setAlphaF(0.5f);
    // The first arg() call fills %1 and %2 together, the next two fill %3 and %4 in turn, so the
    // order of the calls must follow the numbers. HexArgb writes the alpha too, which is what
    // makes the disabled text look faded.
    menu.setStyleSheet(
        QStringLiteral("QMenu { background: %1; font-size: 13px; }"
                       "QMenu::item { color: %2; min-height: %3px; padding: 0 16px; }"
                       "QMenu::item:disabled { color: %4; }")
            .arg(color(style.menuBackgroundColor).name(QColor::HexArgb), text.name(QColor::HexArgb))
            .arg(KorvoColumnMenuEntry::ENTRY_HEIGHT)
            .arg(disabled.name(QColor::HexArgb)));
    for (const KorvoColumnMenuEntry& entry : entries) {
        // A divider has to leave the loop body here, as the code below dereferences the entry's
        // item.
        if (entry.isDivider()) {
            menu.addSeparator();
            continue;
        }
        QAction* action = menu.addAction(entry.text);
        action->setEnabled(entry.enabled);
        // The item travels through the action as an int and is cast back after the menu closes, so
        // the enum's values need to survive that round trip.
        action->setData(int(*entry.item));
    }
    const QAction* chosen = menu.exec(at);
    if (!chosen)
        return std::nullopt;
    return KorvoGridColumnMenuItem(chosen->data().toInt());
}

} // namespace

// The initialisers read _options, directly and through timerSource(), so it must be declared
// before the members built from it. Its column groups are moved into the manager here and must not
// be read from _options afterwards.
KorvoGrid::KorvoGrid(KorvoGridStateManager::Columns columns, KorvoGridStateManager::Rows rows,
                     Options options, QWidget* parent)
    : QWidget(parent), _options(std::move(options)),
      _manager(new KorvoGridStateManager(std::move(columns), std::move(rows), _options.mode,
                                         std::move(_options.columnGroups), this)),
      _keyManager(new KorvoGridKeyManager(*_manager, timerSource(), this)),
      _eventManager(new KorvoGridEventManager(*_manager, timerSource(), this)),
      _editors(new KorvoCellEditorHost(*this)),
      _scrollbar(new KorvoGridScrollbar(
          _options.configuration.scrollbar, thumbColorOn(_options.configuration.style),
          timerSource(), this)),
      _edgeScrollTick(timerSource(), [this] { stepEdgeScroll(); }),
      _flingTick(timerSource(), [this] { stepFling(); }) {
    _manager->setConfiguration(_options.configuration);
    _keyManager->init();
    _manager->setKeyManager(_keyManager);
    _eventManager->init();
    _manager->setEventManager(_eventManager);
    // The manager gets a plain pointer while the grid keeps the ownership, which is why the
    // destructor takes the view away again before the binding goes.
    _binding = std::make_unique<KorvoGridViewBinding>(*this, *_editors);
    _manager->setView(_binding.get());
    _currentCellKeeper = new KorvoCurrentCellKeeper(*_manager);
    _columnFilterRow = new KorvoColumnFilterRow(*this, *_manager);
    // The filter row is looked up through the grid when the callback runs, not when it is set.
    setColumnFilterFocus(
        [this](const KorvoColumn* column) { return _columnFilterRow->focusField(column); });
    setMouseTracking(true);
    setAcceptDrops(true);
    setFocusPolicy(Qt::StrongFocus);
    // Qt then skips clearing the widget before a paint, so paintEvent() has to cover the whole
    // rect itself; its first fill does that.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // A factory may be missing or return null; relayout() then reserves no height for that part.
    // Setting the parent hands the widget's ownership to the grid.
    if (_options.createHeader && (_header = _options.createHeader(*_manager)))
        _header->setParent(this);
    if (_options.createFooter && (_footer = _options.createFooter(*_manager)))
        _footer->setParent(this);
    // The table comes first because the scrollbar's vertical range is worked out from its total
    // height. This also records the operation counts that later refreshes compare with.
    rebuildRowTable();
    updateScrollbarMetrics();
    // Connected after the set-up above, so signals emitted by the manager during that set-up do
    // not reach slots of a half-built grid.
    connect(_manager, &KorvoChangeNotifier::notifierEvent, this, &KorvoGrid::onNotified);
    connect(_manager, &KorvoGridStateManager::configurationChanged, this,
            &KorvoGrid::onConfigurationChanged);
    connect(_manager, &KorvoGridStateManager::filterPopupRequested, this,
            &KorvoGrid::openFilterPopup);
    // One column's new width shifts the columns after it and changes the scroll range, so the
    // whole layout is redone and not just the one title.
    connect(_manager, &KorvoGridStateManager::columnResized, this, [this] {
        relayout();
        update();
    });
    // The direction selects the axis alone. The distance carries its own sign: it is added for up
    // as well as for down, and for left as well as for right.
    connect(_manager, &KorvoGridStateManager::scrollByDirectionRequested, this,
            [this](KorvoMoveDirection direction, double offset) {
                syncRowTable(); // the rows are in, their notification comes later
                if (direction == KorvoMoveDirection::up || direction == KorvoMoveDirection::down)
                    setVerticalOffset(_verticalOffset + offset);
                else
                    setHorizontalOffset(_horizontalOffset + offset);
            });
    connect(_scrollbar, &KorvoGridScrollbar::flingRequested, this, &KorvoGrid::startFling);
    // Only the body rows are repainted, since the scrollbar is drawn over them. toAlignedRect()
    // rounds outwards, so a partly covered pixel at the edge is included.
    connect(_scrollbar, &KorvoGridScrollbar::repaintNeeded, this,
            [this] { update(_layout.bodyRows.translated(area()).toAlignedRect()); });
    connect(_scrollbar, &KorvoGridScrollbar::scrollRequested, this,
            [this](KorvoScrollAxis axis, double delta) {
                if (axis == KorvoScrollAxis::vertical)
                    setVerticalOffset(_verticalOffset + delta);
                else
                    setHorizontalOffset(_horizontalOffset + delta);
            });
}

// The order matters. The editor is dropped while the manager still works, then the view is
// detached, because _binding dies with the members whereas the manager, a child object, is deleted
// later by the base class. The manager is disposed of last, as the key and event managers hold
// references to it.
KorvoGrid::~KorvoGrid() {
    _editors->discard(); // nothing is committed into a grid that goes away
    _manager->setView(nullptr);
    _keyManager->dispose();
    _eventManager->dispose();
    _manager->dispose();
}

QWidget* KorvoGrid::cellEditor() const {
    return _editors->editor();
}

// The kind of event is ignored: whatever changed, the same steps run. The rows are synced first so
// that the layout clamps the offsets against the new total height, and the editor is synced once
// the layout is current.
void KorvoGrid::onNotified(const KorvoNotifierEvent&) {
    syncRowTable();
    // Switches, frozen columns and widths may have changed: cheap, it visits the columns only.
    relayout();
    _editors->sync();
    update();
}

void KorvoGrid::onConfigurationChanged() {
    _scrollbar->setConfig(configuration().scrollbar, thumbColorOn(configuration().style));
    // A full rebuild is needed: refreshRowTable() looks at the counts of row operations, and a new
    // style height alone does not show up there.
    rebuildRowTable(); // rows without their own height take the style's
    relayout();
    update();
}

// Refreshes on access, so callers between a row change and its notification still get current
// heights. The reference is to the one shared table, whose contents a later refresh replaces.
const KorvoRowHeights& KorvoGrid::rowTable() const {
    refreshRowTable();
    return _rowHeights;
}

// Two running totals, one of the operations that change the shown rows and one of appends alone.
// Comparing them in refreshRowTable() works on the basis that an append is counted in both.
KorvoGrid::RowTableCounts KorvoGrid::rowTableCounts() const {
    return {_manager->recordCount(rowOperations()),
            _manager->recordCount({KorvoOperation::appendRows})};
}

// Recording the counts together with the rebuild makes the next refresh find nothing to do.
void KorvoGrid::rebuildRowTable() const {
    _rowHeights.rebuild(_manager->rowList().effective(), configuration().style.rowHeight);
    _rowTableCounts = rowTableCounts();
}

// Returns whether the table changed. Equal growth of both counters means nothing but appends
// happened, and then the table can be extended instead of rebuilt. From 10 changes and 4 appends
// to 13 and 7, both grew by 3, so it extends; to 13 and 6, one change was something else, so it
// rebuilds.
bool KorvoGrid::refreshRowTable() const {
    const RowTableCounts now = rowTableCounts();
    if (now.rowChanges == _rowTableCounts.rowChanges)
        return false;
    const bool onlyAppended =
        now.rowChanges - _rowTableCounts.rowChanges == now.appends - _rowTableCounts.appends;
    _rowTableCounts = now;
    const std::span<KorvoRow* const> rows = _manager->rowList().effective();
    const double rowHeight = configuration().style.rowHeight;
    // extend() may refuse by returning false, and the rebuild then takes over. When other changes
    // are mixed in, it is not even tried, because earlier heights may no longer hold.
    if (!onlyAppended || !_rowHeights.extend(rows, rowHeight))
        _rowHeights.rebuild(rows, rowHeight);
    return true;
}

// Besides the table, brings the scrollbar and the offset into line. A plain rowTable() call uses
// up the pending change without doing that, so code that relies on this part has to come here
// before it reads the table.
void KorvoGrid::syncRowTable() {
    if (!refreshRowTable())
        return;
    // Needed on its own, since setVerticalOffset() returns early when the offset stays valid, and
    // the scrollbar would then keep the old range.
    updateScrollbarMetrics();
    setVerticalOffset(_verticalOffset); // fewer rows may end above the offset
}

// Computes where everything goes for the current size, then moves what depends on it: header,
// footer, offsets, scrollbar, cell editor and filter fields. It does not repaint; callers outside
// a resize or paint call update() themselves.
void KorvoGrid::relayout() {
    // Remembered so that paintEvent() can tell whether the layout matches the widget's size.
    _layoutSize = size();
    // A widget smaller than its own frame is laid out as empty instead of with a negative size.
    const QSizeF inner(std::max(0, width() - 2 * FRAME), std::max(0, height() - 2 * FRAME));
    // The manager learns the new width before the columns are placed, and the columns are placed
    // before the layout is computed from them.
    _manager->setLayoutWidth(inner.width());
    KorvoGridLayout::placeColumns(*_manager);
    KorvoGridLayoutInput input{inner.width(), inner.height()};
    input.hasHeader = _header != nullptr;
    input.hasFooter = _footer != nullptr;
    if (_header)
        input.headerHeight = _header->sizeHint().height();
    if (_footer)
        input.footerHeight = _footer->sizeHint().height();
    // The result is in area coordinates, with the origin inside the frame. Child widgets need
    // widget coordinates, hence the translation by area() below.
    _layout = KorvoGridLayout::compute(*_manager, configuration().style, input);
    if (_header)
        _header->setGeometry(_layout.header.translated(area()).toRect());
    if (_footer)
        _footer->setGeometry(_layout.footer.translated(area()).toRect());
    // Passing the present offsets back clamps them to the new ranges. In the usual case they still
    // fit and both setters return at once, so the metrics, the editor and the filter fields are
    // updated explicitly afterwards.
    setHorizontalOffset(_horizontalOffset);
    setVerticalOffset(_verticalOffset);
    updateScrollbarMetrics();
    _editors->place();
    placeColumnFilters();
}

// For each axis the values are the lowest offset, the highest, the current one and the visible
// length, in that order. Must run after a change to the layout, the row table or an offset.
void KorvoGrid::updateScrollbarMetrics() {
    const QRectF rows = _layout.bodyRows;
    _scrollbar->setMetrics({0, maxVerticalOffset(), _verticalOffset, rows.height()},
                           {0, maxHorizontalOffset(), _horizontalOffset, rows.width()},
                           rows.size());
}

// With 1000 pixels of rows in a body of 300 the result is 700; with 200 pixels of rows it is 0, so
// short content cannot scroll.
double KorvoGrid::maxVerticalOffset() const {
    return std::max(0.0, rowTable().totalHeight() - _layout.bodyRows.height());
}

double KorvoGrid::maxHorizontalOffset() const {
    return std::max(0.0, _layout.bodyColumnsWidth - _layout.bodyRows.width());
}

// The one place that changes the vertical offset. An offset of 750 with a maximum of 700 becomes
// 700, and if the grid is already there nothing is redrawn and the scrollbar is not told of a
// scroll. Callers may therefore pass values out of range.
void KorvoGrid::setVerticalOffset(double offset) {
    offset = std::clamp(offset, 0.0, maxVerticalOffset());
    if (offset == _verticalOffset)
        return;
    _verticalOffset = offset;
    updateScrollbarMetrics();
    _scrollbar->scrolled(KorvoScrollAxis::vertical);
    _editors->place();
    update();
}

// The horizontal counterpart. It also moves the column filter fields, which are widgets and do not
// follow the painted columns by themselves.
void KorvoGrid::setHorizontalOffset(double offset) {
    offset = std::clamp(offset, 0.0, maxHorizontalOffset());
    if (offset == _horizontalOffset)
        return;
    _horizontalOffset = offset;
    updateScrollbarMetrics();
    _scrollbar->scrolled(KorvoScrollAxis::horizontal);
    _editors->place();
    placeColumnFilters();
    update();
}

// rowIdx is the row the move starts from, and its neighbour is what gets shown: down from row 4
// brings row 5 into view. From the first or last row the target lies one step outside the table
// and is passed on unclamped.
void KorvoGrid::moveScrollByRow(KorvoMoveDirection direction, qint64 rowIdx) {
    if (direction != KorvoMoveDirection::up && direction != KorvoMoveDirection::down)
        return;
    const qint64 target = direction == KorvoMoveDirection::up ? rowIdx - 1 : rowIdx + 1;
    setVerticalOffset(rowTable().offsetToShow(target, _verticalOffset, _layout.bodyRows.height()));
}

void KorvoGrid::scrollToEdge(KorvoMoveDirection direction) {
    switch (direction) {
    case KorvoMoveDirection::up:
        setVerticalOffset(0);
        break;
    case KorvoMoveDirection::down:
        setVerticalOffset(maxVerticalOffset());
        break;
    case KorvoMoveDirection::left:
        setHorizontalOffset(0);
        break;
    case KorvoMoveDirection::right:
        setHorizontalOffset(maxHorizontalOffset());
        break;
    }
}

// How many rows a page key should move from rowIdx. The answer is at least 1, so a row taller than
// the page cannot block the movement. With rows 50 apart and a page of 220, row 3 starts at 150;
// 370 lies in row 7, so the move is 4.
qint64 KorvoGrid::rowsPerPage(qint64 rowIdx, KorvoMoveDirection direction) const {
    const qsizetype count = rowTable().count();
    if (rowIdx < 0 || rowIdx >= count)
        return 1;
    const double page = _layout.bodyRows.height();
    qint64 target = 0;
    if (direction == KorvoMoveDirection::down) {
        // The row a page below the current row's top.
        const qsizetype below = rowTable().rowAt(rowTable().rowTop(rowIdx) + page);
        // A negative answer means that the point lies below the last row, so the page ends on that
        // row.
        target = below < 0 ? count - 1 : below;
        return std::max<qint64>(1, target - rowIdx);
    }
    // The row a page above the current row's bottom.
    const double y = rowTable().rowTop(rowIdx + 1) - 1 - page;
    // Going up, with the same rows of 50 and a page of 220, row 7 ends at 400; 400 - 1 - 220 = 179
    // lies in row 3, a move of 4 again. For the last row, rowTop() is asked for the index one past
    // the end, which the table must be able to answer.
    target = y < 0 ? 0 : rowTable().rowAt(y);
    return std::max<qint64>(1, rowIdx - target);
}

// A frozen column stays in place, so there is nothing to scroll for it. When frozen columns are
// not being shown as such, they scroll with the rest and this returns true.
bool KorvoGrid::canHorizontalCellScrollByDirection(const KorvoColumn* column) const {
    return !(_manager->showFrozenColumn() && column->frozen != KorvoColumnFrozen::none);
}

void KorvoGrid::moveScrollByColumn(KorvoMoveDirection direction, qint64 columnIdx) {
    if (direction != KorvoMoveDirection::left && direction != KorvoMoveDirection::right)
        return;
    // columnIdx counts display positions, not places in the column list. Beyond either end there
    // is no column, and the scroll is left as it is.
    const KorvoColumn* target = _manager->columnAtDisplayPosition(
        direction == KorvoMoveDirection::left ? columnIdx - 1 : columnIdx + 1);
    if (!target || !canHorizontalCellScrollByDirection(target))
        return;
    // No value means that the offset need not change, for example because the column is already in
    // view.
    if (const std::optional<double> offset =
            horizontalOffsetToShowColumn(direction, target->startPosition, target->width,
                                         _horizontalOffset, _layout.bodyRows.width()))
        setHorizontalOffset(*offset);
}

// A source given in the options replaces the system's clock and timers. The constructor's
// initialisers call this, so it may use nothing but _options.
TimerSource& KorvoGrid::timerSource() const {
    return _options.timers ? *_options.timers : TimerSource::system();
}

// Time since the first call, which sets the origin. If that call came at 5000 ms, a call at 5250
// gives 250. The edge scroller's methods must all be given times from here, since they compare
// them with one another.
qint64 KorvoGrid::edgeScrollTime() {
    if (!_edgeScrollEpoch)
        _edgeScrollEpoch = timerSource().monotonicMsecs();
    return timerSource().monotonicMsecs() - *_edgeScrollEpoch;
}

// Called as a drag moves. The edges are in widget coordinates like the position, so the layout's
// rects are translated first. The scroller decides from the position and the selecting mode
// whether the body should run; the timer merely follows its answer.
void KorvoGrid::scrollUpdate(QPointF position, KorvoGridScrollUpdateDirection direction) {
    const QRectF rows = _layout.bodyRows.translated(area());
    const KorvoScrollEdges edges =
        KorvoScrollEdges::around(QRectF(area(), QSizeF(width() - 2 * FRAME, height() - 2 * FRAME)),
                                 rows.top(), rows.bottom());
    // The same four values per axis as in updateScrollbarMetrics(): lowest, highest and current
    // offset, then the visible length.
    const KorvoEdgeScroller::Axes axes{{0, maxVerticalOffset(), _verticalOffset, rows.height()},
                                       {0, maxHorizontalOffset(), _horizontalOffset, rows.width()}};
    if (_edgeScroller.update(_manager->selectingMode(), edges, position, direction, axes,
                             width() - 2 * FRAME, edgeScrollTime()))
        _edgeScrollTick.start();
    else
        _edgeScrollTick.stop();
}

void KorvoGrid::stopScroll(KorvoGridScrollUpdateDirection direction) {
    // The offsets of the last step stay: the body stops where it is.
    _edgeScroller.stop(direction);
    // One direction may have been stopped while the other still runs, so the timer goes on until
    // neither axis needs it.
    if (!_edgeScroller.isRunning(edgeScrollTime()))
        _edgeScrollTick.stop();
}

// One time is read and used for both axes, so a diagonal scroll stays in step. The scroller gives
// absolute offsets, not distances, so a late tick lands where it should have been by then.
void KorvoGrid::stepEdgeScroll() {
    const qint64 now = edgeScrollTime();
    if (const std::optional<double> offset = _edgeScroller.offsetAt(KorvoScrollAxis::vertical, now))
        setVerticalOffset(*offset);
    if (const std::optional<double> offset =
            _edgeScroller.offsetAt(KorvoScrollAxis::horizontal, now))
        setHorizontalOffset(*offset);
    // A scroll that has run its course is ended here, which clears the scroller's state and stops
    // the timer.
    if (!_edgeScroller.isRunning(now))
        stopScroll(KorvoGridScrollUpdateDirection::all);
}

// Starts from the present offset of the given axis. There is one fling at a time: a new one
// replaces the axis, the start and the velocity of the one before.
void KorvoGrid::startFling(KorvoScrollAxis axis, double velocity) {
    _flingAxis = axis;
    _fling = {axis == KorvoScrollAxis::vertical ? _verticalOffset : _horizontalOffset, velocity};
    _flingStartedAt = timerSource().monotonicMsecs();
    _flingTick.start();
}

// The position comes from the time elapsed, so uneven ticks do not change the path. At the end of
// the rows the setter clamps, and the timer runs on until the fling's duration is over.
void KorvoGrid::stepFling() {
    const qint64 elapsed = timerSource().monotonicMsecs() - _flingStartedAt;
    const double offset = _fling.offsetAt(elapsed);
    if (_flingAxis == KorvoScrollAxis::vertical)
        setVerticalOffset(offset);
    else
        setHorizontalOffset(offset);
    // Checked after the offset has been applied, so the last step still brings the body to its
    // final place.
    if (elapsed >= _fling.durationMs())
        _flingTick.stop();
}

// The parts of the grid from left to right. Body is present in every case, the frozen sides when
// they hold columns, so the list has at least one entry. The panes point into _layout: use them at
// once and do not keep them across a relayout().
std::vector<KorvoGrid::Pane> KorvoGrid::panes() const {
    std::vector<Pane> result;
    if (!_layout.left.empty())
        result.push_back({_layout.leftColumns, _layout.leftRows, _layout.leftColumnFooters,
                          &_layout.left, false});
    result.push_back(
        {_layout.bodyColumns, _layout.bodyRows, _layout.bodyColumnFooters, &_layout.body, true});
    if (!_layout.right.empty())
        result.push_back({_layout.rightColumns, _layout.rightRows, _layout.rightColumnFooters,
                          &_layout.right, false});
    return result;
}

void KorvoGrid::resizeEvent(QResizeEvent*) {
    relayout();
}

// ---- painting ----

void KorvoGrid::paintEvent(QPaintEvent*) {
    // A grid rendered before it was ever shown has had no resize event.
    if (_layoutSize != size())
        relayout();
    // Must come before the visible range is taken, as rows may have changed without their
    // notification having arrived yet.
    syncRowTable();
    const KorvoGridStyleConfig& style = configuration().style;
    QPainter painter(this);
    // Covers the whole widget, as WA_OpaquePaintEvent requires.
    painter.fillRect(rect(), color(style.gridBackgroundColor));
    painter.setPen(color(style.gridBorderColor));
    // The half-pixel inset puts a one-pixel pen on pixel centres, so the frame comes out sharp and
    // within the widget.
    painter.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    // From here on the painter works in area coordinates, inside the frame. Helpers such as
    // titleRect() and edgeIconRect() answer in widget coordinates, so painting code must translate
    // their results by -area().
    painter.translate(area());

    // A half-open range: last itself is not painted. The three panes share it, which keeps frozen
    // and scrolling cells of a row level.
    const auto [first, last] = rowTable().visibleRange(_verticalOffset, _layout.bodyRows.height());
    notePaintedRows(first, last);
    for (const Pane& pane : panes()) {
        paintTitles(painter, pane);
        paintRows(painter, pane, first, last);
        paintColumnFooters(painter, pane);
    }
    // Dividers go on top of the panes; those of parts that are not shown are empty and skipped.
    for (const QRectF& divider :
         {_layout.leftDivider, _layout.rightDivider, _layout.columnRowDivider,
          _layout.headerDivider, _layout.footerDivider, _layout.columnFooterDivider}) {
        if (!divider.isEmpty())
            painter.fillRect(divider, color(style.gridBorderColor));
    }
    _scrollbar->paint(painter, _layout.bodyRows.topLeft());
    // A press on an edge icon resizes, so no floating title is drawn for it.
    if (_titlePress && _titlePress->moved && !_titlePress->onEdgeIcon)
        paintDraggedColumn(painter);
    if (_manager->showLoading())
        paintLoading(painter);
    // The flag is set before the timer is queued, so a second paint cannot queue it again. The
    // work waits for the event loop because it changes the manager, which must not happen in the
    // middle of a paint. With the grid as context the call is dropped if the grid goes first.
    if (!_loaded) {
        _loaded = true;
        // After the first frame, once.
        QTimer::singleShot(0, this, [this] {
            // Runs ahead of the checks below, so a mode or current cell set by this callback is
            // taken into account.
            if (_options.onLoaded)
                _options.onLoaded({_manager});
            if (_manager->isSelectMode()) {
                if (!_manager->currentCell())
                    _manager->setCurrentCell(_manager->firstCell(), 0);
                _manager->setKeepFocus(true);
            }
        });
    }
}

void KorvoGrid::paintTitles(QPainter& painter, const Pane& pane) const {
    const KorvoGridStyleConfig& style = configuration().style;
    if (pane.columns.isEmpty())
        return;
    painter.save();
    painter.setClipRect(pane.columns);
    // Turns a column's place within its pane into a painting position. With the pane at 0 and the
    // grid scrolled by 120, a column placed at 200 is drawn at 80; a frozen pane leaves the scroll
    // out.
    const double shift = pane.columns.left() - (pane.scrollsSideways ? _horizontalOffset : 0);
    painter.setFont(titleFont());
    if (_manager->showColumnGroups())
        paintGroupTitles(painter, pane);
    for (const KorvoPlacedColumn& placed : *pane.placed) {
        const KorvoColumn* column = placed.column;
        const double x = shift + placed.x;
        // Columns wholly outside the strip are skipped. The clip would hide them anyway, so this
        // only saves work.
        if (x > pane.columns.right() || x + column->width < pane.columns.left())
            continue;
        const QRectF title = titleInArea(pane, placed);
        // Two rects are in play: title is the text's part, cell runs on down to the bottom of the
        // strip and so includes the filter field. The vertical border uses cell, the drop
        // highlight title.
        const QRectF cell(x, title.top(), column->width, pane.columns.bottom() - title.top());
        if (_titlePress && _titlePress->dropTarget == column)
            painter.fillRect(title, color(style.dragTargetColor));
        QRectF text = padded(title, style.defaultColumnTitlePadding);
        // The box pushes the text to the right by its width plus 6. filterIconRect() repeats this
        // step, and the two must agree or the funnel drifts away from the text.
        if (column->enableRowChecked) {
            const QRectF box = checkboxRect(text);
            // The box shows the state of the whole column: no value stands for a mix and is drawn
            // as a dash.
            paintCheckbox(painter, box, _manager->tristateCheckedRow());
            text.setLeft(box.right() + 6);
        }
        if (column->isShowRightIcon() && column->titleTextAlign == KorvoColumnTextAlign::right)
            text.setRight(text.right() - style.iconSize);
        const bool filtered = _manager->isFilteredColumn(column);
        // Room is kept for the funnel and a gap of 4. A text width of 100 with icons of 18 leaves
        // 78 for the title before it is shortened.
        const double room = text.width() - (filtered ? style.iconSize + 4 : 0);
        const QString shown =
            painter.fontMetrics().elidedText(column->title, Qt::ElideRight, int(room));
        painter.setPen(color(style.textColor));
        painter.drawText(text, int(alignmentOf(column->titleTextAlign) | Qt::AlignVCenter), shown);
        if (filtered) {
            // An outlined funnel after the text: it opens the filter popup.
            const QRectF funnel = filterIconRect(column).translated(-area());
            painter.save();
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(QPen(color(style.iconColor), 1.5));
            const QRectF f = funnel.adjusted(3, 4, -3, -3);
            painter.drawPolygon(QPolygonF{f.topLeft(),
                                          f.topRight(),
                                          {f.center().x() + 2, f.center().y()},
                                          {f.center().x() + 2, f.bottom()},
                                          {f.center().x() - 2, f.bottom() - 2},
                                          {f.center().x() - 2, f.center().y()}});
            painter.restore();
        }
        if (column->isShowRightIcon())
            paintEdgeIcon(painter, edgeIconRect(column).translated(-area()), column);
        // A line between the title and its filter field, needed only where filter fields are
        // shown.
        if (_layout.columnFilterHeight > 0)
            painter.fillRect(QRectF(cell.left(), title.bottom(), cell.width(), 1),
                             color(style.borderColor));
        if (style.enableColumnBorderVertical)
            painter.fillRect(QRectF(cell.right() - 1, cell.top(), 1, cell.height()),
                             color(style.borderColor));
    }
    painter.restore();
}

// Draws the titles of column groups above the columns of one pane. Grouping is done on the pane's
// own columns, so a group whose columns lie in two panes gets a band in each.
void KorvoGrid::paintGroupTitles(QPainter& painter, const Pane& pane) const {
    const KorvoGridStyleConfig& style = configuration().style;
    std::vector<KorvoColumn*> columns;
    for (const KorvoPlacedColumn& placed : *pane.placed)
        columns.push_back(placed.column);
    const auto effective = _manager->columnGroupList().effective();
    const std::vector<const KorvoColumnGroup*> groups(effective.begin(), effective.end());
    double x = pane.columns.left() - (pane.scrollsSideways ? _horizontalOffset : 0);
    for (const KorvoColumnGroupPair& pair :
         KorvoColumnGroupHelper::separateLinkedGroup(groups, columns)) {
        const QRectF band(x, pane.columns.top(), pair.width(), _layout.columnGroupHeight);
        // Advanced before the skip below: a band that is not drawn still takes up its width, and
        // those after it would otherwise slide left.
        x += pair.width();
        // A column of no group shows its own title over the whole height instead.
        if (pair.group.expandedColumn || band.right() < pane.columns.left() ||
            band.left() > pane.columns.right())
            continue;
        painter.setPen(color(style.textColor));
        painter.drawText(padded(band, style.defaultColumnTitlePadding),
                         int(alignmentOf(pair.group.titleTextAlign) | Qt::AlignVCenter),
                         painter.fontMetrics().elidedText(
                             pair.group.title, Qt::ElideRight,
                             int(band.width() - style.defaultColumnTitlePadding.left -
                                 style.defaultColumnTitlePadding.right)));
        painter.fillRect(QRectF(band.left(), band.bottom() - 1, band.width(), 1),
                         color(style.borderColor));
        if (style.enableColumnBorderVertical)
            painter.fillRect(QRectF(band.right() - 1, band.top(), 1, band.height()),
                             color(style.borderColor));
    }
}

// The title's rect in area coordinates. A column without a group also takes the group band: with a
// group height of 40 and a title height of 45 it starts at the top and is 85 high, while a grouped
// column starts at 40 and is 45 high. Painting and hit testing both build on this.
QRectF KorvoGrid::titleInArea(const Pane& pane, const KorvoPlacedColumn& placed) const {
    const double x =
        pane.columns.left() + placed.x - (pane.scrollsSideways ? _horizontalOffset : 0);
    const bool expanded = _manager->showColumnGroups() && !placed.column->group;
    const double top = pane.columns.top() + (expanded ? 0 : _layout.columnGroupHeight);
    const double height = _layout.columnTitleHeight + (expanded ? _layout.columnGroupHeight : 0);
    return {x, top, placed.column->width, height};
}

// Used for drawing titles and for measuring them in filterIconRect() and autoFitColumn().
// Measuring with another font would misplace the funnel and misjudge the width.
QFont KorvoGrid::titleFont() const {
    const KorvoGridStyleConfig& style = configuration().style;
    QFont font = this->font();
    font.setPixelSize(int(style.columnFontSize));
    font.setWeight(QFont::Weight(style.columnFontWeight));
    return font;
}

void KorvoGrid::paintDraggedColumn(QPainter& painter) const {
    const KorvoGridStyleConfig& style = configuration().style;
    const double height = _layout.columnTitleHeight;
    // The pointer was stored in widget coordinates and the painter is already moved by area(),
    // hence the subtraction. The image is centred on the pointer.
    const QPointF center = _titlePress->pointer - area();
    const QRectF image(center.x() - DRAG_IMAGE_WIDTH / 2, center.y() - height / 2, DRAG_IMAGE_WIDTH,
                       height);
    painter.save();
    painter.fillRect(image.translated(2, 2), QColor(0, 0, 0, 0x30)); // shadow
    painter.fillRect(image, color(style.gridBackgroundColor));
    painter.setPen(color(style.gridBorderColor));
    painter.drawRect(image.adjusted(0.5, 0.5, -0.5, -0.5));
    QFont font = titleFont();
    // The floating title has a fixed size, whatever the style's title font size is; weight and
    // family stay the title's.
    font.setPixelSize(12);
    painter.setFont(font);
    painter.setPen(color(style.textColor));
    const QRectF text = image.adjusted(10, 0, -10, 0);
    painter.drawText(text, int(alignmentOf(_titlePress->column->titleTextAlign) | Qt::AlignVCenter),
                     painter.fontMetrics().elidedText(_titlePress->column->title, Qt::ElideRight,
                                                      int(text.width())));
    painter.restore();
}

// One icon for several states, the first match winning: the sort order, then the menu lines, then
// the resize arrows. A sorted column thus shows its order even if it also has a menu. The icon is
// centred in the box, which is also the area that takes the press.
void KorvoGrid::paintEdgeIcon(QPainter& painter, QRectF box, const KorvoColumn* column) const {
    const KorvoGridStyleConfig& style = configuration().style;
    const QRectF icon(box.center().x() - style.iconSize / 2, box.center().y() - style.iconSize / 2,
                      style.iconSize, style.iconSize);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF g = icon.adjusted(3, 4, -3, -4);
    if (column->sort != KorvoColumnSort::none) {
        // Three lines of decreasing length; ascending is the same turned upside down.
        const bool ascending = column->sort == KorvoColumnSort::ascending;
        painter.setPen(QPen(color(ascending ? ASCENDING_COLOR : DESCENDING_COLOR), 2));
        for (int i = 0; i < 3; ++i) {
            // The loop draws from the longest line to the shortest. Their lengths are the full
            // width, two thirds and one third; ascending starts at the bottom and descending at
            // the top.
            const double y =
                ascending ? g.bottom() - i * g.height() / 2 : g.top() + i * g.height() / 2;
            painter.drawLine(QPointF(g.left(), y), QPointF(g.right() - i * g.width() / 3, y));
        }
    } else if (column->enableContextMenu) {
        painter.setPen(QPen(color(style.iconColor), 2));
        for (int i = 0; i < 3; ++i) {
            const double y = g.top() + i * g.height() / 2;
            painter.drawLine(QPointF(g.left(), y), QPointF(g.right(), y));
        }
    } else {
        painter.setPen(QPen(color(style.iconColor), 2));
        const double mid = g.center().y();
        painter.drawPolyline(QPolygonF{
            {g.center().x() - 2, g.top()}, {g.left(), mid}, {g.center().x() - 2, g.bottom()}});
        painter.drawPolyline(QPolygonF{
            {g.center().x() + 2, g.top()}, {g.right(), mid}, {g.center().x() + 2, g.bottom()}});
    }
    painter.restore();
}

// Paints the rows from first up to but not including last. Each y comes from the row table less
// the scroll offset, so the first row may start above the pane, where the clip cuts it off.
void KorvoGrid::paintRows(QPainter& painter, const Pane& pane, qsizetype first,
                          qsizetype last) const {
    if (pane.rows.isEmpty())
        return;
    painter.save();
    painter.setClipRect(pane.rows);
    QFont font = painter.font();
    font.setPixelSize(int(configuration().style.cellFontSize));
    font.setWeight(QFont::Normal);
    painter.setFont(font);
    for (qsizetype rowIdx = first; rowIdx < last; ++rowIdx)
        paintRow(painter, pane, rowIdx,
                 pane.rows.top() + rowTable().rowTop(rowIdx) - _verticalOffset);
    painter.restore();
}

// Keeps a copy of what this paint shows, so that paintedRowAt() can answer for the screen even
// after the data has moved on. The values of a row's cells are all copied, also those of columns
// scrolled out of view, so the cost grows with the number of columns.
void KorvoGrid::notePaintedRows(qsizetype first, qsizetype last) {
    _paintedRows.clear();
    QRectF rows;
    for (const Pane& pane : panes())
        rows = rows.united(pane.rows);
    // rowRect() answers in widget coordinates, so the united pane area is brought there too. The
    // noted rect then spans the frozen panes as well as the body.
    rows.translate(area());
    for (qsizetype rowIdx = first; rowIdx < last; ++rowIdx) {
        const QRectF rect = rowRect(rowIdx);
        PaintedRow painted{QRectF(rows.left(), rect.top(), rows.width(), rect.height()), {}};
        // A half-scrolled row is noted with its visible part only; otherwise a position over the
        // titles could match it.
        painted.rect = painted.rect.intersected(rows);
        const KorvoRow* row = _manager->rowList()[rowIdx];
        painted.values.reserve(row->cells().size());
        for (const KorvoRow::Entry& entry : row->cells())
            painted.values.emplace_back(entry.field, entry.cell->value());
        _paintedRows.push_back(std::move(painted));
    }
}

// No value means that the row had no cell for the field, which differs from a cell that held an
// empty QVariant.
std::optional<QVariant> KorvoGrid::PaintedRow::value(const QString& field) const {
    for (const auto& [cellField, cellValue] : values)
        if (cellField == field)
            return cellValue;
    return std::nullopt;
}

// Returns a copy, which stays valid when the next paint clears the list. The position is in widget
// coordinates.
std::optional<KorvoGrid::PaintedRow> KorvoGrid::paintedRowAt(QPointF position) const {
    for (const PaintedRow& row : _paintedRows)
        if (row.rect.contains(position))
            return row;
    return std::nullopt;
}

// Paints one row within one pane, y being its top in area coordinates. The order is background,
// row border, then per column the cell's fill and borders, the check box and the text, each over
// the one before.
void KorvoGrid::paintRow(QPainter& painter, const Pane& pane, qsizetype rowIdx, double y) const {
    const KorvoGridStyleConfig& style = configuration().style;
    const KorvoRow* row = _manager->rowList()[rowIdx];
    const double height = rowTable().rowHeight(rowIdx);
    const bool focus = _manager->hasFocus();
    const bool focusedCurrentRow = focus && _manager->currentCellPosition() &&
                                   _manager->currentCellPosition()->rowIdx == rowIdx;
    const bool rowMode = _manager->selectingMode() == KorvoGridSelectingMode::row;
    KorvoArgb background = style.rowColor;
    // In row mode the selected rows are highlighted. In the other modes it is the row of the
    // current cell, provided the grid has the focus and no selection exists or is being made.
    if (rowMode ? _manager->isSelectedRow(row->key())
                : focusedCurrentRow && !_manager->isSelecting() &&
                      !_manager->currentSelectingPosition())
        background = style.activatedColor;
    // Blended over the colour chosen above, so a row that is both checked and active can show
    // both.
    if (row->checked())
        background = blendArgb(style.checkedRowColor, background);
    const QRectF rowRect(pane.rows.left(), y, pane.rows.width(), height);
    painter.fillRect(rowRect, color(background));
    // The line is drawn just below the row's own height, not inside it.
    if (style.enableCellBorderHorizontal)
        painter.fillRect(
            QRectF(rowRect.left(), y + height, rowRect.width(), KorvoRowHeights::ROW_BORDER),
            color(style.borderColor));

    const double shift = pane.rows.left() - (pane.scrollsSideways ? _horizontalOffset : 0);
    painter.setPen(color(style.textColor));
    for (const KorvoPlacedColumn& placed : *pane.placed) {
        const KorvoColumn* column = placed.column;
        const double x = shift + placed.x;
        if (x > pane.rows.right() || x + column->width < pane.rows.left())
            continue;
        const QRectF cellRect(x, y, column->width, height);
        const KorvoCell* cell = row->cell(column->field);
        // Three cases that exclude one another: the current cell, a selected cell, and any other
        // cell with its plain right border. The current cell is tested first, so it keeps its own
        // look within a selection.
        if (cell && _manager->isCurrentCell(cell)) {
            std::optional<KorvoArgb> fill; // none: the row's colour shows
            // The order of the tests counts: without the focus the cell takes the grid's
            // background even if it is being edited or the grid is in row mode. With the focus and
            // none of the cases, the row's colour stays.
            if (!focus)
                fill = style.gridBackgroundColor;
            else if (_manager->isEditing())
                fill = column->readOnly ? style.readOnlyEditCellColor : style.editCellColor;
            else if (rowMode)
                fill = style.activatedColor;
            if (fill)
                painter.fillRect(cellRect, color(*fill));
            painter.setPen(
                color(focus ? style.activatedBorderColor : style.inactivatedBorderColor));
            painter.drawRect(cellRect.adjusted(0.5, 0.5, -0.5, -0.5));
            if (focus) {
                // A second line inside the border that stands out from the cell and the row
                // whatever the style's colours: the border alone may be too faint to find.
                painter.setPen(currentCellMark(color(fill.value_or(background))));
                // The insets of 0.5 and 1.5 put the two lines on neighbouring pixels, the mark
                // directly inside the border.
                painter.drawRect(cellRect.adjusted(1.5, 1.5, -1.5, -1.5));
            }
            // The pen also colours the text, so it has to be set back after the borders.
            painter.setPen(color(style.textColor));
        } else if (_manager->isSelectedCell(column, rowIdx)) {
            painter.fillRect(cellRect, color(style.activatedColor));
            painter.setPen(
                color(focus ? style.activatedBorderColor : style.inactivatedBorderColor));
            painter.drawRect(cellRect.adjusted(0.5, 0.5, -0.5, -0.5));
            painter.setPen(color(style.textColor));
        } else if (style.enableCellBorderVertical) {
            painter.fillRect(QRectF(cellRect.right() - 1, y, 1, height), color(style.borderColor));
        }
        QRectF text = padded(cellRect, style.defaultCellPadding);
        // The box belongs to the row, so it is drawn even where the row has no cell for this
        // column.
        if (column->enableRowChecked) {
            const QRectF box = checkboxRect(text);
            paintCheckbox(painter, box, row->checked());
            text.setLeft(box.right() + 6);
            painter.setPen(color(style.textColor));
        }
        // A row may lack a cell for a column's field. Background, borders and box are already
        // done; there is just no text.
        if (!cell)
            continue;
        // A renderer takes the place of the formatted text and is called for each visible cell at
        // each paint, so it should be quick.
        if (column->renderer) {
            paintTextRuns(painter, text, column->renderer({cell, _manager}));
            continue;
        }
        painter.drawText(
            text, int(alignmentOf(column->textAlign) | Qt::AlignVCenter),
            painter.fontMetrics().elidedText(column->formattedValueForDisplay(cell->value()),
                                             Qt::ElideRight, int(text.width())));
    }
}

// Draws pieces of text one after another from the left, each with its own weight and colour. Text
// that does not fit is cut at the cell's edge, not shortened with an ellipsis.
void KorvoGrid::paintTextRuns(QPainter& painter, QRectF text,
                              const QList<KorvoTextRun>& runs) const {
    painter.save();
    // IntersectClip is essential: replacing the clip would lift the pane's own, and a cell
    // scrolled partly under a frozen pane would write over it.
    painter.setClipRect(text, Qt::IntersectClip);
    const QFont plain = painter.font();
    QFont bold = plain;
    bold.setWeight(QFont::Bold);
    // Read before the loop changes the pen, so runs without a colour get the caller's text colour
    // and not that of the run before.
    const QColor textColor = painter.pen().color();
    double x = text.left();
    for (const KorvoTextRun& run : runs) {
        if (x >= text.right())
            break;
        painter.setFont(run.bold ? bold : plain);
        painter.setPen(run.color ? color(*run.color) : textColor);
        const QRectF room(x, text.top(), text.right() - x, text.height());
        painter.drawText(room, int(Qt::AlignLeft | Qt::AlignVCenter), run.text);
        // Measured with the font just used, as bold text is wider; the next run starts exactly
        // where this one ends.
        x += QFontMetricsF(painter.font()).horizontalAdvance(run.text);
    }
    painter.restore();
}

// Draws nothing but the vertical column lines here, so without that style setting there is nothing
// to do.
void KorvoGrid::paintColumnFooters(QPainter& painter, const Pane& pane) const {
    const KorvoGridStyleConfig& style = configuration().style;
    if (pane.footers.isEmpty() || !style.enableColumnBorderVertical)
        return;
    painter.save();
    painter.setClipRect(pane.footers);
    const double shift = pane.footers.left() - (pane.scrollsSideways ? _horizontalOffset : 0);
    for (const KorvoPlacedColumn& placed : *pane.placed) {
        const double end = shift + placed.x + placed.column->width;
        painter.fillRect(QRectF(end - 1, pane.footers.top(), 1, pane.footers.height()),
                         color(style.borderColor));
    }
    painter.restore();
}

// Lays a veil of 70 % over the grid, so the rows still show through, with a ring and a text on
// top.
void KorvoGrid::paintLoading(QPainter& painter) const {
    const KorvoGridStyleConfig& style = configuration().style;
    const QRectF whole(QPointF(0, 0), QSizeF(size()) - QSizeF(2 * FRAME, 2 * FRAME));
    QColor veil = color(style.gridBackgroundColor);
    veil.setAlphaF(0.7f);
    painter.fillRect(whole, veil);
    const QString text = configuration().localeText.loadingText;
    QFont font = painter.font();
    font.setPixelSize(int(style.cellFontSize));
    font.setWeight(QFont::Normal);
    painter.setFont(font);
    const double textHeight = painter.fontMetrics().height();
    constexpr double indicator = 36;
    // Centres ring, gap and text as one block. With a text height of 14 the block is 36 + 10 + 14
    // = 60 high, so the ring starts 30 above the middle.
    const double top = whole.center().y() - (indicator + 10 + textHeight) / 2;
    const QRectF circle(whole.center().x() - indicator / 2, top, indicator, indicator);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color(style.activatedBorderColor), 2));
    // Angles are in sixteenths of a degree, counted anticlockwise from three o'clock. This starts
    // at the top and runs three quarters round clockwise.
    painter.drawArc(circle.adjusted(1, 1, -1, -1), 90 * 16, -270 * 16);
    painter.restore();
    painter.setPen(color(style.textColor));
    painter.drawText(QRectF(whole.left(), circle.bottom() + 10, whole.width(), textHeight),
                     Qt::AlignCenter, text);
}

// Adjusts the border colour in two steps, first against the colour under the mark, then against
// the style's row colour, as the cell's neighbours may show that one.
QColor KorvoGrid::currentCellMark(const QColor& under) const {
    const KorvoGridStyleConfig& style = configuration().style;
    const QColor mark =
        ColorUtils::standingOut(color(style.activatedBorderColor), under, FocusMark::MIN_CONTRAST);
    return ColorUtils::standingOut(mark, color(style.rowColor), FocusMark::MIN_CONTRAST);
}

// Left-aligned and centred in height. Painting and mouse presses both use it, on equally padded
// rects, so a press lands on the box that is seen.
QRectF KorvoGrid::checkboxRect(QRectF cell) const {
    return {cell.left(), cell.center().y() - CHECKBOX_SIZE / 2, CHECKBOX_SIZE, CHECKBOX_SIZE};
}

void KorvoGrid::paintCheckbox(QPainter& painter, QRectF box, std::optional<bool> value) const {
    const KorvoGridStyleConfig& style = configuration().style;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF inner = box.adjusted(1, 1, -1, -1);
    // An empty optional does not equal false, so a mixed state goes to the filled branch.
    // Unchecked is an outline, checked a filled box with a tick, mixed a filled box with a dash.
    if (value == false) {
        painter.setPen(QPen(color(style.iconColor), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(inner, 2, 2);
    } else {
        painter.setPen(Qt::NoPen);
        painter.setBrush(color(value ? style.activatedBorderColor : style.iconColor));
        painter.drawRoundedRect(inner, 2, 2);
        painter.setPen(QPen(color(style.activatedColor), 2));
        // Asks whether there is a value at all, not whether it is true.
        if (value) {
            if (*value)
                painter.drawPolyline(QPolygonF{
                    {inner.left() + inner.width() * 0.2, inner.center().y()},
                    {inner.left() + inner.width() * 0.42, inner.bottom() - inner.height() * 0.25},
                    {inner.right() - inner.width() * 0.18, inner.top() + inner.height() * 0.25}});
        } else {
            painter.drawLine(QPointF(inner.left() + 3, inner.center().y()),
                             QPointF(inner.right() - 3, inner.center().y()));
        }
    }
    painter.restore();
}

// ---- hit testing and input ----

std::optional<KorvoGrid::Pane> KorvoGrid::paneAt(QPointF areaPosition, bool rows) const {
    // The position is in area coordinates; the flag selects whether the panes' row areas or their
    // title strips are searched.
    for (const Pane& pane : panes()) {
        if ((rows ? pane.rows : pane.columns).contains(areaPosition))
            return pane;
    }
    return std::nullopt;
}

// Finds the cell under a widget position. The result can be partial: outside the rows it is empty,
// right of the last column it has a row but no column, and below the last row the index is
// negative. Callers need to check both parts.
KorvoGrid::Hit KorvoGrid::hitTest(QPointF position) const {
    const QPointF at = position - area();
    const std::optional<Pane> pane = paneAt(at, true);
    if (!pane)
        return {};
    // From screen to content: 60 pixels below the top of the rows, with a scroll of 500, means the
    // row at 560.
    const qsizetype rowIdx = rowTable().rowAt(at.y() - pane->rows.top() + _verticalOffset);
    const double x = at.x() - pane->rows.left() + (pane->scrollsSideways ? _horizontalOffset : 0);
    for (const KorvoPlacedColumn& placed : *pane->placed) {
        // The left edge belongs to a column and the right one does not, so a point on the border
        // between two columns matches just one.
        if (x >= placed.x && x < placed.x + placed.column->width)
            return {placed.column, rowIdx};
    }
    return {nullptr, rowIdx};
}

// The visible part of a cell in widget coordinates. It is empty for an unknown row, a column that
// is not laid out and a cell scrolled out of its pane.
QRectF KorvoGrid::cellRect(qint64 rowIdx, const KorvoColumn* column) const {
    const QRectF row = rowRect(rowIdx);
    if (row.isEmpty() || !column)
        return {};
    for (const Pane& pane : panes()) {
        for (const KorvoPlacedColumn& placed : *pane.placed) {
            if (placed.column != column)
                continue;
            const double x =
                pane.rows.left() + placed.x - (pane.scrollsSideways ? _horizontalOffset : 0);
            const QRectF cell(area().x() + x, row.top(), column->width, row.height());
            // Cut to the cell's own pane, so a body cell half under a frozen column does not reach
            // over it.
            return cell.intersected(pane.rows.translated(area()));
        }
    }
    return {};
}

// Like hitTest(), but for a selection that is being dragged: a position under the body still gives
// an answer, whereas one above the rows gives none. Below the last row the index is the row count,
// so with 20 rows it is 20, and users of the position must expect an index one past the end.
std::optional<KorvoGridCellPosition> KorvoGrid::selectingPositionAt(QPointF position) const {
    const QPointF at = position - area();
    if (at.y() < _layout.bodyRows.top())
        return std::nullopt;
    for (const Pane& pane : panes()) {
        if (at.x() < pane.rows.left() || at.x() >= pane.rows.right())
            continue;
        const double x = at.x() - pane.rows.left() + (pane.scrollsSideways ? _horizontalOffset : 0);
        for (const KorvoPlacedColumn& placed : *pane.placed) {
            if (x < placed.x || x >= placed.x + placed.column->width)
                continue;
            const qsizetype rowIdx = rowTable().rowAt(at.y() - pane.rows.top() + _verticalOffset);
            return KorvoGridCellPosition{_manager->columnIndex(placed.column),
                                         rowIdx < 0 ? rowTable().count() : rowIdx};
        }
    }
    return std::nullopt;
}

// Not cut to the view: a row scrolled away gets a rect above or below the body. The width is that
// of the body rows alone, without the frozen panes.
QRectF KorvoGrid::rowRect(qint64 rowIdx) const {
    if (rowIdx < 0 || rowIdx >= rowTable().count())
        return {};
    const QRectF rows = _layout.bodyRows.translated(area());
    return {rows.left(), rows.top() + rowTable().rowTop(rowIdx) - _verticalOffset, rows.width(),
            rowTable().rowHeight(rowIdx)};
}

// ---- column titles ----

QRectF KorvoGrid::titleRect(const KorvoColumn* column) const {
    // Empty for a null column, for hidden titles and for a column that is not laid out.
    // openColumnMenu() uses the last case to tell whether a column is on show. The column is
    // compared by address and not dereferenced.
    if (!column || _layout.columnTitleHeight <= 0)
        return {};
    for (const Pane& pane : panes()) {
        for (const KorvoPlacedColumn& placed : *pane.placed) {
            if (placed.column != column)
                continue;
            return titleInArea(pane, placed).translated(area());
        }
    }
    return {};
}

QRectF KorvoGrid::edgeIconRect(const KorvoColumn* column) const {
    const QRectF title = titleRect(column);
    // The order of the tests matters: a null column has an empty title rect, so the dereference
    // after it is not reached.
    if (title.isEmpty() || !column->isShowRightIcon())
        return {};
    // The box reaches past the title's right edge. If the title ended at 300, with an overhang of
    // 10 and a box of 40, it would run from 270 to 310.
    return {title.right() + EDGE_ICON_OVERHANG - EDGE_ICON_BOX, title.top(), EDGE_ICON_BOX,
            title.height()};
}

// Where the filter funnel of a title lies, in widget coordinates. It is worked out from the
// title's text and serves both the painting and the press that opens the popup, so it must take
// the same steps as paintTitles().
QRectF KorvoGrid::filterIconRect(const KorvoColumn* column) const {
    const KorvoGridStyleConfig& style = configuration().style;
    const QRectF title = titleRect(column);
    if (title.isEmpty())
        return {};
    QRectF text = padded(title, style.defaultColumnTitlePadding);
    if (column->enableRowChecked)
        text.setLeft(checkboxRect(text).right() + 6);
    // Keeps the funnel inside the title. With a text area from 10 to 110 and an icon of 18, a
    // title 60 wide puts it at 74; a title 200 wide is held to 78, which puts it at 92, ending at
    // 110.
    const double advance = std::min(QFontMetricsF(titleFont()).horizontalAdvance(column->title),
                                    text.width() - style.iconSize - 4);
    return {text.left() + std::max(0.0, advance) + 4, text.center().y() - style.iconSize / 2,
            style.iconSize, style.iconSize};
}

KorvoGrid::TitleHit KorvoGrid::titleAt(QPointF position) const {
    const QPointF at = position - area();
    const std::optional<Pane> pane = paneAt(at, false);
    // The strip also holds the filter fields below the titles, and a position there must not count
    // as a title.
    if (!pane ||
        at.y() >= pane->columns.top() + _layout.columnGroupHeight + _layout.columnTitleHeight)
        return {};
    // An edge icon reaches a little into the next title and stays on top of it.
    for (const KorvoPlacedColumn& placed : *pane->placed) {
        if (edgeIconRect(placed.column).contains(position))
            return {placed.column, titleRect(placed.column)};
    }
    for (const KorvoPlacedColumn& placed : *pane->placed) {
        const QRectF title = titleRect(placed.column);
        if (title.contains(position))
            return {placed.column, title};
    }
    return {};
}

// Starts a sort, drag, resize or menu press, but decides nothing yet: moveTitle() and
// releaseTitle() find out which it becomes. The funnel acts at once, so it leaves no press behind.
bool KorvoGrid::pressTitle(QPointF position, QPointF globalPosition) {
    const TitleHit hit = titleAt(position);
    if (!hit.column)
        return false;
    KorvoColumn* column = hit.column;
    if (_manager->isFilteredColumn(column) && filterIconRect(column).contains(position)) {
        _manager->showFilterPopup(column);
        return true;
    }
    // Near a border the column may be the one left of the pointer, as titleAt() looks at the
    // overhanging icons first.
    const bool onEdgeIcon = edgeIconRect(column).contains(position);
    // A sorted column without menu or resizing shows its icon but ignores presses on it.
    if (onEdgeIcon && !column->enableContextMenu && !column->enableDropToResize)
        return true;
    _titlePress = TitlePress{column, onEdgeIcon, globalPosition, false, nullptr, position};
    return true;
}

// Returns true as long as a title press is held, also when nothing moves, so that the caller
// leaves hovering and cursors alone.
bool KorvoGrid::moveTitle(QPointF position, QPointF globalPosition) {
    if (!_titlePress)
        return false;
    TitlePress& press = *_titlePress;
    const QPointF moved = globalPosition - press.last;
    if (press.onEdgeIcon) {
        // A press turns into a resize drag once one move lies beyond 0.5 in squared distance.
        if (!press.moved && moved.x() * moved.x() + moved.y() * moved.y() > 0.5)
            press.moved = true;
        if (press.moved) {
            // The width changes by the distance since the last move. From x 500 to 503 adds 3,
            // then back to 501 takes 2 away. Without the update of press.last below, the same
            // distance would be added again with each move.
            _manager->resizeColumn(press.column, globalPosition.x() - press.last.x());
            press.last = globalPosition;
        }
        return true;
    }
    if (!press.column->enableColumnDrag)
        return true;
    // For a drag press.last stays at the point of the press, so slow movement adds up until it
    // reaches the drag distance. Until then it remains a click that sorts.
    if (!press.moved && moved.manhattanLength() >= QApplication::startDragDistance())
        press.moved = true;
    if (press.moved) {
        press.pointer = position;
        KorvoColumn* target = titleAt(position).column;
        // Worked out afresh with each move; over the column itself, over a place the manager
        // forbids or outside the titles there is no target, and a release there moves nothing.
        press.dropTarget = target && target->key() != press.column->key() &&
                                   !_manager->limitMoveColumn(press.column, target)
                               ? target
                               : nullptr;
        setCursor(Qt::ClosedHandCursor);
        // Lets the body scroll sideways when the title is dragged near an edge. releaseTitle() has
        // to stop this again.
        _eventManager->addEvent(std::make_shared<KorvoGridScrollUpdateEvent>(
            position, KorvoGridScrollUpdateDirection::horizontal));
        update();
    }
    return true;
}

bool KorvoGrid::releaseTitle(QPointF, QPointF globalPosition) {
    if (!_titlePress)
        return false;
    // The press is cleared before anything else happens, since the menu below runs its own event
    // loop and mouse moves handled in it must not find a press still held.
    const TitlePress press = *std::exchange(_titlePress, std::nullopt);
    if (press.onEdgeIcon) {
        if (press.moved)
            setHorizontalOffset(_horizontalOffset); // the body may have become narrower
        else if (press.column->enableContextMenu)
            openColumnMenu(press.column, globalPosition);
        return true;
    }
    if (press.moved) {
        // Ends the sideways scroll begun by the drag; otherwise the body would run on after the
        // button is up.
        stopScroll(KorvoGridScrollUpdateDirection::horizontal);
        setCursor(Qt::ArrowCursor);
        if (press.dropTarget)
            _manager->moveColumn(press.column, press.dropTarget);
        // Removes the floating title and the highlight of the drop target.
        update();
    } else if (press.column->enableSorting) {
        _manager->toggleSortColumn(press.column);
    }
    return true;
}

void KorvoGrid::openColumnMenu(KorvoColumn* column, QPointF globalPosition) {
    const std::vector<KorvoColumnMenuEntry> entries =
        _columnMenu.buildMenuItems(*_manager, *column, configuration().localeText);
    const QPoint at = globalPosition.toPoint();
    // Showing the menu may run a nested event loop, in which the grid itself can be deleted. No
    // member may be touched until this has been checked.
    QPointer<KorvoGrid> alive(this);
    const std::optional<KorvoGridColumnMenuItem> chosen =
        _options.showColumnMenu ? _options.showColumnMenu(at, entries)
                                : execColumnMenu(this, at, entries, configuration().style);
    if (!alive)
        return;
    // The column may have gone while the menu was open.
    const bool mounted = !titleRect(column).isEmpty();
    // A column that is hidden but still listed goes on to the handler; one that was removed ends
    // here. Both tests compare addresses without dereferencing, since the pointer may no longer be
    // valid.
    if (!mounted && std::ranges::find(_manager->columnList().originalList(), column) ==
                        _manager->columnList().originalList().end())
        return;
    KorvoColumnMenuViewActions view;
    view.autoFitColumn = [this](KorvoColumn* c) { autoFitColumn(c); };
    view.showFilterPopup = [this](KorvoColumn* c) { _manager->showFilterPopup(c); };
    view.showSetColumnsPopup = [this] { showSetColumnsPopup(this, *_manager, configuration()); };
    // chosen may be empty when the menu was dismissed, and the handler is told whether the column
    // is on show.
    _columnMenu.onSelected(*_manager, column, mounted, chosen, view);
}

// Control + Shift + Left or Right moves the current column a place, as a drag of its title onto
// its neighbour; Alt + Left or Right narrows or widens it, as a drag of its title's edge; Alt +
// Down opens its menu, as a press on the title's edge icon; in a column of check boxes Space
// ticks or clears the current row's box and Control + Space every row's, as a press on a box or
// on the title's box. Not while a cell is edited: the keys are the editor's then.
bool KorvoGrid::isColumnKey(const QKeyEvent& key) const {
    // The arrow keys carry the keypad modifier on some platforms and keyboards, and the exact
    // comparisons below would fail with it.
    const Qt::KeyboardModifiers held = key.modifiers() & ~Qt::KeypadModifier;
    const int code = key.key();
    const bool sideways = code == Qt::Key_Left || code == Qt::Key_Right;
    // An exact match, so a combination with one more modifier held is not taken.
    if (sideways && (held == (Qt::ControlModifier | Qt::ShiftModifier) || held == Qt::AltModifier))
        return true;
    if (code == Qt::Key_Down && held == Qt::AltModifier)
        return true;
    const KorvoColumn* column = _manager->currentColumn();
    return code == Qt::Key_Space && (held == Qt::NoModifier || held == Qt::ControlModifier) &&
           column && column->enableRowChecked;
}

// Returns true once the key is a column key that applies, even if it had no effect, such as a move
// past the last column. The key manager then does not act on the same key a second time.
bool KorvoGrid::handleColumnKey(const QKeyEvent& key) {
    KorvoColumn* column = _manager->currentColumn();
    if (!isColumnKey(key) || !column || _manager->isEditing())
        return false;
    const bool left = key.key() == Qt::Key_Left;
    if (key.key() == Qt::Key_Space) {
        if (key.modifiers().testFlag(Qt::ControlModifier))
            cycleAllRowsChecked();
        else if (const std::optional<qint64> rowIdx = _manager->currentRowIdx())
            toggleRowChecked(_manager->rowList()[*rowIdx], *rowIdx);
    } else if (key.key() == Qt::Key_Down) {
        showColumnMenuUnderTitle(column);
    } else if (key.modifiers().testFlag(Qt::AltModifier)) {
        _manager->resizeColumn(column, left ? -KEY_RESIZE_STEP : KEY_RESIZE_STEP);
    } else if (column->enableColumnDrag) {
        const std::optional<KorvoGridCellPosition>& at = _manager->currentCellPosition();
        // A missing position becomes -1, as does a step left from the first column, and the range
        // check below refuses both.
        const qint64 target = at && at->columnIdx ? *at->columnIdx + (left ? -1 : 1) : -1;
        if (target >= 0 && target < qint64(_manager->columnIndexesByShowFrozen().size()))
            _manager->moveColumn(column, _manager->columnAtDisplayPosition(target));
    }
    return true;
}

void KorvoGrid::showColumnMenuUnderTitle(KorvoColumn* column) {
    if (!column->enableContextMenu)
        return;
    // Under the title, or under the current cell where the titles are hidden.
    QRectF under = titleRect(column);
    const std::optional<qint64> rowIdx = _manager->currentRowIdx();
    if (under.isEmpty() && rowIdx)
        under = cellRect(*rowIdx, column);
    // If neither the title nor the visible part of the current cell gives a place, no menu opens.
    if (!under.isEmpty())
        openColumnMenu(column, mapToGlobal(under.bottomLeft()));
}

// Makes the column as wide as its widest text, title or cell, with padding and, for the title,
// room for the edge icon. The formatted text of each listed row is measured, so the time grows
// with the row count.
void KorvoGrid::autoFitColumn(KorvoColumn* column) {
    const KorvoGridStyleConfig& style = configuration().style;
    double widest = QFontMetricsF(titleFont()).horizontalAdvance(column->title) +
                    style.defaultColumnTitlePadding.left + style.defaultColumnTitlePadding.right +
                    EDGE_ICON_BOX;
    QFont cellFont = font();
    cellFont.setPixelSize(int(style.cellFontSize));
    const QFontMetricsF cells(cellFont);
    for (const KorvoRow* row : _manager->rowList().filterOrOriginal()) {
        if (const KorvoCell* cell = row->cell(column->field))
            widest = std::max(
                widest, cells.horizontalAdvance(column->formattedValueForDisplay(cell->value())) +
                            style.defaultCellPadding.left + style.defaultCellPadding.right);
    }
    // Rounded up so that a fraction of a pixel does not cause the text to be shortened: 80.3
    // becomes 81. The column's minimum width still holds. The layout is redone because the columns
    // after it move.
    column->width = std::max(std::ceil(widest), column->minWidth());
    relayout();
    update();
}

// Tells the filter row where its fields belong, one strip per pane. Without filter fields it
// passes an empty list. relayout() calls it, and so does a horizontal scroll.
void KorvoGrid::placeColumnFilters() {
    std::vector<KorvoColumnFilterRow::Strip> strips;
    if (_layout.columnFilterHeight > 0) {
        for (const Pane& pane : panes()) {
            KorvoColumnFilterRow::Strip strip;
            strip.rect =
                QRectF(pane.columns.left(),
                       pane.columns.top() + _layout.columnGroupHeight + _layout.columnTitleHeight,
                       pane.columns.width(), _layout.columnFilterHeight)
                    .translated(area())
                    .toRect();
            // Column places are relative to the strip's left edge, so of the offsets only the
            // scroll is applied here.
            const double shift = pane.scrollsSideways ? -_horizontalOffset : 0;
            for (const KorvoPlacedColumn& placed : *pane.placed)
                strip.columns.push_back({placed.column, placed.x + shift});
            strips.push_back(std::move(strip));
        }
    }
    _columnFilterRow->place(strips);
}

// A function in the options replaces the built-in popup entirely. It also takes over onClosed,
// through which the requester learns that the popup is gone.
void KorvoGrid::openFilterPopup(KorvoColumn* column, const std::function<void()>& onClosed) {
    if (_options.showFilterPopup) {
        _options.showFilterPopup(column, onClosed);
        return;
    }
    KorvoGridFilterPopupHeader::open(this, *_manager, column, configuration(), _options.filterStore,
                                     onClosed, _options.timers);
}

void KorvoGrid::wheelEvent(QWheelEvent* event) {
    // Touchpads and the like report pixels; a plain wheel reports angle units, commonly 120 per
    // notch, which are used as pixels here.
    const QPoint delta = event->pixelDelta().isNull() ? event->angleDelta() : event->pixelDelta();
    const bool sideways =
        event->modifiers().testFlag(Qt::ShiftModifier) || std::abs(delta.x()) > std::abs(delta.y());
    // With Shift held a plain wheel may still report its turn in y, so that value serves when x is
    // 0. Offsets grow to the right and downwards while a positive delta means left or up, hence
    // the minus.
    if (sideways)
        setHorizontalOffset(_horizontalOffset - (delta.x() != 0 ? delta.x() : delta.y()));
    else
        setVerticalOffset(_verticalOffset - delta.y());
    // Otherwise the next fling step would overwrite the offset just set.
    _flingTick.stop();
    event->accept();
}

// Goes through what may lie under the pointer in order of precedence: scrollbar, title check box,
// title, cell check box, cell. The first match takes the press. A press on a cell is merely noted
// here; its gesture is sent on release or once it becomes a drag.
void KorvoGrid::mousePressEvent(QMouseEvent* event) {
    const QPointF at = event->position() - area();
    _heldModifiers = event->modifiers();
    // Drops what an earlier press may have left, so that the release of this one is not taken for
    // a cell's.
    _pressAt.reset();
    if (event->button() == Qt::RightButton && _manager->onRowSecondaryTap) {
        postGesture(KorvoGridGestureType::onSecondaryTap, event->position(),
                    hitTest(event->position()));
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    _flingTick.stop(); // a press catches a flinging body
    // The scrollbar lies over the rows, so it comes first. A press on its track is swallowed even
    // if the thumb was not hit, and the cell beneath is not chosen. Its coordinates start at the
    // body rows' corner.
    if (_scrollbar->press(at - _layout.bodyRows.topLeft()) ||
        _scrollbar->onTrack(at - _layout.bodyRows.topLeft()))
        return;
    if (const std::optional<Pane> pane = paneAt(at, false)) {
        for (const KorvoPlacedColumn& placed : *pane->placed) {
            const QRectF box = checkboxRect(padded(
                titleInArea(*pane, placed), configuration().style.defaultColumnTitlePadding));
            // Tested before pressTitle(), so a press on the box checks the rows instead of sorting
            // the column.
            if (placed.column->enableRowChecked && box.contains(at)) {
                cycleAllRowsChecked();
                return;
            }
        }
        pressTitle(event->position(), event->globalPosition());
        // Returns whether or not a title was hit: a press on a group's band ends here as well and
        // does not reach the rows.
        return;
    }
    const Hit hit = hitTest(event->position());
    if (!hit.column || hit.rowIdx < 0)
        return;
    KorvoRow* row = _manager->rowList()[hit.rowIdx];
    const QRectF cell = rowRect(hit.rowIdx);
    // Must have a value, since hitTest() found a column in a pane at this same position; the
    // dereference below relies on that.
    const std::optional<Pane> pane = paneAt(at, true);
    const double x = at.x() - pane->rows.left() + (pane->scrollsSideways ? _horizontalOffset : 0);
    const double columnX = x - hit.column->startPosition;
    const QRectF box = checkboxRect(padded(QRectF(0, 0, hit.column->width, cell.height()),
                                           configuration().style.defaultCellPadding));
    if (hit.column->enableRowChecked && box.contains(columnX, event->position().y() - cell.top())) {
        // Leaves _pressAt empty, so the release sends no tap and the current cell stays where it
        // is.
        toggleRowChecked(row, hit.rowIdx);
        return;
    }
    _pressAt = event->position();
    _pressHit = hit;
}

// A scrollbar drag comes first, then a press held on a cell, then one on a title. Only with none
// of them do the cursor and the scrollbar's hover state follow the pointer.
void KorvoGrid::mouseMoveEvent(QMouseEvent* event) {
    const QPointF at = event->position() - area();
    if (_scrollbar->isDragging()) {
        _scrollbar->move(at - _layout.bodyRows.topLeft(), qint64(event->timestamp()));
        return;
    }
    if (_pressAt && event->buttons().testFlag(Qt::LeftButton)) {
        _heldModifiers = event->modifiers();
        // A press that moves selects from its cell, as a long press does on a touch screen.
        if (!_dragSelecting && _manager->selectingMode() != KorvoGridSelectingMode::none &&
            (event->position() - *_pressAt).manhattanLength() >=
                QApplication::startDragDistance()) {
            // Reached once the horizontal and vertical distances together make up the drag
            // distance; at 10, a move by 6 and 5 is enough. The start is sent with the point of
            // the press, not with where the pointer is now.
            _dragSelecting = true;
            postGesture(KorvoGridGestureType::onLongPressStart, *_pressAt, _pressHit);
        }
        // Also runs for the move that began the selection, so it extends to the pointer at once.
        // The gesture names the cell of the press throughout; the position tells where the pointer
        // is.
        if (_dragSelecting)
            postGesture(KorvoGridGestureType::onLongPressMoveUpdate, event->position(), _pressHit);
        return;
    }
    if (moveTitle(event->position(), event->globalPosition()))
        return;
    const TitleHit title = titleAt(event->position());
    Qt::CursorShape cursor = Qt::ArrowCursor;
    // Over the edge icon the cursor shows what a press there does, and resizing goes before the
    // menu.
    if (title.column && edgeIconRect(title.column).contains(event->position())) {
        if (title.column->enableDropToResize)
            cursor = Qt::SplitHCursor;
        else if (title.column->enableContextMenu)
            cursor = Qt::PointingHandCursor;
    } else if (title.column && title.column->enableSorting) {
        cursor = Qt::PointingHandCursor;
    }
    setCursor(cursor);
    _scrollbar->hover(at - _layout.bodyRows.topLeft());
}

// The scrollbar and the title are told of the release first; releaseTitle() does nothing unless a
// title press is held. What remains is a press on a cell.
void KorvoGrid::mouseReleaseEvent(QMouseEvent* event) {
    _scrollbar->release(event->position() - area() - _layout.bodyRows.topLeft(),
                        qint64(event->timestamp()));
    releaseTitle(event->position(), event->globalPosition());
    if (!_pressAt)
        return;
    _heldModifiers = event->modifiers();
    // Without a selecting mode _dragSelecting stays false, so a press that moved still ends as a
    // tap on the cell where it began.
    postGesture(_dragSelecting ? KorvoGridGestureType::onLongPressEnd
                               : KorvoGridGestureType::onTapUp,
                event->position(), _pressHit);
    _pressAt.reset();
    _dragSelecting = false;
}

// Sends a gesture to the event manager as an event. The row is looked up again by its index, so
// after a change the gesture goes to the row that is there now, or is dropped if there is none.
void KorvoGrid::postGesture(KorvoGridGestureType type, QPointF position, const Hit& hit) {
    KorvoRow* row = _manager->getRowByIdx(hit.rowIdx);
    // The rows may have changed under a long drag: a gesture names only a cell still shown.
    if (!row || !hit.column || !_manager->holdsRow(row))
        return;
    _eventManager->addEvent(std::make_shared<KorvoGridCellGestureEvent>(
        type, position, row->cell(hit.column->field), hit.column, hit.rowIdx));
}

void KorvoGrid::leaveEvent(QEvent*) {
    _scrollbar->leave();
}

// What a drop at this position would do, or no value if it is refused. Both the moving drag and
// the drop ask here, so the feedback shown and the result agree.
std::optional<KorvoGrid::RowDrop> KorvoGrid::rowDropAt(QPointF position,
                                                       const QMimeData& data) const {
    KorvoRow* dropped = KorvoRowDrop::droppedRow(*_manager, data);
    const qint64 rowIdx = hitTest(position).rowIdx;
    if (!dropped || rowIdx < 0 || rowIdx >= _manager->rowList().length())
        return std::nullopt;
    std::vector<KorvoRow*> moving = KorvoRowDrop::movingRows(*_manager, dropped);
    // The rows that are being moved cannot be their own target.
    if (KorvoRowDrop::checkSameDragRows(*_manager, moving, rowIdx))
        return std::nullopt;
    return RowDrop{std::move(moving), rowIdx};
}

void KorvoGrid::dragEnterEvent(QDragEnterEvent* event) {
    // Entering anywhere with one of this grid's rows; each row then accepts or refuses it.
    if (KorvoRowDrop::droppedRow(*_manager, *event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void KorvoGrid::dragMoveEvent(QDragMoveEvent* event) {
    if (rowDropAt(event->position(), *event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void KorvoGrid::dropEvent(QDropEvent* event) {
    // Asked again rather than remembered from the last move, since the rows may have changed in
    // between.
    std::optional<RowDrop> drop = rowDropAt(event->position(), *event->mimeData());
    if (!drop) {
        event->ignore();
        return;
    }
    _eventManager->addEvent(
        std::make_shared<KorvoGridDragRowsEvent>(std::move(drop->rows), drop->rowIdx));
    event->acceptProposedAction();
}

void KorvoGrid::focusInEvent(QFocusEvent* event) {
    _manager->setKeepFocus(true);
    // Come from the keyboard, the user must see at once where the next key acts.
    const Qt::FocusReason reason = event->reason();
    // With a mouse press the current cell is left to the gesture that follows; choosing one here
    // would make another cell flash up first.
    if (!_manager->currentCell() &&
        (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
         reason == Qt::ShortcutFocusReason))
        takeFirstCellInView();
    update();
}

void KorvoGrid::takeFirstCellInView() {
    // The start-frozen columns never scroll; the body's first columns may be scrolled off. A row
    // or column scrolled more than half out of view counts as gone.
    const std::vector<Pane> shown = panes();
    // The leftmost pane: the start-frozen columns if there are some, else the body. panes() has at
    // least one entry, so front() is valid.
    const Pane& first = shown.front();
    const double left = first.scrollsSideways ? _horizontalOffset : 0;
    const KorvoColumn* column = nullptr;
    // Stops at the first column whose middle is still in view. With columns 100 wide and a scroll
    // of 160, the middle of the second, 150, is already gone, so the third is taken. If none
    // qualifies the last one remains.
    for (const KorvoPlacedColumn& placed : *first.placed) {
        column = placed.column;
        if (placed.x + placed.column->width / 2 >= left)
            break;
    }
    const std::optional<qint64> columnIdx = _manager->columnIndex(column);
    if (!columnIdx)
        return;
    const KorvoRowHeights& rows = rowTable();
    qsizetype rowIdx = rows.rowAt(_verticalOffset);
    // No row at the top, as in an empty grid: the place is handed to the keeper by field, column
    // and row 0 instead of setting a cell.
    if (rowIdx < 0) {
        _currentCellKeeper->holdPlace(column->field, *columnIdx, 0);
        return;
    }
    // The same half rule for rows: a row from 200 to 250 with a scroll of 230 is more than half
    // gone, as 225 < 230, so the next is taken unless this is the last.
    if (rows.rowTop(rowIdx) + rows.rowHeight(rowIdx) / 2 < _verticalOffset &&
        rowIdx + 1 < rows.count())
        ++rowIdx;
    _manager->setCurrentCell(_manager->rowList()[rowIdx]->cell(column->field), rowIdx);
}

void KorvoGrid::focusOutEvent(QFocusEvent*) {
    // Focus that moves into the open cell editor stays within the grid.
    if (!_binding->hasFocusNode())
        _manager->setKeepFocus(false);
    update();
}

bool KorvoGrid::event(QEvent* event) {
    // Before Tab reaches the cells: also from the cell editor and the filter fields, which pass
    // these keys on to the grid.
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (isLeaveGridKey(*key)) {
            // The direction is forward for Tab without Shift and backward for the rest. The key
            // counts as handled even if no other widget takes the focus, so it does not reach the
            // cells.
            focusOutOfGrid(key->key() == Qt::Key_Tab &&
                           !key->modifiers().testFlag(Qt::ShiftModifier));
            return true;
        }
    }
    if (event->type() == QEvent::ShortcutOverride &&
        (configuration().shortcut->find(toKeyManagerEvent(*static_cast<QKeyEvent*>(event))) ||
         isColumnKey(*static_cast<QKeyEvent*>(event)))) {
        // Accepting a ShortcutOverride makes Qt send the key as an ordinary key press, instead of
        // triggering a shortcut of the window that uses the same keys.
        event->accept();
        return true;
    }
    return QWidget::event(event);
}

void KorvoGrid::keyPressEvent(QKeyEvent* event) {
    _heldModifiers = event->modifiers();
    // Column keys come before the key manager. Both are passed over when the pending result says
    // that the key is to be skipped.
    if (!_keyManager->eventResult().isSkipped() && handleColumnKey(*event)) {
        event->accept();
        return;
    }
    KorvoGridKeyEventResult& result = _keyManager->eventResult();
    if (!result.isSkipped())
        _keyManager->addEvent(toKeyManagerEvent(*event));
    // Read after the event was added, so that what its handling decides about the key can count.
    event->setAccepted(result.consume());
}

void KorvoGrid::keyReleaseEvent(QKeyEvent* event) {
    _heldModifiers = event->modifiers();
    KorvoGridKeyEventResult& result = _keyManager->eventResult();
    if (!result.isSkipped())
        _keyManager->addEvent(toKeyManagerEvent(*event));
    event->setAccepted(result.consume());
}

// Returning false while the grid itself has the focus makes Qt deliver Tab to keyPressEvent(),
// where it can move between cells.
bool KorvoGrid::focusNextPrevChild(bool next) {
    // The controls of the header and the footer pass the focus on along the chain as anywhere.
    if (QApplication::focusWidget() != this)
        return QWidget::focusNextPrevChild(next);
    return false;
}

bool KorvoGrid::focusOutOfGrid(bool next) {
    // The walk of Tab, from the grid, over the grid's own children (editor, filter fields) but
    // into the header's and the footer's controls, which lie above and below the rows on the
    // screen: Shift+Tab from the footer's first control comes back to the grid, so Tab from the
    // grid goes there. Where Tab reaches text fields and lists only, as on some desktops, so does
    // this.
    const Qt::FocusPolicy tabbing =
        QGuiApplication::styleHints()->tabFocusBehavior() == Qt::TabFocusAllControls
            ? Qt::TabFocus
            : Qt::StrongFocus;
    const auto takesTab = [this, tabbing](const QWidget* widget) {
        // isAncestorOf() is false for the widget itself, so the header and footer count as the
        // grid's own and are passed over, while the controls inside them are accepted.
        const bool ownControl = isAncestorOf(widget) &&
                                !(_footer && _footer->isAncestorOf(widget)) &&
                                !(_header && _header->isAncestorOf(widget));
        // The policy must contain all bits of the wanted one, so with StrongFocus a widget that
        // takes Tab but not clicks is passed over. One with a focus proxy is skipped too, as it
        // would hand the focus on.
        return !ownControl && widget->window() == window() && widget->isVisible() &&
               widget->isEnabled() && (widget->focusPolicy() & tabbing) == tabbing &&
               !widget->focusProxy();
    };
    QWidget* target = this;
    // The first step is taken before the test, because the walk starts on the grid. The focus
    // chain is a ring, so a search without success comes back to the grid and ends.
    do
        target = next ? target->nextInFocusChain() : target->previousInFocusChain();
    while (target != this && !takesTab(target));
    if (target == this)
        return false;
    target->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    // Goes on up to the window without stopping at the first scroll area, so nested ones are all
    // scrolled to show the target.
    for (QWidget* above = target->parentWidget(); above; above = above->parentWidget()) {
        if (auto* area = qobject_cast<QScrollArea*>(above))
            area->ensureWidgetVisible(target);
    }
    return true;
}

void KorvoGrid::toggleRowChecked(KorvoRow* row, qint64 rowIdx) {
    const bool checked = !row->checked();
    _manager->setRowChecked(row, checked);
    // Called after the manager has the new state, so a handler that reads the row sees it already
    // changed.
    if (_options.onRowChecked)
        _options.onRowChecked({false, row, rowIdx, checked});
}

void KorvoGrid::cycleAllRowsChecked() {
    // Mixed or none checks every row, all unchecks every row.
    const bool checked = _manager->tristateCheckedRow() != true;
    _manager->toggleAllRowChecked(checked);
    // The same callback as for one row, but the first field is true and the row is null, so a
    // handler must look at that field before it uses the row.
    if (_options.onRowChecked)
        _options.onRowChecked({true, nullptr, 0, checked});
}

} // namespace velmar
