/*
 * Feeds a page of message cards from the box port, a TCP relay server or an MQTT subscription.
 * start reads the settings, sizes the lists kept per message and picks the input, so it has to run
 * before data is fed. Box bytes pass the greeting stage, then the record assembler; special
 * records become events or commands. Ordinary frames and relay lines meet in feedCard, which
 * updates statistics, icons, gauges, card rows and bottom-bar switches. The lists share the
 * message's index in the model. A tick each second watches for silence and marks cards that
 * stopped receiving.
 */
#include "cards/messages_page_card_state.h"

#include "boxlink/box_record.h"
#include "boxlink/can_message_handler.h"
#include "cards/box_parameters.h"
#include "cards/card_jump.h"
#include "cards/card_settings.h"
#include "cards/card_texts.h"
#include "cards/cards_keys.h"
#include "platform/aes_cbc.h"

#include <QDateTime>
#include <QDebug>
#include <QFileInfo>
#include <QMetaMethod>
#include <QTcpSocket>

#include <algorithm>
#include <charconv>

namespace velmar {

namespace {

// The cycle text with its number left out, shown until writeCycleText fills in the first one.
const QString EMPTY_CYCLE_TEXT = QStringLiteral("Cycle:  ms ");
constexpr qsizetype GREETING_TEXT_LENGTH = GreetingFinder::TEXT_LENGTH;
constexpr qsizetype VERSION_LENGTH = GreetingFinder::VERSION_LENGTH;
constexpr qint64 DEFAULT_CYCLE_ENTRIES = 1000;

// Rewrites `text` in place, so that a message's cycle text costs no allocation per frame.
void writeCycleText(QString& text, qint64 milliseconds) {
    // Room for any qint64, which needs at most 19 digits and a sign, so the conversion cannot run
    // out of space.
    char digits[24];
    const char* end = std::to_chars(digits, digits + sizeof digits, milliseconds).ptr;
    text.truncate(0);
    text.append(QLatin1String("Cycle: "))
        .append(QLatin1StringView(digits, end - digits))
        .append(QLatin1String(" ms "));
}

QString latin1(const char* text) {
    return QString::fromLatin1(text);
}

void appendBytes(CardEvent& event, const QByteArray& bytes) {
    for (char byte : bytes)
        event.append(uchar(byte));
}

// Sets or clears every bit of a field, at its real position when the database gave one.
void setFieldBits(QByteArray& data, const CardField& field, bool on) {
    // Bits outside the data are skipped, so a field that reaches past a short frame changes only
    // the bits that exist. Bit 0 is the lowest bit of byte 0.
    const auto setBit = [&](qint64 bit) {
        const qint64 byte = bit >> 3;
        if (bit < 0 || byte >= data.size())
            return;
        const char mask = char(1 << (bit & 7));
        data[byte] = on ? char(data[byte] | mask) : char(data[byte] & ~mask);
    };
    if (field.position && field.position->bigEndian) {
        // Walks down within a byte and then on to the top bit of the next one. Start bit 3 with
        // length 6 touches bits 3, 2, 1, 0, 15 and 14.
        qint64 bit = field.position->startBit;
        for (int i = 0; i < field.position->length; ++i) {
            setBit(bit);
            bit = (bit % 8 == 0) ? bit + 15 : bit - 1;
        }
        return;
    }
    const qint64 start = field.position ? field.position->startBit : field.cursorBit;
    const int width = field.position ? field.position->length : field.width;
    for (int i = 0; i < width; ++i)
        setBit(start + i);
}

} // namespace

// A null model is replaced by an empty one, so the other methods use _model without a null check.
MessagesPageCardState::MessagesPageCardState(std::shared_ptr<const CardModel> model,
                                             CardServices services, QObject* parent)
    : QObject(parent), _model(model ? std::move(model) : std::make_shared<CardModel>()),
      _services(std::move(services)) {}

MessagesPageCardState::~MessagesPageCardState() {
    dispose();
}

// Takes effect once; a second call, or one after dispose, does nothing.
void MessagesPageCardState::start() {
    if (_started || _disposed)
        return;
    _started = true;
    // Has to come first: the layout and the cycle lists depend on the variant, the layout also on
    // the channel, and chooseInputSource on the subscriber flags.
    readSettings();
    _layout = CardLayoutLoader(*_model, _variant, _channel).load(_services.loadSignalComments);
    createCycleLists();
    const int count = _model->messageCount();
    _frameCounter = QList<qint64>(count, 0);
    _lastFrames = QList<QByteArray>(count);
    _pagTextcolorint = QList<int>(count, NeverReceived);
    // Equal counters mean "no new frame" to checkStatusColours. Starting both at -1 keeps a card
    // at NeverReceived until its first frame raises this one to 0.
    _pagTextcolorCounter = QList<qint64>(count, -1);
    _pagTextcolorCounterOld = QList<qint64>(count, -1);
    _pagTextcolorChanged = QList<bool>(count, false);
    chooseInputSource();
    scheduleSecondTick();
    createCardTexts();
}

// Each shot arms the next one, so the chain ends by itself at the first shot after dispose.
void MessagesPageCardState::scheduleSecondTick() {
    _services.timers->singleShot(std::chrono::seconds(1), this, [this] {
        if (_disposed)
            return;
        onSecondTick();
        scheduleSecondTick();
    });
}

void MessagesPageCardState::readSettings() {
    using namespace cards_keys;
    _serverListenOnly = card_settings::text(LOCAL_SERVER_VARIANT, latin1(PUBLISH));
    _enableLocalSetting = card_settings::flag(LOCAL_SERVER_ENABLE, true);
    _variant = card_settings::variant();
    _channel = card_settings::channel();
    // A subscriber needs its server enabled and a variant other than PUBLISH. The local server
    // takes precedence over MQTT, so at most one of the two flags is set; with neither, the input
    // is the box port.
    _localSubscriber = _enableLocalSetting && _serverListenOnly != QLatin1String(PUBLISH);
    _mqttSubscriber =
        !_localSubscriber && card_settings::flag(MQTT_SERVER_ENABLE, false) &&
        card_settings::text(MQTT_SERVER_VARIANT, latin1(PUBLISH)) != QLatin1String(PUBLISH);
}

void MessagesPageCardState::createCardTexts() {
    for (const CardMessage& message : _model->messages()) {
        _cardRows.append(message.initLines);
        _idTexts.append(QStringLiteral("ID :  0x") + message.idText);
        _dlcTexts.append(QStringLiteral("DL :") + QString::number(message.dlc));
        // The argument is evaluated before the append, so the list's size is the index of the
        // message whose title is being added.
        _cardTitles.append(cardTitle(int(_cardTitles.size())));
    }
    _messageName = _cardTitles.value(0);
}

// The title takes the header's text after its first "Message", up to a second one if there is any.
// An index outside the model gives an empty title.
QString MessagesPageCardState::cardTitle(int index) const {
    if (!_model->contains(index))
        return {};
    const CardMessage& message = _model->message(index);
    const QString sender = message.hasSender ? message.sender : QStringLiteral("sender  : ");
    return sender + QStringLiteral(" : ") +
           message.header.split(QStringLiteral("Message")).value(1);
}

// The CAN variant keeps two sets of cycle texts and time stamps, and updateTimestampe picks one by
// a flag of the record; other variants have the first set only.
void MessagesPageCardState::createCycleLists() {
    if (_variant == QLatin1String(cards_keys::CAN_VARIANT)) {
        // The loaded model decides, not the box's stored message count: that one is unset before
        // the box first sent its configuration and stale after another database was chosen.
        const qint64 count = _model->messageCount();
        const qint64 texts = count == 0 ? DEFAULT_CYCLE_ENTRIES : count;
        _olTimeStampString0 = QStringList(texts, EMPTY_CYCLE_TEXT);
        _olTimeStampString1 = QStringList(texts, EMPTY_CYCLE_TEXT);
        _oldTimeStamp0 = QList<qint64>(count, -1);
        _oldTimeStamp1 = QList<qint64>(count, -1);
        _hasSecondCycleSet = true;
    } else {
        const qint64 count = _model->messageCount();
        _olTimeStampString0 = QStringList(count, EMPTY_CYCLE_TEXT);
        _oldTimeStamp0 = QList<qint64>(count == 0 ? DEFAULT_CYCLE_ENTRIES : count, -1);
        _hasSecondCycleSet = false;
    }
}

// The second set is returned only where createCycleLists made one; otherwise its list would have
// no entries for the messages.
const QStringList& MessagesPageCardState::cycleTexts() const {
    return _channel == QLatin1String(cards_keys::CHANNEL0) || !_hasSecondCycleSet
               ? _olTimeStampString0
               : _olTimeStampString1;
}

void MessagesPageCardState::chooseInputSource() {
    if (_localSubscriber) {
        const QString host =
            card_settings::text(cards_keys::LOCAL_SERVER_IP, QStringLiteral("127.0.0.1"));
        const QString portText =
            card_settings::text(cards_keys::LOCAL_SERVER_PORT, QStringLiteral("4040"));
        connectToServer(host, quint16(portText.trimmed().toUInt()));
        return;
    }
    if (_mqttSubscriber) {
        if (_services.mqtt)
            _services.mqtt->subscribe(
                card_settings::text(cards_keys::MQTT_SERVER_VARIANT, latin1(cards_keys::PUBLISH)),
                this,
                [this](const QByteArray& payload) {
                    // Every payload starts the countdown again, even one without a usable line;
                    // onSecondTick counts it down and reports the loss at 0.
                    _publisherSilenceCountdown = PUBLISHER_SILENCE_SECONDS;
                    // A payload is one whole text: a last line without a line end is complete.
                    buildmessage(QString::fromLatin1(payload));
                },
                [this] {
                    _publisherSilenceCountdown = 0; // the broker's loss says it all
                    if (!_disposed)
                        relaySourceLost(QStringLiteral("The connection to the MQTT broker is "
                                                       "lost; no more data arrives."));
                });
        return;
    }
    // The port is taken only when it is not listening already. The connection is kept so that
    // dispose can cut it.
    if (_services.boxPort && !_services.boxPort->listening())
        _boxInput = _services.boxPort->takeInput(
            this, [this](const QByteArray& chunk) { onBoxChunk(chunk); });
}

// _localSocket is set only once the connection stands, and the handlers below use it to tell a
// failed attempt from a connection that ended later.
void MessagesPageCardState::connectToServer(const QString& host, quint16 port) {
    auto* socket = new QTcpSocket(this);
    const auto fail = [this, socket](const QString& error) {
        if (_disposed)
            return;
        qWarning().noquote() << error;
        emit toastRequested(error, ERROR_TOAST_MS);
        // The signals are cut before abort, which could otherwise call these handlers again. The
        // socket is deleted later because this may run inside one of its own signals.
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
    };
    // The timeout ends with the socket: a failed socket is deleted before it comes.
    _services.timers->singleShot(std::chrono::milliseconds(TCP_CONNECT_TIMEOUT_MS), socket,
                                 [this, socket, fail] {
                                     if (_localSocket != socket)
                                         fail(QStringLiteral("connection timed out"));
                                 });
    connect(socket, &QTcpSocket::errorOccurred, this, [this, socket, fail] {
        if (socket->state() == QAbstractSocket::ConnectedState || _localSocket == socket)
            return; // an ended connection after it was made: the state simply has no more input
        fail(socket->errorString());
    });
    connect(socket, &QTcpSocket::connected, this, [this, socket] { _localSocket = socket; });
    // The publishing instance went away: its last values must not pass for live ones.
    connect(socket, &QTcpSocket::disconnected, this, [this, socket, host, port] {
        // Only the loss of an established connection is reported here; a failed attempt has its
        // message from the error or timeout handler.
        if (_disposed || _localSocket != socket)
            return;
        relaySourceLost(QStringLiteral("The relay server %1:%2 closed the connection; no more "
                                       "data arrives.")
                            .arg(host)
                            .arg(port));
    });
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
        // Lines are cut at their line ends, so a line split across chunks is read whole.
        const QStringList lines = _relayBuffer.append(socket->readAll());
        if (!lines.isEmpty())
            buildmessage(lines.join(QLatin1Char('\n')));
    });
    socket->connectToHost(host, port);
}

