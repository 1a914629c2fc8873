// The main page state's start in its order, its restarts and its end.

#include "mainwindow/my_home_page_state.h"

#include "boxlink/appl_port.h"
#include "boxlink/box_command_sink.h"
#include "boxlink/box_link_keys.h"
#include "boxlink/relay_server.h"
#include "busdb/busdb_keys.h"
#include "busdb/class_ids_obj.h"
#include "busdb/database_registry.h"
#include "busdb/import_keys.h"
#include "busdb/layout_file_sync.h"
#include "busdb/parameter_can_obj.h"
#include "cards/appl_port_link.h"
#include "cards/messages_page_card_state.h"
#include "cards/mqtt_relay_subscriber.h"
#include "diagnostics/diagnose_service_tree.h"
#include "diagnostics/secondary_windows.h"
#include "diagnostics/seed_key_helper.h"
#include "mainwindow/diagnostics_router.h"
#include "mainwindow/frame_dispatcher.h"
#include "mainwindow/home_page_keys.h"
#include "mainwindow/home_page_prefs.h"
#include "mainwindow/relay_sinks.h"
#include "mainwindow/seed_key_link.h"
#include "platform/freedesktop_notifier.h"
#include "shell/theme_settings.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkInformation>

namespace velmar {

using namespace std::chrono_literals;
using namespace home_prefs;

MyHomePageState::MyHomePageState(HomePageEnvironment environment,
                                 std::shared_ptr<ClassIdsObj> classIds, QObject* parent)
    : QObject(parent), _env(std::move(environment)), _classIds(std::move(classIds)),
      _seedKey(new SeedKeyHelper(this)),
      _windows(_env.windows ? _env.windows : new SecondaryWindows({}, this)) {
    // Later code uses _classIds without a null check, so a page started without a shared object
    // gets its own.
    if (!_classIds)
        _classIds = std::make_shared<ClassIdsObj>();
}

// dispose() returns at once when it ran before, so an explicit dispose() may precede destruction.
MyHomePageState::~MyHomePageState() {
    dispose();
}

// Runs the start steps in their numbered order. It has to come before didChangeDependencies(),
// which uses the port created here without a null check. A layout that cannot be read is logged,
// and the start goes on with the remaining steps.
void MyHomePageState::initState() {
    readUdsServices(); // 1
    // 2, 3: window messages of secondary windows and the firmware file watcher belong to the
    // main window's code.
    readWatchedId(); // 4
    try {            // 5
        LayoutFileSync::initSettingTofile(_classIds.get());
    } catch (const std::exception& error) {
        console(QStringLiteral("Reading the layout failed: ") + QString::fromUtf8(error.what()));
    }
    // A layout that an earlier save could not write stays as set (the copy above left it).
    if (const std::optional<QString> failure = LayoutFileSync::unsavedLayoutFailure())
        emit layoutNotSaved(*failure + QStringLiteral(" It stays as you set it and is saved "
                                                      "again at the next restart or close."));
    // 6: the application's data files are installed by the settings page's code.
    if (_env.installCloseHandler) // 7
        _env.installCloseHandler();
    _therme = ThemeSettings::currentThemeName(); // 8
    _mqttEnabled = flag(home_keys::MQTT_SERVER_ENABLE, false);
    _mqttVariant = text(home_keys::MQTT_SERVER_VARIANT, key(home_keys::PUBLISH));
    _localServerVariant = text(home_keys::LOCAL_SERVER_VARIANT, key(home_keys::PUBLISH));
    _localServerEnabled = flag(home_keys::LOCAL_SERVER_ENABLE, true);
    // With neither setting stored, the defaults (enabled, publishing) start the server.
    if (_localServerEnabled && _localServerVariant == QLatin1String(home_keys::PUBLISH))
        initServer();                                                              // 9
    _connectionType = PrefService::getInt(key(keys::CONNECTION_TYPE)).value_or(0); // 10
    _applPort = new ApplPort(*_env.boxLink, _connectionType, this);                // 11
    if (_env.preparePort)
        _env.preparePort(*_applPort);
    connect(_applPort, &ApplPort::linkLost, this, &MyHomePageState::linkLost);
    connect(_applPort, &ApplPort::inputFailed, this, [this](const QString& error) {
        _inputError = QStringLiteral("Serial buffer: ") + error;
    });
    // 12: the window calls getApplPort() once its first frame is drawn.
    _channelS = text(CAN_LIN, QString()) == QLatin1String(CAN_VARIANT) // 13
                    ? text(CAN_CHANNEL, key(CHANNEL0))
                    : key(CHANNEL0);
    _iconBarCount = PrefService::getInt(key(home_keys::numberOfIconBar)).value_or(6); // 14
    getdiagnoseid();                                                                  // 15
    watchReachability();                                                              // 16
    // 17: a fixed local midnight; only the time of day derived from it is shown.
    _timeSpanClass = QDateTime(QDate(2000, 1, 1), QTime(0, 0));
    _timeSpanClass2 = _timeSpanClass;
    startMqtt();                                                                      // 18
    connect(this, &MyHomePageState::cardEvent, this, [this](const CardEvent& event) { // 19
        if (_dispatcher)
            _dispatcher->onDataMessageCardToHomeWidget(event);
    });
    // 20: the icon pages' scroll controllers belong to the page's widgets.
}

// The list is taken over whole or not at all: a missing file, a document that is no object, or one
// entry that is no string leaves _udsServices as it was. A list ["A", 5] therefore changes
// nothing.
void MyHomePageState::readUdsServices() {
    const QString path = text(home_keys::UDS_APPL_DLL_CONFIG_LOCAL_PATH, QString());
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    const QJsonValue list = document.object().value(QLatin1String(home_keys::UDS_SERVICES));
    if (!document.isObject() || !list.isArray())
        return;
    QStringList services;
    for (const QJsonValue& entry : list.toArray()) {
        if (!entry.isString())
            return;
        services.append(entry.toString());
    }
    _udsServices = services;
}

// Both "0x1A0" and "1A0" give 416; empty text, text that is no hex number and values beyond int
// give -1.
void MyHomePageState::readWatchedId() {
    QString id = text(home_keys::NOTIFICATION_ID, QString());
    id.remove(QLatin1String("0x"));
    bool ok = false;
    const int value = id.toInt(&ok, 16);
    _watchedId = ok ? value : -1;
}

void MyHomePageState::watchReachability() {
    // Without a backend for this feature there is no reachability to watch, and the page goes
    // without the connection toasts.
    if (!QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability))
        return;
    connect(QNetworkInformation::instance(), &QNetworkInformation::reachabilityChanged, this,
            [this](QNetworkInformation::Reachability reachability) {
                if (!_env.isShown())
                    return;
                if (reachability == QNetworkInformation::Reachability::Online)
                    emit toastRequested(QStringLiteral("Data connection is available."));
                else if (reachability == QNetworkInformation::Reachability::Disconnected)
                    emit toastRequested(QStringLiteral("You are disconnected from the internet."));
            });
}

