/*
 * Builds the trace sheet (header, page area, toolbar, three text lines and the grid) and keeps it
 * in step with BottomSheetDemoState. Mode changes and browsing steps alter the state or the grid
 * first and then call updateToolbar(), which reads everything afresh and redraws the lines as
 * well. A filter on a paused trace goes through showFilterMatches(), which starts a search;
 * listMatches() receives the result and listNextRows() feeds it to the grid in batches. Code that
 * lists something else has to call dropSearch() first, or waiting batches would be added to the
 * new rows. The chunks on show are noted in _browser, from which showLines() tells whether their
 * records are lost.
 */
#include "trace/ui/bottom_sheet_trace_data.h"

#include "boxlink/appl_port.h"
#include "busdb/parameter_can_obj.h"
#include "grid/ui/korvo_grid.h"
#include "grid/ui/korvo_pagination.h"
#include "shell/pref_service.h"
#include "shell/shell_keys.h"
#include "shell/ui/dots_indicator.h"
#include "shell/ui/line_icon.h"
#include "trace/bottom_sheet_demo_state.h"
#include "trace/held_record_counts.h"
#include "trace/trace_file_loader.h"
#include "trace/trace_file_saver.h"
#include "trace/trace_grid_configuration.h"
#include "trace/trace_identifier_filter.h"
#include "trace/trace_keys.h"
#include "trace/trace_record_search.h"
#include "trace/trace_sheet_columns.h"
#include "trace/ui/trace_grid_view.h"
#include "trace/ui/trace_icons.h"
#include "trace/ui/trace_sheet_dialogs.h"
#include "trace/ui/trace_toolbar.h"

#include <QContextMenuEvent>
#include <QDebug>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QStackedWidget>
#include <QThreadPool>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>