// Shared by the relay server and the MQTT subscription. The box is marked silent as well, so
// whoever reads that flag treats the last values as old.
void MessagesPageCardState::relaySourceLost(const QString& text) {
    qWarning().noquote() << text;
    emit toastRequested(text, ERROR_TOAST_MS);
    if (_services.boxSilent)
        *_services.boxSilent = true;
    post({NoData});
}

// May be called more than once; the destructor calls it too. The object can live on afterwards,
// which is why callbacks and input methods test _disposed first.
void MessagesPageCardState::dispose() {
    if (_disposed)
        return;
    if (_localSocket)
        _localSocket->close();
    _disposed = true;
    disconnect(_boxInput);
}

// An event without a listener is dropped, not kept for a later one. The signal's meta method is
// looked up once for all calls.
void MessagesPageCardState::post(const CardEvent& event) {
    static const QMetaMethod signal = QMetaMethod::fromSignal(&MessagesPageCardState::cardEvent);
    if (_disposed || !isSignalConnected(signal))
        return;
    emit cardEvent(event);
}

void MessagesPageCardState::writeCommand(const QString& command) {
    if (_services.boxPort)
        _services.boxPort->write(command);
}

// --- greeting and queueing ---

void MessagesPageCardState::onBoxChunk(const QByteArray& chunk) {
    // The watchdog reports silence when this reaches 0 on a tick. Starting at 2 leaves the box at
    // least a full second, even if a tick follows right after this chunk.
    _watchdogCountdown = 2;
    // Lets onSecondTick tell a box that sent something from one that sent nothing since the link
    // opened.
    _inputSinceLink = true;
    onComingData(chunk);
}

