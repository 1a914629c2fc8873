#pragma once

#include "cards/box_record_assembler.h"
#include "cards/card_event.h"
#include "cards/card_layout.h"
#include "cards/card_model.h"
#include "cards/card_services.h"
#include "cards/greeting_finder.h"
#include "cards/relay_line_parser.h"
#include "cards/signal_decoder.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTcpSocket>

#include <array>
#include <memory>
#include <optional>

namespace velmar {

// The receive side of the message cards: it takes the box's bytes (or, for a relay subscriber,
// the relay lines of another instance), answers the box's greeting, cuts the bytes into box
// records, handles the special records, decodes the frames of known messages into their cards and
// feeds the plots, gauges, icons, statistics and bottom-bar switches. Every result leaves as a
// CardEvent on cardEvent(); chart samples leave on chartSample().
//
// Connect to the signals before start(): events are posted only while someone listens, and
// nothing is kept for a later listener. Single-threaded: use it from the user-interface thread.
class MessagesPageCardState : public QObject {
    Q_OBJECT
public:
    // The colour index of a card: never received, receiving, stale.
    enum Status { NeverReceived = 0, Receiving = 1, Stale = 2 };
    // What is wrong with an open box link, as far as the received bytes tell: nothing came for
    // the watchdog's time (before the box's greeting: it did not answer ours), or bytes came but
    // no record could be read from them.
    enum class LinkTrouble { None, Silent, NoGreeting, Unreadable };

    static constexpr int TCP_CONNECT_TIMEOUT_MS = 7000;
    static constexpr int TOAST_MS = 3000;
    static constexpr int ERROR_TOAST_MS = 10000;
    // Seconds without a payload after which an MQTT subscriber says its publisher went quiet: the
    // broker does not tell a subscriber that a publisher has stopped.
    static constexpr int PUBLISHER_SILENCE_SECONDS = 10;
    static constexpr quint32 SNACK_BLUE = 0xFF2196F3;
    static constexpr quint32 SNACK_RED = 0xFFFF5252;
    // Distinct values a statistic tile counts; values beyond them are not counted, so that a
    // signal with ever new values cannot grow the histogram without bound.
    static constexpr int STATISTIC_VALUES = 256;
    // The longest seed a security-access response can carry: an ISO-TP message of 4095 bytes
    // less the response's service and level bytes.
    static constexpr quint32 MAX_SEED_LENGTH = 4093;
    // Received bytes without a single record in them after which they count as unreadable:
    // sixteen records' worth.
    static constexpr qsizetype UNREADABLE_BYTES = 16 * 84;

    MessagesPageCardState(std::shared_ptr<const CardModel> model, CardServices services,
                          QObject* parent = nullptr);
    ~MessagesPageCardState() override;

    // Reads the settings, loads the card layout and texts, chooses the input source and starts the
    // one-second tick.
    void start();
    // Ends all inputs; nothing is posted afterwards.
    void dispose();

    // --- inputs ---
    // One chunk of the box port (greeting phase, then record assembly).
    void onComingData(const QByteArray& chunk);
    // The box port has a new link (a later connection, or one after the box went away): the
    // new box greets again, so the greeting phase starts anew.
    void onNewLink();
    // The box link broke: the box is silent from now on, without waiting for the watchdog.
    void onLinkLost();
    // One text of relay lines (as the local server or the broker delivered it, whole lines).
    void buildmessage(const QString& text);
    // One entry of the switch-state stream: [0, switch number, state].
    void onSwitchState(const QList<qint64>& entry);
    // One identifier key of the trace sheet: the message with exactly that identifier (or name)
    // gets the focus.
    void onIdOut(const QString& key);
    // The one-second tick: watchdog, the MQTT publisher's silence and status colours.
    void onSecondTick();
    // Posts the "message built" event ([15, 1]) after the transmit editor filled the transmit
    // panel.
    void sendbuildMessage();
    // The card in focus (the view moves it).
    void setCurrentCardIndex(int index);
    // The signal chooser assigned another signal to the gauge slot: the slot's samples come from
    // it from the next frame on.
    void reloadGaugeSlot(int slot);
    // The signal chooser assigned another signal to the statistic tile: its title, value table
    // and counts are that signal's from the next frame on.
    void reloadStatisticSlot(int tile);

