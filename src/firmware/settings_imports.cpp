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

QString originText(SettingsImports::Origin origin) {
    return origin == SettingsImports::Origin::Menu ? QStringLiteral("menu")
                                                   : QStringLiteral("dropped file");
}

std::optional<SettingsImports::Origin> originOf(const QString& text) {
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
    _queue.push_back({id, path, origin, starter, read, std::nullopt, 0, 0, {}, {}});
    // A watcher rather than a continuation: it never makes anyone wait for the read, and it goes
    // with this object without leaving a continuation to run.
    auto* watcher = new QFutureWatcher<SettingsImportReading>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, id] {
        watcher->deleteLater();
        onRead(id, watcher->result());
    });
    watcher->setFuture(read);
    return id;
}

void SettingsImports::onRead(quint64 id, SettingsImportReading reading) {
    const auto import = std::ranges::find(_queue, id, &Running::id);
    if (import == _queue.end())
        return;
    takeReading(*import, std::move(reading));
    scheduleStore();
}

void SettingsImports::takeReading(Running& import, SettingsImportReading reading) {
    import.reading = std::move(reading);
    import.readAt = PrefService::changeCount();
}

void SettingsImports::scheduleStore() {
    if (_storeScheduled)
        return;
    _storeScheduled = true;
    QTimer::singleShot(0, this, [this] {
        _storeScheduled = false;
        storeNext();
    });
}

void SettingsImports::storeNext() {
    if (_queue.empty() || !_queue.front().reading)
        return; // the earliest import is still being read: the later ones wait for it
    Running& import = _queue.front();
    if (!storeEntries(import, STORE_STEP)) {
        scheduleStore();
        return;
    }
    end(std::move(import));
    _queue.pop_front();
    if (!_queue.empty())
        scheduleStore();
    emit ended();
}

bool SettingsImports::storeEntries(Running& import, qsizetype count) {
    const SettingsImportReading::Entries& entries = import.reading->entries;
    const qsizetype end = std::min(entries.size(), import.stored + count);
    if (import.stored == end)
        return true;
    PrefService::UnchangedSince step = PrefService::setValuesUnchangedSince(
        std::span(entries.constData() + import.stored, std::size_t(end - import.stored)),
        import.readAt);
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
        reading.entries.removeIf([&kept](const auto& entry) { return kept.contains(entry.first); });
        reading.leftOut.append(
            {QStringLiteral("it was changed after the file was read"), std::move(import.kept)});
    }
    const QString cameBack =
        reading.refusal.isEmpty()
            ? settings_import_summary::cameBack(QFileInfo(import.path).fileName(), reading)
            : QString();
    takeUntoldOfEarlierRuns();
    _ended.append({import.id, import.path, import.origin, std::move(reading),
                   std::move(import.changed), import.starter, cameBack, false});
    recordUntold();
}

void SettingsImports::storeWhatWasRead() {
    for (auto import = _queue.begin(); import != _queue.end();) {
        // A read that has ended holds its result: taking it waits for nothing.
        if (!import->reading && import->read.isFinished())
            takeReading(*import, import->read.result());
        if (!import->reading) {
            ++import;
            continue;
        }
        storeEntries(*import, import->reading->entries.size());
        end(std::move(*import));
        import = _queue.erase(import);
    }
}

void SettingsImports::takeUntoldOfEarlierRuns() {
    if (std::exchange(_untoldTaken, true))
        return;
    const QStringList untold =
        PrefService::getStringList(QLatin1String(sk::SETTINGS_IMPORTS_UNTOLD))
            .value_or(QStringList());
    QList<Ended> earlier;
    // Three texts for each: the file, how it was chosen and what came back.
    for (qsizetype i = 0; i + 2 < untold.size() && earlier.size() < MAX_UNTOLD; i += 3) {
        const std::optional<Origin> origin = originOf(untold[i + 1]);
        if (!origin)
            continue;
        earlier.append({_nextId++, untold[i], *origin, {}, {}, nullptr, untold[i + 2], true});
    }
    _ended = earlier + _ended;
}

void SettingsImports::recordUntold() const {
    QList<const Ended*> stored;
    for (const Ended& ended : _ended)
        if (ended.reading.refusal.isEmpty())
            stored.append(&ended);
    QStringList untold;
    for (const Ended* ended : stored.last(std::min(stored.size(), MAX_UNTOLD)))
        untold << ended->path << originText(ended->origin) << ended->cameBack;
    const QString key = QLatin1String(sk::SETTINGS_IMPORTS_UNTOLD);
    if (untold.isEmpty()) {
        if (PrefService::get(key).isValid())
            PrefService::remove(key);
    } else if (PrefService::getStringList(key) != untold) {
        PrefService::setStringList(key, untold);
    }
}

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
    takeUntoldOfEarlierRuns();
    const auto ended = std::ranges::find_if(_ended, tells);
    if (ended == _ended.end())
        return std::nullopt;
    Ended taken = std::move(*ended);
    _ended.erase(ended);
    // Told from now on.
    recordUntold();
    return taken;
}

} // namespace velmar
