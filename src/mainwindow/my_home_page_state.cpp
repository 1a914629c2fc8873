#include "mainwindow/my_home_page_state.h"

#include "boxlink/appl_port.h"
#include "boxlink/box_command_sink.h"
#include "boxlink/box_link_keys.h"
#include "boxlink/mqtt_client.h"
#include "boxlink/mqtt_client_appl.h"
#include "boxlink/mqtt_keys.h"
#include "boxlink/relay_server.h"
#include "boxlink/send_operations.h"
#include "busdb/busdb_keys.h"
#include "busdb/class_ids_obj.h"
#include "busdb/database_registry.h"
#include "busdb/dbc_import_flow.h"
#include "busdb/enciphered_json_file.h"
#include "busdb/import_keys.h"
#include "busdb/layout_file_sync.h"
#include "busdb/ldf_import_flow.h"
#include "busdb/parameter_can_obj.h"
#include "cards/appl_port_link.h"
#include "cards/card_model_builder.h"
#include "cards/messages_page_card_state.h"
#include "cards/mqtt_relay_subscriber.h"
#include "diagnostics/diagnose_service_tree.h"
#include "diagnostics/secondary_windows.h"
#include "diagnostics/seed_key_helper.h"
#include "mainwindow/app_bar_actions.h"
#include "mainwindow/configuration_resender.h"
#include "mainwindow/diagnostics_router.h"
#include "mainwindow/frame_dispatcher.h"
#include "mainwindow/home_page_keys.h"
#include "mainwindow/relay_sinks.h"
#include "mainwindow/seed_key_link.h"
#include "platform/freedesktop_notifier.h"
#include "shell/pref_service.h"
#include "shell/theme_settings.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkInformation>
#include <QTextStream>

#include <array>

