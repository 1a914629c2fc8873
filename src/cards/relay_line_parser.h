#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace velmar {

// One frame read back from a relay line "0x1A0(RX0)/12:03:44.512034/11 22 33".
struct RelayLine {
    qint64 identifier = 0;
    QString flagText;       // "RX0", "TX1"
    QString timeText;       // "12:03:44.512034"
    qint64 microsOfDay = 0; // the time text as microseconds since midnight
    QByteArray data;        // "NOANSWER" when the line carries no bytes
    // 0 when the flag text holds the digit "0", else 1.
    int channel() const { return flagText.contains(QLatin1Char('0')) ? 0 : 1; }
};

namespace relay_line_parser {

// Reads one line (without its line end); nullopt when it does not have the relay form or its
// time text is not a time of day.
std::optional<RelayLine> parseLine(const QString& line);
// Reads a time of day "h:m:s" with up to six decimals into microseconds since midnight.
std::optional<qint64> parseTimeOfDay(const QString& text);
// A relayed frame carries only its time of day. Its date is the one that puts it nearest to `now`
// (a frame stamped just before midnight that arrives just after it belongs to the day before);
// the result is that moment in microseconds since the epoch.
qint64 frameMicros(const QDateTime& now, qint64 microsOfDay);

} // namespace relay_line_parser

// Cuts a relay byte stream into whole lines: a line split across chunks is kept until its line
// end arrives. A partial line that grows beyond a sane length is dropped.
class RelayLineBuffer {
public:
    static constexpr qsizetype MAX_PARTIAL_LINE = 64 * 1024;

    // The whole lines completed by `chunk` (each byte one character), in order.
    QStringList append(const QByteArray& chunk);
    qsizetype pendingSize() const { return _partial.size(); }

private:
    QByteArray _partial;
};

} // namespace velmar