namespace velmar {

namespace columns = trace_sheet_columns;

namespace {

constexpr qint64 PAGE_SIZE = 15;
constexpr double DEFAULT_CONTEXT_WIDTH = 720;
constexpr int PAGE_AREA_HEIGHT = 235;
constexpr int PAGE_VIEW_HEIGHT = 200;
constexpr int PAGE_ANIMATION_MS = 500;

bool isLinVariant() {
    return PrefService::getString(CAN_LIN).value_or(QString()) == QLatin1StringView(LIN_VARIANT);
}

// The footer callback keeps a reference to `timers`, so that source has to live at least until the
// grid has made its footer.
TraceGridView::Options gridOptions(TimerSource& timers) {
    TraceGridView::Options options;
    options.isLin = isLinVariant();
    options.dataWidth = trace_grid::dataColumnWidth(
        PrefService::getDouble(MESSAGE_ID_DATA_WIDTH),
        PrefService::getDouble(CONTEXT_WIDTH).value_or(DEFAULT_CONTEXT_WIDTH));
    options.configuration = trace_grid::configurationFromSettings();
    // The grid starts on page 1 of 15 rows with the column filter row hidden; pausing shows it.
    options.createFooter = [&timers](KorvoGridStateManager& grid) -> QWidget* {
        grid.setPageSize(PAGE_SIZE, false);
        grid.setShowColumnFilter(false, false);
        grid.setPage(1, true, false);
        return new KorvoPagination(grid, timers);
    };
    return options;
}

QLabel* headerTitle(QWidget* parent) {
    auto* title = new QLabel(QStringLiteral("Informations :"), parent);
    QFont font = title->font();
    font.setPixelSize(25);
    font.setBold(true);
    font.setUnderline(true);
    title->setFont(font);
    return title;
}

// `listed` is below `count` when the search found more than it may list; the text then adds that
// these are the newest ones.
QString matchCountText(qsizetype count, qsizetype listed) {
    QString text = count == 1
                       ? QStringLiteral("1 record matches")
                       : QStringLiteral("%1 records match").arg(held_records::countText(count));
    if (listed < count)
        text += QStringLiteral(", the newest %1 are listed").arg(held_records::countText(listed));
    return text;
}

// A line under the toolbar, hidden until it has something to tell.
QLabel* addLine(QVBoxLayout* layout) {
    // The layout must already be set on a widget: until then parentWidget() is null and the label
    // would have no parent.
    auto* line = new QLabel(layout->parentWidget());
    // A file's name and four counts take more than a narrow sheet's width.
    line->setWordWrap(true);
    line->hide();
    layout->addWidget(line);
    return line;
}

// An icon with `name` for a screen reader, and `toolTip` on the screen when not empty.
QToolButton* iconButton(const QString& name, const QString& toolTip, int iconSize,
                        QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setAccessibleName(name);
    button->setToolTip(toolTip);
    button->setIconSize({iconSize, iconSize});
    button->setAutoRaise(true);
    return button;
}

} // namespace

// Children are made first, then the layout, then the connections, and the first drawing comes
// last. startGrid() needs _gridView, connectToolbar() needs _toolbar, and updateToolbar() needs
// _search as well, since it drops the search when the trace runs.
BottomSheetTraceData::BottomSheetTraceData(BottomSheetDemoState& state, ApplPort& port,
                                           const ParameterCanObj& busModel,
                                           DesktopNotifier* notifier, QWidget* parent)
    : QWidget(parent), _state(state), _port(port),
      _dialogs(std::make_unique<TraceSheetDialogs>(this)), _browser(state, *this),
      _storedDataWidth(PrefService::getDouble(MESSAGE_ID_DATA_WIDTH)),
      _lentBlocks(state.chunkStore().lentBlocks()) {
    _toolbar = new TraceToolbar(state.timers(), this);
    _gridView = new TraceGridView(_state, gridOptions(state.timers()), this);
    // The loader gets a function rather than a value for the unsaved records, so the answer is the
    // one that holds when it asks, not the one at construction.
    _loader = new TraceFileLoader(
        state.recording(), *_dialogs, busModel.dictionaryMessageIdsIdsString(),
        [&state] { return state.holdsUnsavedRecords(); }, this);
    _saver = new TraceFileSaver(_state, *_dialogs, notifier, {}, this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(0);
    layout->addSpacing(20);
    layout->addWidget(buildHeader());
    layout->addWidget(buildPageArea());
    layout->addSpacing(20);
    layout->addWidget(_toolbar);
    layout->addSpacing(15);
    _heldLine = addLine(layout);
    _matchCount = addLine(layout);
    _listedNotHeld = addLine(layout);
    QFont bold = _listedNotHeld->font();
    bold.setBold(true);
    _listedNotHeld->setFont(bold);
    // The one item with a stretch factor, so the grid takes the height that the rest leaves over.
    layout->addWidget(_gridView, 1);

    startGrid();
    connectToolbar();
    _search = new TraceRecordSearch(this);
    connect(_search, &TraceRecordSearch::progressed, this,
            &BottomSheetTraceData::showSearchProgress);
    connect(_search, &TraceRecordSearch::finished, this, &BottomSheetTraceData::listMatches);
    connect(_loader, &TraceFileLoader::bulkRecords, &_state,
            [this](const QList<StoredRecord>& records) { _state.onBulkRecords(records); });
    // A file's records replace those held, whichever page's load read them.
    connect(&state.recording(), &TraceRecording::fileLoaded, this,
            &BottomSheetTraceData::showLoadedFile);
    connect(_saver, &TraceFileSaver::loadingShown, this,
            [this](bool shown) { grid().setShowLoading(shown); });
    connect(&_state, &BottomSheetDemoState::traceListUpdate, this,
            &BottomSheetTraceData::updateToolbar);
    connect(&_state, &BottomSheetDemoState::memoryFillChanged, this,
            &BottomSheetTraceData::updateToolbar);
    connect(&_state, &BottomSheetDemoState::identifierKeysChanged, this,
            &BottomSheetTraceData::updateToolbar);
    connect(&_state, &BottomSheetDemoState::heldCountsChanged, this,
            &BottomSheetTraceData::showLines);
    // Records the user did not ask to drop are told when they go.
    connect(&_state, &BottomSheetDemoState::loadedFileCut, this, [this](qint64 leftOut) {
        tellDroppedRecords(held_records::leftOutAtLoadNotice(leftOut, _state.loadedFileName(),
                                                             _state.chunkStore().memoryLimit()));
    });
    // What a limit lowered since the page before this one dropped, once the sheet has its place
    // in the window.
    QTimer::singleShot(0, this, [this] {
        const TraceRecording::Dropped dropped = _state.takeDroppedByNewLimit();
        if (dropped.any())
            tellDroppedRecords(held_records::droppedByLimitNotice(
                dropped.fileRecords, dropped.unsavedLive, _state.loadedFileName(),
                _state.chunkStore().memoryLimit()));
    });
    connect(&_state, &BottomSheetDemoState::loadedFilePushedOut, this,
            &BottomSheetTraceData::tellPushedOut);
    connect(&_state, &BottomSheetDemoState::sheetCollapsedChanged, this,
            &BottomSheetTraceData::updateHeader);
    // Page 1 is the one setBoxInformationPage() fills, so arriving box information brings it to
    // the front.
    connect(&_state, &BottomSheetDemoState::boxInformationArrived, this, [this] { pageAnim(1); });
    _gridView->grid().installEventFilter(this);
    // The memory bar's tooltip tells what jobs keep of the chunks lent to them, from the start of
    // a job until it gives them back, on its own thread, when it ends.
    _lentBlocks.watch(this, [this] {
        // The watcher can be called on a job's thread, and widgets may only be touched on the
        // user-interface thread. The queued call moves the update there.
        QMetaObject::invokeMethod(this, &BottomSheetTraceData::updateToolbar, Qt::QueuedConnection);
    });

    // The window's width is not settled yet, so the stored one stands in, or 720 when none is
    // stored; resizeEvent() measures the real one later.
    _toolbar->setWrapped(PrefService::getDouble(CONTEXT_WIDTH).value_or(DEFAULT_CONTEXT_WIDTH) <=
                         TraceToolbar::WRAP_WIDTH);
    updateHeader();
    updateToolbar();
}

BottomSheetTraceData::~BottomSheetTraceData() {
    // The watcher's callback uses this object and may come from another thread, so the watch ends
    // before anything is taken apart.
    _lentBlocks.stopWatching(this);
    // The children go after this object's own members: cut them off from it first.
    _gridView->grid().removeEventFilter(this);
    grid().disconnect(this);
    // The saver and the loader were given *_dialogs, a member that is destroyed before QWidget
    // deletes its children. Left to that, they would outlive the dialogs they refer to.
    delete _saver;
    delete _loader;
}

KorvoGridStateManager& BottomSheetTraceData::grid() {
    return _gridView->stateManager();
}

// --- layout ---

QWidget* BottomSheetTraceData::buildHeader() {
    auto* header = new QWidget(this);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(headerTitle(header));
    // This stretch and the one after the collapse button share the free width equally, which puts
    // the button midway between the title and the icons on the right.
    row->addStretch();
    _collapse = iconButton(QString(), QString(), 30, header); // named with what it does next
    connect(_collapse, &QToolButton::clicked, &_state, &BottomSheetDemoState::toggleSheetCollapsed);
    row->addWidget(_collapse);
    row->addStretch();
    const QString deleteAll = QStringLiteral("delete all dynamic messages");
    _deleteAll = iconButton(deleteAll, deleteAll, 25, header);
    connect(_deleteAll, &QToolButton::clicked, this,
            &BottomSheetTraceData::deleteAllDynamicMessagesRequested);
    row->addWidget(_deleteAll);
    row->addSpacing(10);
    _send = iconButton(QStringLiteral("send"), QString(), 25, header);
    connect(_send, &QToolButton::clicked, this, &BottomSheetTraceData::sendRequested);
    row->addWidget(_send);
    return header;
}

QWidget* BottomSheetTraceData::buildPageArea() {
    _pageArea = new QWidget(this);
    _pageArea->setFixedHeight(PAGE_AREA_HEIGHT);
    _pages = new QStackedWidget(_pageArea);
    _pages->setFixedHeight(PAGE_VIEW_HEIGHT);
    // Two empty pages hold indexes 0 and 1, so that setPage() has something to replace and
    // pageAnim() accepts both numbers from the start.
    _pages->addWidget(new QWidget(_pages));
    _pages->addWidget(new QWidget(_pages));
    _dots = new DotsIndicator(2, _pageArea);
    connect(_dots, &DotsIndicator::pageSelected, this, &BottomSheetTraceData::pageAnim);
    _pageAnimation = new QVariantAnimation(this);
    _pageAnimation->setDuration(PAGE_ANIMATION_MS);
    _pageAnimation->setEasingCurve(QEasingCurve::InOutQuad);
    connect(_pageAnimation, &QVariantAnimation::valueChanged, _dots,
            [this](const QVariant& page) { _dots->setPage(page.toDouble()); });
    auto* column = new QVBoxLayout(_pageArea);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(_pages);
    column->addStretch();
    column->addWidget(_dots, 0, Qt::AlignHCenter);
    return _pageArea;
}

// Swaps the page at `index` for `page`, which the stack then owns. The new page goes in first and
// pushes the old one to index + 1; taking that one out leaves the new page at `index`.
// removeWidget() does not delete, hence deleteLater(). Both steps can move the stack's current
// index, so it is set again from the dots at the end.
void BottomSheetTraceData::setPage(int index, QWidget* page) {
    QWidget* old = _pages->widget(index);
    _pages->insertWidget(index, page);
    _pages->removeWidget(old);
    old->deleteLater();
    _pages->setCurrentIndex(int(_dots->page()));
}

void BottomSheetTraceData::setTransmitPanel(QWidget* page) {
    setPage(0, page);
}

void BottomSheetTraceData::setBoxInformationPage(QWidget* page) {
    setPage(1, page);
}

// Switches the stack at once; the animation moves the dots alone. Numbers without a page are
// ignored.
void BottomSheetTraceData::pageAnim(int page) {
    if (page < 0 || page >= _pages->count())
        return;
    _pages->setCurrentIndex(page);
    _pageAnimation->stop();
    // Starts from where the dots are now: a page chosen while they are at 0.4 moves them on from
    // 0.4 instead of making them jump.
    _pageAnimation->setStartValue(_dots->page());
    // Converted because QVariantAnimation interpolates between two values of the same type, and
    // the dots' position is a floating-point number.
    _pageAnimation->setEndValue(double(page));
    _pageAnimation->start();
}

// Already gives the new page while the dots are still moving, since pageAnim() switches the stack
// before it starts the animation.
int BottomSheetTraceData::currentPage() const {
    return _pages->currentIndex();
}

void BottomSheetTraceData::updateHeader() {
    paintHeaderIcons();
    _collapse->setAccessibleName(_state.sheetCollapsed() ? QStringLiteral("expand Informations")
                                                         : QStringLiteral("collapse Informations"));
    _pageArea->setVisible(!_state.sheetCollapsed());
}

void BottomSheetTraceData::paintHeaderIcons() {
    const QColor text = iconInk(*this);
    _collapse->setIcon(
        traceIcon(_state.sheetCollapsed() ? TraceIcon::ChevronDown : TraceIcon::ChevronUp, text));
    _deleteAll->setIcon(traceIcon(TraceIcon::Delete, text, 25));
    _send->setIcon(traceIcon(TraceIcon::Send, text, 25));
}

// _send is the last of the three icon buttons that buildHeader() makes, so once it is set the
// other two can be painted as well.
void BottomSheetTraceData::changeEvent(QEvent* event) {
    // A theme switch: the icons were drawn in the former text colour.
    if (event->type() == QEvent::PaletteChange && _send)
        paintHeaderIcons();
    QWidget::changeEvent(event);
}

void BottomSheetTraceData::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The width of the whole window decides, not that of this sheet. A window exactly WRAP_WIDTH
    // wide wraps, as in the constructor's first guess.
    _toolbar->setWrapped(window()->width() <= TraceToolbar::WRAP_WIDTH);
}

// Collects the toolbar's whole state on each call instead of following single changes, so any
// signal may be connected here and repeated calls do no harm.
void BottomSheetTraceData::updateToolbar() {
    TraceToolbar::ShownState shown;
    shown.memoryFill = _state.chunkStore().memoryFill();
    shown.keptByJobs = _state.chunkStore().keptByJobs();
    shown.numberType = columns::storedNumberType();
    shown.noIdSelected = _state.noIdSelected();
    shown.timeStampMode = _state.timeStampMode();
    shown.fixedMode = _state.fixedMode();
    shown.hasStoredChunk = _state.chunkStore().chunkCount() > 0;
    shown.runPauseIndex = _state.runPauseIndex();
    shown.tracePaused = _state.tracePaused();
    shown.identifierFilterOn = _state.identifierFilterHidesAny();
    _toolbar->showState(shown);
    // A running trace lists live records; a search or listing left over from the pause would put
    // its matches among them.
    if (!_state.tracePaused())
        dropSearch();
    showLines();
}

// Two separate filters count: the one in the grid's columns and the one on identifiers, which the
// state holds. Either makes the grid list search matches instead of a browsed chunk.
bool BottomSheetTraceData::filtered() {
    return grid().hasFilter() || _state.identifierFilterHidesAny();
}

// Rebuilds the three lines under the toolbar from the state, _searchText and the chunks listed.
// With the trace running all three are hidden.
void BottomSheetTraceData::showLines() {
    const bool paused = _state.tracePaused();
    _heldLine->setVisible(paused);
    if (paused)
        _heldLine->setText(held_records::heldLine(_state.heldCounts(), _state.loadedFileName()));

    QStringList filter;
    if (paused && _state.identifierFilterHidesAny()) {
        // Counts the flags that are not "1": of five flags with two "1", the text gets 3, along
        // with the number of identifier keys.
        const QStringList& flags = _state.filterFlags();
        filter << held_records::identifierFilterText(
            flags.size() - flags.count(QStringLiteral("1")), _state.identifierKeys().size());
    }
    if (paused && !_searchText.isEmpty())
        filter << _searchText;
    // One part stands alone, two are joined with a semicolon, and with none the line is hidden.
    _matchCount->setText(filter.join(QStringLiteral("; ")));
    _matchCount->setVisible(!filter.isEmpty());

    // Fixed mode's rows are the newest of each key, whenever they came.
    const std::optional<ListedChunks>& listed = _browser.listedChunks();
    // The conditions before the question mark are tested first, so `listed` is dereferenced only
    // when it holds a value.
    const ListedChunks::Lost lost =
        paused && !_state.fixedMode() && listed ? _state.lostOf(*listed) : ListedChunks::Lost::None;
    if (lost != ListedChunks::Lost::None)
        _listedNotHeld->setText(held_records::listedNotHeldText(lost == ListedChunks::Lost::All));
    _listedNotHeld->setVisible(lost != ListedChunks::Lost::None);
}

void BottomSheetTraceData::tellDroppedRecords(const QString& notice) {
    qInfo().noquote() << notice;
    _dialogs->showDroppedRecordsNotice(notice);
}

void BottomSheetTraceData::tellPushedOut() {
    const qint64 limit = _state.chunkStore().memoryLimit();
    const qint64 leftOut = _state.heldCounts().leftOutAtLoad;
    const QString fileName = _state.loadedFileName();
    // While the notice of the records the load left out is not acknowledged, it tells both.
    const QString both = held_records::leftOutAndPushedOutNotice(leftOut, fileName, limit);
    // The first text is built just as the loadedFileCut handler builds it, so it equals the notice
    // shown at the load while the file's name and the limit are unchanged; change the two
    // together. If there is no such notice to extend, the pushed-out records get one of their own
    // below.
    if (leftOut > 0 && _dialogs->extendDroppedRecordsNotice(
                           held_records::leftOutAtLoadNotice(leftOut, fileName, limit), both)) {
        qInfo().noquote() << both;
        return;
    }
    tellDroppedRecords(held_records::pushedOutNotice(fileName, limit));
}

// A search has two stages: the search itself, and then the handing over of its rows in batches.
// _listing is set during the second, when _search may have stopped running.
bool BottomSheetTraceData::searching() const {
    return _search->running() || _listing;
}

// --- the grid ---

void BottomSheetTraceData::startGrid() {
    connect(&grid(), &KorvoGridStateManager::notified, this, &BottomSheetTraceData::onGridChanged);
    connect(&grid(), &KorvoGridStateManager::columnResized, this,
            &BottomSheetTraceData::onGridChanged);
    // The time-stamp mode and the number type are kept outside the grid, so a newly built grid has
    // to be given them. It has no changed row order to restore, hence `false`.
    columns::showTimeColumns(grid(), _state.timeStampMode(), false);
    columns::showNumberType(grid(), columns::storedNumberType(), false);
}

void BottomSheetTraceData::onGridChanged() {
    // The next start sizes the data columns from the first data column's width.
    const std::optional<double> width = columns::firstDataColumnWidth(grid());
    // Written only when the width has changed, since this method runs for other grid changes too.
    if (width && width != _storedDataWidth) {
        _storedDataWidth = width;
        PrefService::setDouble(MESSAGE_ID_DATA_WIDTH, *width);
    }
    std::pair<bool, std::vector<KorvoFilterRow>> gridFilter{grid().hasFilter(),
                                                            grid().filterRows()};
    if (!_state.tracePaused()) {
        // Forgotten while the trace runs, so that a filter still set at a later pause counts as
        // new unless runPause() has noted it.
        _searchedGridFilter = {};
        return;
    }
    // Column resizes come here as well; without this test, dragging a column's edge would start
    // the search over again.
    if (gridFilter == _searchedGridFilter)
        return;
    // Noted before the search is started, so that grid notifications raised while its result is
    // being listed find the filter unchanged.
    _searchedGridFilter = std::move(gridFilter);
    showFilterMatches();
}

// Lists anew what the filters, as they stand, let through. Without a filter the browsed chunk is
// shown at once and filterMatchesShown() is emitted before returning; with one, a search starts
// and the signal comes after the last batch of rows. While the trace runs or fixed mode is on, a
// search under way is still dropped but nothing is listed.
void BottomSheetTraceData::showFilterMatches() {
    dropSearch();
    if (!_state.tracePaused() || _state.fixedMode())
        return;
    if (!filtered()) {
        const TraceChunkStore& store = _state.chunkStore();
        const qsizetype browsable = _state.browsableChunkCount();
        if (browsable > 0) {
            // The browsing position may lie past what can be browsed while a file is shown: with 4
            // browsable chunks and position 7, index 3 is used.
            const qsizetype index = std::min(store.chunkIndex(), browsable - 1);
            _state.setDisplayRows(ownCopies(store.chunks().at(index)));
            _browser.setListedChunks(
                ListedChunks{_browser.chunkIdAt(index), _browser.chunkIdAt(index)});
        } else if (_state.showsLoadedFile()) {
            // No chunk of the shown file is left. The chunk being filled would hold live records,
            // not the file's, so the list stays empty.
            _state.setDisplayRows(TraceChunk());
            _browser.setListedChunks(std::nullopt);
        } else {
            // No chunk is stored yet, so the one being filled is listed, noted under the next id
            // to be given out.
            _state.setDisplayRows(ownCopies(store.fillingChunk()));
            _browser.setListedChunks(ListedChunks{store.nextChunkId(), store.nextChunkId()});
        }
        showLines();
        _gridView->refresh(true);
        grid().setPage(1);
        emit filterMatchesShown();
        return;
    }
    TraceSearchQuery query;
    query.chunks = _state.heldChunks();
    // The search reports chunks by their position in the lease just taken, while the store may
    // drop its oldest chunks meanwhile. The id of the first one, read before anything can change,
    // turns those positions into lasting ids.
    _searchedFromId = _browser.chunkIdAt(0);
    if (_state.identifierFilterHidesAny())
        query.identifiers = _state.identifierVisibility();
    query.filter = _gridView->recordFilter();
    query.filterReadsKeyOnly = _gridView->recordFilterReadsKeyOnly();
    query.limit = MAX_LISTED_MATCHES;
    // The search makes the grid rows too, away from this thread, so listMatches() receives them
    // finished.
    query.makeRow = _gridView->rowMaker();
    // Written before the start, so that it cannot overwrite progress the search reports.
    showSearchProgress(0);
    _search->start(std::move(query));
}

// The text is kept in _searchText because showLines() puts the line together again on each call,
// for whatever reason it is called.
void BottomSheetTraceData::showSearchProgress(int percent) {
    _searchText = QStringLiteral("searching the held records: %1 %").arg(percent);
    showLines();
}

// Takes a finished search's result: the count and the chunks are noted and the lines redrawn at
// once, while the rows follow in batches.
void BottomSheetTraceData::listMatches(const TraceSearchMatches& matches) {
    _searchText = matchCountText(matches.count, matches.records.size());
    _state.setDisplayRows(matches.records);
    // Positions become ids: with _searchedFromId 40, oldest 2 and newest 5, chunks 42 to 45 are
    // noted. A negative position means there are no chunks to note.
    _browser.setListedChunks(
        matches.oldestChunk < 0
            ? std::nullopt
            : std::optional(ListedChunks{_searchedFromId + quint64(matches.oldestChunk),
                                         _searchedFromId + quint64(matches.newestChunk)}));
    showLines();
    _listing = matches.rows;
    _listed = 0;
    listNextRows();
}

void BottomSheetTraceData::listNextRows() {
    // The grid takes its rows a batch per turn of the event loop: tens of thousands at once
    // would hold up the window.
    auto& rows = *_listing;
    // The last batch may be shorter: for 2500 rows and a batch of 1000, `end` would be 1000, 2000
    // and then 2500.
    const qsizetype end = std::min(_listed + LISTED_ROWS_PER_TURN, qsizetype(rows.size()));
    // The rows are moved out, so those before _listed are spent and must not be read again.
    KorvoGridStateManager::Rows batch(std::make_move_iterator(rows.begin() + _listed),
                                      std::make_move_iterator(rows.begin() + end));
    // The first batch replaces the grid's rows, even when it is empty: a search without matches
    // has to clear what was listed before.
    if (_listed == 0) {
        _gridView->showRows(std::move(batch));
        grid().setPage(1);
    } else {
        grid().appendRows(std::move(batch));
    }
    _listed = end;
    if (_listed < qsizetype(rows.size())) {
        // A new search or dropSearch() may come before this turn. The weak pointer then no longer
        // matches _listing, and the turn does nothing. _listing is tested as well because two null
        // pointers would compare equal. A shared pointer here could keep a dropped list alive and
        // free it on this thread.
        QTimer::singleShot(0, this, [this, listing = std::weak_ptr(_listing)] {
            if (_listing && _listing == listing.lock())
                listNextRows();
        });
        return;
    }
    releaseListing();
    emit filterMatchesShown();
}

// Safe to call with no search under way. Rows the grid has already taken stay there, and the line
// keeps its old text until the next showLines().
void BottomSheetTraceData::dropSearch() {
    _search->cancel();
    releaseListing();
    _searchText.clear();
}

// std::exchange empties _listing at once, so searching() and any waiting batch see that the
// listing is over, whenever the worker gets to free the rows.
void BottomSheetTraceData::releaseListing() {
    if (!_listing)
        return;
    // With the rows the grid has not taken yet, the list goes on a worker thread: it was made on
    // one, and freeing it here would tidy up that thread's memory on this one (tens of ms).
    QThreadPool::globalInstance()->start(
        [rows = std::exchange(_listing, {})]() mutable { rows.reset(); });
}

// Watches the grid without taking events from it: the base class returns false, so the grid still
// handles them. A context menu event counts only when it comes from the keyboard, because a right
// click can raise one too and would then be reported twice.
bool BottomSheetTraceData::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &_gridView->grid() && event->type() == QEvent::MouseButtonPress) {
        const auto* press = static_cast<QMouseEvent*>(event);
        if (press->button() == Qt::RightButton)
            onRowSecondaryTap(press->position().toPoint());
    }
    // The context menu key does on the current row what a right press does on a row.
    if (watched == &_gridView->grid() && event->type() == QEvent::ContextMenu &&
        static_cast<QContextMenuEvent*>(event)->reason() == QContextMenuEvent::Keyboard) {
        // The centre of the current row stands in for a pointer position; with no current row the
        // key does nothing.
        KorvoGrid& grid = _gridView->grid();
        if (const std::optional<qint64> row = grid.stateManager().currentRowIdx())
            onRowSecondaryTap(grid.rowRect(*row).center().toPoint());
    }
    return QWidget::eventFilter(watched, event);
}

