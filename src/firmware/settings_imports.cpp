/*
 * Runs settings imports one after another: files are read on workers side by side, but their
 * settings are stored on this object's thread in the order the imports were started. A finished
 * read wakes a zero timer, whose turns store the front of the queue step by step until it ends and
 * moves to the ended list. Next to that, a list of untold imports is mirrored in the settings
 * store, so that a later run can report what nobody read. The record of the earlier run must be
 * taken in before that mirror is first written.
 */
#include "firmware/settings_imports.h"

#include "firmware/settings_file_keys.h"
#include "firmware/settings_import_summary.h"
#include "shell/pref_service.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QSet>
#include <QTimer>
#include <QtConcurrent>

#include <algorithm>
#include <span>
#include <utility>

namespace velmar {

namespace {

namespace sk = settings_file_keys;

// These texts are stored in the record and read back by originOf() in a later run. After a change
// of wording, a record with the old text no longer counts as whole and is dropped.
QString originText(SettingsImports::Origin origin) {
    return origin == SettingsImports::Origin::Menu ? QStringLiteral("menu")
                                                   : QStringLiteral("dropped file");
}

std::optional<SettingsImports::Origin> originOf(const QString& text) {
    // An Origin missing from this list could be recorded but not read back, and would make its
    // whole record invalid.
    for (const SettingsImports::Origin origin :
         {SettingsImports::Origin::Menu, SettingsImports::Origin::DroppedFile})
        if (text == originText(origin))
            return origin;
    return std::nullopt;
}

} // namespace

SettingsImports::SettingsImports(QObject* parent) : QObject(parent) {
    if (QCoreApplication* application = QCoreApplication::instance())
        connect(application, &QCoreApplication::aboutToQuit, this,
                &SettingsImports::storeWhatWasRead);
}

// The watchers are children: they go with this object, and the reads still running end on their
// workers without anyone to tell.
SettingsImports::~SettingsImports() = default;

quint64 SettingsImports::start(const QString& path, Origin origin, const QObject* starter) {
    const quint64 id = _nextId++;
    const QFuture<SettingsImportReading> read = QtConcurrent::run(&settings_import::read, path);
    // The change count is taken now and not when storing begins, so a setting the user changes
    // while the file is being read also wins over the import.
    _queue.push_back(
        {id, path, origin, starter, read, std::nullopt, PrefService::changeCount(), 0, {}, {}});
    // A watcher rather than a continuation: it never makes anyone wait for the read, and it goes
    // with this object without leaving a continuation to run.
    auto* watcher = new QFutureWatcher<SettingsImportReading>(this);
    // Connected before setFuture(), so that the end of a very short read is not missed. The id is
    // captured and not a reference, as the queue entry may be gone by then.
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, id] {
        watcher->deleteLater();
        onRead(id, watcher->result());
    });
    watcher->setFuture(read);
    return id;
}

void SettingsImports::onRead(quint64 id, SettingsImportReading reading) {
    // The import may be missing: storeWhatWasRead() empties the queue, and the signal of a read
    // can still arrive afterwards.
    const auto import = std::ranges::find(_queue, id, &Running::id);
    if (import == _queue.end())
        return;
    import->reading = std::move(reading);
    scheduleStore();
}

void SettingsImports::scheduleStore() {
    // At most one timer is pending, however many reads end together. Going through the timer
    // returns to the event loop between steps.
    if (_storeScheduled)
        return;
    _storeScheduled = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before the step, because storeNext() may need to schedule the next one.
        _storeScheduled = false;
        storeNext();
    });
}

void SettingsImports::storeNext() {
    if (_queue.empty() || !_queue.front().reading)
        return; // the earliest import is still being read: the later ones wait for it
    Running& import = _queue.front();
    // A refused file has no entries, so it counts as stored at once and goes straight to its end.
    if (!storeEntries(import, STORE_STEP)) {
        scheduleStore();
        return;
    }
    // `import` refers to the front of the queue, so it is used up before the pop. The signal comes
    // last: a slot that calls takeEnded() or start() finds the lists in their final state.
    end(std::move(import));
    _queue.pop_front();
    if (!_queue.empty())
        scheduleStore();
    emit ended();
}

