#pragma once

#include "grid/korvo_filter_helper.h"
#include "trace/lent_blocks.h"
#include "trace/trace_chunk_browser.h"

#include <QWidget>

#include <memory>
#include <utility>
#include <vector>

class QLabel;
class QStackedWidget;
class QToolButton;
class QVariantAnimation;

namespace velmar {

class ApplPort;
class BottomSheetDemoState;
class DesktopNotifier;
class DotsIndicator;
class KorvoGridStateManager;
class KorvoRow;
class ParameterCanObj;
class TraceFileLoader;
class TraceFileSaver;
class TraceGridView;
class TraceIdentifierFilter;
class TraceRecordSearch;
struct TraceSearchMatches;
class TraceSheetDialogs;
class TraceToolbar;

// The trace sheet at the bottom of the main page: the header ("Informations :", the arrow that
// collapses the page area, the two box actions), the page area (transmit panel and box
// information page, with their dots), the toolbar and the trace grid. It shows the sheet state's
// records, switches and stores the display modes, saves and loads trace files, pauses and browses
// the stored chunks, and tells which identifier the user right-clicked (or asked for with the
// context menu key on the current row).
//
// Use: the main page makes the state, connects its streams to the state's slots, makes this view
// with the state, the box port and the bus model, hands it the two pages, and connects
// identifierKeyOut (the ID-out stream) and the action signals. The state, the port and the bus
// model outlive the view. User-interface thread only.
class BottomSheetTraceData : public QWidget, private TraceBrowsingView {
    Q_OBJECT
public:
    // `notifier`: the "is saved" notification after a save (none: no notification).
    BottomSheetTraceData(BottomSheetDemoState& state, ApplPort& port,
                         const ParameterCanObj& busModel, DesktopNotifier* notifier = nullptr,
                         QWidget* parent = nullptr);
    ~BottomSheetTraceData() override;

    // The two pages of the page area (buildWidget5, buildVelmarBoxInfoWid).
    void setTransmitPanel(QWidget* page);
    void setBoxInformationPage(QWidget* page);
    // Shows page 0 (transmit panel) or 1 (box information); the dots follow over 500 ms.
    void pageAnim(int page);
    int currentPage() const;

    // Lists what the recording holds, as a new sheet over it shows it: a shown file paused on
    // its browsed chunk (or what the filters find of it), else the held records in the user's
    // mode (BottomSheetDemoState::showHeldRecords). Call it once the identifier filter is loaded.
    void showHeldRecords();

    // The toolbar follows the identifier filter. A changed filter never empties the rows held:
    // running, it acts on the records that arrive later; paused, the refresh shows only the held
    // rows it passes.
    void followIdentifierFilter(TraceIdentifierFilter& filter);

    TraceToolbar& toolbar() { return *_toolbar; }
    TraceGridView& gridView() { return *_gridView; }
    TraceChunkBrowser& browser() { return _browser; }
    TraceFileLoader& loader() { return *_loader; }
    TraceFileSaver& saver() { return *_saver; }
    QWidget* pageArea() const { return _pageArea; }
    // The lines under the toolbar while the trace is paused. What is held: the loaded file's
    // records and where the others went, the live ones.
    QLabel* heldLine() const { return _heldLine; }
    // The filter in force: the identifiers the identifier filter hides, and "N records match" (or
    // the search's progress while it runs) while the grid lists a search's matches.
    QLabel* matchCount() const { return _matchCount; }
    // Whether the memory limit has pushed out the records of the rows listed since they were
    // listed, before a save wrote them.
    QLabel* listedNotHeldLine() const { return _listedNotHeld; }
    // Whether a search of the held records runs (a filter changed while paused).
    bool searching() const;

