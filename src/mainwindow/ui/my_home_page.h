#pragma once

#include "boxlink/box_link_context.h"
#include "boxlink/wifi_notices.h"
#include "busdb/import_dialogs.h"
#include "mainwindow/app_bar_actions.h"
#include "mainwindow/box_setting_openers.h"
#include "mainwindow/home_page_jobs.h"
#include "mainwindow/my_home_page_state.h"
#include "mainwindow/page_programs.h"
#include "mainwindow/ui/signal_icon_views.h"
#include "settingspage/ui/preference_appl_page.h"
#include "shell/timer_source.h"

#include <QColor>
#include <QPointer>
#include <QSize>
#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QSplitter;
class QVBoxLayout;

namespace velmar {

// The sources of the page's snack bars and banners: a bar replaces only the bar of its own source.
namespace snack_sources {
inline constexpr auto RECEIVE_ERROR = "receiveError";
inline constexpr auto BUS_STATUS = "busStatus";
inline constexpr auto BOX_LINK = "boxLink";
inline constexpr auto SEED_KEY = "seedKey";
inline constexpr auto DIAGNOSTIC_RESPONSE = "diagnosticResponse";
inline constexpr auto BOX_MODE = "boxMode";
inline constexpr auto MQTT = "mqtt";
inline constexpr auto JOBS = "jobs";
inline constexpr auto LAYOUT = "layout";
} // namespace snack_sources

class ActionBarWidget;
class BottomSheetDemoState;
class BottomSheetFrame;
class BottomSheetTraceData;
class DiagnoseDrawerView;
class FileDropHandler;
class FreedesktopNotifier;
class MyHomePage;
class PageRefreshTicker;
class ProgressArea;
class SharedFilterText;
class StyledScrollView;
class SettingsImports;
class TraceRecording;
class TraceIdentifierFilter;
class TracePane;
class TransmitPanel;
class VelmarBoxInfoPage;
struct DiagnoseEntry;

// How a main page is made; tests replace the windows and the time.
struct HomePageSetup {
    ImportDialogs* dialogs = nullptr;  // null: the page's own import windows
    BoxLinkContext* boxLink = nullptr; // null: the page's own toasts and connect dialogs
    TimerSource* timers = &TimerSource::system();
    // The tick that coalesces the page's drawings while a bus is loaded.
    TimerSource* frameTicks = &TimerSource::system();
    std::function<void(ApplPort&)> preparePort;
    // The answer to "Do you want to close?", asked with `detail` (what closing discards); null:
    // the question as a dialog.
    std::function<bool(QWidget* parent, const QString& detail)> confirmClose;
    // Builds the message card area once the cards have started; null: the page shows none.
    std::function<QWidget*(MyHomePageState& state, QWidget* parent)> cardArea;
    // The owner of the diagnostic editors' windows, kept across restarts; null: the page's own.
    SecondaryWindows* windows = nullptr;
    // The six box-setting dialogs of the app bar and the menu, made for the page once it exists;
    // null: the page's own BoxSettingDialogs.
    std::function<BoxSettingOpeners(MyHomePage& page)> boxSettingOpeners;
    // The folder the visualiser is looked for in; empty: the running executable's.
    QString applicationDir;
    // How programs start and addresses open; null: detached processes and the desktop browser.
    PagePrograms::ProgramStarter startProgram;
    PagePrograms::AddressOpener openAddress;
    // Opens a folder in the file browser; null: the desktop's.
    std::function<bool(const QString& folder)> openFolder;
    // The bus-model holder of this build, which the start-up may have filled; null: the page's own.
    std::shared_ptr<ClassIdsObj> classIds;
    // The settings export's save dialog; null: a file dialog.
    std::function<QString(const QString& suggestedName)> saveSettingsFile;
    // The filter text the trace's identifier filter dialog shares with the other filter fields;
    // null: the dialog opens with an empty search field.
    SharedFilterText* filterText = nullptr;
    // The card model the start built ahead beside the splash; null: the page builds its own.
    std::shared_ptr<PreparedCardModel> preparedCards;
    // The trace records held and the trace file being saved, kept across restarts: only the
    // user's clear, load or drop replaces the records, and a save ends in a file or a told
    // failure; null: the trace sheet's own, which end with the page.
    std::shared_ptr<TraceRecording> traceRecording;
    // The settings imports, kept across restarts: an import ends in stored settings or a told
    // refusal whatever happens to the page that chose it; null: the page's own, which end with it.
    std::shared_ptr<SettingsImports> settingsImports;
};

// The main page (title "velmar application"). Its logic lives in MyHomePageState, its longer jobs
// in HomePageJobs. Under the app bar (ActionBarWidget) the page splits into the main column and
// the trace pane: side by side above 1000 px, with a draggable divider whose weight is stored;
// at 1000 px and below the trace pane is a sheet dragged up from the bottom. The main column
// holds, top to bottom, the progress area, the hosts of the signal-group header and the
// signal-icon pages, the title "Message Cards :" and the main area (placeholder, welcome and
// "Press to Connect.", or the message cards). Files dropped on the page go to FileDropHandler.
// Destroying the page disposes everything it owns, so a restart of the RestartableRoot builds a
// wholly new one.
class MyHomePage : public QWidget, public BoxLinkContext, public WifiNotices {
    Q_OBJECT
public:
    static constexpr auto title = "velmar application";
    static constexpr int DRAWER_WIDE_ABOVE = 950;
    static constexpr int DRAWER_WIDTH = 500;
    // How far Left or Right moves the divider between the panes.
    static constexpr int DIVIDER_KEY_STEP = 20;
    // The tint of the signal tiles, gauges and statistics while no frames arrive.
    static constexpr QColor NOT_LIVE_GREY{128, 128, 128};