// Puts everything that belongs to one link back to its start: the greeting is expected again, the
// watchdog is armed and earlier trouble is withdrawn.
void MessagesPageCardState::onNewLink() {
    if (_disposed)
        return;
    _greetingDone = false;
    _greetingBuffer.clear();
    _awaitingGreeting = false;
    _watchdogCountdown = 2;
    _linkOpen = true;
    _inputSinceLink = false;
    // The box behind a new link may have started again: its version is answered again.
    _versionAnswered.clear();
    _bytesWithoutRecord = 0;
    setLinkTrouble(LinkTrouble::None);
}

void MessagesPageCardState::onLinkLost() {
    if (_disposed)
        return;
    // Stops the watchdog, so the next ticks do not report the same loss a second time.
    _watchdogCountdown = 0;
    _linkOpen = false;
    _awaitingGreeting = false;
    setLinkTrouble(LinkTrouble::None);
    if (_services.boxSilent)
        *_services.boxSilent = true;
    post({NoData});
}

// Sends a chunk to the greeting stage until that is done and to the record assembler afterwards.
// onGreetingChunk calls it again with the bytes that followed the greeting.
void MessagesPageCardState::onComingData(const QByteArray& chunk) {
    if (_disposed)
        return;
    if (!_greetingDone) {
        onGreetingChunk(chunk);
        return;
    }
    if (!_services.boxPort)
        return;
    // The finder only looks at the chunk; the same bytes still go to the assembler below, so
    // frames around a late greeting are read as usual.
    if (_awaitingGreeting) {
        if (const std::optional<QByteArray> version = _lateGreeting.take(chunk)) {
            _awaitingGreeting = false;
            answerGreeting(*version);
        }
    }
    readDisplaySettings();
    _bytesWithoutRecord += chunk.size(); // a record read from the chunk sets it back to 0
    _assembler.append(chunk, _model->ids(),
                      [this](const QByteArray& buffer, const FoundRecord& record) {
                          updateGuiWithNewFrame(buffer, record);
                      });
    if (_bytesWithoutRecord >= UNREADABLE_BYTES)
        setLinkTrouble(LinkTrouble::Unreadable);
    finishRun();
}

// Tells listeners about changes only, which lets updateGuiWithNewFrame call it for every record.
void MessagesPageCardState::setLinkTrouble(LinkTrouble trouble) {
    if (trouble == _linkTrouble)
        return;
    _linkTrouble = trouble;
    emit linkTroubleChanged(trouble);
}

// Read once per chunk or relay text, so all its frames are shown in the same notation, and a
// changed setting shows with the next input.
void MessagesPageCardState::readDisplaySettings() {
    _notation = card_texts::cardNotation();
    _rawSignals = card_settings::flag(cards_keys::RAW_SIGNAL, false);
}