void BottomSheetTraceData::onRowSecondaryTap(QPoint position) {
    // The row painted under the pointer: rows that came since have not been seen.
    const std::optional<KorvoGrid::PaintedRow> row = _gridView->grid().paintedRowAt(position);
    const std::optional<QVariant> recordKey =
        row ? row->value(QStringLiteral("messageId")) : std::nullopt;
    if (!recordKey)
        return;
    // Reduces the cell's text to the bare key: "0x1A0(2)" loses the bracket and what follows, then
    // "0x", and "1A0" is emitted. Text without a bracket is kept whole up to that last step.
    QString key = recordKey->toString().remove(QLatin1StringView(trace_grid::MARK));
    const qsizetype bracket = key.indexOf(u'(');
    if (bracket >= 0)
        key.truncate(bracket);
    emit identifierKeyOut(key.remove(QStringLiteral("0x")));
}

void BottomSheetTraceData::showLoadedFile() {
    dropSearch(); // the records searched so far are gone
    // The grid lists the file's first chunk; a file loaded under a filter is searched whole, as
    // the filter would be when set now.
    _browser.setListedChunks(ListedChunks{_browser.chunkIdAt(0), _browser.chunkIdAt(0)});
    // Under a filter the first chunk noted above stands only until listMatches() notes the chunks
    // that hold matches.
    if (filtered())
        showFilterMatches();
    showLines();
}

