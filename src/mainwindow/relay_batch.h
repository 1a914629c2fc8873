#pragma once

#include "shell/timer_source.h"
#include "trace/live_frame.h"

#include <QList>
#include <QObject>
#include <QString>

namespace velmar {

// Where a relay batch goes: the local relay server's clients or the MQTT broker. A sink that is
// not running or not connected drops the text.
class RelaySink {
public:
    virtual ~RelaySink() = default;
    // `text`: whole relay lines in UTF-8.
    virtual void send(const QByteArray& text) = 0;
};

// The relay lines of live frames, sent in batches: a line that comes more than 199 ms after the
// last sending goes out at once together with the lines collected before it; otherwise it waits.
// Lines never wait for ever: a single-shot flush runs 200 ms after the last line, so the lines of
// the last frames before a pause are sent without a further frame.
class RelayBatch {
public:
    static constexpr qint64 PACING_MS = 199;
    static constexpr int FLUSH_DELAY_MS = 200;

    explicit RelayBatch(TimerSource& timers);

    void addSink(RelaySink* sink) { _sinks.append(sink); }
    // Without a sink no line needs to be written.
    bool hasSinks() const { return !_sinks.isEmpty(); }

    // Appends one line (with its line feed) and sends the batch when it is due.
    void append(const QString& line);
    // The same with the frame's relay line, written straight into the batch.
    void append(const LiveFrame& frame);
    // Sends what is collected now (the page calls it when it ends).
    void flush();

    // The lines collected, in UTF-8.
    const QByteArray& pending() const { return _relayBatch; }
    qint64 lastSendingMs() const { return _mqttCounter; }

private:
    void lineAdded();
    void send(qint64 now);
    void onFlushTimer();
    void startFlushTimer(qint64 delayMs);
    void stopFlushTimer();
    qint64 nowMs() const { return _timers.msecsSinceEpoch(); }

    TimerSource& _timers;
    QObject _flushContext; // ends the pending flush with the batch
    quint64 _flushGeneration = 0;
    bool _flushPending = false;
    QList<RelaySink*> _sinks;
    QByteArray _relayBatch;
    QByteArray _spareBatch;
    qint64 _mqttCounter = -1;
    qint64 _lastLineMs = 0;
};

} // namespace velmar