// However many frames a chunk or relay text held, listeners get one rebuild request. The flag is
// cleared before the signal, so a wish raised by a listener is kept for the next run.
void MessagesPageCardState::finishRun() {
    if (_needsRebuild) {
        _needsRebuild = false;
        emit rebuildRequested();
    }
}

// Collects at least one record's worth of bytes before it decides. A complete greeting is
// answered, one whose version bytes are not all there waits for the next chunk, and bytes without
// a greeting mean a box that was already sending.
void MessagesPageCardState::onGreetingChunk(const QByteArray& chunk) {
    _greetingBuffer.append(chunk);
    if (_greetingBuffer.size() < box_record::SIZE)
        return;
    const qsizetype found = _greetingBuffer.indexOf(cards_keys::BOX_GREETING);
    if (found >= 0) {
        const qsizetype versionStart = found + GREETING_TEXT_LENGTH;
        if (_greetingBuffer.size() - versionStart < VERSION_LENGTH)
            return; // the version bytes are still on their way
        answerGreeting(_greetingBuffer.mid(versionStart, VERSION_LENGTH));
        // Records that came in the same chunks after the greeting record are the box's first.
        const QByteArray rest = _greetingBuffer.mid(found + box_record::SIZE);
        // Must be set before the remaining bytes are handed on: onComingData would otherwise send
        // them straight back to this method.
        _greetingDone = true;
        _greetingBuffer.clear();
        if (!rest.isEmpty())
            onComingData(rest);
        return;
    }
    emit toastRequested(QStringLiteral("The connected device did not greet; asking it for "
                                       "its configuration"),
                        TOAST_MS);
    writeCommand(latin1(cards_keys::SEND_VELMAR_CONFIG));
    _boxRunning = true; // it sent without being greeted: it runs already
    // A box that runs already sends its frames on a new link at once, before its answer to the
    // page's greeting: that answer still comes, between the frames.
    _awaitingGreeting = true;
    _lateGreeting.clear();
    // The collected bytes may end with the beginning of the late greeting, so the finder has to
    // see them. Its result can be ignored, since the search above found no greeting text in them.
    _lateGreeting.take(_greetingBuffer);
    _greetingDone = true;
    _greetingBuffer.clear();
}

// Used for the greeting at the start of a link and for the late one. Setting _boxRunning makes the
// next reset record count as a new reset.
void MessagesPageCardState::answerGreeting(const QByteArray& version) {
    sendSwVersion(version);
    sendStartSeq();
    emit toastRequested(QStringLiteral("VelmarBox is connected"), TOAST_MS);
    _boxRunning = true;
}

void MessagesPageCardState::sendStartSeq() {
    writeCommand(latin1(cards_keys::START_SENDING) + _channel);
}

void MessagesPageCardState::sendSwVersion(const QByteArray& bytes) {
    CardEvent event{BoxVersion};
    appendBytes(event, bytes);
    post(event);
}

// --- records ---

void MessagesPageCardState::updateGuiWithNewFrame(const QByteArray& buffer,
                                                  const FoundRecord& record) {
    // Tested for each record, because a listener to an earlier record of the same chunk may have
    // disposed the page.
    if (_disposed)
        return;
    _bytesWithoutRecord = 0;
    setLinkTrouble(LinkTrouble::None);
    // A view without a copy, valid only as long as the assembler's buffer stays as it is; a
    // handler has to copy what it keeps.
    const QByteArray data = QByteArray::fromRawData(
        buffer.constData() + record.offset + box_record::DATA_OFFSET, box_record::DATA_SIZE);
    if (!handleSpecialRecord(record.identifier, data))
        handleBoxFrame(buffer, record);
}

// Returns true when the record is dealt with here. With false, updateGuiWithNewFrame treats it as
// a bus frame and passes it to handleBoxFrame.
bool MessagesPageCardState::handleSpecialRecord(quint32 id, const QByteArray& data) {
    namespace r = box_record;
    switch (id) {
    case r::IGNORED:
        return true;
    case r::CONFIGURATION_REQUEST:
        // Posted for the first request only; a new link does not clear the flag.
        if (!_configRequested) {
            _configRequested = true;
            post({ConfigurationRequest});
        }
        return true;
    case r::BOX_RESET:
        // Once per reset: further reset records before the box has greeted or sent a frame
        // again announce the same reset, and answering each would restart the page in a loop.
        if (_boxRunning) {
            _boxRunning = false;
            writeCommand(latin1(cards_keys::RESET_COMMAND));
            post({BoxReset});
        }
        return true;
    case r::FIRMWARE_PROGRESS:
    case r::FIRMWARE_CHECKSUM:
    case r::FIRMWARE_NEXT_CHUNK: {
        CardEvent event{FirmwareData, qint64(id)};
        appendBytes(event, data);
        post(event);
        return true;
    }
    case r::SEED_LENGTH:
        // The announcement gives the seed's length, and the SEED_BYTES records that follow fill it
        // up; the key step runs when the last byte is in.
        announceSeed(r::readU32(data.constData()));
        return true;
    case r::SEED_BYTES:
        handleSeedBytes(data);
        return true;
    case r::PROTOCOL_DATA: {
        CardEvent event{ProtocolData};
        appendBytes(event, data);
        post(event);
        return true;
    }
    case r::BOX_INFORMATION: {
        CardEvent event{BoxInformation};
        appendBytes(event, data);
        post(event);
        return true;
    }
    case r::BUS_STATUS: {
        CardEvent event{BusStatus};
        appendBytes(event, data.left(4));
        post(event);
        return true;
    }
    case r::BOX_PARAMETERS:
        if (box_parameters::buildVelmarboxPref(data)) {
            writeCommand(latin1(cards_keys::RESET_COMMAND));
            emit restartRequested();
        }
        return true;
    case r::BOX_VERSION:
        // The box reports its version when it has started: a reset it announces now is new.
        _boxRunning = true;
        // A version already answered is not answered again: the box has had its start command.
        if (data != _versionAnswered) {
            _versionAnswered = QByteArray(data.constData(), data.size()); // data is a view
            sendStartSeq();
            sendSwVersion(data.mid(18));
        }
        return true;
    default:
        return false;
    }
}

