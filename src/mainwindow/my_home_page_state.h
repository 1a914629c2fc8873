#pragma once

#include "boxlink/appl_port.h"
#include "boxlink/mqtt_client.h"
#include "boxlink/relay_server.h"
#include "busdb/import_dialogs.h"
#include "busdb/import_environment.h"
#include "busdb/shared_records.h"
#include "cards/card_event.h"
#include "cards/messages_page_card_state.h"
#include "diagnostics/parameter_diagnose.h"
#include "diagnostics/uds_callback_library.h"
#include "mainwindow/frame_dispatcher.h"
#include "shell/timer_source.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace velmar {

class ApplPortCommandSink;
class ApplPortLink;
class FrameDispatcher;
class FreedesktopNotifier;
class RelaySink;
class BoxLinkContext;
class MqttRelaySubscriber;
class ClassIdsObj;
class DiagnosticsRouter;
class ItemStateFull;
class ParameterCanObj;
class PreparedCardModel;
class SecondaryWindows;
class SeedKeyHelper;
class SeedKeyLink;

// What the main page's logic needs of its window; tests hand in fakes.
struct HomePageEnvironment {
    BoxLinkContext* boxLink = nullptr; // toasts and the box connect dialogs
    ImportDialogs* dialogs = nullptr;  // the import questions and overlays
    TimerSource* timers = &TimerSource::system();
    // Installs the window-close handler (initialisation step 7).
    std::function<void()> installCloseHandler;
    // Whether the page is still shown (rebuilds and restarts only then).
    std::function<bool()> isShown = [] { return true; };
    // Adjusts the new box link before it is used (tests: pauses, serial detection).
    std::function<void(ApplPort&)> preparePort;
    // The diagnostic editors' secondary windows; they end with their owner, which should outlive
    // the page's restarts. Null: the page keeps its own.
    SecondaryWindows* windows = nullptr;
    // The card model the start built ahead; null: the page builds its own.
    std::shared_ptr<PreparedCardModel> preparedCards;
};

// The main page's state (_MyHomePageState) without its widgets: it owns, for the page's life,
// the box link, the local relay server, the MQTT client's greeting, the loaded bus model, the
// receive side of the message cards and the page's streams (Qt signals), runs the ordered
// initialisation, loads the model (importing the demo database when there is none), and ends
// everything in dispose(). A restart is asked of the window through restartRequested(): the window
// then destroys the page and builds a new one.
class MyHomePageState : public QObject {
    Q_OBJECT
public:
    // What the page's main area shows.
    enum class MainArea {
        NoDatabase, // "please import DBC or LDF file"
        Welcome,    // no box link: "Press to Connect."
        Cards,      // the message cards
    };

    // How long the notice of a lost link stays.
    static constexpr int LOST_LINK_TOAST_MS = 10000;

    MyHomePageState(HomePageEnvironment environment, std::shared_ptr<ClassIdsObj> classIds,
                    QObject* parent = nullptr);
    ~MyHomePageState() override;

    // Initialisation in its order; the box link connects later, from getApplPort().
    void initState();
    // Loads the bus model; without one imports the demo database and restarts softly.
    void didChangeDependencies();
    // Saves what must survive, closes the streams, the box link and the relay server. Runs once.
    void dispose();

    // Connects the box link unless the instance is a relay subscriber or the box has answered.
    // Every run that ends with a link greets the box on it and hands it to the cards, so a link
    // made after the start or after the box went away reaches the cards without a restart.
    void getApplPort();
    MainArea mainArea() const;
    // The app bar's connection icon: with `autoconnectBo` on, an open link was made from the
    // settings and a tap leaves it alone; it connects only while no link is open.
    void connectIconTapped();
    // Whether "REDAVIRAVUDEDUV" and the date went to the box on its current link.
    bool greetingSent() const { return _greetingSent; }
    void getdiagnoseid();
    void initServer();
    // Hard: saves the layout or waits 2 s, "RESET_COMMAND", 1 s, RTS pulse on serial. Then (also
    // for a soft restart) asks the window to rebuild.
    void restartAppl(bool hard);
    // The window-close question was answered "Yes": stores the window size and the layout.
    void closeConfirmed();