// A shown file means the trace is already paused, so the column filter row and the file's records
// are brought up here; otherwise the state does the work.
void BottomSheetTraceData::showHeldRecords() {
    if (!_state.showsLoadedFile()) {
        _state.showHeldRecords();
        return;
    }
    setColumnFilterShown(true);
    showFilterMatches();
}

void BottomSheetTraceData::followIdentifierFilter(TraceIdentifierFilter& filter) {
    connect(&filter, &TraceIdentifierFilter::filterLoaded, this,
            &BottomSheetTraceData::updateToolbar);
    // The list is renewed first, so that the toolbar and the lines are then drawn for the new
    // filter.
    connect(&filter, &TraceIdentifierFilter::refiltered, this, [this] {
        showFilterMatches();
        updateToolbar();
    });
}

// --- toolbar actions ---

void BottomSheetTraceData::connectToolbar() {
    connect(_toolbar, &TraceToolbar::numberTypeChosen, this,
            &BottomSheetTraceData::chooseNumberType);
    connect(_toolbar, &TraceToolbar::filterRequested, this,
            [this] { emit identifierFilterRequested(_state.identifierKeys()); });
    connect(_toolbar, &TraceToolbar::timeStampModeToggled, this,
            &BottomSheetTraceData::toggleTimeStampMode);
    connect(_toolbar, &TraceToolbar::scrollModeToggled, this,
            &BottomSheetTraceData::toggleScrollMode);
    connect(_toolbar, &TraceToolbar::loadRequested, this, &BottomSheetTraceData::loadTrace);
    connect(_toolbar, &TraceToolbar::saveRequested, this, &BottomSheetTraceData::saveTrace);
    connect(_toolbar, &TraceToolbar::clearRequested, this, &BottomSheetTraceData::clearTrace);
    // Makes a slot from a browser method: it runs the step and then updates the toolbar, which
    // shows the result. `action` is captured by value because the slot is called long after this
    // method has returned.
    const auto browse = [this](auto action) {
        return [this, action] {
            (_browser.*action)();
            updateToolbar();
        };
    };
    connect(_toolbar, &TraceToolbar::runPauseRequested, this, &BottomSheetTraceData::runPause);
    connect(_toolbar, &TraceToolbar::stepDownRequested, this, browse(&TraceChunkBrowser::stepDown));
    connect(_toolbar, &TraceToolbar::oldestRequested, this,
            browse(&TraceChunkBrowser::jumpToOldest));
    connect(_toolbar, &TraceToolbar::stepUpRequested, this, browse(&TraceChunkBrowser::stepUp));
    connect(_toolbar, &TraceToolbar::newestRequested, this,
            browse(&TraceChunkBrowser::jumpToNewest));
    connect(_toolbar, &TraceToolbar::goToTimeStampRequested, this,
            browse(&TraceChunkBrowser::goToTimeStamp));
}