// A new announcement drops whatever was collected of an earlier seed. While _seedLength is 0,
// handleSeedBytes ignores the bytes that arrive.
void MessagesPageCardState::announceSeed(quint32 length) {
    _seedBytes.clear();
    if (length > MAX_SEED_LENGTH) {
        // No security-access response carries such a seed: the bytes that follow are not kept.
        _seedLength = 0;
        emit snackBarRequested(QStringLiteral("The box announced a seed of %1 bytes; a seed has "
                                              "at most %2 bytes. The seed is ignored.")
                                   .arg(length)
                                   .arg(MAX_SEED_LENGTH),
                               SNACK_RED);
        return;
    }
    _seedLength = length;
}

void MessagesPageCardState::handleSeedBytes(const QByteArray& data) {
    // Seed bytes without an announced seed, or after the seed was complete, belong to no seed.
    if (_seedLength <= 0)
        return;
    const qint64 before = _seedLength;
    // Takes only what the seed still lacks. A seed of DATA_SIZE + 5 bytes uses one full record and
    // 5 bytes of the second; the count then falls below zero, which marks the seed as complete.
    _seedBytes.append(data.left(int(std::min<qint64>(before, box_record::DATA_SIZE))));
    _seedLength -= box_record::DATA_SIZE;
    if (before <= box_record::DATA_SIZE)
        runSeedKeyStep();
}

// Needs the seed/key option switched on, an existing library file and a helper. If one of them is
// absent the step ends and the seed stays unanswered.
void MessagesPageCardState::runSeedKeyStep() {
    using namespace cards_keys;
    if (!card_settings::flag(SEED_KEY_PREF_TAG, false)) {
        emit snackBarRequested(
            QStringLiteral("please activate the SEED/KEY options from Preference menu"), SNACK_RED);
        return;
    }
    const QString library = card_settings::text(APPL_DLL_LOCAL_PATH);
    if (!QFileInfo::exists(library)) {
        emit snackBarRequested(QStringLiteral("seed DLL is not exist"), SNACK_RED);
        return;
    }
    const QString stored = card_settings::text(APPL_SEED_OPTION_PATH);
    QString option;
    // An option text that cannot be deciphered is logged, and the step goes on with an empty
    // option.
    try {
        if (!stored.isEmpty())
            option = CanMessageHandler::getdecryptedString(stored);
    } catch (const AesCbcError& error) {
        qWarning() << "seed/key option text cannot be deciphered:" << error.what();
    }
    // The helper gets only what is left after the prefix: "Security 1" becomes "1".
    const QString level = card_settings::text(SEED_SECURITY_LEVEL_TAG, QStringLiteral("Security 1"))
                              .remove(QStringLiteral("Security "));
    if (!_services.seedKey) {
        qWarning() << "no seed/key helper: the seed is not answered";
        return;
    }
    // The page may be gone by the time the callback runs. The QPointer is then null, and _disposed
    // covers a page that is closed but still exists.
    QPointer<MessagesPageCardState> self(this);
    _services.seedKey->runDll(_seedBytes, library, option, level, [self, library] {
        if (self && !self->_disposed)
            emit self->snackBarRequested(QStringLiteral("key is calculated from seed using ") +
                                             library + QStringLiteral(" DLL"),
                                         SNACK_BLUE);
    });
}

// Every frame gets a trace event and diagnostic ones an event of their own, but only a frame whose
// message is in the model goes on to the cards.
void MessagesPageCardState::handleBoxFrame(const QByteArray& buffer, const FoundRecord& record) {
    const char* bytes = buffer.constData() + record.offset;
    const quint8 flags = quint8(bytes[box_record::FLAGS_OFFSET]);
    const qint64 timeStamp = qint64(box_record::readU64(bytes + box_record::TIME_STAMP_OFFSET));
    const int count = box_record::lengthOfCode(flags);
    // A view into the record: everything below copies what it keeps.
    const QByteArray data = QByteArray::fromRawData(bytes + box_record::DATA_OFFSET, count);
    const bool lin = _variant == QLatin1String(cards_keys::LIN_VARIANT);
    const int index = record.messageIndex;
    _boxRunning = true;

    updateTimestampe(index, timeStamp, flags & box_record::FLAG_SECOND_CYCLE_SET);

    // Built in a buffer taken from frame to frame (a listener that keeps the event keeps its
    // own copy); a frame handled while this one is posted gets a buffer of its own.
    CardEvent trace = std::exchange(_traceEvent, CardEvent());
    // Twelve entries besides the data: the kind, six LIN words, time stamp, identifier, byte
    // count, flags and index. The writes below go through a bare pointer, so this size has to
    // change together with them.
    trace.resize(count + 12);
    qint64* out = trace.data();
    *out++ = TraceData;
    // Other variants write zeros here, so the entries that follow keep the same positions for
    // every listener.
    for (int word = 0; word < 6; ++word)
        *out++ = lin ? box_record::readU32(bytes + box_record::DATA_OFFSET + 8 + 4 * word) : 0;
    *out++ = timeStamp;
    *out++ = _model->contains(index) ? _model->message(index).id : qint64(record.identifier);
    *out++ = count;
    for (int i = 0; i < count; ++i)
        *out++ = uchar(bytes[box_record::DATA_OFFSET + i]);
    *out++ = flags;
    *out++ = index;
    post(trace);
    _traceEvent = std::move(trace);

    const qint64 id = record.identifier;
    // 0x3C and 0x3D are the identifiers LIN reserves for diagnostic request and response frames;
    // they are taken whichever variant is set. A frame marked as "no answer" stays in the trace
    // but gives no diagnostic event.
    if ((id == _layout.diagResponseId || id == 0x3C || id == 0x3D) &&
        !box_record::isNoAnswer(data)) {
        CardEvent diagnostic{DiagnosticData, id, count};
        appendBytes(diagnostic, data);
        post(diagnostic);
    }

    if (_model->contains(index))
        feedCard(index, box_record::paddedData(data, _model->message(index).dlc), timeStamp);
}

