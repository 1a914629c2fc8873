/*
 * Compares each frame's hex text with the last one of the same record key and lists the byte
 * positions that differ, both as text and as bits. The mark methods reset the result, let
 * dataChanged store the new data and move the old into _previous, then run positionsInto over the
 * two. The text, the bits and _previous are shared members that the next call overwrites, so a
 * result must be used or copied before then. Countdowns are only stored here: lowering them is
 * left to the caller, through setCountdown.
 */
#include "trace/change_marker.h"

#include "trace/time_of_day.h"

#include <algorithm>
#include <charconv>

namespace velmar {

namespace {

constexpr int MARK_SPAN_MS = 3000;

// Wraps the caller's bytes without copying them, so the result must not outlive the view. It
// serves lookups; the inserts store a real copy made by toByteArray.
QByteArray keyOf(QByteArrayView view) {
    return QByteArray::fromRawData(view.data(), view.size());
}

QByteArrayView viewOf(const std::string& text) {
    return QByteArrayView(text.data(), qsizetype(text.size()));
}

// Whether `hex` is two-character pieces joined by "-" ("01-A2-FF"), as a frame's data is written.
bool isTwoDigitPieces(QByteArrayView hex) {
    // n pieces take 3n - 1 characters, "01-A2-FF" being 8 for 3. This also keeps the indexes at
    // and at + 1 below inside the text.
    if (hex.size() < 2 || (hex.size() + 1) % 3 != 0)
        return false;
    for (qsizetype at = 0; at < hex.size(); at += 3) {
        if (hex[at] == '-' || hex[at + 1] == '-' || (at + 2 < hex.size() && hex[at + 2] != '-'))
            return false;
    }
    return true;
}

} // namespace

int ChangeMarker::countdownFor(QByteArrayView deltaTime) {
    return countdownForMillis(time_of_day::millisecondPart(deltaTime).value_or(0));
}

// A part of 10 ms gives 300 frames, 999 ms gives 3. The test for 0 also keeps the division
// defined.
int ChangeMarker::countdownForMillis(int millis) {
    return millis > 0 ? MARK_SPAN_MS / millis : 0;
}

// Appends to both forms of the list: positions 0 and 3 give "0/3" and the bits 1001. Callers pass
// positions in ascending order, since nothing is sorted here.
void ChangeMarker::markPosition(int position) {
    if (!_changes.empty())
        _changes.push_back('/');
    if (position < 10) {
        // A frame's positions: a character or two, without a general number conversion.
        _changes.push_back(char('0' + position));
    } else if (position < 100) {
        _changes.push_back(char('0' + position / 10));
        _changes.push_back(char('0' + position % 10));
    } else {
        // Twelve characters hold any 32-bit int, so to_chars cannot run out of room.
        char digits[12];
        _changes.append(digits, std::to_chars(digits, digits + sizeof digits, position).ptr);
    }
    // Shifting a 64-bit value by 64 or more is undefined, so a higher position only clears the
    // flag and is found in the text alone.
    if (position < 64)
        _changeBits |= quint64(1) << position;
    else
        _changesFitBits = false;
}

void ChangeMarker::positionsInto(QByteArrayView dataHex, QByteArrayView previous) {
    _changes.clear();
    _changeBits = 0;
    _changesFitBits = true;
    if (isTwoDigitPieces(dataHex) && isTwoDigitPieces(previous)) {
        // Every live frame: its bytes compared two digits at a time.
        const qsizetype pieces = (std::min(dataHex.size(), previous.size()) + 1) / 3;
        // The shorter text sets the range: "01-A2-FF" against "01-A3" compares two pieces and
        // marks position 1.
        for (qsizetype piece = 0; piece < pieces; ++piece) {
            const qsizetype at = 3 * piece;
            if (dataHex[at] != previous[at] || dataHex[at + 1] != previous[at + 1])
                markPosition(int(piece));
        }
        return;
    }
    // One pass over both texts, piece by piece ("-" ends a piece), without slicing them.
    const char* a = dataHex.data();
    const char* const aEnd = a + dataHex.size();
    const char* b = previous.data();
    const char* const bEnd = b + previous.size();
    for (int position = 0;; ++position) {
        bool differs = false;
        for (;;) {
            const bool aEnds = a == aEnd || *a == '-';
            const bool bEnds = b == bEnd || *b == '-';
            if (aEnds || bEnds) {
                // One piece ended before the other, so they differ even when the shared characters
                // match, as with "0" and "01". An empty text counts as one empty piece.
                differs |= aEnds != bEnds;
                break;
            }
            differs |= *a++ != *b++;
        }
        // After an early end, the rest of the longer piece is skipped so that both pointers stand
        // on a "-" or at the end before the next position.
        while (a != aEnd && *a != '-')
            ++a;
        while (b != bEnd && *b != '-')
            ++b;
        if (differs)
            markPosition(position);
        if (a == aEnd || b == bEnd)
            return;
        ++a;
        ++b;
    }
}

QByteArray ChangeMarker::changedPositions(QByteArrayView dataHex, QByteArrayView previous) {
    ChangeMarker marker;
    marker.positionsInto(dataHex, previous);
    // Copies the list, because the local marker and its buffer end with this call.
    return QByteArray(marker._changes.data(), qsizetype(marker._changes.size()));
}

bool ChangeMarker::dataChanged(QByteArrayView recordKey, QByteArrayView dataHex) {
    std::string* last = _lastDataById.find(keyOf(recordKey));
    if (!last) {
        _lastDataById.insert(recordKey.toByteArray(), std::string(dataHex.data(), dataHex.size()));
        return false;
    }
    if (viewOf(*last) == dataHex)
        return false;
    // The swap must come before the assign, or the old data would be overwritten. It also hands
    // the old _previous buffer to the map entry for reuse. _previous is meaningful only after a
    // return of true.
    _previous.swap(*last);
    last->assign(dataHex.data(), size_t(dataHex.size()));
    return true;
}

std::optional<quint64> ChangeMarker::changeBits() const {
    // The bits alone would be an incomplete list once a position of 64 or more was marked.
    return _changesFitBits ? std::optional(_changeBits) : std::nullopt;
}

QByteArrayView ChangeMarker::markLive(QByteArrayView recordKey, QByteArrayView dataHex,
                                      QByteArrayView deltaTime) {
    // An unreadable delta time counts as 0 ms: the frame is kept, without marks.
    return markLive(recordKey, dataHex, time_of_day::millisecondPart(deltaTime).value_or(0));
}

QByteArrayView ChangeMarker::markLive(QByteArrayView recordKey, QByteArrayView dataHex,
                                      int deltaMillis) {
    // Cleared before the early return, so that changeBits does not report the marks of an earlier
    // frame.
    _changes.clear();
    _changeBits = 0;
    _changesFitBits = true;
    if (!dataChanged(recordKey, dataHex))
        return {};
    // The new data is already stored at this point: a frame with 0 ms gets no marks and leaves the
    // countdown alone, but the next frame is compared with it.
    if (deltaMillis > 0) {
        setCountdown(recordKey, MARK_SPAN_MS / deltaMillis);
        positionsInto(dataHex, viewOf(_previous));
    }
    return viewOf(_changes);
}

QByteArrayView ChangeMarker::markLoaded(QByteArrayView recordKey, QByteArrayView dataHex,
                                        QByteArrayView deltaTime) {
    _changes.clear();
    _changeBits = 0;
    _changesFitBits = true;
    if (!dataChanged(recordKey, dataHex))
        return {};
    // Unlike a live frame, a part of 0 replaces an earlier countdown with 0 here.
    setCountdown(recordKey, countdownFor(deltaTime));
    positionsInto(dataHex, viewOf(_previous));
    return viewOf(_changes);
}

std::optional<int> ChangeMarker::countdown(QByteArrayView recordKey) const {
    // No entry gives nullopt, which differs from a stored countdown of 0.
    const int* frames = _markCountdownById.peek(keyOf(recordKey));
    return frames ? std::optional(*frames) : std::nullopt;
}

void ChangeMarker::setCountdown(QByteArrayView recordKey, int frames) {
    // A known key is updated in place; only a new one costs a copy of its text.
    if (int* held = _markCountdownById.find(keyOf(recordKey)))
        *held = frames;
    else
        _markCountdownById.insert(recordKey.toByteArray(), frames);
}

void ChangeMarker::removeCountdown(QByteArrayView recordKey) {
    _markCountdownById.remove(keyOf(recordKey));
}

} // namespace velmar