    // The user's imports and the database chooser's follow-up (from the page's menu).
    void importDbc();
    void importLdf();
    // What an import started by the page (a menu entry or a dropped file) works with. Its
    // commands reach the box only after the link's greeting.
    ImportEnvironment importEnvironment();

    // Before the database chooser opens: a changed layout belongs to the database shown and is
    // saved into it now, as choosing another one replaces the layout settings. A failure is told
    // at once (layoutNotSaved).
    void saveLayoutBeforeChoosing();
    // Before the settings page opens: its bus variant moves the layout settings to the other
    // variant's database, so a changed layout is saved into the database shown first. A failure
    // is told at once (layoutNotSaved).
    void saveLayoutBeforeSettings();
    // The database chooser returned a name (now the selected one): its stored configuration goes
    // to the box with the current channel, its settings are stored, and the page is built anew
    // around its model (soft restart).
    void databaseChosen();
    // A user's import stored, selected and sent a new database: the page is built anew around
    // its model (soft restart) and then tells the user.
    void databaseImported();

    void setWindowSize(double width, double height);

    // The menu's "CAN/LIN Simulation" after the variant dialog answered `variant`: without a port
    // object the toast "VelmarBox is not connected"; otherwise a changed layout is saved into the
    // database of the variant left, "CAN/LIN" := variant, "SET_VARIANT" with "C" or "L" to the
    // box, then a hard restart. A save that fails is told, and the variant stays.
    void changeBusVariant(const QString& variant);
    // The channel dialog's choice, stored at once as CAN_CHANNEL. On the CAN variant the layout
    // settings are kept per channel: a changed layout is saved from the channel left first, and
    // the new channel's settings then take the database's lists, as the next start would. A save
    // that fails is told, and the channel stays (false).
    bool switchChannel(const QString& channel);
    // Whether the box has greeted (reported its version) on the current link: the page's one link
    // state, cleared whenever the link is lost.
    bool boxGreeted() const;
    // The app bar's figures: frames of the watched identifier, the bus load and the watched
    // identifier (-1: none).
    qint64 frameCounter() const;
    double busLoadPercent() const;
    qint64 notificationId() const;

    // Owned objects and settings copies.
    ApplPort* applPort() const { return _applPort; }
    Server* relayServer() const { return _relayServer; }
    MqttClient* mqttConnection() const { return _mqttConnection; }
    const std::shared_ptr<const ParameterCanObj>& parameter() const { return _parameter; }
    const std::optional<QStringList>& udsServices() const { return _udsServices; }
    const nlohmann::ordered_json& applCanSignalsValues() const { return _applCanSignalsValues; }
    int watchedId() const { return _watchedId; }
    const QString& sendPrefix() const { return _sendPrefix; }
    const QString& channelS() const { return _channelS; }
    const QString& therme() const { return _therme; }
    int connectionType() const { return _connectionType; }
    // The connection type a settings import stored; the page is drawn again with it (the box
    // link itself changes with the next start).
    void setConnectionType(int connectionType);
    int iconBarCount() const { return _iconBarCount; }
    const QDateTime& timeSpanClass() const { return _timeSpanClass; }
    bool isRelaySubscriber() const;
    // The box information and the box mode the box last reported (empty and 0 before).
    ListAdapterVelmarBox boxInfo() const;
    // The last NFC report (empty before one): the dispatcher fills it from the box's status word
    // and the trace sheet keeps it up to date from the NFC records it receives.
    ListAdapterZivInfoProfilString nfcProfile() const;
    void keepNfcProfile(const QString& timeStamp, const QString& uid);
    int boxModeIndex() const;
    // The receive side of the message cards; made once a model is loaded and the box link has
    // had its first connection attempt (at once for a relay subscriber).
    MessagesPageCardState* cards() const { return _cards; }
    // What the card area shows and writes to, once the cards have started.
    std::shared_ptr<const CardModel> cardModel() const { return _cardModel; }
    BoxPortLink* boxPortLink() const;
    // The frame dispatcher that takes the card events; made with the cards.
    FrameDispatcher* dispatcher() const { return _dispatcher; }
    // Diagnostics: the routing of responses (made with the dispatcher), the services tree (made
    // with the cards), the parameter memory the editors share and the secondary windows.
    DiagnosticsRouter* diagnosticsRouter() const { return _router; }
    ItemStateFull* servicesTree() const { return _servicesTree.get(); }
    DiagnoseInstance& diagnose() { return _diagnose; }
    SecondaryWindows& secondaryWindows() const { return *_windows; }
    // Writes one command of a diagnostic editor to the box; false without a box link.
    bool sendBoxCommand(const QString& command);
    bool boxSilent() const { return _boxSilent; }
    bool streamsClosed() const { return _streamsClosed; }
    bool disposed() const { return _disposed; }

signals:
    // The page's streams; dispose() closes all but the last two.
    void cardEvent(const velmar::CardEvent& event);
    void liveRecord(const QStringList& record);
    void liveFrame(const velmar::LiveFrame& frame);
    void udsResponse(const velmar::CardEvent& response);
    void protocolData(const velmar::CardEvent& data);
    void diagnoseResponse(const QString& text);
    void sheetSize(double size);
    void switchState(const QList<qint64>& state);
    void idOut(const QString& key);
    // The card editor's copy for the trace's transmit panel.
    void transmitPanelFilled(const QString& idText, const QString& dataText);