namespace velmar {

namespace {

using namespace std::chrono_literals;

QString key(const char* name) {
    return QString::fromLatin1(name);
}

bool flag(const char* name, bool fallback) {
    return PrefService::getBool(key(name)).value_or(fallback);
}

QString text(const char* name, const QString& fallback) {
    return PrefService::getString(key(name)).value_or(fallback);
}

void console(const QString& line) {
    QTextStream(stdout) << line << Qt::endl;
}

} // namespace

MyHomePageState::MyHomePageState(HomePageEnvironment environment,
                                 std::shared_ptr<ClassIdsObj> classIds, QObject* parent)
    : QObject(parent), _env(std::move(environment)), _classIds(std::move(classIds)),
      _seedKey(new SeedKeyHelper(this)),
      _windows(_env.windows ? _env.windows : new SecondaryWindows({}, this)) {
    if (!_classIds)
        _classIds = std::make_shared<ClassIdsObj>();
}

MyHomePageState::~MyHomePageState() {
    dispose();
}

void MyHomePageState::initState() {
    readUdsServices(); // 1
    // 2, 3: window messages of secondary windows and the firmware file watcher belong to the
    // main window's code.
    readWatchedId(); // 4
    try {            // 5
        LayoutFileSync::initSettingTofile();
    } catch (const std::exception& error) {
        console(QStringLiteral("Reading the layout failed: ") + QString::fromUtf8(error.what()));
    }
    // 6: the application's data files are installed by the settings page's code.
    if (_env.installCloseHandler) // 7
        _env.installCloseHandler();
    _therme = ThemeSettings::currentThemeName(); // 8
    _mqttEnabled = flag(home_keys::MQTT_SERVER_ENABLE, false);
    _mqttVariant = text(home_keys::MQTT_SERVER_VARIANT, key(home_keys::PUBLISH));
    _localServerVariant = text(home_keys::LOCAL_SERVER_VARIANT, key(home_keys::PUBLISH));
    _localServerEnabled = flag(home_keys::LOCAL_SERVER_ENABLE, true);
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

void MyHomePageState::readWatchedId() {
    QString id = text(home_keys::NOTIFICATION_ID, QString());
    id.remove(QLatin1String("0x"));
    bool ok = false;
    const int value = id.toInt(&ok, 16);
    _watchedId = ok ? value : -1;
}

void MyHomePageState::watchReachability() {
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

void MyHomePageState::startMqtt() {
    if (_mqttEnabled)
        reportRefusedMqtt();
    if (_mqttEnabled && _mqttVariant == QLatin1String(home_keys::PUBLISH)) {
        MqttClientAppl& appl = MqttClientAppl::client();
        connect(
            &appl, &MqttClientAppl::mqttMainTaskFinished, this,
            [this, &appl](bool connected) {
                if (!connected || !appl.myMqttClient())
                    return;
                _mqttConnection = appl.myMqttClient();
                _mqttConnection->publish(key(MQTT_GREETING));
            },
            Qt::SingleShotConnection);
        appl.mqttMainTask(_mqttVariant);
    } else if (isRelaySubscriber() && _env.isShown()) {
        emit rebuildRequested();
    }
}

void MyHomePageState::reportRefusedMqtt() {
    // Publisher and subscriber alike: a refused or failed connection is shown with its reason.
    MqttClientAppl& appl = MqttClientAppl::client();
    connect(&appl, &MqttClientAppl::mqttMainTaskFinished, this, [this, &appl](bool connected) {
        if (connected || _disposed)
            return;
        const MqttClient* client = appl.myMqttClient();
        const QString reason = client ? client->failureReason() : QString();
        // A password switches to TLS, which a plain broker drops without a word: say it was tried.
        const QString tls = client && client->usesTls()
                                ? QStringLiteral(" (over TLS, as a user name and password are set)")
                                : QString();
        emit errorBannerRequested(QStringLiteral("MQTT connection failed: ") +
                                  (reason.isEmpty() ? QStringLiteral("unknown error") : reason) +
                                  tls);
    });
}

ListAdapterVelmarBox MyHomePageState::boxInfo() const {
    return _dispatcher ? _dispatcher->boxStatus().boxInfo : ListAdapterVelmarBox{};
}

ListAdapterZivInfoProfilString MyHomePageState::nfcProfile() const {
    return _dispatcher ? _dispatcher->boxStatus().zivInfoProfil : ListAdapterZivInfoProfilString{};
}

void MyHomePageState::keepNfcProfile(const QString& timeStamp, const QString& uid) {
    if (_dispatcher)
        _dispatcher->boxStatus().zivInfoProfil = {timeStamp, uid};
}

int MyHomePageState::boxModeIndex() const {
    return _dispatcher ? _dispatcher->boxStatus().velmarBoxModeIndex : 0;
}

bool MyHomePageState::isRelaySubscriber() const {
    return (_mqttEnabled && _mqttVariant != QLatin1String(home_keys::PUBLISH)) ||
           (_localServerEnabled && _localServerVariant != QLatin1String(home_keys::PUBLISH));
}

void MyHomePageState::getApplPort() {
    if (_disposed || boxGreeted() || isRelaySubscriber() || !_applPort || _connecting)
        return;
    _connecting = true; // a second press while a dialog or a TCP attempt is open does nothing
    connect(
        _applPort, &ApplPort::connectFinished, this,
        [this] {
            _connecting = false;
            _connectAttempted = true;
            startCards();
            if (_applPort->hasLink())
                linkMade();
            if (_env.isShown())
                emit rebuildRequested();
        },
        Qt::SingleShotConnection);
    _applPort->connect();
}

void MyHomePageState::connectIconTapped() {
    if (flag(keys::autoconnectBo, false) && _applPort && _applPort->hasLink())
        return;
    getApplPort();
}

MyHomePageState::MainArea MyHomePageState::mainArea() const {
    if (!_parameter)
        return MainArea::NoDatabase;
    if (isRelaySubscriber() || (_applPort && _applPort->hasLink()))
        return MainArea::Cards;
    return MainArea::Welcome;
}

void MyHomePageState::linkMade() {
    // The cards wait for the new box's greeting before anything else it sends.
    if (_cards)
        _cards->onNewLink();
    _greetingSent = false;
    greetBox();
}

void MyHomePageState::greetBox() {
    if (_parameter)
        greetLink();
}

void MyHomePageState::greetLink() {
    // The box never speaks first and takes nothing before this text: it answers it with its own
    // greeting and version.
    if (_greetingSent || boxGreeted() || isRelaySubscriber() || !_applPort || !_applPort->hasLink())
        return;
    _greetingSent = true;
    _applPort->write(key(home_keys::APPL_GREETING) +
                     _env.timers->now().date().toString(QStringLiteral("yyyyMMdd")));
}

void MyHomePageState::linkLost() {
    if (_disposed)
        return;
    _greetingSent = false;
    if (_dispatcher)
        _dispatcher->boxStatus().boClientConnected = false;
    if (_cards)
        _cards->onLinkLost();
    // A failed serial line says why, before what the user can do about it.
    const QString lost = QStringLiteral("The connection to VelmarBox is lost. Press to Connect.");
    emit toastRequested(_inputError.isEmpty() ? lost : _inputError + QLatin1Char('\n') + lost);
    _inputError.clear();
    if (_env.isShown())
        emit rebuildRequested();
}

void MyHomePageState::getdiagnoseid() {
    if (text(CAN_LIN, QString()) == QLatin1String(LIN_VARIANT))
        _sendPrefix = key(home_keys::SEND_LIN_MESSAGE);
    else
        _sendPrefix = key(home_keys::SEND_MESSAGE) + text(CAN_CHANNEL, key(CHANNEL0));
}

void MyHomePageState::initServer() {
    _relayServer = new Server(this);
    if (!_relayServer->start())
        console(QStringLiteral("The local relay server did not start: ") +
                _relayServer->errorString());
}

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
    emit rebuildRequested();
    if (!_parameter)
        return importDemoDatabase();
    getSignalComments();
    if (isRelaySubscriber() || _connectAttempted || _applPort->hasLink())
        startCards();
    greetBox();
}

void MyHomePageState::startCards() {
    if (_cards || !_parameter || _disposed)
        return;
    const bool lin = text(CAN_LIN, QString()) == QLatin1String(LIN_VARIANT);
    CardServices services;
    // The port's link is taken even before it exists: a later link reaches the cards too.
    if (_applPort && !isRelaySubscriber()) {
        _portLink = std::make_unique<ApplPortLink>(*_applPort);
        services.boxPort = _portLink.get();
    }
    if (services.boxPort) {
        _seedKeyLink = std::make_unique<SeedKeyLink>(*_seedKey, services.boxPort);
        services.seedKey = _seedKeyLink.get();
    }
    _mqttRelay = std::make_unique<MqttRelaySubscriber>(MqttClientAppl::client());
    services.mqtt = _mqttRelay.get();
    services.boxSilent = &_boxSilent;
    services.loadSignalComments =
        [values = _storedValueTables
                      ? _applCanSignalsValues
                      : nlohmann::ordered_json()]() -> std::optional<SignalValueTables> {
        if (values.is_null() || !values.is_object())
            return std::nullopt;
        return SignalValueTables::fromJson(values);
    };
    _cardModel = buildCardModel(*_parameter, lin);
    startDispatcher(_cardModel);
    _cards = new MessagesPageCardState(_cardModel, std::move(services), this);
    connect(_cards, &MessagesPageCardState::cardEvent, this, &MyHomePageState::cardEvent);
    connect(this, &MyHomePageState::switchState, _cards, &MessagesPageCardState::onSwitchState);
    connect(this, &MyHomePageState::idOut, _cards, &MessagesPageCardState::onIdOut);
    connect(_cards, &MessagesPageCardState::toastRequested, this, &MyHomePageState::toastRequested);
    connect(_cards, &MessagesPageCardState::snackBarRequested, this,
            &MyHomePageState::colouredSnackBarRequested);
    connect(_seedKey, &SeedKeyHelper::errorNotice, this, [this](const QString& text) {
        emit colouredSnackBarRequested(text, MessagesPageCardState::SNACK_RED);
    });
    connect(_cards, &MessagesPageCardState::rebuildRequested, this,
            &MyHomePageState::rebuildRequested);
    // The box changed the bus variant: the interface is built anew for it.
    connect(_cards, &MessagesPageCardState::restartRequested, this, [this] { restartAppl(false); });
    startDiagnostics();
    _cards->start();
    emit cardsStarted();
}

BoxPortLink* MyHomePageState::boxPortLink() const {
    return _portLink.get();
}

void MyHomePageState::startDispatcher(std::shared_ptr<const CardModel> model) {
    DispatcherServices services;
    if (_applPort && !isRelaySubscriber()) {
        _commandSink = std::make_unique<ApplPortCommandSink>(*_applPort);
        services.boxPort = _commandSink.get();
    }
    if (_relayServer)
        _relaySinks.push_back(std::make_unique<ServerRelaySink>(*_relayServer));
    if (_mqttEnabled && _mqttVariant == QLatin1String(home_keys::PUBLISH))
        _relaySinks.push_back(std::make_unique<MqttRelaySink>(MqttClientAppl::client()));
    for (const auto& sink : _relaySinks)
        services.relaySinks.append(sink.get());
    _notifier = std::make_unique<FreedesktopNotifier>(QStringLiteral("Velmar"));
    services.notifier = _notifier.get();
    services.boxSilent = &_boxSilent;
    _dispatcher = new FrameDispatcher(std::move(model), std::move(services), this);
    connect(_dispatcher, &FrameDispatcher::liveRecord, this, &MyHomePageState::liveRecord);
    connect(_dispatcher, &FrameDispatcher::rebuildRequested, this,
            &MyHomePageState::rebuildRequested);
    connect(_dispatcher, &FrameDispatcher::restartRequested, this, &MyHomePageState::restartAppl);
    connect(_dispatcher, &FrameDispatcher::sheetSizeRequested, this, &MyHomePageState::sheetSize);
    connect(_dispatcher, &FrameDispatcher::snackBarRequested, this,
            &MyHomePageState::snackBarRequested);
    connect(_dispatcher, &FrameDispatcher::snackBarRemoved, this,
            &MyHomePageState::snackBarRemoved);

    _router = new DiagnosticsRouter(
        {&_diagnose, _commandSink.get(), _windows, &_userLibrary, _udsServices}, this);
    connect(_dispatcher, &FrameDispatcher::diagnosticFrame, _router,
            &DiagnosticsRouter::onDiagnosticFrame);
    connect(_dispatcher, &FrameDispatcher::protocolData, _router,
            &DiagnosticsRouter::onProtocolData);
    connect(_router, &DiagnosticsRouter::udsResponse, this, &MyHomePageState::udsResponse);
    connect(_router, &DiagnosticsRouter::protocolData, this, &MyHomePageState::protocolData);
    connect(_router, &DiagnosticsRouter::diagnoseResponse, this,
            &MyHomePageState::diagnoseResponse);
    connect(
        _router, &DiagnosticsRouter::toastRequested, this,
        [this](const QString& text, int seconds) { emit toastRequested(text, seconds * 1000); });
    connect(_router, &DiagnosticsRouter::snackRequested, this,
            &MyHomePageState::copySnackBarRequested);
    connect(_dispatcher, &FrameDispatcher::infoBannerRequested, this,
            &MyHomePageState::infoBannerRequested);
}

void MyHomePageState::startDiagnostics() {
    ItemStateFull::CommandWriter writer;
    if (_commandSink)
        writer = [sink = _commandSink.get()](const QByteArray& command) {
            sink->sendList(command);
        };
    _servicesTree = std::make_unique<ItemStateFull>(_parameter->dictionaryDiagnoseList, _diagnose,
                                                    std::move(writer));
    connect(
        _servicesTree.get(), &ItemStateFull::toastRequested, this,
        [this](const QString& text, int seconds) { emit toastRequested(text, seconds * 1000); });
    _servicesTree->initState();
    connect(this, &MyHomePageState::diagnoseResponse, _servicesTree.get(),
            &ItemStateFull::onResponse);
}

void MyHomePageState::changeBusVariant(const QString& variant) {
    if (!_applPort) {
        emit toastRequested(QStringLiteral("VelmarBox is not connected"));
        return;
    }
    PrefService::setString(key(CAN_LIN), variant);
    _applPort->write(setVariantCommand(variant));
    restartAppl(true);
}

bool MyHomePageState::boxGreeted() const {
    return _dispatcher && _dispatcher->boxStatus().boClientConnected;
}

qint64 MyHomePageState::frameCounter() const {
    return _dispatcher ? _dispatcher->frameCounter() : 0;
}

double MyHomePageState::busLoadPercent() const {
    return _dispatcher ? _dispatcher->busLoadPercent() : 0.0;
}

qint64 MyHomePageState::notificationId() const {
    return _dispatcher ? _dispatcher->notificationId() : _watchedId;
}

bool MyHomePageState::sendBoxCommand(const QString& command) {
    return _commandSink && _commandSink->sendList(command.toLatin1());
}

void MyHomePageState::databaseChosen() {
    if (const std::optional<QByteArray> message =
            ConfigurationResender::prepare(!_applPort.isNull()))
        sendListWithSocket(*message, _applPort.data());
    // The header names the selected database: the page shows its model, not the one it loaded.
    _selectionReplaced = true;
    restartAppl(false);
}

void MyHomePageState::databaseImported() {
    const QString name =
        DatabaseRegistry(DatabaseRegistry::forModelReader()).selected().value_or(QString());
    _selectionReplaced = true;
    emit noticeAfterRestart(QStringLiteral("Database %1 imported").arg(name));
    restartAppl(false);
}

ImportEnvironment MyHomePageState::importEnvironment() {
    ImportEnvironment environment;
    environment.dialogs = _env.dialogs;
    environment.timers = _env.timers;
    environment.loadedMessageCount = loadedMessageCount();
    environment.channelS = _channelS;
    // An import may end on a link the page has not greeted yet (the first start's demo import
    // while the box connects): the greeting goes first.
    environment.writeCommand = [self = QPointer(this), port = _applPort](const QString& command) {
        if (self)
            self->greetLink();
        return port && port->write(command);
    };
    environment.sendList = [self = QPointer(this), port = _applPort](const QByteArray& bytes) {
        if (self)
            self->greetLink();
        return sendListWithSocket(bytes, port.data());
    };
    environment.imported = [self = QPointer(this)] {
        if (self)
            self->databaseImported();
    };
    return environment;
}

QObject* MyHomePageState::startImport(bool lin, ImportEnvironment environment) {
    delete _import;
    if (lin)
        _import = new LdfImportFlow(std::move(environment), this);
    else
        _import = new DbcImportFlow(std::move(environment), this);
    return _import;
}

void MyHomePageState::importDemoDatabase() {
    // The demo import checks what it stored before it restarts (demoImportEnded).
    ImportEnvironment environment = importEnvironment();
    environment.imported = {};
    if (text(CAN_LIN, QString()) == QLatin1String(LIN_VARIANT)) {
        PrefService::setString(key(LDF_FILE_PATH), key(DEMO_LIN_ASSET));
        auto* flow = static_cast<LdfImportFlow*>(startImport(true, std::move(environment)));
        connect(flow, &LdfImportFlow::finished, this, &MyHomePageState::demoImportEnded);
        flow->load_default_ldf(key(DEMO_LIN_ASSET));
    } else {
        auto* flow = static_cast<DbcImportFlow*>(startImport(false, std::move(environment)));
        connect(flow, &DbcImportFlow::finished, this, &MyHomePageState::demoImportEnded);
        flow->importAsset(key(DEMO_CAN_ASSET));
    }
}

void MyHomePageState::demoImportEnded(bool imported) {
    // Restart only when the restarted page will find the database: otherwise every start would
    // import and restart again.
    QString problem;
    if (imported) {
        try {
            if (!ClassIdsObj().getParameter())
                problem = QStringLiteral("The imported demo database is not stored.");
        } catch (const std::exception& error) {
            problem = QString::fromUtf8(error.what());
        }
    } else {
        problem = QStringLiteral("The demo database could not be imported.");
    }
    if (!problem.isEmpty()) {
        emit messageRequested(QStringLiteral("Demo database"),
                              problem + QStringLiteral(" Please import a DBC or LDF file."));
        return;
    }
    restartAppl(false);
}

void MyHomePageState::importDbc() {
    auto* flow = static_cast<DbcImportFlow*>(startImport(false, importEnvironment()));
    flow->getDBCFilePath();
}

void MyHomePageState::importLdf() {
    auto* flow = static_cast<LdfImportFlow*>(startImport(true, importEnvironment()));
    const QString path = flow->getLinFilePath();
    if (!path.isEmpty())
        flow->parse_ldf(path);
}

void MyHomePageState::getSignalComments() {
    _applCanSignalsValues = nlohmann::ordered_json();
    const std::optional<QString> path =
        DatabaseRegistry(DatabaseRegistry::forLayout()).selectedFilePath();
    if (path && QFile::exists(*path)) {
        try {
            static constexpr std::array<std::string_view, 1> VALUE_TABLES{"Signals_Values_Map"};
            const nlohmann::ordered_json stored =
                EncipheredJsonFile::readMembers(*path, VALUE_TABLES);
            if (stored.contains("Signals_Values_Map"))
                _applCanSignalsValues = stored["Signals_Values_Map"];
        } catch (const std::exception& error) {
            console(QStringLiteral("Reading the value tables failed: ") +
                    QString::fromUtf8(error.what()));
        }
    }
    _storedValueTables = !_applCanSignalsValues.is_null();
    if (_applCanSignalsValues.is_null()) {
        for (int i = 0; i < 30; ++i)
            _applCanSignalsValues["signal" + std::to_string(i)][std::to_string(i)] = "no signal";
    }
}

int MyHomePageState::loadedMessageCount() const {
    return _parameter ? int(_parameter->messageCount()) : -1;
}

void MyHomePageState::saveLayoutIfChanged() {
    if (_selectionReplaced || !PrefService::getBool(key(CONFIG_CHANGER)).value_or(false))
        return;
    try {
        LayoutFileSync::saveSettingTofile(loadedMessageCount());
    } catch (const std::exception& error) {
        console(QStringLiteral("Saving the layout failed: ") + QString::fromUtf8(error.what()));
    }
    PrefService::setBool(key(CONFIG_CHANGER), false);
}

void MyHomePageState::setConnectionType(int connectionType) {
    _connectionType = connectionType;
    if (_env.isShown())
        emit rebuildRequested();
}

void MyHomePageState::setWindowSize(double width, double height) {
    _windowWidth = width;
    _windowHeight = height;
}

void MyHomePageState::restartAppl(bool hard) {
    if (_restarting || _disposed)
        return;
    _restarting = true;
    PrefService::setDouble(key(home_keys::contextwidth), _windowWidth);
    PrefService::setDouble(key(home_keys::contextHeigth), _windowHeight);
    const auto rebuild = [this] {
        // The diagnostic parameter memory is cleared by the diagnostics' code with the rebuild.
        if (_env.isShown())
            emit restartRequested();
        _restarting = false;
    };
    if (!hard)
        return rebuild();
    const auto resetBox = [this, rebuild] {
        if (!_applPort || isRelaySubscriber())
            return rebuild();
        _applPort->write(key(home_keys::RESET_COMMAND));
        _env.timers->singleShot(1000ms, this, [this, rebuild] {
            if (_connectionType == 0 && _applPort)
                _applPort->setrts(rebuild);
            else
                rebuild();
        });
    };
    if (PrefService::getBool(key(CONFIG_CHANGER)).value_or(false)) {
        saveLayoutIfChanged();
        resetBox();
    } else {
        _env.timers->singleShot(2000ms, this, resetBox);
    }
}

void MyHomePageState::closeConfirmed() {
    PrefService::setDouble(key(home_keys::contextwidth), _windowWidth);
    PrefService::setDouble(key(home_keys::contextHeigth), _windowHeight + 60);
    saveLayoutIfChanged();
}

void MyHomePageState::dispose() {
    if (_disposed)
        return;
    _disposed = true;
    saveLayoutIfChanged();
    // Closing a stream: nobody hears it any more.
    disconnect(this, &MyHomePageState::cardEvent, nullptr, nullptr);
    disconnect(this, &MyHomePageState::liveRecord, nullptr, nullptr);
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
        _dispatcher->flushRelay();
        delete _dispatcher;
        _dispatcher = nullptr;
    }
    _relaySinks.clear();
    _commandSink.reset();
    if (_applPort) {
        _applPort->close();
        delete _applPort;
    }
    if (_relayServer) {
        _relayServer->stop();
        delete _relayServer;
    }
}

} // namespace velmar