bool SettingsImports::storeEntries(Running& import, qsizetype count) {
    const SettingsImportReading::Entries& entries = import.reading->entries;
    // 10000 entries in steps of 4096 stop at 4096, 8192 and 10000, and the third call returns
    // true.
    const qsizetype end = std::min(entries.size(), import.stored + count);
    if (import.stored == end)
        return true;
    PrefService::UnchangedSince step = PrefService::setValuesUnchangedSince(
        std::span(entries.constData() + import.stored, std::size_t(end - import.stored)),
        import.startedAt);
    import.changed.append(std::move(step.changed));
    import.kept.append(std::move(step.kept));
    import.stored = end;
    return import.stored == entries.size();
}

void SettingsImports::end(Running&& import) {
    SettingsImportReading reading = std::move(*import.reading);
    if (!import.kept.isEmpty()) {
        // What came back is what the import stored.
        const QSet<QString> kept(import.kept.cbegin(), import.kept.cend());
        // The summary counts the entries, so the kept ones must go first: of 5 entries with 2
        // kept, it reports 3 that came back and lists 2 as left out.
        reading.entries.removeIf([&kept](const auto& entry) { return kept.contains(entry.first); });
        reading.leftOut.append(
            {QStringLiteral("it was changed after the import started"), std::move(import.kept)});
    }
    const QString cameBack =
        reading.refusal.isEmpty()
            ? settings_import_summary::cameBack(QFileInfo(import.path).fileName(), reading)
            : QString();
    // Has to precede recordUntold(), which would otherwise overwrite the earlier run's record
    // before it was read.
    takeUntoldOfEarlierRuns();
    // A refused file is not recorded. Its summary is empty, which the record would express as a
    // file that was not read.
    if (reading.refusal.isEmpty()) {
        _untold.append({import.id, import.path, import.origin, cameBack, false});
        recordUntold();
    }
    _ended.append({import.id, import.path, import.origin, std::move(reading),
                   std::move(import.changed), import.starter, cameBack, false});
}

void SettingsImports::storeWhatWasRead() {
    if (_queue.empty())
        return;
    takeUntoldOfEarlierRuns();
    for (Running& import : _queue) {
        // A read that has ended holds its result: taking it waits for nothing.
        if (!import.reading && import.read.isFinished())
            import.reading = import.read.result();
        if (import.reading) {
            // Passing the full size stores the rest in a single step, continuing after what
            // earlier turns have stored.
            storeEntries(import, import.reading->entries.size());
            end(std::move(import));
        } else {
            // Its read ends without anyone to tell.
            _untold.append({import.id, import.path, import.origin, QString(), false});
        }
    }
    _queue.clear();
    // end() records only the imports that were read; this call also brings in those added above as
    // not read.
    recordUntold();
}

void SettingsImports::takeUntoldOfEarlierRuns() {
    if (std::exchange(_untoldTaken, true))
        return;
    const QString key = QLatin1String(sk::SETTINGS_IMPORTS_UNTOLD);
    if (!PrefService::get(key).isValid())
        return;
    const std::optional<QStringList> record = PrefService::getStringList(key);
    // Three texts for each import, oldest first: the file, how it was chosen, and what came back
    // or NOT_READ; first, when the record left imports out, "", LEFT_OUT and how many.
    QList<Untold> earlier;
    qsizetype leftOut = 0;
    // Once false, `whole` stops the loop, so one bad entry discards the entire record.
    bool whole = record && !record->isEmpty() && record->size() % 3 == 0;
    for (qsizetype i = 0; whole && i < record->size(); i += 3) {
        const QString& path = record->at(i);
        const QString& text = record->at(i + 2);
        // Accepted only in first place. Nine texts may thus be three imports, or a count followed
        // by two.
        if (i == 0 && path.isEmpty() && record->at(i + 1) == QLatin1String(LEFT_OUT)) {
            bool counted = false;
            leftOut = text.toLongLong(&counted);
            whole = counted && leftOut > 0;
            continue;
        }
        const std::optional<Origin> origin = originOf(record->at(i + 1));
        whole = origin && !path.isEmpty() && !text.isEmpty();
        // The ids are drawn anew from this run's counter, so told() cannot confuse them with
        // imports started now.
        if (whole)
            earlier.append({_nextId++, path, *origin,
                            text == QLatin1String(NOT_READ) ? QString() : text, true});
    }
    // A record with nothing but a count of left-out imports goes too, as there is no import to
    // tell.
    if (!whole || earlier.isEmpty()) {
        // Edited by hand or cut off: it tells nothing, and nothing of it is kept.
        PrefService::remove(key);
        return;
    }
    // The latest, as the record keeps them.
    if (earlier.size() > MAX_UNTOLD) {
        // With 20 imports and a limit of 16, the count grows by 4 and the last 16 stay.
        leftOut += earlier.size() - MAX_UNTOLD;
        earlier = earlier.last(MAX_UNTOLD);
    }
    _earlierLeftOut = leftOut;
    _untold = earlier + _untold;
}