    // Asks the window to draw the page again.
    void rebuildRequested();
    // The box's frames changed what the page shows (signal icons, bus load, the box's status):
    // many times a second on a loaded bus, so the window draws it once per frame tick.
    void liveChanged();
    // A restart is under way: the page is rebuilt once the box has been reset (a hard restart
    // waits for it) and restartRequested() comes.
    void restartBegun();
    // Asks the window to rebuild the whole interface (the page is destroyed).
    void restartRequested();
    // A notice that the interface shows once the restart asked for next has built it anew.
    void noticeAfterRestart(const QString& text);
    // The layout settings hold changes that the last save could not write into the selected
    // database's file (the text names the file and the reason): at the start, and when the save
    // before the database chooser failed.
    void layoutNotSaved(const QString& text);
    // A toast for `milliseconds` (3 s unless a sender says otherwise).
    void toastRequested(const QString& text, int milliseconds = 3000);
    void messageRequested(const QString& title, const QString& text);
    // The dispatcher's snack bars; each replaces or removes only the bar of its own source.
    void snackBarRequested(const velmar::SnackBarNotice& bar);
    void snackBarRemoved(velmar::SnackBarNotice::Source source);
    // The cards' coloured snack bars (the seed/key step's notices).
    void colouredSnackBarRequested(const QString& text, quint32 argb);
    // A diagnostic response as HEX/ASCII text, with the action "copy".
    void copySnackBarRequested(const QString& text);
    // Banners at the top of the window: information (the box's standalone mode) and errors
    // (a refused MQTT connection).
    void infoBannerRequested(const QString& text);
    void errorBannerRequested(const QString& text);
    // The receive side of the cards runs: the card area can be shown.
    void cardsStarted();

private:
    void readUdsServices();
    void readWatchedId();
    void watchReachability();
    void startMqtt();
    void reportRefusedMqtt();
    void watchPublisher(MqttClient& client);
    void importDemoDatabase();
    void demoImportEnded(bool imported);
    void getSignalComments();
    void startCards();
    void linkMade();
    void linkLost();
    // Tells the user what is wrong with the open link (a snack bar until records come again).
    void reportLinkTrouble(MessagesPageCardState::LinkTrouble trouble);
    // The box's address and port, or its serial port, as the notices name it.
    QString boxLinkName() const;
    void greetBox();
    void greetLink();
    void startDispatcher(std::shared_ptr<const CardModel> model);
    void startRouter();
    void startDiagnostics();
    void saveLayoutIfChanged();
    // Saves a changed layout before the user leaves its database, variant or channel; a failure
    // is told with `consequence` after it and answers false. Nothing is saved where this page no
    // longer saves (layoutAtHome).
    bool saveLayoutBeforeLeaving(const QString& consequence);
    // The channel moved while this page goes on: its settings take the database's lists and the
    // page's saves go to them.
    void takeChannelLayout();
    // Whether the layout settings still go where this page's model and layout came from.
    bool layoutAtHome() const;
    int loadedMessageCount() const;
    QObject* startImport(bool lin, ImportEnvironment environment);