void BottomSheetTraceData::runPause() {
    // Read before _browser.runPause() changes it. It tells what the press asks for, while
    // tracePaused() further down tells whether the trace did pause.
    const bool pausing = _state.runPauseIndex() == 0;
    // A filter set while running is searched below, once the trace is paused: the grid's
    // notifications while it pauses start no search of their own.
    if (pausing)
        _searchedGridFilter = {grid().hasFilter(), grid().filterRows()};
    _browser.runPause();
    // Paused under a filter, the grid lists what the filter finds among every record held, as
    // when the filter is set after pausing.
    if (pausing && _state.tracePaused() && filtered())
        showFilterMatches();
    updateToolbar();
}

void BottomSheetTraceData::chooseNumberType(const QString& numberType) {
    // Stored first, because updateToolbar() reads the type back from the settings.
    columns::storeNumberType(numberType);
    columns::showNumberType(grid(), numberType, true);
    showFirstPendingWhilePaused();
    updateToolbar();
}

void BottomSheetTraceData::toggleTimeStampMode() {
    // Toggled before the columns are set, since they follow the new mode.
    _state.toggleTimeStampMode();
    columns::showTimeColumns(grid(), _state.timeStampMode(), true);
    showFirstPendingWhilePaused();
    updateToolbar();
}