// A missing database decides first, even with a live link; a page that subscribes to a relay shows
// cards without a port.
MyHomePageState::MainArea MyHomePageState::mainArea() const {
    if (!_parameter)
        return MainArea::NoDatabase;
    if (isRelaySubscriber() || (_applPort && _applPort->hasLink()))
        return MainArea::Cards;
    return MainArea::Welcome;
}

// On LIN the send command carries no channel; on CAN the stored channel, or CHANNEL0 when unset,
// is appended. The prefix follows a change of bus or channel only when this runs again.
void MyHomePageState::getdiagnoseid() {
    if (text(CAN_LIN, QString()) == QLatin1String(LIN_VARIANT))
        _sendPrefix = key(home_keys::SEND_LIN_MESSAGE);
    else
        _sendPrefix = key(home_keys::SEND_MESSAGE) + text(CAN_CHANNEL, key(CHANNEL0));
}

// Brings the loaded database onto the page and may run more than once: a null result keeps the
// model already held. Signal comments, cards and greeting follow only when there is a model;
// otherwise the demo import is started instead.
void MyHomePageState::didChangeDependencies() {
    _therme = ThemeSettings::currentThemeName();
    std::shared_ptr<const ParameterCanObj> model;
    try {
        // The start-up's pre-load may hold the model already.
        model = _classIds->parameter ? _classIds->parameter : _classIds->getParameter();
    } catch (const std::exception& error) {
        // A stored database that cannot be read is reported; no demo replaces it.
        emit messageRequested(QStringLiteral("Database"), QString::fromUtf8(error.what()));
        return;
    }
    if (model)
        _parameter = model;
    // Remembered once, with the first model, as the place its layout belongs to; layoutAtHome()
    // compares later selections with it.
    if (_parameter && !_layoutHome)
        _layoutHome = LayoutHome::current();
    emit rebuildRequested();
    if (!_parameter)
        return importDemoDatabase();
    getSignalComments();
    if (isRelaySubscriber() || _connectAttempted || _applPort->hasLink())
        startCards();
    greetBox();
}

// -1 tells a missing model from a loaded database with zero messages.
int MyHomePageState::loadedMessageCount() const {
    return _parameter ? int(_parameter->messageCount()) : -1;
}

MyHomePageState::LayoutHome MyHomePageState::LayoutHome::current() {
    return {DatabaseRegistry(DatabaseRegistry::forLayout()).selectedFilePath(),
            LayoutFileSync::settingPrefix()};
}

// Guards both save methods: once another file or settings prefix is selected, the layout of the
// loaded model must not be written to the new selection.
bool MyHomePageState::layoutAtHome() const {
    // Before a model is loaded nothing is written anyway (saveChangedLayout only clears the flag).
    return !_selectionReplaced && (!_layoutHome || *_layoutHome == LayoutHome::current());
}

void MyHomePageState::saveLayoutIfChanged() {
    if (!layoutAtHome())
        return;
    // A failure keeps the changes waiting; the next page tells the user (initState).
    if (const std::optional<QString> failure =
            LayoutFileSync::saveChangedLayout(loadedMessageCount()))
        console(*failure);
}

