#pragma once

#include "cards/card_event.h"
#include "cards/card_model.h"
#include "mainwindow/box_status.h"
#include "mainwindow/icon_slots.h"
#include "mainwindow/relay_batch.h"
#include "trace/live_frame.h"
#include "trace/recent_key_map.h"
#include "trace/trace_record.h"

#include <QHash>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <span>

namespace velmar {

class BoxCommandSink;
class DesktopNotifier;

// A snack bar the main page shows; a new one of the same source replaces the previous one.
struct SnackBarNotice {
    enum Source { ReceiveError, BusStatus, BoxLink };
    Source source = ReceiveError;
    QString text;
    QString actionText = QStringLiteral("ok"); // closes the snack bar
    int durationMs = 0;
    int fontSize = 15;
    bool bold = true;
};

// Everything the dispatcher reaches outside itself; each may be left empty.
struct DispatcherServices {
    // The box port; no port: toggled frames and the configuration are not sent.
    BoxCommandSink* boxPort = nullptr;
    DesktopNotifier* notifier = nullptr;
    // The local relay server and the MQTT broker.
    QList<RelaySink*> relaySinks;
    // The application-wide "box silent" flag of the cards' watchdog.
    bool* boxSilent = nullptr;
    // The local time and the relay batch's flush timer.
    TimerSource* timers = &TimerSource::system();
    // The "copy" action of the notification; the system clipboard when left empty.
    std::function<void(const QString&)> copyToClipboard;
};

// The frame dispatcher of the main page: it takes every CardEvent of the message cards in posting
// order and turns it into trace records on the live record stream, relay lines for the relay
// server and the MQTT broker, signal-icon state, box status and requests to the page (rebuild,
// restart, snack bars). Diagnostic frames, firmware records and protocol data are handed on to
// their own handlers through signals.
//
// Every handler finishes before the next event starts: sends to the box and to the relay return
// at once (the port and the sockets buffer), and what a handler needs is read before it sends.
// Single-threaded: use it from the user-interface thread.
class FrameDispatcher : public QObject {
    Q_OBJECT
public:
    static constexpr int SNACK_BAR_DAY_MS = 24 * 3600 * 1000;
    static constexpr int BUS_STATUS_SNACK_BAR_MS = 6000;
    static constexpr qint64 BUS_LOAD_WINDOW_US = 1'000'000;
    static constexpr qint64 SHORT_FRAME_ID = 0x2F;
    static constexpr qint64 NO_NOTIFICATION = -1;

    // Reads the settings of the page's start: the watched identifier and the frame command
    // prefix. `model` may be null (no database loaded).
    FrameDispatcher(std::shared_ptr<const CardModel> model, DispatcherServices services,
                    QObject* parent = nullptr);
    ~FrameDispatcher() override;

    // The one listener of the card event stream.
    void onDataMessageCardToHomeWidget(const CardEvent& event);

    // Sends the relay lines still collected (when the page ends).
    void flushRelay();

    // Reads again the settings that live frames use (bus variant, channel, LIN baud rate,
    // notification switch). They are read when the page starts; every change of them restarts
    // the page, and a caller that changes one without a restart calls this.
    void reloadFrameSettings();

    // --- state the page's views read ---
    IconSlots& iconSlots() { return _iconSlots; }
    const IconSlots& iconSlots() const { return _iconSlots; }
    BoxStatus& boxStatus() { return _boxStatus; }
    const BoxStatus& boxStatus() const { return _boxStatus; }
    double busLoadPercent() const { return _busLoadPercent; }
    qint64 frameCounter() const { return _frameCounter; }
    qint64 notificationId() const { return _notificationId; }
    const QString& sendPrefix() const { return _sendPrefix; }
    qint64 timeSpan() const { return _timeSpan; }
    const RelayBatch& relayBatch() const { return *_relayBatch; }

signals:
    // A live frame for the trace sheet, of a channel the trace shows.
    void liveFrame(const velmar::LiveFrame& frame);
    // A record for the trace sheet: a relayed frame's TraceRecord, a box-information or an NFC
    // record.
    void liveRecord(const velmar::TraceRecord& record);
    void rebuildRequested();
    void restartRequested(bool hard);
    void snackBarRequested(const velmar::SnackBarNotice& snackBar);
    void snackBarRemoved(velmar::SnackBarNotice::Source source);
    // A top banner of the information kind.
    void infoBannerRequested(const QString& text);
    // A value for the sheet-size stream (1.0 opens the trace sheet's pages).
    void sheetSizeRequested(double value);
    // Kinds handed on: diagnostic frames (8), firmware records (12), protocol data (17).
    void diagnosticFrame(const velmar::CardEvent& event);
    // The record identifier and the data bytes of a firmware record.
    void firmwareRecord(quint32 recordId, const QByteArray& data);
    // The box reported its version: it has greeted on this link.
    void boxGreeted();
    void protocolData(const velmar::CardEvent& event);

private:
    // Each handler returns whether the page must be rebuilt.
    bool onGridStatus(const CardEvent& event);
    bool onTraceData(const CardEvent& event);
    bool onRelayedTrace(const CardEvent& event);
    bool onBoxVersion(const CardEvent& event);
    bool onBottomBarValue(const CardEvent& event);
    bool onBoxInformation(const CardEvent& event);
    bool onStatusFlags(const CardEvent& event);
    bool onNoData();
    bool onBusStatus(const CardEvent& event);
    bool onMessageBuilt(const CardEvent& event);
    bool onConfigurationRequest();

    // False, with a console line, when the event is shorter than its kind needs.
    static bool hasPayload(const CardEvent& event, qsizetype needed);
    bool calcuBusLoad(qint64 timeStamp);
    // A frame after a silence: clears the "box silent" flag and the no-data (NM-sleep) indicator;
    // true when they were set.
    bool boxSpeaksAgain();
    void addNotification(const QString& idText, const QString& timeText);
    void showReceiveError(const LiveFrame& frame);
    void sendToggledFrame(int messageIndex, const QByteArray& data);
    bool hasModel() const { return _model && _model->messageCount() > 0; }
    // Whether an event's message index names a message of the loaded database.
    bool knownMessage(qint64 index) const {
        return _model && index >= 0 && index < _model->messageCount();
    }

    std::shared_ptr<const CardModel> _model;
    DispatcherServices _services;
    std::unique_ptr<RelayBatch> _relayBatch;

    // Read when the page starts: looking them up for every frame would cost more than the rest
    // of the frame's handling on a busy bus.
    struct FrameSettings {
        bool linVariant = false;
        std::array<bool, 2> showsChannel{};
        qint64 linBaudRate = 19200;
        bool notificationEnabled = false;
    };
    FrameSettings _frameSettings;
    QString _sendPrefix;
    qint64 _notificationId = NO_NOTIFICATION;

    // Live and relayed frames.
    qint64 _timeSpan = 0;
    // The last time stamp of the identifiers seen most recently.
    RecentKeyMap<qint64, qint64> _lastTimestampById{IDENTIFIERS_KEPT};
    QHash<QString, qint64> _relayLastTimeByKey; // microseconds since the epoch
    qint64 _timeSpanClassOfDay = 0;             // microseconds after midnight; 0 until relayed
    bool _snackBarcancelled = false;
    qint64 _busLoadFrameCount = 0;
    qint64 _busLoadWindowStart = -1;
    double _busLoadPercent = 0.0;
    qint64 _frameCounter = 0;

    IconSlots _iconSlots;
    BoxStatus _boxStatus;
};

} // namespace velmar

Q_DECLARE_METATYPE(velmar::SnackBarNotice)
