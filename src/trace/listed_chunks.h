#pragma once

#include <QtGlobal>

#include <algorithm>

namespace velmar {

// The stored chunks, by id (TraceChunkStore::nextChunkId), that the rows a paused grid lists came
// from: the oldest and the newest of them. The rows are copies of their own and stay listed while
// the store drops the oldest chunks or a save takes them; the store holds the chunks from its
// first id on, so the span tells whether the records the rows show are still held.
struct ListedChunks {
    quint64 oldest = 0;
    quint64 newest = 0;

    enum class Held { All, Some, None };

    // `firstHeldId`: the id of the oldest chunk the store holds.
    Held heldFrom(quint64 firstHeldId) const {
        if (newest < firstHeldId)
            return Held::None;
        return oldest < firstHeldId ? Held::Some : Held::All;
    }
    ListedChunks including(quint64 id) const {
        return {std::min(oldest, id), std::max(newest, id)};
    }

    bool operator==(const ListedChunks&) const = default;
};

} // namespace velmar
