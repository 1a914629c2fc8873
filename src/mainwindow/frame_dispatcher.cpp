/*
 * Decodes the integer arrays that the message cards post: element 0 picks a handler, and a handler
 * checks the length before it reads fixed positions. Live and relayed frames get their time
 * difference from the previous frame of the same identifier and leave through signals; live frames
 * also feed the bus load and the relay batch. A handler returns whether the page has to be
 * rebuilt, and that request goes out once per event, after the handler is done. The box-silent
 * flag is shared with the cards' watchdog: accepted frames clear it through boxSpeaksAgain.
 */
#include "mainwindow/frame_dispatcher.h"

#include "boxlink/box_command_sink.h"
#include "busdb/busdb_keys.h"
#include "cards/card_settings.h"
#include "cards/cards_keys.h"
#include "cards/relay_line_parser.h"
#include "mainwindow/mainwindow_keys.h"
#include "platform/desktop_notifier.h"

#include <QClipboard>
#include <QDebug>
#include <QGuiApplication>

namespace velmar {

namespace {

namespace rec = trace_record;

// A view into the event, not a copy: it must not outlive the event, and the caller has to check
// from + count against the size first.
std::span<const qint64> elements(const CardEvent& event, qsizetype from, qsizetype count) {
    return {event.constData() + from, size_t(count)};
}

// The eight data bytes spell "NOANSWER": the box got no answer to the frame.
bool isNoAnswer(const QVarLengthArray<quint8, 64>& data) {
    // The lengths are compared too, so a longer payload that merely contains the text is a normal
    // frame.
    return QByteArrayView(data.constData(), data.size()) == QByteArrayView("NOANSWER");
}

bool isLinVariant() {
    return card_settings::text(CAN_LIN) == QLatin1String(LIN_VARIANT);
}

void copyToSystemClipboard(const QString& text) {
    // The clipboard needs a QGuiApplication; under a plain QCoreApplication, or before one exists,
    // the text is dropped.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        QGuiApplication::clipboard()->setText(text);
}

// The watched identifier: the setting without "0x", read as hexadecimal; -1 when unset or not a
// number.
qint64 readNotificationId() {
    // Blanks go first so that the prefix test sees the real start: " 0x2F " becomes "2F" and then
    // 47.
    QString text = card_settings::text(mainwindow_keys::NOTIFICATION_ID).trimmed();
    if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        text = text.mid(2);
    bool ok = false;
    const qint64 id = text.toLongLong(&ok, 16);
    // toLongLong accepts a minus sign, so a negative number is turned away here; an empty text
    // already leaves ok false.
    return ok && id >= 0 ? id : FrameDispatcher::NO_NOTIFICATION;
}

} // namespace

FrameDispatcher::FrameDispatcher(std::shared_ptr<const CardModel> model,
                                 DispatcherServices services, QObject* parent)
    : QObject(parent), _model(std::move(model)), _services(std::move(services)) {
    qRegisterMetaType<velmar::SnackBarNotice>();
    _relayBatch = std::make_unique<RelayBatch>(*_services.timers);
    for (RelaySink* sink : std::as_const(_services.relaySinks))
        _relayBatch->addSink(sink);
    if (!_services.copyToClipboard)
        _services.copyToClipboard = copyToSystemClipboard;

    // getdiagnoseid: the command prefix of frames sent from the page.
    _sendPrefix = isLinVariant() ? QLatin1String(cards_keys::SEND_LIN_MESSAGE)
                                 : QLatin1String(cards_keys::SEND_MESSAGE) +
                                       card_settings::text(CAN_CHANNEL, QLatin1String(CHANNEL0));
    // Read once, like the send prefix above, which gets a channel only outside the LIN variant;
    // reloadFrameSettings leaves both as they are.
    _notificationId = readNotificationId();
    reloadFrameSettings();
}

// Outside the LIN variant the last character of the channel text decides: a text ending in 1 gives
// showsChannel {false, true}.
void FrameDispatcher::reloadFrameSettings() {
    const QString variant = card_settings::text(CAN_LIN);
    const QString channel = card_settings::text(CAN_CHANNEL, QLatin1String(CHANNEL0));
    _frameSettings.linVariant = variant == QLatin1String(LIN_VARIANT);
    // The LIN variant, and an unset variant, show the frames of both channels.
    for (int c = 0; c < 2; ++c)
        _frameSettings.showsChannel[c] =
            _frameSettings.linVariant || variant.isEmpty() || channel.endsWith(QChar(u'0' + c));
    _frameSettings.linBaudRate = card_settings::number(cards_keys::LIN_BAUDRATE, 19200);
    _frameSettings.notificationEnabled =
        card_settings::flag(mainwindow_keys::NOTIFICATION_PREF_TAG, false);
}

FrameDispatcher::~FrameDispatcher() = default;

// The needed count includes the kind element, so a handler that passes 4 may read indexes 0 to 3.
// In the warning, value(0) gives 0 for an empty event instead of reading past its end.
bool FrameDispatcher::hasPayload(const CardEvent& event, qsizetype needed) {
    if (event.size() >= needed)
        return true;
    qWarning() << "card event of kind" << event.value(0) << "dropped: it has" << event.size()
               << "elements, at least" << needed << "needed";
    return false;
}

void FrameDispatcher::flushRelay() {
    _relayBatch->flush();
}

void FrameDispatcher::onDataMessageCardToHomeWidget(const CardEvent& event) {
    if (event.isEmpty())
        return;
    bool rebuild = false;
    switch (event[0]) {
    case GridStatus:
        rebuild = onGridStatus(event);
        break;
    case TraceData:
        rebuild = onTraceData(event);
        break;
    case RelayedTrace:
        rebuild = onRelayedTrace(event);
        break;
    case BoxVersion:
        rebuild = onBoxVersion(event);
        break;
    case BottomBarValue:
        rebuild = onBottomBarValue(event);
        break;
    case BoxInformation:
        rebuild = onBoxInformation(event);
        break;
    case StatusFlags:
        rebuild = onStatusFlags(event);
        break;
    case DiagnosticData:
        // Element 2 counts the elements after it: a count of 8 needs 11 in all. hasPayload runs
        // first so that event[2] exists; a wrong count drops the event without a warning.
        if (hasPayload(event, 3) && event.size() == 3 + event[2])
            emit diagnosticFrame(event);
        break;
    case NoData:
        rebuild = onNoData();
        break;
    case BusStatus:
        rebuild = onBusStatus(event);
        break;
    case FirmwareData:
        // Two elements are enough: a record without data bytes is still handed on, with an empty
        // array. Later elements are cut to their low byte.
        if (hasPayload(event, 2)) {
            QByteArray data;
            data.reserve(event.size() - 2);
            for (qsizetype i = 2; i < event.size(); ++i)
                data.append(char(event[i]));
            emit firmwareRecord(quint32(event[1]), data);
        }
        break;
    case BoxReset:
        emit restartRequested(true);
        break;
    case MessageBuilt:
        rebuild = onMessageBuilt(event);
        break;
    case ConfigurationRequest:
        rebuild = onConfigurationRequest();
        break;
    case ProtocolData:
        if (hasPayload(event, 2))
            emit protocolData(event);
        break;
    default: // 2, 9 and 13 are not used; anything outside 0..17 is not a card event
        break;
    }
    if (rebuild)
        emit rebuildRequested();
}

// --- kind 0: signal icons ---

bool FrameDispatcher::onGridStatus(const CardEvent& event) {
    if (!hasPayload(event, 4))
        return false;
    // Comes before the index check, so a frame of an unknown message also ends the silence, and
    // that alone can then ask for a rebuild.
    const bool rebuild = boxSpeaksAgain();
    if (!knownMessage(event[1]))
        return rebuild;
    QByteArray data(event.size() - 4, Qt::Uninitialized);
    for (qsizetype i = 4; i < event.size(); ++i)
        data[i - 4] = char(event[i]);
    const bool rawSignals = card_settings::flag(cards_keys::RAW_SIGNAL, false);
    const bool changed =
        _iconSlots.update(*_model, int(event[1]), event[3], std::move(data), rawSignals,
                          [this](int messageIndex, const QByteArray& toggled) {
                              sendToggledFrame(messageIndex, toggled);
                          });
    return rebuild || changed;
}

// Answers true once per silence: the first frame clears the flag and the indicator, and later
// frames get false until the flag is set again. Without a flag pointer the answer is false.
bool FrameDispatcher::boxSpeaksAgain() {
    if (!_services.boxSilent || !*_services.boxSilent)
        return false;
    *_services.boxSilent = false;
    _boxStatus.bottomSwitchStates[0] = 0;
    return true;
}

void FrameDispatcher::sendToggledFrame(int messageIndex, const QByteArray& data) {
    if (!_services.boxPort)
        return;
    const CardMessage& message = _model->message(messageIndex);
    // The box reads as many data bytes as the count says: the database length, not the padding.
    const qsizetype count = std::clamp<qsizetype>(message.dlc, 0, data.size());
    // Prefix, count as four hex digits, identifier padded to eight, then the data in hex:
    // identifier "123" with the bytes 0A FF gives "0002", "00000123" and "0AFF" after the prefix.
    const QString command = _sendPrefix + QStringLiteral("%1").arg(count, 4, 16, QLatin1Char('0')) +
                            message.idText.trimmed().rightJustified(8, QLatin1Char('0')) +
                            QString::fromLatin1(data.left(count).toHex().toUpper());
    _services.boxPort->sendList(command.toLatin1());
}

// --- kind 1: live frames ---

bool FrameDispatcher::onTraceData(const CardEvent& event) {
    if (!hasPayload(event, 12))
        return false;
    // Layout: 1 to 6 hold the LIN timing values, 7 the time stamp, 8 the identifier, 9 the byte
    // count, then the data, the flags and the message index. Eight data bytes make 20 elements,
    // with the flags at 18 and the index at 19. The exact size check keeps the reads from the end
    // and the data loop within the event.
    const qint64 n = event[9];
    if (n < 0 || event.size() != 12 + n) {
        qWarning() << "card event of kind 1 dropped: its byte count" << n << "does not match its"
                   << event.size() << "elements";
        return false;
    }
    const qint64 t = event[7];
    const qint64 identifier = event[8];
    const qint64 flags = event[event.size() - 2];
    const qint64 index = event[event.size() - 1];
    // An index of -1 marks a frame without a database message and goes on; another unknown index
    // must stop here, because message() is called with it below.
    if (index != -1 && !knownMessage(index)) {
        qWarning() << "card event of kind 1 dropped: message index" << index
                   << "is not in the loaded database";
        return false;
    }
    const bool lin = _frameSettings.linVariant;

    _timeSpan = t;
    // With -1 the short-frame test further down cannot hold, as n is at least 0.
    const qint64 databaseLength = index == -1 ? -1 : _model->message(int(index)).dlc;

    LiveFrame frame;
    if (lin) {
        const qint64 w1 = event[1], w2 = event[2], w3 = event[3], w4 = event[4], w5 = event[5],
                     w6 = event[6];
        // One bit time is added in whole microseconds, 52 at 19200 baud: w1 = 10, w2 = 700 and w3
        // = 5 give "767us". A rate of zero or less leaves that text empty instead of dividing by
        // zero.
        const qint64 baudRate = _frameSettings.linBaudRate;
        frame.linTexts = {QString::number(w1) + QStringLiteral("us"),
                          rec::linBaudRateText(w2, baudRate),
                          baudRate > 0 ? QString::number(w1 + w2 + 1'000'000 / baudRate + w3) +
                                             QStringLiteral("us")
                                       : QString(),
                          QString::number(w4 + w5) + QStringLiteral("us"),
                          w6 != 65535 ? box_status::hex2(w6) : QString()};
    }
    const int channel = (flags & 0x10) ? 1 : 0;
    frame.identifier = identifier;
    frame.received = flags & 0x80;
    frame.channel = channel;
    frame.messageIndex = index;
    frame.timeStamp = t;
    frame.data.resize(n);
    for (qint64 i = 0; i < n; ++i)
        frame.data[i] = quint8(event[10 + i]);
    // Frames again after a silence: the no-data indicator goes, whether or not icons are assigned.
    const bool silenceEnded = boxSpeaksAgain();
    // calcuBusLoad has to stand on the left: || stops at the first true, and the frame that ends a
    // silence would otherwise not be counted.
    const bool rebuild = calcuBusLoad(t) || silenceEnded;
    frame.timeOfDayMicros = _timeSpanClassOfDay + t;

    // The counter is tested last, so it counts just the watched frames that arrive with the switch
    // on, and only the first of them raises a notification.
    if (identifier == _notificationId &&
        card_settings::flag(mainwindow_keys::NOTIFICATION_PREF_TAG, false) && ++_frameCounter == 1)
        addNotification(card_settings::text(mainwindow_keys::NOTIFICATION_ID),
                        rec::timeOfDayText(frame.timeOfDayMicros));

    // The gap is taken before the stored stamp is overwritten. An identifier first seen at 1500
    // gets 1500 as its difference; its next frame at 4000 gets 2500.
    if (qint64* previous = _lastTimestampById.find(identifier)) {
        frame.deltaMicros = t - *previous;
        *previous = t;
    } else {
        frame.deltaMicros = t;
        _lastTimestampById.insert(identifier, t);
    }

    // Decided before the frame is emitted and relayed, so both receivers see dataShown as false.
    // Too few bytes count as an error for SHORT_FRAME_ID alone.
    if (isNoAnswer(frame.data) || (n < databaseLength && identifier == SHORT_FRAME_ID)) {
        showReceiveError(frame);
        frame.dataShown = false;
    }

    // The channel filter holds for the trace only; the relay gets the frames of both channels.
    if (_frameSettings.showsChannel[channel])
        emit liveFrame(frame);
    // The relay text is written only for a relay that may send it.
    if (_relayBatch->hasSinks())
        _relayBatch->append(frame);
    return rebuild;
}

void FrameDispatcher::showReceiveError(const LiveFrame& frame) {
    if (_snackBarcancelled)
        return;
    // Set before the signal goes out, so further receive errors return early and do not replace
    // the bar.
    _snackBarcancelled = true;
    SnackBarNotice bar;
    bar.source = SnackBarNotice::ReceiveError;
    bar.text = QLatin1Char(' ') +
               rec::identifierKey(frame.identifier, frame.received, frame.channel) +
               QStringLiteral(" receive error on ") + rec::timeOfDayText(frame.timeOfDayMicros);
    bar.durationMs = SNACK_BAR_DAY_MS;
    emit snackBarRequested(bar);
}

bool FrameDispatcher::calcuBusLoad(qint64 timeStamp) {
    ++_busLoadFrameCount;
    if (_busLoadWindowStart == -1)
        _busLoadWindowStart = timeStamp;
    // The window closes with the first frame more than one second after its start; that frame is
    // still counted in it and its stamp starts the next one. With 2000 frames the load is 2000 *
    // 250 / 1,000,000 * 100 = 50 percent.
    if (_busLoadWindowStart + BUS_LOAD_WINDOW_US >= timeStamp)
        return false;
    _busLoadWindowStart = timeStamp;
    // Each frame counts as 250 microseconds of bus time.
    _busLoadPercent = double(_busLoadFrameCount) * 250.0 / 1'000'000.0 * 100.0;
    _busLoadFrameCount = 0;
    return true;
}

void FrameDispatcher::addNotification(const QString& idText, const QString& timeText) {
    if (!_services.notifier)
        return;
    const QString title = QStringLiteral("Message with the ID ") + idText +
                          QStringLiteral(" is received\n") + QStringLiteral("TimeStamp: ") +
                          timeText;
    // Captured by value, because the user may press the button after this dispatcher is gone.
    const auto copy = _services.copyToClipboard;
    _services.notifier->show(title, QString(), {{QStringLiteral("copy"), QStringLiteral("copy")}},
                             [copy, timeText](const QString& key) {
                                 if (key == QLatin1String("copy"))
                                     copy(timeText);
                             });
}

// --- kind 3: relayed frames ---

bool FrameDispatcher::onRelayedTrace(const CardEvent& event) {
    if (!hasPayload(event, 2))
        return false;
    const qint64 k = event[1];
    // The tests run from left to right, so event[3 + k] is read only once the size allows it. With
    // 12 time characters and 8 data bytes there are 26 elements: identifier at 14, count at 15,
    // data from 16 to 23, channel at 24, index at 25.
    if (k < 0 || event.size() < k + 6 || event[3 + k] < 0 || event.size() != k + 6 + event[3 + k]) {
        qWarning() << "card event of kind 3 dropped: its counts do not match its" << event.size()
                   << "elements";
        return false;
    }
    const qint64 index = event.last();
    // Unlike a live frame, a relayed one may not carry -1: its direction is read from the header
    // of its message.
    if (!knownMessage(index)) {
        qWarning() << "card event of kind 3 dropped: message index" << index
                   << "is not in the loaded database";
        return false;
    }
    QByteArray timeBytes(k, Qt::Uninitialized);
    for (qint64 i = 0; i < k; ++i)
        timeBytes[i] = char(event[2 + i]);
    const QString timeText = QString::fromUtf8(timeBytes);
    // Parsed before any state changes, so an unreadable time leaves the stored times as they were.
    const std::optional<qint64> microsOfDay = relay_line_parser::parseTimeOfDay(timeText);
    if (!microsOfDay) {
        qWarning() << "card event of kind 3 dropped: not a time of day:" << timeText;
        return false;
    }
    const qint64 identifier = event[2 + k];
    const qint64 n = event[3 + k];
    const std::span<const qint64> data = elements(event, 4 + k, n);
    const qint64 channel = event[event.size() - 2];

    TraceRecord record = rec::emptyTraceRecord();
    const QString key = rec::identifierKey(
        identifier, _model->message(int(index)).header.startsWith(QLatin1String("RX ")),
        channel == 0 ? 0 : 1);
    record[rec::IdentifierKey] = key;

    const qint64 timeSpanClass =
        relay_line_parser::frameMicros(_services.timers->now(), *microsOfDay);
    // From now on live frames add their own stamps to this time of day.
    _timeSpanClassOfDay = *microsOfDay;
    // The iterator is used up before the insert below, which may rehash the map and make it
    // invalid. A key without an earlier frame shows its time of day as the difference.
    const auto previous = _relayLastTimeByKey.constFind(key);
    record[rec::DeltaTime] = rec::timeOfDayText(
        previous == _relayLastTimeByKey.cend() ? *microsOfDay : timeSpanClass - *previous);
    _relayLastTimeByKey.insert(key, timeSpanClass);

    record[rec::TimeOfDay] = timeText;
    record[rec::DataAscii] = rec::buildMessageAsciiDataString(data);
    if (!record[rec::DataAscii].isEmpty())
        record[rec::DataHex] = rec::buildMessageDataString(data);
    record[rec::ByteCount] = QString::number(n);
    record[rec::MessageIndex] = QString::number(index);
    emit liveRecord(record);
    // Reached only by a frame that passed the checks above; a dropped one does not end the
    // silence.
    return boxSpeaksAgain();
}

} // namespace velmar