// The common path of box frames and relay lines; the index must be one of the model. Statistics,
// icons, gauges and card rows skip a "no answer" frame, while the bottom bar still posts its event
// for it.
void MessagesPageCardState::feedCard(int index, const QByteArray& padded, qint64 timeStamp) {
    sendDatatoStatistic(index, padded);
    sendDataToGridWidgetStatus(index, padded, timeStamp);
    updateCard(index, padded);
    sendbottomBarValue(index, padded);
}

// --- relay subscriber ---

void MessagesPageCardState::buildmessage(const QString& text) {
    if (_disposed)
        return;
    readDisplaySettings();
    // Lines that do not parse, and lines whose identifier is not in the model, are passed over
    // without ending the loop.
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        const std::optional<RelayLine> relay = relay_line_parser::parseLine(line);
        if (!relay)
            continue;
        const int index = _model->indexOf(relay->identifier);
        if (index >= 0)
            handleRelayLine(*relay, index);
    }
    finishRun();
}

void MessagesPageCardState::handleRelayLine(const RelayLine& line, int index) {
    // The line carries only a time of day, so the present time goes along to make a full time
    // stamp in microseconds.
    const qint64 frameTime =
        relay_line_parser::frameMicros(_services.timers->now(), line.microsOfDay);
    updateTimestampe(index, frameTime, false);

    const QByteArray timeBytes = line.timeText.toUtf8();
    CardEvent event;
    // Six fixed entries: kind, length of the time text, identifier, data length, channel and
    // index. Each of the two variable parts follows its own length, so a reader can find where it
    // ends.
    event.reserve(timeBytes.size() + line.data.size() + 6);
    event.append(RelayedTrace);
    event.append(timeBytes.size());
    appendBytes(event, timeBytes);
    event.append(_model->message(index).id);
    event.append(line.data.size());
    appendBytes(event, line.data);
    event.append(line.channel());
    event.append(index);
    post(event);

    feedCard(index, box_record::paddedData(line.data, _model->message(index).dlc), frameTime);
}

// --- card update ---

void MessagesPageCardState::updateTimestampe(int index, qint64 timeStamp, bool secondSet) {
    if (index < 0)
        index = 0;
    const bool useSecond = secondSet && _hasSecondCycleSet;
    QList<qint64>& stamps = useSecond ? _oldTimeStamp1 : _oldTimeStamp0;
    QStringList& texts = useSecond ? _olTimeStampString1 : _olTimeStampString0;
    // Both sizes are tested because the lists differ in length when the model is empty.
    if (index >= stamps.size() || index >= texts.size())
        return;
    // -1 stands for "no frame yet": the first frame is compared with itself and shows 0 ms. Stamps
    // are in microseconds, so 5000 followed by 15000 shows 10 ms.
    const qint64 previous = stamps[index] == -1 ? timeStamp : stamps[index];
    // The box's 64-bit time stamps may wrap; the difference is taken modulo 2^64.
    writeCycleText(texts[index], qint64(quint64(timeStamp) - quint64(previous)) / 1000);
    stamps[index] = timeStamp;
}

// Counts the frame, keeps its bytes and brings the card's rows up to date. Only the current card
// and its direct neighbours ask for a rebuild; the others change their texts quietly. A "no
// answer" frame is not counted, so a message with nothing else turns stale.
void MessagesPageCardState::updateCard(int index, const QByteArray& padded) {
    if (box_record::isNoAnswer(padded))
        return;
    _pagTextcolorint[index] = Receiving;
    ++_pagTextcolorCounter[index];
    ++_frameCounter[index];
    // Copied, since the data may point into the receive buffer; the message's buffer is reused.
    QByteArray& last = _lastFrames[index];
    last.resize(padded.size());
    std::copy(padded.cbegin(), padded.cend(), last.begin());
    const CardMessage& message = _model->message(index);
    QStringList& rows = _cardRows[index];
    // The counter and the cycle time change with every frame, whether or not a value does; the
    // view paces its redraws.
    if (std::abs(index - _currentCardIndex) <= 1)
        _needsRebuild = true;
    // Rows come from the message's initial lines and values from its fields, so the loop stops at
    // the shorter of the two.
    for (int i = 0; i < rows.size() && i < message.fields.size(); ++i) {
        const CardField& field = message.fields[i];
        const DecodedValue value = signal_decoder::cardValue(field, padded, _rawSignals);
        if (!value.isNone()) // a multiplexed signal that is not selected has no sample
            sendDataToChart(index, i, value);
        // Built in a reused buffer; a row is rewritten only when its text changed.
        _rowScratch.truncate(0);
        _rowScratch.append(field.namePart).append(QLatin1String(":    "));
        value.appendText(_rowScratch, _notation, field.width);
        if (_rowScratch == rows[i])
            continue;
        rows[i].truncate(0);
        rows[i].append(_rowScratch);
    }
}

