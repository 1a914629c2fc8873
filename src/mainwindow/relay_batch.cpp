#include "mainwindow/relay_batch.h"

namespace velmar {

RelayBatch::RelayBatch(const Clock& clock, std::unique_ptr<OneShotTimer> flushTimer)
    : _clock(clock), _flushTimer(std::move(flushTimer)) {}

void RelayBatch::append(const QString& line) {
    _relayBatch += line;
    const qint64 now = _clock.msecsSinceEpoch();
    _lastLineMs = now;
    if (_mqttCounter < 0 || now - _mqttCounter > PACING_MS) {
        send(now);
        return;
    }
    // One timer per waiting batch: when it fires early (more lines came meanwhile) it is started
    // again for the rest of the delay, so a busy bus costs no timer restart per frame.
    if (!_flushTimer->isActive())
        _flushTimer->start(FLUSH_DELAY_MS, [this] { onFlushTimer(); });
}

void RelayBatch::onFlushTimer() {
    if (_relayBatch.isEmpty())
        return;
    const qint64 now = _clock.msecsSinceEpoch();
    const qint64 quiet = now - _lastLineMs;
    if (quiet >= FLUSH_DELAY_MS)
        send(now);
    else
        _flushTimer->start(int(FLUSH_DELAY_MS - quiet), [this] { onFlushTimer(); });
}

void RelayBatch::flush() {
    if (!_relayBatch.isEmpty())
        send(_clock.msecsSinceEpoch());
}

void RelayBatch::send(qint64 now) {
    _mqttCounter = now;
    _flushTimer->stop();
    // Taken and emptied before any sink runs, so a line added meanwhile starts a new batch. The
    // two buffers take turns, so a busy bus does not allocate a fresh batch every 200 ms.
    QString text = std::exchange(_relayBatch, std::move(_spareBatch));
    for (RelaySink* sink : std::as_const(_sinks))
        sink->send(text);
    text.resize(0);
    _spareBatch = std::move(text);
}

} // namespace velmar
