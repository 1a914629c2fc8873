// The main page state's receive side: the message cards and the frame dispatcher.

#include "mainwindow/my_home_page_state.h"

#include "boxlink/box_command_sink.h"
#include "boxlink/mqtt_client_appl.h"
#include "busdb/busdb_keys.h"
#include "busdb/class_ids_obj.h"
#include "busdb/database_registry.h"
#include "busdb/enciphered_json_file.h"
#include "busdb/parameter_can_obj.h"
#include "busdb/signal_value_tables.h"
#include "cards/appl_port_link.h"
#include "cards/card_model_builder.h"
#include "cards/messages_page_card_state.h"
#include "cards/mqtt_relay_subscriber.h"
#include "diagnostics/seed_key_helper.h"
#include "mainwindow/frame_dispatcher.h"
#include "mainwindow/home_page_keys.h"
#include "mainwindow/home_page_prefs.h"
#include "mainwindow/prepared_card_model.h"
#include "mainwindow/relay_sinks.h"
#include "mainwindow/seed_key_link.h"
#include "platform/freedesktop_notifier.h"

#include <QFile>
#include <array>

namespace velmar {

using namespace home_prefs;

// Builds the receive side once per page: a second call, a call without a loaded model or one after
// dispose() returns at once. The service objects come first, then the model, the dispatcher, the
// cards and their connections, and the cards start last.
void MyHomePageState::startCards() {
    if (_cards || !_parameter || _disposed)
        return;
    const bool lin = text(CAN_LIN, QString()) == QLatin1String(LIN_VARIANT);
    CardServices services;
    // The port's link is taken even before it exists: a later link reaches the cards too.
    if (_applPort && !isRelaySubscriber()) {
        // The page owns this link and the cards get only a plain pointer. For a relay subscriber,
        // or without a port object, `services.boxPort` stays null.
        _portLink = std::make_unique<ApplPortLink>(*_applPort);
        services.boxPort = _portLink.get();
    }
    // The seed/key step is tied to the box port, so without one the cards get no seed/key service.
    // `_seedKey` is dereferenced here and must be set before this point.
    if (services.boxPort) {
        _seedKeyLink = std::make_unique<SeedKeyLink>(*_seedKey, services.boxPort);
        services.seedKey = _seedKeyLink.get();
    }
    _mqttRelay = std::make_unique<MqttRelaySubscriber>(MqttClientAppl::client());
    services.mqtt = _mqttRelay.get();
    // The cards and the dispatcher get the address of the same flag, so both work on one view of
    // whether the box is silent.
    services.boxSilent = &_boxSilent;
    services.timers = _env.timers;
    // Made here rather than copying the stored tables' JSON into the loader: the cards load
    // them once, as they start below.
    std::optional<SignalValueTables> valueTables;
    // The "no signal" placeholders from getSignalComments() are a JSON object too, so the type
    // check alone would let them through; the flag admits only tables read from the database.
    if (_storedValueTables && _applCanSignalsValues.is_object())
        valueTables = SignalValueTables::fromJson(_applCanSignalsValues);
    // The lambda owns the tables and returns a copy on each call, or an empty optional when none
    // were stored.
    services.loadSignalComments = [valueTables = std::move(valueTables)] { return valueTables; };
    // A null answer from take() is normal and leads to building the model here from the same
    // parameters and bus variant.
    _cardModel = _env.preparedCards ? _env.preparedCards->take(*_parameter, lin) : nullptr;
    if (!_cardModel)
        _cardModel = buildCardModel(*_parameter, lin);
    startDispatcher(_cardModel);
    _cards = new MessagesPageCardState(_cardModel, std::move(services), this);
    connect(_cards, &MessagesPageCardState::cardEvent, this, &MyHomePageState::cardEvent);
    connect(this, &MyHomePageState::switchState, _cards, &MessagesPageCardState::onSwitchState);
    connect(this, &MyHomePageState::idOut, _cards, &MessagesPageCardState::onIdOut);
    connect(_cards, &MessagesPageCardState::toastRequested, this, &MyHomePageState::toastRequested);
    connect(_cards, &MessagesPageCardState::snackBarRequested, this,
            &MyHomePageState::colouredSnackBarRequested);
    // The helper's notice carries only text, so the colour is added here before it goes out
    // through the same signal as the cards' own bars.
    connect(_seedKey, &SeedKeyHelper::errorNotice, this, [this](const QString& text) {
        emit colouredSnackBarRequested(text, MessagesPageCardState::SNACK_RED);
    });
    connect(_cards, &MessagesPageCardState::rebuildRequested, this, &MyHomePageState::liveChanged);
    connect(_cards, &MessagesPageCardState::linkTroubleChanged, this,
            &MyHomePageState::reportLinkTrouble);
    // The box changed the bus variant: the interface is built anew for it.
    connect(_cards, &MessagesPageCardState::restartRequested, this, [this] { restartAppl(false); });
    startDiagnostics();
    // Starting comes after all the connections above, so that signals emitted during the start
    // already have their receivers.
    _cards->start();
    emit cardsStarted();
}

// Null until startCards() has made the link, and it stays null for a relay subscriber or without a
// port object. The page keeps ownership.
BoxPortLink* MyHomePageState::boxPortLink() const {
    return _portLink.get();
}

// Leaves `_applCanSignalsValues` non-null in every case, with either the stored tables or
// placeholders. startCards() reads the result, so this has to run before it.
void MyHomePageState::getSignalComments() {
    _applCanSignalsValues = nlohmann::ordered_json();
    const std::optional<QString> path =
        DatabaseRegistry(DatabaseRegistry::forLayout()).selectedFilePath();
    if (path && QFile::exists(*path)) {
        try {
            static constexpr std::array<std::string_view, 1> VALUE_TABLES{
                SignalValueTables::STORED_MEMBER};
            // The start-up's pre-load may have read them beside the model.
            nlohmann::ordered_json stored = _classIds->takeStoredMembers(*path, VALUE_TABLES)
                                                .value_or(nlohmann::ordered_json());
            // Null means that nothing was read ahead for this path; only then is the file itself
            // read, and only for the one member needed.
            if (stored.is_null())
                stored = EncipheredJsonFile::readMembers(*path, VALUE_TABLES);
            const std::string member(SignalValueTables::STORED_MEMBER);
            // The check comes before the access because operator[] on a non-const JSON object
            // would insert a missing member as null.
            if (stored.contains(member))
                _applCanSignalsValues = std::move(stored[member]);
        } catch (const std::exception& error) {
            // A failed read is only logged: the tables are still null here, so the placeholders
            // below take over.
            console(QStringLiteral("Reading the value tables failed: ") +
                    QString::fromUtf8(error.what()));
        }
    }
    // Has to be set before the placeholders are filled in, otherwise they would count as stored
    // tables.
    _storedValueTables = !_applCanSignalsValues.is_null();
    if (_applCanSignalsValues.is_null()) {
        // The first write turns the null value into an object. For i = 0 it gives "signal0": {"0":
        // "no signal"}, and the last entry is "signal29" with the key "29".
        for (int i = 0; i < 30; ++i)
            _applCanSignalsValues["signal" + std::to_string(i)][std::to_string(i)] = "no signal";
    }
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
    // `_relaySinks` keeps ownership and the dispatcher gets plain pointers. With a local server
    // and MQTT publishing both on, the list holds two sinks, the server's first; with neither it
    // is empty.
    for (const auto& sink : _relaySinks)
        services.relaySinks.append(sink.get());
    _notifier = std::make_unique<FreedesktopNotifier>(QStringLiteral("Velmar"));
    services.notifier = _notifier.get();
    services.boxSilent = &_boxSilent;
    _dispatcher = new FrameDispatcher(std::move(model), std::move(services), this);
    connect(_dispatcher, &FrameDispatcher::liveRecord, this, &MyHomePageState::liveRecord);
    connect(_dispatcher, &FrameDispatcher::liveFrame, this, &MyHomePageState::liveFrame);
    connect(_dispatcher, &FrameDispatcher::rebuildRequested, this, &MyHomePageState::liveChanged);
    // The signal's own argument decides between a hard and a soft restart, whereas the cards'
    // restart request is always soft.
    connect(_dispatcher, &FrameDispatcher::restartRequested, this, &MyHomePageState::restartAppl);
    connect(_dispatcher, &FrameDispatcher::sheetSizeRequested, this, &MyHomePageState::sheetSize);
    connect(_dispatcher, &FrameDispatcher::snackBarRequested, this,
            &MyHomePageState::snackBarRequested);
    connect(_dispatcher, &FrameDispatcher::snackBarRemoved, this,
            &MyHomePageState::snackBarRemoved);
    connect(_dispatcher, &FrameDispatcher::infoBannerRequested, this,
            &MyHomePageState::infoBannerRequested);
    // Comes last, when `_dispatcher` is set and its signals are connected.
    startRouter();
}

qint64 MyHomePageState::frameCounter() const {
    return _dispatcher ? _dispatcher->frameCounter() : 0;
}

double MyHomePageState::busLoadPercent() const {
    return _dispatcher ? _dispatcher->busLoadPercent() : 0.0;
}

// Before the dispatcher exists the page's own watched identifier stands in, which is -1 unless one
// was set.
qint64 MyHomePageState::notificationId() const {
    return _dispatcher ? _dispatcher->notificationId() : _watchedId;
}

} // namespace velmar
