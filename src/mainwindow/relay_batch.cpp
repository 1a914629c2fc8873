#include "mainwindow/relay_batch.h"

namespace velmar {

RelayBatch::RelayBatch(TimerSource& timers) : _timers(timers) {}

void RelayBatch::startFlushTimer(qint64 delayMs) {
    // A stopped or restarted flush is recognised by its generation when it fires.
    const quint64 generation = ++_flushGeneration;
    _flushPending = true;
    _timers.singleShot(std::chrono::milliseconds(delayMs), &_flushContext, [this, generation] {
        if (generation != _flushGeneration)
            return;
        _flushPending = false;
        onFlushTimer();
    });
}

void RelayBatch::stopFlushTimer() {
    ++_flushGeneration;
    _flushPending = false;
}

void RelayBatch::append(const QString& line) {
    _relayBatch += line.toUtf8();
    lineAdded();
}

void RelayBatch::append(const LiveFrame& frame) {
    live_frame::appendRelayLine(frame, _relayBatch);
    lineAdded();
}

void RelayBatch::lineAdded() {
    const qint64 now = nowMs();
    _lastLineMs = now;
    if (_mqttCounter < 0 || now - _mqttCounter > PACING_MS) {
        send(now);
        return;
    }
    // One timer per waiting batch: when it fires early (more lines came meanwhile) it is started
    // again for the rest of the delay, so a busy bus costs no timer restart per frame.
    if (!_flushPending)
        startFlushTimer(FLUSH_DELAY_MS);
}

void RelayBatch::onFlushTimer() {
    if (_relayBatch.isEmpty())
        return;
    const qint64 now = nowMs();
    const qint64 quiet = now - _lastLineMs;
    if (quiet >= FLUSH_DELAY_MS)
        send(now);
    else
        startFlushTimer(FLUSH_DELAY_MS - quiet);
}

void RelayBatch::flush() {
    if (!_relayBatch.isEmpty())
        send(nowMs());
}

void RelayBatch::send(qint64 now) {
    _mqttCounter = now;
    stopFlushTimer();
    // Taken and emptied before any sink runs, so a line added meanwhile starts a new batch. The
    // two buffers take turns, so a busy bus does not allocate a fresh batch every 200 ms.
    QByteArray text = std::exchange(_relayBatch, std::move(_spareBatch));
    for (RelaySink* sink : std::as_const(_sinks))
        sink->send(text);
    text.resize(0);
    _spareBatch = std::move(text);
}

} // namespace velmar