// Returns false only when a write was tried and failed, with `consequence` appended to the
// message. A layout that is not at home counts as true, since nothing is written for it.
bool MyHomePageState::saveLayoutBeforeLeaving(const QString& consequence) {
    if (!layoutAtHome())
        return true;
    if (const std::optional<QString> failure =
            LayoutFileSync::saveChangedLayout(loadedMessageCount())) {
        console(*failure);
        emit layoutNotSaved(*failure + consequence);
        return false;
    }
    return true;
}

// Only records the type and does not touch the port; restartAppl() uses the value to choose
// between setrts() and a plain rebuild.
void MyHomePageState::setConnectionType(int connectionType) {
    _connectionType = connectionType;
    if (_env.isShown())
        emit rebuildRequested();
}

void MyHomePageState::setWindowSize(double width, double height) {
    _windowWidth = width;
    _windowHeight = height;
}

// A soft restart only stores the window size and asks for a rebuild. A hard one first saves a
// changed layout, or waits 2000 ms when no change is pending, then sends RESET_COMMAND and waits
// another 1000 ms before the rebuild. _restarting blocks further calls until the rebuild step has
// run.
void MyHomePageState::restartAppl(bool hard) {
    if (_restarting || _disposed)
        return;
    _restarting = true;
    emit restartBegun();
    PrefService::setDouble(key(home_keys::contextwidth), _windowWidth);
    PrefService::setDouble(key(home_keys::contextHeigth), _windowHeight);
    // Captured by value, because on the hard path it can run from a timer or setrts() after this
    // method has returned.
    const auto rebuild = [this, hard] {
        // A box that went silent or away restarts the page hard: the new page says so again.
        if (hard && !_linkNotice.isEmpty())
            emit noticeAfterRestart(_linkNotice);
        // The diagnostic parameter memory is cleared by the diagnostics' code with the rebuild.
        if (_env.isShown())
            emit restartRequested();
        // Released after the emit, so a restart requested from within restartRequested() is
        // ignored.
        _restarting = false;
    };
    if (!hard)
        return rebuild();
    const auto resetBox = [this, rebuild] {
        // With no port, or as a relay subscriber, the page sends no reset and rebuilds at once.
        if (!_applPort || isRelaySubscriber())
            return rebuild();
        _applPort->write(key(home_keys::RESET_COMMAND));
        _env.timers->singleShot(1000ms, this, [this, rebuild] {
            // Checked when the timer fires, so a connection type changed during the wait counts.
            if (_connectionType == 0 && _applPort)
                _applPort->setrts(rebuild);
            else
                rebuild();
        });
    };
    if (PrefService::getBool(key(CONFIG_CHANGER)).value_or(false)) {
        saveLayoutIfChanged();
        // dispose() skips its own save from here on, even when this one failed.
        _layoutSavedForEnd = true;
        resetBox();
    } else {
        _env.timers->singleShot(2000ms, this, resetBox);
    }
}

// Does the saving of a confirmed close ahead of dispose(), which then leaves the layout alone.
void MyHomePageState::closeConfirmed() {
    PrefService::setDouble(key(home_keys::contextwidth), _windowWidth);
    PrefService::setDouble(key(home_keys::contextHeigth), _windowHeight + 60);
    saveLayoutIfChanged();
    _layoutSavedForEnd = true;
}

// Ends the page's parts in dependency order: receivers are cut off first, then the users of the
// box link go, then the port, and the relay server last. Another order could let an object that is
// ending write to one already gone. A second call does nothing.
void MyHomePageState::dispose() {
    if (_disposed)
        return;
    _disposed = true;
    if (!_layoutSavedForEnd)
        saveLayoutIfChanged();
    // Closing a stream: nobody hears it any more.
    disconnect(this, &MyHomePageState::cardEvent, nullptr, nullptr);
    disconnect(this, &MyHomePageState::liveRecord, nullptr, nullptr);
    disconnect(this, &MyHomePageState::liveFrame, nullptr, nullptr);
    disconnect(this, &MyHomePageState::udsResponse, nullptr, nullptr);
    disconnect(this, &MyHomePageState::protocolData, nullptr, nullptr);
    disconnect(this, &MyHomePageState::diagnoseResponse, nullptr, nullptr);
    disconnect(this, &MyHomePageState::sheetSize, nullptr, nullptr);
    _streamsClosed = true;
    delete _import;
    if (_cards) {
        _cards->dispose();
        delete _cards;
    }
    // The seed/key program, the services tree and the router write through the box link: they end
    // before it.
    delete _seedKey;
    _seedKey = nullptr;
    _seedKeyLink.reset();
    _servicesTree.reset();
    delete _router;
    _router = nullptr;
    _portLink.reset();
    if (_dispatcher) {
        // Flushed while the relay sinks and the server still exist, since the steps below remove
        // both.
        _dispatcher->flushRelay();
        delete _dispatcher;
        _dispatcher = nullptr;
    }
    _relaySinks.clear();
    _commandSink.reset();
    if (_applPort) {
        // Closed only after the dispatcher, the port link and the command sink are gone.
        _applPort->close();
        delete _applPort;
    }
    if (_relayServer) {
        _relayServer->stop();
        delete _relayServer;
    }
}

} // namespace velmar
