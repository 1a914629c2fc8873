#include "trace/isolate_load_data.h"

#include "trace/trace_file_format.h"

#include <QFile>
#include <QtConcurrent/QtConcurrentRun>

namespace velmar {

IsolateLoadData::IsolateLoadData(QObject* parent) : QObject(parent) {}

IsolateLoadData::~IsolateLoadData() {
    stop();
}

std::optional<TraceChunk> IsolateLoadData::load(const QString& path,
                                                const QStringList& dictionaryMessageIdsIdsString,
                                                const std::atomic_bool* cancelled,
                                                std::optional<trace_file::Damage>* damage) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray text = file.readAll();
    QHash<QString, int> indexes;
    for (qsizetype i = 0; i < dictionaryMessageIdsIdsString.size(); ++i)
        indexes.insert(dictionaryMessageIdsIdsString[i], int(i));
    return trace_file::read(text, indexes, cancelled, damage);
}

void IsolateLoadData::start(const QString& path, const QStringList& dictionaryMessageIdsIdsString) {
    stop();
    auto cancelled = std::make_shared<std::atomic_bool>(false);
    _cancelled = cancelled;
    // Written by the worker, read once its future has finished.
    auto damage = std::make_shared<std::optional<trace_file::Damage>>();
    auto* watcher = new Watcher(this);
    _watcher = watcher;
    connect(watcher, &Watcher::finished, this, [this, watcher, cancelled, damage] {
        watcher->deleteLater();
        if (*cancelled)
            return;
        _watcher = nullptr;
        emit finished(watcher->result(), *damage ? (*damage)->text() : QString());
    });
    watcher->setFuture(QtConcurrent::run(
        [=] { return load(path, dictionaryMessageIdsIdsString, cancelled.get(), damage.get()); }));
}

void IsolateLoadData::stop() {
    if (_cancelled)
        *_cancelled = true;
    if (!_watcher)
        return;
    Watcher* watcher = _watcher;
    watcher->disconnect(this);
    watcher->setParent(nullptr);
    connect(watcher, &Watcher::finished, watcher, &QObject::deleteLater);
    if (watcher->isFinished())
        watcher->deleteLater();
    _watcher = nullptr;
}

} // namespace velmar
