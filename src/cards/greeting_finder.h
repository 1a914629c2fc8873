#pragma once

#include <QByteArray>

#include <optional>

namespace velmar {

// Finds the box's greeting ("REDAVIRAVUDEDUVBOX" and its 64 version bytes) in bytes that come in
// chunks cut anywhere, between other bytes. Between chunks it keeps only bytes that may begin a
// greeting, never more than one greeting's worth.
class GreetingFinder {
public:
    static constexpr qsizetype TEXT_LENGTH = 18;
    static constexpr qsizetype VERSION_LENGTH = 64;

    // Takes the next chunk; the version bytes once a whole greeting has come, its first when
    // there are more.
    std::optional<QByteArray> take(const QByteArray& chunk);
    void clear() { _tail.clear(); }

private:
    QByteArray _tail;
};

} // namespace velmar