    // While paused, the grid holds at most this many matches of a filter (the newest).
    static constexpr qsizetype MAX_LISTED_MATCHES = 50000;
    QToolButton* collapseButton() const { return _collapse; }

public slots:
    // Shows the state's modes, memory fill and paused state in the toolbar and the header.
    void updateToolbar();

signals:
    // The identifier key of the right-clicked row, upper-case hex without "0x" (ID-out stream).
    void identifierKeyOut(const QString& identifierKey);
    // The filter button: the identifier filter dialog for these identifier keys.
    void identifierFilterRequested(const QStringList& identifierKeys);
    // The header's delete ("delete all dynamic messages") and send buttons.
    void deleteAllDynamicMessagesRequested();
    void sendRequested();
    // The grid lists the matches of the latest search.
    void filterMatchesShown();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // TraceBrowsingView
    void clearColumnSort() override;
    bool showDisplayRows() override;
    void goToFirstPage() override;
    void setColumnFilterShown(bool shown) override;
    QString openTimeStamps(const QStringList& labels) override;

    QWidget* buildHeader();
    QWidget* buildPageArea();
    void setPage(int index, QWidget* page);
    void startGrid();
    void connectToolbar();
    void onGridChanged();
    // A file has just replaced the records held: the grid lists its first chunk.
    void showLoadedFile();
    // While paused: a filter searches every record held, off this thread, and the grid lists the
    // matches when it ends; without one the grid lists the browsed chunk again.
    void showFilterMatches();
    void showSearchProgress(int percent);
    // Whether the grid's column filter or the identifier filter hides records.
    bool filtered();
    // The lines under the toolbar, while paused: the held counts as the state last counted them,
    // the filter in force, and whether the records of the rows listed are lost. Hidden while
    // running.
    void showLines();
    // In the log and in the notice card at the top of the window.
    void tellDroppedRecords(const QString& notice);
    // Live frames began to push out the shown file's records. While the notice of the records its
    // load left out is not acknowledged, that notice tells both.
    void tellPushedOut();
    void listMatches(const TraceSearchMatches& matches);
    void listNextRows();
    // Stops the search and the listing of its matches.
    void dropSearch();
    void releaseListing();
    void onRowSecondaryTap(QPoint position);
    void runPause();
    void chooseNumberType(const QString& numberType);
    void toggleTimeStampMode();
    void toggleScrollMode();
    void clearTrace();
    void saveTrace();
    void loadTrace();
    void showFirstPendingWhilePaused();
    void updateHeader();
    // The header's icons in the theme's text colour.
    void paintHeaderIcons();

    KorvoGridStateManager& grid();

    BottomSheetDemoState& _state;
    ApplPort& _port;
    std::unique_ptr<TraceSheetDialogs> _dialogs;
    TraceChunkBrowser _browser;
    QToolButton* _collapse = nullptr;
    QToolButton* _deleteAll = nullptr;
    QToolButton* _send = nullptr;
    QWidget* _pageArea = nullptr;
    QStackedWidget* _pages = nullptr;
    DotsIndicator* _dots = nullptr;
    QVariantAnimation* _pageAnimation = nullptr;
    TraceToolbar* _toolbar = nullptr;
    TraceGridView* _gridView = nullptr;
    TraceFileLoader* _loader = nullptr;
    TraceFileSaver* _saver = nullptr;
    QLabel* _heldLine = nullptr;
    QLabel* _matchCount = nullptr;
    QLabel* _listedNotHeld = nullptr;
    // The search's progress or its matches, while the grid lists them (or is about to).
    QString _searchText;
    TraceRecordSearch* _search = nullptr;
    // The id of the first chunk the latest search was given.
    quint64 _searchedFromId = 0;
    static constexpr qsizetype LISTED_ROWS_PER_TURN = 2000;
    // The rows of the latest search's matches, newest first, while the grid takes them; and how
    // many it has.
    std::shared_ptr<std::vector<std::unique_ptr<KorvoRow>>> _listing;
    qsizetype _listed = 0;
    // The grid filter the paused grid was last searched with.
    std::pair<bool, std::vector<KorvoFilterRow>> _searchedGridFilter;
    // The data width the settings hold. Only a changed width is written: every write of the
    // settings file waits for the disk, and a sheet made over the stored width has none to make.
    std::optional<double> _storedDataWidth;
    // The ledger of the chunks the store lends to jobs, watched for loans and returns.
    LentBlocks _lentBlocks;
};

} // namespace velmar
