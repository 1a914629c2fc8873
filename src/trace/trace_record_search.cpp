#include "trace/trace_record_search.h"

#include "grid/korvo_row_disposal.h"
#include "trace/bottom_sheet_demo_state.h"

#include <QHash>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <atomic>
#include <bitset>
#include <string>

namespace velmar {

namespace {

// How many chunks a worker searches between two looks at the cancel flag.
constexpr qsizetype CHUNKS_PER_CHECK = 100;
// Fewer chunks than this are not worth a thread of their own.
constexpr qsizetype MIN_CHUNKS_PER_PART = 1000;
constexpr qsizetype MIN_ROWS_PER_PART = 2000;

// The progress of the workers of one search, shared among them.
class SearchProgress {
public:
    SearchProgress(QPromise<TraceSearchMatches>* promise, qsizetype totalChunks)
        : _promise(promise), _totalChunks(std::max<qsizetype>(totalChunks, 1)) {}

    bool cancelled() const { return _promise && _promise->isCanceled(); }
    void searched(qsizetype chunks) {
        const qsizetype done = _doneChunks.fetch_add(chunks) + chunks;
        if (_promise)
            _promise->setProgressValue(int(done * 100 / _totalChunks));
    }

private:
    QPromise<TraceSearchMatches>* _promise;
    qsizetype _totalChunks;
    std::atomic<qsizetype> _doneChunks{0};
};

using Match = ChunkLease::Place;

// The matches among one run of chunks: the newest `limit` newest first, and their count.
struct PartMatches {
    std::vector<Match> newestFirst;
    qsizetype count = 0;
};

// Whether the records of an identifier pass the identifier filter, remembered per identifier so
// that a chunk's keys are looked up once per search part.
class ShownIdentifiers {
public:
    explicit ShownIdentifiers(const IdentifierVisibility& visibility) : _visibility(visibility) {}

    // `record`: one of the records of `identifier` (none: a record kept as texts).
    bool contains(const StoredRecordView& record, std::optional<qint64> identifier) {
        if (identifier) {
            const auto known = _byIdentifier.constFind(*identifier);
            if (known != _byIdentifier.cend())
                return *known;
        }
        const QByteArrayView key = trace_record::identifierKeyOf(
            record.fieldUtf8(trace_record::IdentifierKey, _buffer), _scratch);
        const bool shown = _visibility.shows(key);
        if (identifier)
            _byIdentifier.insert(*identifier, shown);
        return shown;
    }

private:
    const IdentifierVisibility& _visibility;
    QHash<qint64, bool> _byIdentifier;
    std::string _scratch;
    StoredRecord::TextBuffer _buffer;
};

// What a filter that reads only the record-key cell says of the records of one key, remembered
// per record key: a chunk's index groups its records by key. The cell is marked when the record
// has changes, so the filter is asked of the key's record with changes and without.
class KeyFilterResults {
public:
    explicit KeyFilterResults(const TraceRecordFilter& filter) : _filter(filter) {}

