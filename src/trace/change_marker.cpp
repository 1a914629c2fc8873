#include "trace/change_marker.h"

#include "trace/time_of_day.h"

namespace velmar {

namespace {

constexpr int MARK_SPAN_MS = 3000;

} // namespace

int ChangeMarker::countdownFor(QStringView deltaTime) {
    const int millis = time_of_day::millisecondPart(deltaTime).value_or(0);
    return millis > 0 ? MARK_SPAN_MS / millis : 0;
}

QString ChangeMarker::changedPositions(QStringView dataHex, QStringView previous) {
    QString positions;
    int position = 0;
    qsizetype a = 0, b = 0;
    while (a <= dataHex.size() && b <= previous.size()) {
        qsizetype aEnd = dataHex.indexOf(u'-', a);
        qsizetype bEnd = previous.indexOf(u'-', b);
        if (aEnd < 0)
            aEnd = dataHex.size();
        if (bEnd < 0)
            bEnd = previous.size();
        if (dataHex.sliced(a, aEnd - a) != previous.sliced(b, bEnd - b)) {
            if (!positions.isEmpty())
                positions += u'/';
            positions += QString::number(position);
        }
        ++position;
        a = aEnd + 1;
        b = bEnd + 1;
    }
    return positions;
}

QString ChangeMarker::markLive(const QString& recordKey, const QString& dataHex,
                               QStringView deltaTime) {
    QString changes;
    auto last = _lastDataById.find(recordKey);
    if (last == _lastDataById.end()) {
        _lastDataById.insert(recordKey, dataHex);
        return changes;
    }
    if (*last != dataHex) {
        // An unreadable delta time counts as 0 ms: the frame is kept, without marks.
        const int millis =
            time_of_day::millisecondPart(deltaTime.isEmpty() ? QStringView(u"00:00:00") : deltaTime)
                .value_or(0);
        if (millis > 0) {
            _markCountdownById.insert(recordKey, MARK_SPAN_MS / millis);
            changes = changedPositions(dataHex, *last);
        }
        *last = dataHex;
    }
    return changes;
}

QString ChangeMarker::markLoaded(const QString& recordKey, const QString& dataHex,
                                 QStringView deltaTime) {
    QString changes;
    auto last = _lastDataById.find(recordKey);
    if (last == _lastDataById.end()) {
        _lastDataById.insert(recordKey, dataHex);
        return changes;
    }
    if (*last != dataHex) {
        _markCountdownById.insert(recordKey, countdownFor(deltaTime));
        changes = changedPositions(dataHex, *last);
        *last = dataHex;
    }
    return changes;
}

std::optional<int> ChangeMarker::countdown(const QString& recordKey) const {
    const auto it = _markCountdownById.constFind(recordKey);
    if (it == _markCountdownById.cend())
        return std::nullopt;
    return *it;
}

} // namespace velmar
