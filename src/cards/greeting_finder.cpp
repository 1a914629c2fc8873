#include "cards/greeting_finder.h"

#include "cards/cards_keys.h"

#include <QByteArrayView>

#include <algorithm>

namespace velmar {

namespace {

// The last bytes of `bytes` that begin the greeting's text, which the next chunk may end.
QByteArray textBeginningAtEnd(const QByteArray& bytes) {
    const QByteArrayView text(cards_keys::BOX_GREETING);
    for (qsizetype length = std::min(bytes.size(), text.size() - 1); length > 0; --length) {
        if (bytes.endsWith(text.first(length)))
            return bytes.right(length);
    }
    return {};
}

} // namespace

std::optional<QByteArray> GreetingFinder::take(const QByteArray& chunk) {
    // Without a kept beginning the chunk is searched where it lies, as most chunks are.
    const QByteArray bytes = _tail.isEmpty() ? chunk : _tail + chunk;
    const qsizetype found = bytes.indexOf(cards_keys::BOX_GREETING);
    if (found < 0) {
        _tail = textBeginningAtEnd(bytes);
        return std::nullopt;
    }
    const qsizetype versionStart = found + TEXT_LENGTH;
    if (bytes.size() - versionStart < VERSION_LENGTH) {
        _tail = bytes.mid(found); // the version bytes are still on their way
        return std::nullopt;
    }
    _tail.clear();
    return bytes.mid(versionStart, VERSION_LENGTH);
}

} // namespace velmar