    explicit MyHomePage(HomePageSetup setup = {}, QWidget* parent = nullptr);
    ~MyHomePage() override;

    MyHomePageState& state() { return *_state; }

    // What the close question adds about the trace: the file being saved, which the window waits
    // for, and the records that no save has written, which closing discards. Empty when neither.
    static QString unsavedRecordsText(const TraceRecording& recording);
    // The same, counted now, with the count the trace sheet's line shows.
    QString closeQuestionDetail() const;

    // BoxLinkContext and WifiNotices.
    void showToast(const QString& text) override;
    void showToastFor(const QString& text, int milliseconds);
    void showErrorSnackBar(const QString& text) override;
    void chooseSerialPort(const QStringList& offered, const QString& preselected,
                          std::function<void(SerialPortDialogResult, QString)> done) override;
    void openDialogIpConnect(std::function<void(std::optional<QTcpSocket*>)> done) override;

    // The main menu's database chooser.
    void selectDataBase();
    // The connect button and the welcome view's "Press to Connect.".
    void connectBox();
    // The diagnose drawer, sliding in over the page's left side.
    void openDiagnoseDrawer();
    void closeDiagnoseDrawer();
    DiagnoseDrawerView* diagnoseDrawer() const { return _diagnoseDrawer; }
    // Opens a drawer entry's editor as a dialog; on request then in a window of its own.
    void openDiagnoseEntry(const DiagnoseEntry& entry);

    // Runs a main menu entry.
    void runMenuEntry(AppBarActionsEnum value);
    void setBoxSettingOpeners(BoxSettingOpeners openers);