    HomePageEnvironment _env;
    std::shared_ptr<ClassIdsObj> _classIds;

    QPointer<ApplPort> _applPort;
    QPointer<Server> _relayServer;
    QPointer<MqttClient> _mqttConnection;
    std::shared_ptr<const ParameterCanObj> _parameter;
    std::optional<QStringList> _udsServices;
    nlohmann::ordered_json _applCanSignalsValues;
    QPointer<QObject> _import;
    std::unique_ptr<ApplPortLink> _portLink;
    std::unique_ptr<MqttRelaySubscriber> _mqttRelay;
    QPointer<MessagesPageCardState> _cards;
    std::shared_ptr<const CardModel> _cardModel;
    std::unique_ptr<ApplPortCommandSink> _commandSink;
    std::vector<std::unique_ptr<RelaySink>> _relaySinks;
    std::unique_ptr<FreedesktopNotifier> _notifier;
    FrameDispatcher* _dispatcher = nullptr;
    DiagnoseInstance _diagnose;
    UdsCallbackLibrary _userLibrary;
    SeedKeyHelper* _seedKey = nullptr;
    std::unique_ptr<SeedKeyLink> _seedKeyLink;
    SecondaryWindows* _windows = nullptr;
    DiagnosticsRouter* _router = nullptr;
    std::unique_ptr<ItemStateFull> _servicesTree;
    bool _boxSilent = false;
    bool _storedValueTables = false; // the value tables came from the stored database
    bool _connectAttempted = false;
    bool _connecting = false;
    bool _greetingSent = false; // once per link: a new link is a box that waits for it again
    QString _inputError;        // the serial line's failure, shown with the lost link
    QString _linkName;          // where the current or last link went (boxLinkName())
    // The last notice about the link; shown again over the page a restart builds, as a restart
    // that follows a loss or a silence would otherwise take it away.
    QString _linkNotice;

    QString _therme;
    bool _mqttEnabled = false;
    QString _mqttVariant = QStringLiteral("Publish");
    bool _localServerEnabled = false;
    QString _localServerVariant = QStringLiteral("Publish");
    int _connectionType = 0;
    QString _channelS;
    int _iconBarCount = 6;
    int _watchedId = -1;
    QString _sendPrefix;
    QDateTime _timeSpanClass;
    QDateTime _timeSpanClass2;
    double _windowWidth = 100;
    double _windowHeight = 500;

    bool _streamsClosed = false;
    bool _disposed = false;
    bool _restarting = false;
    // The hard restart or the window's close saved the layout for the page's end: dispose does
    // not try again (after a failure it would only fail again).
    bool _layoutSavedForEnd = false;
    // The selected database is no longer the loaded model's: the page's layout is not saved
    // into it.
    bool _selectionReplaced = false;
    // Where the layout settings are saved: the selected database's file and the settings' prefix
    // of the variant and channel.
    struct LayoutHome {
        std::optional<QString> file;
        QString prefix;
        static LayoutHome current();
        bool operator==(const LayoutHome&) const = default;
    };
    // Where they went when the model was loaded. A switch of the variant (the settings page, the
    // box) sends them to another database, whose file this page's model and settings do not fit:
    // the page then saves nothing there.
    std::optional<LayoutHome> _layoutHome;
};

} // namespace velmar