    // --- what the view and the tests read ---
    bool isLocalServerSubscriber() const { return _localSubscriber; }
    bool isMqttSubscriber() const { return _mqttSubscriber; }
    bool greetingDone() const { return _greetingDone; }
    const QString& channel() const { return _channel; }
    const QString& variant() const { return _variant; }
    const CardLayout& layout() const { return _layout; }
    const QList<QStringList>& cardRows() const { return _cardRows; }
    const QStringList& idTexts() const { return _idTexts; }
    const QStringList& dlcTexts() const { return _dlcTexts; }
    const QStringList& cardTitles() const { return _cardTitles; }
    const QString& messageName() const { return _messageName; }
    int currentCardIndex() const { return _currentCardIndex; }
    // The cycle texts shown: those of the first set on channel 0, of the second set otherwise.
    const QStringList& cycleTexts() const;
    const QList<qint64>& frameCounter() const { return _frameCounter; }
    // Per message the data of its last frame as the card decoded it; empty before the first.
    const QList<QByteArray>& lastFrames() const { return _lastFrames; }
    const QList<int>& pagTextcolorint() const { return _pagTextcolorint; }
    const std::array<QMap<QString, int>, STATISTIC_TILES>& statisticHistograms() const {
        return _statisticHistograms;
    }
    void clearStatisticHistogram(int tile);
    qsizetype pendingBytes() const { return _assembler.pendingSize(); }
    QTcpSocket* localSocket() const { return _localSocket; }
    LinkTrouble linkTrouble() const { return _linkTrouble; }

    // The card title of message `index`: its sender, " : " and the piece of its header after
    // the word "Message".
    QString cardTitle(int index) const;

signals:
    void cardEvent(const velmar::CardEvent& event);
    void chartSample(const velmar::ChartSample& sample);
    void toastRequested(const QString& text, int milliseconds);
    void snackBarRequested(const QString& text, quint32 argb);
    // A value near the card in focus, or a status colour, changed.
    void rebuildRequested();
    // The focus moved to another card (ID-out key).
    void focusRequested(int messageIndex);
    // The box changed the bus variant: the interface must be rebuilt.
    void restartRequested();
    // The box link's trouble began, changed or ended (None: records are read again, or the link
    // went, which its owner reports).
    void linkTroubleChanged(velmar::MessagesPageCardState::LinkTrouble trouble);

private:
    void readSettings();
    void scheduleSecondTick();
    void createCardTexts();
    void createCycleLists();
    void chooseInputSource();
    void connectToServer(const QString& host, quint16 port);
    void relaySourceLost(const QString& text);
    void onBoxChunk(const QByteArray& chunk);
    void onGreetingChunk(const QByteArray& chunk);
    // The box answered the page's greeting: its version goes out and it is asked for its frames.
    void answerGreeting(const QByteArray& version);
    void sendStartSeq();
    void sendSwVersion(const QByteArray& bytes);
    void writeCommand(const QString& command);
    void post(const CardEvent& event);
    void readDisplaySettings();
    void finishRun();
    void setLinkTrouble(LinkTrouble trouble);

    void updateGuiWithNewFrame(const QByteArray& buffer, const FoundRecord& record);
    bool handleSpecialRecord(quint32 id, const QByteArray& data);
    void announceSeed(quint32 length);
    void handleSeedBytes(const QByteArray& data);
    void runSeedKeyStep();
    void handleBoxFrame(const QByteArray& buffer, const FoundRecord& record);
    void handleRelayLine(const RelayLine& line, int messageIndex);
    void feedCard(int messageIndex, const QByteArray& padded, qint64 timeStamp);

