/*
 * Loads a trace file on a background thread and hands the result back through the event loop of
 * the object that asked. start() drops any earlier run and queues load(), which feeds the file
 * piece by piece through a reader into a packer bound by the memory limit. The job shares
 * ownership of the cancel flag and the damage and never touches the object, so it may outlive it.
 */
#include "trace/isolate_load_data.h"

#include "trace/trace_file_reader.h"

#include <QFile>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

namespace velmar {

IsolateLoadData::IsolateLoadData(QObject* parent) : QObject(parent) {}

IsolateLoadData::~IsolateLoadData() {
    stop();
}

QThreadPool& IsolateLoadData::readerThread() {
    // The pool is never deleted, so no destructor waits at exit for a load under way. With one
    // thread, a new load begins only once a stopped one has returned.
    static QThreadPool* const thread = [] {
        auto* pool = new QThreadPool;
        pool->setMaxThreadCount(1);
        return pool;
    }();
    return *thread;
}

std::shared_ptr<LoadedTraceFile>
IsolateLoadData::load(const QString& path, const QStringList& dictionaryMessageIdsIdsString,
                      qint64 memoryLimit, const std::atomic_bool* cancelled,
                      std::optional<trace_file::Damage>* damage) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    QHash<QString, int> indexes;
    // If a text occurs twice, its last index wins.
    for (qsizetype i = 0; i < dictionaryMessageIdsIdsString.size(); ++i)
        indexes.insert(dictionaryMessageIdsIdsString[i], int(i));
    LoadedTraceFilePacker packer(memoryLimit);
    TraceFileReader reader(packer, indexes);
    QByteArray piece(TraceFileReader::PIECE_SIZE, Qt::Uninitialized);
    for (;;) {
        // Looked at once per piece, so a piece already begun is still parsed.
        if (cancelled && *cancelled)
            return nullptr;
        const qint64 size = file.read(piece.data(), piece.size());
        if (size < 0)
            return nullptr;
        // The reader may end the reading before the file does; either way finish() decides whether
        // a file comes out.
        if (size == 0 || !reader.read(QByteArrayView(piece.constData(), size)))
            break;
    }
    if (!reader.finish(damage))
        return nullptr;
    return std::make_shared<LoadedTraceFile>(packer.finish());
}

void IsolateLoadData::start(const QString& path, const QStringList& dictionaryMessageIdsIdsString,
                            qint64 memoryLimit) {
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
        // Cleared before the signal, so that a slot finds running() false and may call start() at
        // once.
        _watcher = nullptr;
        emit finished(watcher->result(), *damage ? (*damage)->text() : QString());
    });
    watcher->setFuture(QtConcurrent::run(&readerThread(), [=] {
        return load(path, dictionaryMessageIdsIdsString, memoryLimit, cancelled.get(),
                    damage.get());
    }));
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
