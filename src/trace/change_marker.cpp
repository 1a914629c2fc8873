#include "trace/change_marker.h"

#include "trace/time_of_day.h"

#include <charconv>

namespace velmar {

namespace {

constexpr int MARK_SPAN_MS = 3000;

QByteArray keyOf(QByteArrayView view) {
    return QByteArray::fromRawData(view.data(), view.size());
}

QByteArrayView viewOf(const std::string& text) {
    return QByteArrayView(text.data(), qsizetype(text.size()));
}

} // namespace

int ChangeMarker::countdownFor(QByteArrayView deltaTime) {
    const int millis = time_of_day::millisecondPart(deltaTime).value_or(0);
    return millis > 0 ? MARK_SPAN_MS / millis : 0;
}

void ChangeMarker::positionsInto(QByteArrayView dataHex, QByteArrayView previous) {
    _changes.clear();
    int position = 0;
    qsizetype a = 0, b = 0;
    while (a <= dataHex.size() && b <= previous.size()) {
        qsizetype aEnd = dataHex.indexOf('-', a);
        qsizetype bEnd = previous.indexOf('-', b);
        if (aEnd < 0)
            aEnd = dataHex.size();
        if (bEnd < 0)
            bEnd = previous.size();
        if (dataHex.sliced(a, aEnd - a) != previous.sliced(b, bEnd - b)) {
            if (!_changes.empty())
                _changes += '/';
            char digits[12];
            _changes.append(digits, std::to_chars(digits, digits + sizeof digits, position).ptr);
        }
        ++position;
        a = aEnd + 1;
        b = bEnd + 1;
    }
}

QByteArray ChangeMarker::changedPositions(QByteArrayView dataHex, QByteArrayView previous) {
    ChangeMarker marker;
    marker.positionsInto(dataHex, previous);
    return QByteArray(marker._changes.data(), qsizetype(marker._changes.size()));
}

bool ChangeMarker::dataChanged(QByteArrayView recordKey, QByteArrayView dataHex) {
    auto last = _lastDataById.find(keyOf(recordKey));
    if (last == _lastDataById.end()) {
        _lastDataById.insert(recordKey.toByteArray(), std::string(dataHex.data(), dataHex.size()));
        return false;
    }
    if (viewOf(*last) == dataHex)
        return false;
    _previous.swap(*last);
    last->assign(dataHex.data(), size_t(dataHex.size()));
    return true;
}

QByteArrayView ChangeMarker::markLive(QByteArrayView recordKey, QByteArrayView dataHex,
                                      QByteArrayView deltaTime) {
    _changes.clear();
    if (!dataChanged(recordKey, dataHex))
        return {};
    // An unreadable delta time counts as 0 ms: the frame is kept, without marks.
    const int millis = time_of_day::millisecondPart(deltaTime).value_or(0);
    if (millis > 0) {
        setCountdown(recordKey, MARK_SPAN_MS / millis);
        positionsInto(dataHex, viewOf(_previous));
    }
    return viewOf(_changes);
}

QByteArrayView ChangeMarker::markLoaded(QByteArrayView recordKey, QByteArrayView dataHex,
                                        QByteArrayView deltaTime) {
    _changes.clear();
    if (!dataChanged(recordKey, dataHex))
        return {};
    setCountdown(recordKey, countdownFor(deltaTime));
    positionsInto(dataHex, viewOf(_previous));
    return viewOf(_changes);
}

std::optional<int> ChangeMarker::countdown(QByteArrayView recordKey) const {
    const auto it = _markCountdownById.constFind(keyOf(recordKey));
    if (it == _markCountdownById.cend())
        return std::nullopt;
    return *it;
}

void ChangeMarker::setCountdown(QByteArrayView recordKey, int frames) {
    auto it = _markCountdownById.find(keyOf(recordKey));
    if (it == _markCountdownById.end())
        _markCountdownById.insert(recordKey.toByteArray(), frames);
    else
        *it = frames;
}

void ChangeMarker::removeCountdown(QByteArrayView recordKey) {
    _markCountdownById.remove(keyOf(recordKey));
}

} // namespace velmar
