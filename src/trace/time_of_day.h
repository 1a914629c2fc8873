#pragma once

#include <QByteArrayView>
#include <QStringView>

#include <optional>

namespace velmar::time_of_day {

// Reads "hh:mm:ss" with an optional fraction ("hh:mm:ss.zzz", "hh:mm:ss.zzzuuu", ...) as the
// microseconds since midnight; nullopt when the text is not a time of day.
std::optional<qint64> microsSinceMidnight(QStringView text);
std::optional<qint64> microsSinceMidnight(QByteArrayView text);

// The millisecond part (0 to 999) of such a time of day.
std::optional<int> millisecondPart(QByteArrayView text);
// The millisecond part of the time of day `micros` after midnight, counted modulo a day as a
// time of day is written.
int millisecondPart(qint64 micros);

} // namespace velmar::time_of_day
