#pragma once

#include <QHash>
#include <QString>

#include <optional>

namespace velmar {

// Finds the data bytes that changed since the previous frame of the same record key and keeps
// the per-key state for it: the last hex data and the countdown of frames for which fixed mode
// keeps showing the marks of the last change (3000 divided by the delta time's milliseconds, so
// marks stay visible for about three seconds whatever the frame's period).
//
// Single-threaded: owned by the trace sheet's state on the user-interface thread.
class ChangeMarker {
public:
    // A live frame. A data change marks bytes only when the delta time (a time of day, empty for
    // none) has a millisecond part above 0; then the key's countdown is set as well.
    QString markLive(const QString& recordKey, const QString& dataHex, QStringView deltaTime);
    // A frame read from a trace file: every data change is marked, and the countdown is set even
    // when the millisecond part is 0 (countdown 0).
    QString markLoaded(const QString& recordKey, const QString& dataHex, QStringView deltaTime);

    std::optional<int> countdown(const QString& recordKey) const;
    void setCountdown(const QString& recordKey, int frames) {
        _markCountdownById.insert(recordKey, frames);
    }
    void removeCountdown(const QString& recordKey) { _markCountdownById.remove(recordKey); }

    // 3000 divided by the millisecond part of a delta time; 0 for a part of 0 or an unreadable
    // text.
    static int countdownFor(QStringView deltaTime);
    // Positions (ascending, joined by "/") at which two "-"-joined byte texts differ; positions
    // beyond the shorter one are not compared.
    static QString changedPositions(QStringView dataHex, QStringView previous);

private:
    QHash<QString, QString> _lastDataById;
    QHash<QString, int> _markCountdownById;
};

} // namespace velmar