    struct Verdict {
        bool unchanged = false;
        bool changed = false;
    };
    // The verdicts on the records of the key of `record`.
    Verdict of(const StoredRecordView& record) {
        const QByteArrayView key = record.fieldUtf8(trace_record::IdentifierKey, _buffer);
        const auto known = _byKey.constFind(QByteArray::fromRawData(key.data(), key.size()));
        if (known != _byKey.cend())
            return *known;
        const Verdict verdict{_filter(record.withChangeList({})),
                              _filter(record.withChangeList(u"0"))};
        _byKey.insert(key.toByteArray(), verdict);
        return verdict;
    }

private:
    const TraceRecordFilter& _filter;
    QHash<QByteArray, Verdict> _byKey;
    StoredRecord::TextBuffer _buffer;
};

// The positions of a chunk whose records pass the identifier filter and, when given, the key
// filter: from the chunk's index, a group of records of one key at a time. Records kept as texts
// are judged one by one; the key filter leaves them to the caller.
std::bitset<PackedChunk::MAX_RECORDS>
shownPositions(const PackedChunk& chunk, ShownIdentifiers* shown, KeyFilterResults* keyFilter,
               std::bitset<PackedChunk::MAX_RECORDS>& unjudged) {
    std::bitset<PackedChunk::MAX_RECORDS> positions;
    if (!shown && !keyFilter) {
        for (qsizetype i = 0; i < chunk.size(); ++i)
            positions.set(size_t(i));
        unjudged = positions;
        return positions;
    }
    const PackedChunk::Index index = chunk.index();
    for (qsizetype group = 0; group < index.groupCount(); ++group) {
        const std::span<const quint8> members = index.groupPositions(group);
        const std::optional<qint64> identifier = index.groupIdentifier(group);
        if (identifier) {
            if (members.empty() ||
                (shown && !shown->contains(chunk.at(members.front()), identifier)))
                continue;
            if (!keyFilter) {
                for (const quint8 position : members) {
                    positions.set(position);
                    unjudged.set(position);
                }
                continue;
            }
            const KeyFilterResults::Verdict verdict = keyFilter->of(chunk.at(members.front()));
            for (const quint8 position : members) {
                const bool passes =
                    verdict.unchanged == verdict.changed
                        ? verdict.unchanged
                        : (chunk.at(position).hasChanges() ? verdict.changed : verdict.unchanged);
                if (passes)
                    positions.set(position);
            }
            continue;
        }
        // Records kept as texts: each has its own key.
        for (const quint8 position : members) {
            if (!shown || shown->contains(chunk.at(position), std::nullopt)) {
                positions.set(position);
                unjudged.set(position);
            }
        }
    }
    return positions;
}

PartMatches searchPart(const TraceSearchQuery& query, qsizetype begin, qsizetype end,
                       SearchProgress& progress) {
    PartMatches part;
    std::optional<ShownIdentifiers> shown;
    if (query.identifiers)
        shown.emplace(*query.identifiers);
    std::optional<KeyFilterResults> keyFilter;
    if (query.filter && query.filterReadsKeyOnly)
        keyFilter.emplace(query.filter);
    for (qsizetype chunk = end; chunk-- > begin;) {
        if ((end - chunk) % CHUNKS_PER_CHECK == 0) {
            if (progress.cancelled())
                return {};
            progress.searched(CHUNKS_PER_CHECK);
        }
        const PackedChunk& records = query.chunks[chunk];
        // `unjudged`: the positions the filter has yet to judge.
        std::bitset<PackedChunk::MAX_RECORDS> unjudged;
        const auto positions = shownPositions(records, shown ? &*shown : nullptr,
                                              keyFilter ? &*keyFilter : nullptr, unjudged);
        const bool filterDone = !query.filter || (keyFilter && unjudged.none());
        if (filterDone && part.count >= query.limit) {
            part.count += qsizetype(positions.count()); // counted, none kept
            continue;
        }
        for (qsizetype i = records.size(); i-- > 0;) {
            if (!positions.test(size_t(i)))
                continue;
            const bool judge = query.filter && unjudged.test(size_t(i));
            if ((!judge || query.filter(records.at(i))) && ++part.count <= query.limit)
                part.newestFirst.push_back({chunk, i});
        }
    }
    return part;
}

// Keeps the matches found (`found`, in arrival order): copies them out of the blocks they lie in
// (the store's, which the matches would otherwise keep whole while they are listed) and makes
// their rows newest first when `makeRow` is given, on as many threads as there are cores: the
// matches lie scattered over the store, and reading each costs a few cache misses.
void keepMatches(TraceSearchMatches& matches, const std::vector<Match>& found,
                 const ChunkLease& chunks, const TraceRowMaker& makeRow) {
    using Rows = std::vector<std::unique_ptr<KorvoRow>>;
    const auto count = qsizetype(found.size());
    const qsizetype parts = std::clamp<qsizetype>(count / MIN_ROWS_PER_PART, 1,
                                                  std::max(QThread::idealThreadCount(), 1));
    std::vector<TraceChunk> copies(static_cast<size_t>(parts));
    const auto rows = makeRow ? std::make_shared<Rows>(size_t(count)) : nullptr;
    const auto keep = [&](qsizetype part) {
        const qsizetype begin = count * part / parts;
        const qsizetype end = count * (part + 1) / parts;
        TraceChunk& copied = copies[size_t(part)];
        copied = chunks.ownCopies(std::span(found).subspan(size_t(begin), size_t(end - begin)));
        if (rows)
            for (qsizetype i = 0; i < copied.size(); ++i)
                (*rows)[size_t(count - 1 - begin - i)] = makeRow(copied[i]);
    };
    QList<QFuture<void>> helpers;
    for (qsizetype part = 1; part < parts; ++part)
        helpers.append(QtConcurrent::run(keep, part));
    keep(0);
    for (QFuture<void>& helper : helpers)
        helper.waitForFinished();
    TraceChunk kept;
    kept.reserve(count);
    for (TraceChunk& part : copies)
        kept.append(std::move(part));
    matches.records = std::move(kept);
    matches.rows = rows;
}

} // namespace

TraceRecordSearch::TraceRecordSearch(QObject* parent) : QObject(parent) {}

TraceRecordSearch::~TraceRecordSearch() {
    cancel();
}

TraceSearchMatches TraceRecordSearch::search(const TraceSearchQuery& query,
                                             QPromise<TraceSearchMatches>* promise) {
    const qsizetype chunkCount = query.chunks.size();
    SearchProgress progress(promise, chunkCount);
    const qsizetype partCount = std::clamp<qsizetype>(chunkCount / MIN_CHUNKS_PER_PART, 1,
                                                      std::max(QThread::idealThreadCount(), 1));
    // Part i covers chunks [bounds[i], bounds[i + 1]); the last part is searched here, the
    // others on the pool.
    QList<qsizetype> bounds;
    for (qsizetype i = 0; i <= partCount; ++i)
        bounds.append(chunkCount * i / partCount);
    QList<QFuture<PartMatches>> helpers;
    for (qsizetype i = 0; i + 1 < partCount; ++i)
        helpers.append(
            QtConcurrent::run([&query, &progress, begin = bounds[i], end = bounds[i + 1]] {
                return searchPart(query, begin, end, progress);
            }));
    QList<PartMatches> parts;
    parts.append(searchPart(query, bounds[partCount - 1], bounds[partCount], progress));
    for (auto helper = helpers.rbegin(); helper != helpers.rend(); ++helper)
        parts.append(helper->result());

    // `parts` runs from the newest chunks to the oldest.
    TraceSearchMatches matches;
    std::vector<Match> found;
    for (const PartMatches& part : parts) {
        matches.count += part.count;
        const auto room = size_t(std::max<qsizetype>(query.limit - qsizetype(found.size()), 0));
        found.insert(found.end(), part.newestFirst.begin(),
                     part.newestFirst.begin() + qsizetype(std::min(room, part.newestFirst.size())));
    }
    if (!found.empty()) {
        matches.newestChunk = found.front().chunk;
        matches.oldestChunk = found.back().chunk;
    }
    std::reverse(found.begin(), found.end());
    if (!progress.cancelled())
        keepMatches(matches, found, query.chunks, query.makeRow);
    return matches;
}

void TraceRecordSearch::start(TraceSearchQuery query) {
    cancel();
    auto* watcher = new QFutureWatcher<TraceSearchMatches>(this);
    _watcher = watcher;
    connect(watcher, &QFutureWatcher<TraceSearchMatches>::progressValueChanged, this,
            &TraceRecordSearch::progressed);
    connect(watcher, &QFutureWatcher<TraceSearchMatches>::finished, this, [this, watcher] {
        watcher->deleteLater();
        _watcher = nullptr;
        if (watcher->future().resultCount() > 0)
            emit finished(watcher->result());
    });
    watcher->setFuture(
        QtConcurrent::run([query = std::move(query)](QPromise<TraceSearchMatches>& promise) {
            promise.setProgressRange(0, 100);
            TraceSearchMatches matches = search(query, &promise);
            if (!promise.isCanceled())
                promise.addResult(std::move(matches));
        }));
}

void TraceRecordSearch::cancel() {
    if (!_watcher)
        return;
    // The worker sees the flag within a hundred chunks; its result is never read.
    QFutureWatcher<TraceSearchMatches>* watcher = _watcher;
    _watcher = nullptr;
    watcher->disconnect(this);
    // A search that ended before its result was read holds the rows of up to `limit` matches.
    std::shared_ptr<std::vector<std::unique_ptr<KorvoRow>>> unreadRows;
    if (watcher->future().isResultReadyAt(0))
        unreadRows = watcher->future().resultAt(0).rows;
    watcher->future().cancel();
    delete watcher;
    if (unreadRows)
        disposeRows(std::move(*unreadRows));
}

} // namespace velmar