    void updateTimestampe(int messageIndex, qint64 timeStamp, bool secondSet);
    void updateCard(int messageIndex, const QByteArray& padded);
    void sendDataToChart(int messageIndex, int fieldIndex, const DecodedValue& value);
    void sendDataToGridWidgetStatus(int messageIndex, const QByteArray& padded, qint64 timeStamp);
    void sendDatatoStatistic(int messageIndex, const QByteArray& padded);
    void sendbottomBarValue(int messageIndex, const QByteArray& padded);
    void resendWithSwitch(const BottomBarSlot& slot, QByteArray data);
    void checkStatusColours();

    const CardField* field(const SlotAssignment& assignment) const;

    std::shared_ptr<const CardModel> _model;
    CardServices _services;

    // Settings read at start.
    QString _variant;
    QString _channel;
    QString _serverListenOnly;
    bool _enableLocalSetting = true;
    bool _localSubscriber = false;
    bool _mqttSubscriber = false;
    // Read once per received chunk: the notation and RAW_SIGNAL change at the user's pace.
    Notation _notation = Notation::Binary;
    bool _rawSignals = false;
    QString _rowScratch;
    CardEvent _traceEvent; // the buffer of the frames' trace events

    // Receive state.
    QByteArray _greetingBuffer;
    bool _greetingDone = false;
    // The greeting phase of this link ended on other bytes: the box's greeting may still follow.
    bool _awaitingGreeting = false;
    GreetingFinder _lateGreeting;
    BoxRecordAssembler _assembler;
    RelayLineBuffer _relayBuffer;
    bool _started = false;
    bool _disposed = false;
    bool _needsRebuild = false;
    int _watchdogCountdown = 2;
    // The box link: open (between onNewLink and onLinkLost), whether it brought a byte yet, the
    // bytes since the last record read and what the user was told about it.
    bool _linkOpen = false;
    bool _inputSinceLink = false;
    qsizetype _bytesWithoutRecord = 0;
    LinkTrouble _linkTrouble = LinkTrouble::None;
    // Ticks left until an MQTT publisher that has sent counts as stopped; 0: not armed.
    int _publisherSilenceCountdown = 0;
    int _colourTickCount = 0;
    QMetaObject::Connection _boxInput;
    QPointer<QTcpSocket> _localSocket;

    // Special records.
    bool _configRequested = false;
    // The box greeted, answered without a greeting, reported its version or sent a frame since it
    // last announced a reset.
    bool _boxRunning = false;
    // The data of the last box-version record answered with the start command on this link.
    QByteArray _versionAnswered;
    qint64 _seedLength = 0;
    QByteArray _seedBytes;

    // Card layout and texts.
    CardLayout _layout;
    QList<QStringList> _cardRows;
    QStringList _idTexts;
    QStringList _dlcTexts;
    QStringList _cardTitles;
    QString _messageName;
    int _currentCardIndex = 0;
    QList<qint64> _oldTimeStamp0;
    QList<qint64> _oldTimeStamp1;
    QStringList _olTimeStampString0;
    QStringList _olTimeStampString1;
    bool _hasSecondCycleSet = false;

    // Per message.
    QList<qint64> _frameCounter;
    QList<QByteArray> _lastFrames;
    QList<int> _pagTextcolorint;
    QList<qint64> _pagTextcolorCounter;
    QList<qint64> _pagTextcolorCounterOld;
    QList<bool> _pagTextcolorChanged;

    // Feeds.
    std::array<std::optional<qint64>, GAUGE_SLOTS> _gaugeLastValues;
    std::array<QMap<QString, int>, STATISTIC_TILES> _statisticHistograms;
    std::array<int, BOTTOM_BAR_SWITCHES> _switchValues{};
    std::array<bool, BOTTOM_BAR_SWITCHES> _switchPending{};
};

} // namespace velmar