// The loop goes on after a match, because several plots may show the same field. An assignment
// names a stored line, which is first turned into an index into the message's fields.
void MessagesPageCardState::sendDataToChart(int index, int fieldIndex, const DecodedValue& value) {
    for (int plot = 0; plot < _layout.plots.size(); ++plot) {
        const SlotAssignment& assignment = _layout.plots[plot];
        if (assignment.message == index &&
            _model->message(index).fieldIndexOfStoredLine(assignment.signal) == fieldIndex)
            emit chartSample({ChartSample::Plot, plot, value.toDouble()});
    }
}

// Null when the message is not in the model, and callers also have to expect null for a stored
// line without a field.
const CardField* MessagesPageCardState::field(const SlotAssignment& assignment) const {
    return _model->contains(assignment.message)
               ? _model->message(assignment.message).fieldOfStoredLine(assignment.signal)
               : nullptr;
}

void MessagesPageCardState::sendDataToGridWidgetStatus(int index, const QByteArray& padded,
                                                       qint64 timeStamp) {
    if (box_record::isNoAnswer(padded))
        return;
    // Each icon of the message gets an event of its own with the whole frame, so one frame may
    // post several.
    for (const SlotAssignment& icon : std::as_const(_layout.icons)) {
        if (icon.message != index)
            continue;
        CardEvent event{GridStatus, index, icon.signal, timeStamp};
        appendBytes(event, padded);
        post(event);
    }
    for (int gauge = 0; gauge < GAUGE_SLOTS; ++gauge) {
        const std::optional<SlotAssignment>& slot = _layout.gauges[gauge];
        if (!slot || slot->message != index)
            continue;
        const CardField* gaugeField = field(*slot);
        if (!gaugeField)
            continue;
        const qint64 value = signal_decoder::rawInteger(*gaugeField, padded);
        // A gauge hears only about changes. An empty last value equals no number, so the first
        // value after a reload is sent even if it is 0.
        if (_gaugeLastValues[gauge] == value)
            continue;
        _gaugeLastValues[gauge] = value;
        emit chartSample({ChartSample::Gauge, gauge, double(value)});
    }
}

void MessagesPageCardState::reloadGaugeSlot(int slot) {
    if (!_started || slot < 0 || slot >= GAUGE_SLOTS)
        return;
    // Only this entry is taken from the newly read list; the other gauges keep their assignment
    // and their last value.
    _layout.gauges[slot] =
        CardLayoutLoader(*_model, _variant, _channel).getlistOfGaugeMessage()[slot];
    _gaugeLastValues[slot].reset(); // the new signal's first value is posted
}

void MessagesPageCardState::reloadStatisticSlot(int tile) {
    if (!_started || tile < 0 || tile >= STATISTIC_TILES)
        return;
    // Rewrites the tile's part of _layout in place, so the counts have to be emptied as well or
    // they would mix two signals.
    CardLayoutLoader(*_model, _variant, _channel).getGridSlot(_layout, tile);
    _statisticHistograms[tile].clear(); // the counts of the signal the tile had
}

void MessagesPageCardState::sendDatatoStatistic(int index, const QByteArray& padded) {
    if (box_record::isNoAnswer(padded))
        return;
    for (int tile = 0; tile < STATISTIC_TILES; ++tile) {
        const std::optional<SlotAssignment>& slot = _layout.statisticSlots[tile];
        if (!slot || slot->message != index)
            continue;
        const CardField* statisticField = field(*slot);
        if (!statisticField)
            continue;
        const qint64 startBit = statisticField->position ? statisticField->position->startBit
                                                         : statisticField->cursorBit;
        // A field that begins behind the frame's last bit has no value to count.
        if (startBit >= qint64(padded.size()) * 8)
            continue;
        const qint64 value = signal_decoder::rawInteger(*statisticField, padded);
        const QString key = QString::number(value);
        const QHash<QString, QString>& table = _layout.statisticTables[tile];
        const auto entry = table.constFind(key);
        // Zero and negative values count only if the signal's table has a text for them; positive
        // ones count either way.
        if (entry == table.cend() && value <= 0)
            continue;
        // A value 5 with the table text "On" is counted as "5 On", and without a text as "5
        // digit".
        const QString label =
            key + QLatin1Char(' ') + (entry == table.cend() ? QStringLiteral("digit") : *entry);
        // Once it holds STATISTIC_VALUES labels the histogram takes no new one, but known labels
        // are still counted up.
        QMap<QString, int>& histogram = _statisticHistograms[tile];
        const auto counted = histogram.find(label);
        if (counted != histogram.end())
            ++*counted;
        else if (histogram.size() < STATISTIC_VALUES)
            histogram.insert(label, 1);
    }
}

void MessagesPageCardState::clearStatisticHistogram(int tile) {
    if (tile >= 0 && tile < STATISTIC_TILES)
        _statisticHistograms[tile].clear();
}

