#pragma once

#include "trace/recent_key_map.h"

#include <QByteArray>

#include <optional>
#include <string>

namespace velmar {

// Finds the data bytes that changed since the previous frame of the same record key and keeps
// the per-key state for it: the last hex data and the countdown of frames for which fixed mode
// keeps showing the marks of the last change (3000 divided by the delta time's milliseconds, so
// marks stay visible for about three seconds whatever the frame's period). It keeps the state of
// at most IDENTIFIERS_KEPT record keys, forgetting the least recent: a forgotten key's next frame
// counts as its first.
//
// Works on the records' UTF-8 texts, so the intake needs no QString per frame. The change list it
// returns stays valid until the next call. Single-threaded: owned by the trace sheet's state.
class ChangeMarker {
public:
    // A live frame. A data change marks bytes only when the delta time (a time of day, empty for
    // none) has a millisecond part above 0; then the key's countdown is set as well.
    QByteArrayView markLive(QByteArrayView recordKey, QByteArrayView dataHex,
                            QByteArrayView deltaTime);
    // The same with the delta time's millisecond part, for a frame that has it as a number.
    QByteArrayView markLive(QByteArrayView recordKey, QByteArrayView dataHex, int deltaMillis);
    // A frame read from a trace file: every data change is marked, and the countdown is set even
    // when the millisecond part is 0 (countdown 0).
    QByteArrayView markLoaded(QByteArrayView recordKey, QByteArrayView dataHex,
                              QByteArrayView deltaTime);

    // The last change list as bits (bit n: byte n changed); nullopt when it holds a position from
    // 64 on.
    std::optional<quint64> changeBits() const;

    std::optional<int> countdown(QByteArrayView recordKey) const;
    void setCountdown(QByteArrayView recordKey, int frames);
    void removeCountdown(QByteArrayView recordKey);

    // 3000 divided by the millisecond part of a delta time; 0 for a part of 0 or an unreadable
    // text.
    static int countdownFor(QByteArrayView deltaTime);
    // 3000 divided by a millisecond part; 0 for 0.
    static int countdownForMillis(int millis);
    // Positions (ascending, joined by "/") at which two "-"-joined byte texts differ; positions
    // beyond the shorter one are not compared.
    static QByteArray changedPositions(QByteArrayView dataHex, QByteArrayView previous);

private:
    // Whether the data differs from the key's last data, which it then replaces (the first frame
    // of a key has no change). The previous data is left in _previous.
    bool dataChanged(QByteArrayView recordKey, QByteArrayView dataHex);
    void positionsInto(QByteArrayView dataHex, QByteArrayView previous);
    void markPosition(int position);

    RecentKeyMap<QByteArray, std::string> _lastDataById{IDENTIFIERS_KEPT};
    RecentKeyMap<QByteArray, int> _markCountdownById{IDENTIFIERS_KEPT};
    std::string _previous;
    std::string _changes;
    quint64 _changeBits = 0;
    bool _changesFitBits = true;
};

} // namespace velmar