void SettingsImports::recordUntold() const {
    QStringList record;
    const qsizetype kept = std::min(_untold.size(), MAX_UNTOLD);
    // With 3 left out earlier and 18 in the list, 16 are kept and the count becomes 5. The list
    // itself is not shortened, only its record.
    if (const qsizetype leftOut = _earlierLeftOut + _untold.size() - kept; leftOut > 0)
        record << QString() << QLatin1String(LEFT_OUT) << QString::number(leftOut);
    for (const Untold& untold : _untold.last(kept))
        record << untold.path << originText(untold.origin)
               << (untold.cameBack.isEmpty() ? QLatin1String(NOT_READ) : untold.cameBack);
    const QString key = QLatin1String(sk::SETTINGS_IMPORTS_UNTOLD);
    if (record.isEmpty()) {
        if (PrefService::get(key).isValid())
            PrefService::remove(key);
    } else if (PrefService::getStringList(key) != record) {
        // Written only when it differs, which spares the store a change that changes nothing.
        PrefService::setStringList(key, record);
    }
}

// The pointers are only compared, not followed. Clearing them also keeps a later object at the
// same address from passing for the starter.
void SettingsImports::disown(const QObject* starter) {
    for (Running& import : _queue)
        if (import.starter == starter)
            import.starter = nullptr;
    for (Ended& ended : _ended)
        if (ended.starter == starter)
            ended.starter = nullptr;
}

std::optional<SettingsImports::Ended>
SettingsImports::takeEnded(const std::function<bool(const Ended&)>& tells) {
    const auto ended = std::ranges::find_if(_ended, tells);
    if (ended == _ended.end())
        return std::nullopt;
    // Moved out before the erase, which invalidates the iterator. The import stays recorded until
    // told() is called with its id.
    Ended taken = std::move(*ended);
    _ended.erase(ended);
    return taken;
}

std::optional<SettingsImports::EarlierRun>
SettingsImports::takeOfEarlierRun(const std::function<bool(const EarlierRun&)>& tells) {
    takeUntoldOfEarlierRuns();
    if (_earlierRunTaken)
        return std::nullopt;
    EarlierRun earlier;
    for (const Untold& untold : _untold)
        if (untold.ofEarlierRun)
            earlier.imports.append({untold.id,
                                    untold.path,
                                    untold.origin,
                                    {},
                                    {},
                                    nullptr,
                                    untold.cameBack,
                                    true,
                                    untold.cameBack.isEmpty()});
    earlier.leftOut = _earlierLeftOut;
    // When `tells` declines, the flag stays unset and the same imports can be offered again.
    if (earlier.imports.isEmpty() || !tells(earlier))
        return std::nullopt;
    _earlierRunTaken = true;
    return earlier;
}

void SettingsImports::told(const QList<quint64>& imports) {
    const qsizetype before = _untold.size();
    bool ofEarlierRun = false;
    _untold.removeIf([&](const Untold& untold) {
        if (!imports.contains(untold.id))
            return false;
        ofEarlierRun = ofEarlierRun || untold.ofEarlierRun;
        return true;
    });
    // The earlier run is told in one summary, its left-out count included, so the first of its ids
    // to be told clears that count.
    if (ofEarlierRun)
        _earlierLeftOut = 0;
    if (_untold.size() != before || ofEarlierRun)
        recordUntold();
}

} // namespace velmar