    ActionBarWidget* appBar() const { return _appBar; }
    HomePageJobs& jobs() { return *_jobs; }
    FileDropHandler& dropHandler() { return *_drop; }
    // Signal icons per row, from the divider's weight.
    int iconColumns() const { return _iconColumns; }
    // Whether the panes lie side by side (wide layout).
    bool wideLayout() const { return _wide; }
    QSplitter* split() const { return _split; }
    // The main column's scroll view, the trace pane (null until it is needed) and the sheet of
    // the narrow layout.
    StyledScrollView* mainColumn() const { return _mainScroll; }
    TracePane* tracePane() const { return _tracePane; }
    BottomSheetFrame* bottomSheet() const { return _sheet; }
    ProgressArea* progressArea() const { return _progress; }
    // Where the signal-group header and the signal-icon pages go.
    QWidget* signalGroupHeaderHost() const { return _signalGroupHeaderHost; }
    QWidget* iconPagesHost() const { return _iconPagesHost; }
    // The signal views in those hosts and the trace pane's; empty until the cards run.
    const SignalIconViews& signalViews() const { return _signalViews; }
    // The trace sheet, its state and its two pages; null without a bus model.
    BottomSheetDemoState* traceSheetState() const { return _traceState.get(); }
    BottomSheetTraceData* traceSheet() const { return _traceSheet; }
    TransmitPanel* transmitPanel() const { return _transmitPanel; }
    VelmarBoxInfoPage* boxInformationPage() const { return _boxInfoPage; }
    PreferenceApplPage* settingsPage() const { return _settingsPage; }

signals:
    // The divider's weight changed the number of signal icons per row (2 or 3).
    void iconColumnsChanged(int columns);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    // Tab and Shift+Tab within the page, and from the window's notices into it: past the controls
    // the closed trace sheet hides, with the notices' "ok"s before the page's first control, and
    // each view that holds the control the focus comes to (the column, the card row, the trace
    // pane, the settings page) scrolled to it. While the settings page, the drawer or the opened
    // trace sheet lies over the page, what it covers takes no focus (KeyboardCover).
    bool focusNextPrevChild(bool next) override;
    // The page may be built before it has its window: the handlers are installed again when shown.
    void showEvent(QShowEvent* event) override;

private:
    void installCloseHandler();
    // The window's Tab from its notices goes by the page's order.
    void installTabHandler();
    void onWindowClosing();
    // The page goes with a restart: a trace save or a settings import that ends from now on is
    // told by the next page.
    void leavePage();
    QWidget* makeMainColumn();
    void connectState();
    void connectNotices();
    void connectAppBar();
    void startJobs();
    void showImportSummary(const QString& summary, const QList<quint64>& imports);
    // Says which dropped files the page did not take before it went (none: nothing).
    void tellDropsNotTaken(const QStringList& paths);
    void showModel();
    // What the state changed, drawn once per frame tick: the page and the signal icons.
    void refreshPage();
    void rebuildAppBar();
    // What the panes are laid out for; they are placed anew only when it changes.
    struct PaneLayout {
        QSize size;
        bool withTrace = false;
        double weight = 0;
        bool operator==(const PaneLayout&) const = default;
    };
    PaneLayout paneLayout() const;
    void layoutPanes();
    // The divider between the panes moved: no pane narrower than 500 px, the weight stored.
    void followDivider();
    void ensureTracePane();
    void buildTraceSheet(const ParameterCanObj& model);
    BoxSettingOpeners boxSettingDialogs();
    void openTraceFilter();
    void setIconColumns(int columns);
    void showProgress(bool scrollIntoView);
    void startVisualizer();
    void toggleTheme();
    void openWorkFolder();
    void openSettingsPage();
    void closeSettingsPage(bool changed);
    void showCardArea();
    void showSignalViews();
    QWidget* makeWelcome();
    void placeDiagnoseDrawer();

    HomePageSetup _setup;
    std::unique_ptr<ImportDialogs> _ownDialogs;
    MyHomePageState* _state = nullptr;
    PageRefreshTicker* _refresh = nullptr;
    const ParameterCanObj* _shownModel = nullptr;
    int _appBarWidth = -1;
    PaneLayout _laidOut;
    HomePageJobs* _jobs = nullptr;
    FileDropHandler* _drop = nullptr;
    ActionBarWidget* _appBar = nullptr;
    QWidget* _body = nullptr;
    QSplitter* _split = nullptr;
    StyledScrollView* _mainScroll = nullptr;
    QWidget* _emptyPane = nullptr;
    TracePane* _tracePane = nullptr;
    BottomSheetFrame* _sheet = nullptr;
    ProgressArea* _progress = nullptr;
    QWidget* _signalGroupHeaderHost = nullptr;
    QWidget* _iconPagesHost = nullptr;
    SignalIconViews _signalViews;
    std::unique_ptr<BottomSheetDemoState> _traceState;
    std::unique_ptr<FreedesktopNotifier> _traceNotifier;
    BottomSheetTraceData* _traceSheet = nullptr;
    TransmitPanel* _transmitPanel = nullptr;
    VelmarBoxInfoPage* _boxInfoPage = nullptr;
    TraceIdentifierFilter* _traceFilter = nullptr;
    QPointer<PreferenceApplPage> _settingsPage;
    QLabel* _drawerVersion = nullptr;
    BoxSettingOpeners _openers;
    int _iconColumns = 2;
    bool _wide = false;
    bool _placingPanes = false;
    QLabel* _database = nullptr;
    QVBoxLayout* _cardAreaSlot = nullptr;
    QWidget* _cardArea = nullptr;
    QWidget* _welcome = nullptr;
    DiagnoseDrawerView* _diagnoseDrawer = nullptr;
    QWidget* _drawerScrim = nullptr; // under the open drawer, over the rest of the page
    QString _noticeAfterRestart;
};

} // namespace velmar
