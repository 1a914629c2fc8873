#pragma once

#include <QList>
#include <QtGlobal>

#include <algorithm>

namespace velmar {

// The stored chunks, by id (TraceChunkStore::nextChunkId), that saves have written: the spans of
// ids, oldest first, that Save All was lent and wrote to a file.
class WrittenChunks {
public:
    // The chunks from id `from` up to `end` (not included) are written.
    void add(quint64 from, quint64 end) {
        if (from >= end)
            return;
        // A save lends what the store holds from its oldest chunk on: a span starts at or after
        // the end of the one before, and mostly right there.
        if (!_spans.isEmpty() && _spans.last().end >= from)
            _spans.last().end = std::max(_spans.last().end, end);
        else
            _spans.append({from, end});
    }
    // How many of the chunks from id `from` up to `end` (not included) no save wrote.
    quint64 unwrittenIn(quint64 from, quint64 end) const {
        if (from >= end)
            return 0;
        quint64 written = 0;
        for (const Span& span : _spans) {
            const quint64 overlapFrom = std::max(span.from, from);
            const quint64 overlapEnd = std::min(span.end, end);
            if (overlapFrom < overlapEnd)
                written += overlapEnd - overlapFrom;
        }
        return end - from - written;
    }

private:
    struct Span {
        quint64 from;
        quint64 end;
    };
    QList<Span> _spans;
};

// The stored chunks, by id (TraceChunkStore::nextChunkId), that the rows a paused grid lists came
// from: the oldest and the newest of them. The rows are copies of their own and stay listed while
// the store drops the oldest chunks or a save takes them; the store holds the chunks from its
// first id on, so the span tells whether the records the rows show are still held, or written by
// a save, or lost.
struct ListedChunks {
    quint64 oldest = 0;
    quint64 newest = 0;

    // How many of the listed chunks are lost: held neither by the store nor in a saved file.
    enum class Lost { None, Some, All };

    // `firstHeldId`: the id of the oldest chunk the store holds.
    Lost lostFrom(quint64 firstHeldId, const WrittenChunks& written) const {
        const quint64 lost = written.unwrittenIn(oldest, std::min(newest + 1, firstHeldId));
        if (lost == 0)
            return Lost::None;
        return lost == newest - oldest + 1 ? Lost::All : Lost::Some;
    }
    ListedChunks including(quint64 id) const {
        return {std::min(oldest, id), std::max(newest, id)};
    }

    bool operator==(const ListedChunks&) const = default;
};

} // namespace velmar