void BottomSheetTraceData::showFirstPendingWhilePaused() {
    // Taking the pending record changes the state, so the pause is tested first; while the trace
    // runs the record is left alone.
    if (_state.tracePaused() && _state.takeFirstPendingForDisplay()) {
        _browser.setListedChunks(std::nullopt); // a live record, not a browsed one
        _gridView->refresh(false);
    }
}

void BottomSheetTraceData::toggleScrollMode() {
    _state.toggleFixedMode();
    grid().setPage(1);
    // Redraws the lines too: the one about listed records no longer held does not apply in fixed
    // mode.
    updateToolbar();
}

void BottomSheetTraceData::clearTrace() {
    // Has to come before the rows are removed from the grid for good: a batch still waiting would
    // otherwise fill the emptied grid again.
    dropSearch();
    _state.clearDisplay();
    _browser.setListedChunks(std::nullopt);
    grid().removeAllRows();
    updateToolbar();
}

void BottomSheetTraceData::saveTrace() {
    QList<QHash<QString, QString>> viewRows;
    // Takes the rows that pass the grid's filter, or all its rows without one, and copies each
    // cell's text under its field name. The saver thus gets data that later changes to the grid do
    // not touch.
    for (const KorvoRow* row : grid().rowList().filterOrOriginal()) {
        QHash<QString, QString> cells;
        for (const KorvoRow::Entry& entry : row->cells())
            cells.insert(entry.field, entry.cell->value().toString());
        viewRows.append(cells);
    }
    _saver->save(viewRows);
}

void BottomSheetTraceData::loadTrace() {
    // A serial link whose reader runs is recording a live trace.
    const bool serialReaderRunning =
        _port.connectionType() == 0 && _port.listening() && _port.isOpen();
    _loader->loadFromToolbar(serialReaderRunning);
}

// --- browsing ---

void BottomSheetTraceData::clearColumnSort() {
    columns::clearSort(grid());
}

// Replaces the grid's rows with the state's display rows and passes on what refresh() returns. The
// search is dropped first, or its remaining batches would be added to the chunk now listed.
bool BottomSheetTraceData::showDisplayRows() {
    dropSearch();
    showLines(); // browsing lists chunks, not a search's matches
    grid().removeAllRows();
    return _gridView->refresh(false);
}

void BottomSheetTraceData::goToFirstPage() {
    grid().setPage(1);
}

void BottomSheetTraceData::setColumnFilterShown(bool shown) {
    grid().setShowColumnFilter(shown);
}

QString BottomSheetTraceData::openTimeStamps(const QStringList& labels) {
    return _dialogs->openTimeStamps(labels);
}

} // namespace velmar