void MessagesPageCardState::sendbottomBarValue(int index, const QByteArray& padded) {
    for (const BottomBarSlot& slot : std::as_const(_layout.bottomBar)) {
        if (slot.assignment.message != index)
            continue;
        CardEvent event{BottomBarValue, index};
        appendBytes(event, padded);
        post(event);
        // A "NOANSWER" frame carries no data of the message: the switch waits for a real one.
        if (_switchPending[slot.switchNumber - 1] && !box_record::isNoAnswer(padded)) {
            // Cleared before sending, so one switch operation leads to one command and not to one
            // per frame.
            _switchPending[slot.switchNumber - 1] = false;
            resendWithSwitch(slot, padded);
        }
    }
}

// The data comes by value because the field's bits are changed in it; writing to the copy leaves
// the received frame as it was.
void MessagesPageCardState::resendWithSwitch(const BottomBarSlot& slot, QByteArray data) {
    const CardField* switchField = field(slot.assignment);
    const CardMessage& message = _model->message(slot.assignment.message);
    if (!switchField)
        return;
    // The whole field is filled, not just its lowest bit: a 3-bit field switched on becomes 7.
    setFieldBits(data, *switchField, _switchValues[slot.switchNumber - 1] >= 1);
    // The box is told the database length, so exactly that many bytes follow.
    const qint64 length = std::clamp<qint64>(message.dlc, 0, data.size());
    // The command is a prefix, the length as four hexadecimal digits, the identifier filled up to
    // eight and then the data bytes. A length of 8 gives "0008" and an identifier "1A3" gives
    // "000001A3". For CAN the prefix includes the channel.
    const QString command =
        (card_settings::variant() == QLatin1String(cards_keys::LIN_VARIANT)
             ? latin1(cards_keys::SEND_LIN_MESSAGE)
             : latin1(cards_keys::SEND_MESSAGE) +
                   card_settings::text(cards_keys::CAN_CHANNEL, latin1(cards_keys::CHANNEL0))) +
        QStringLiteral("%1").arg(message.dlc, 4, 16, QLatin1Char('0')).toUpper() +
        message.idText.trimmed().rightJustified(8, QLatin1Char('0')) +
        QString::fromLatin1(data.left(length).toHex().toUpper());
    writeCommand(command);
}

// The entry holds 0, the switch number counted from 1 and a state; anything else is ignored. The
// value stored is the opposite of that state. Nothing is sent here: the switch waits for the next
// real frame of its message, whose other bits are sent back unchanged.
void MessagesPageCardState::onSwitchState(const QList<qint64>& entry) {
    if (entry.size() < 3 || entry[0] != 0 || entry[1] < 1 || entry[1] > BOTTOM_BAR_SWITCHES)
        return;
    const int position = int(entry[1]) - 1;
    _switchValues[position] = entry[2] > 0 ? 0 : 1;
    _switchPending[position] = true;
}

// --- focus and timer ---

void MessagesPageCardState::onIdOut(const QString& key) {
    const int index = card_jump::findCardForKey(*_model, key);
    if (index < 0)
        return;
    // Comes before the signal, so a listener already finds the new index and title.
    setCurrentCardIndex(index);
    emit focusRequested(index);
}

void MessagesPageCardState::sendbuildMessage() {
    post({MessageBuilt, 1});
}

// The index also decides which cards ask for a rebuild in updateCard. One outside the model gives
// an empty title.
void MessagesPageCardState::setCurrentCardIndex(int index) {
    _currentCardIndex = index;
    _messageName = cardTitle(index);
}

void MessagesPageCardState::onSecondTick() {
    if (_disposed)
        return;
    // Runs out once: at 0 the test fails until a chunk or a new link sets the countdown again.
    if (_watchdogCountdown > 0 && --_watchdogCountdown == 0) {
        if (_services.boxSilent)
            *_services.boxSilent = true;
        // NoGreeting is reported only if nothing at all has come since the link opened; after any
        // input, the trouble is Silent.
        if (_linkOpen && _services.boxPort)
            setLinkTrouble(_greetingDone || _inputSinceLink ? LinkTrouble::Silent
                                                            : LinkTrouble::NoGreeting);
        post({NoData});
    }
    if (_publisherSilenceCountdown > 0 && --_publisherSilenceCountdown == 0)
        relaySourceLost(QStringLiteral("No data from the MQTT publisher for %1 s; it may have "
                                       "stopped.")
                            .arg(PUBLISHER_SILENCE_SECONDS));
    // The colours are checked on every fifth tick; the work above this point runs on each one.
    if (++_colourTickCount < 5)
        return;
    _colourTickCount = 0;
    checkStatusColours();
}

// Compares each frame counter with its value at the previous check. With checks five seconds
// apart, a card turns stale roughly five to ten seconds after its last frame. _pagTextcolorChanged
// remembers that frames were coming, so the change to Stale and the change back each happen once.
void MessagesPageCardState::checkStatusColours() {
    bool changed = false;
    for (int i = 0; i < _pagTextcolorCounter.size(); ++i) {
        if (_pagTextcolorCounter[i] == _pagTextcolorCounterOld[i]) {
            if (_pagTextcolorChanged[i]) {
                _pagTextcolorChanged[i] = false;
                if (_pagTextcolorint[i] == Receiving) {
                    _pagTextcolorint[i] = Stale;
                    changed = true;
                }
            }
        } else {
            _pagTextcolorCounterOld[i] = _pagTextcolorCounter[i];
            // Asks for a rebuild only at the first check that sees frames again, not at each one
            // while they keep coming.
            if (!_pagTextcolorChanged[i]) {
                _pagTextcolorChanged[i] = true;
                _pagTextcolorint[i] = Receiving;
                changed = true;
            }
        }
    }
    if (changed)
        emit rebuildRequested();
}

} // namespace velmar
