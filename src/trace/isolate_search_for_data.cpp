/*
 * Writes lent chunks to a trace file on one background thread, so that saves run one after
 * another. start() replaces any earlier run and moves the lease into the job, which calls write()
 * and reports through a watcher. Each run has a cancel flag of its own, shared with its job, so
 * stopping one run cannot touch the next. stop() lets go of a run without waiting, while cancel()
 * waits and returns the result.
 */
#include "trace/isolate_search_for_data.h"

#include "platform/whole_write.h"
#include "trace/trace_file_format.h"

#include <QDebug>
#include <QSaveFile>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

namespace velmar {

IsolateSearchForData::IsolateSearchForData(QObject* parent) : QObject(parent) {}

IsolateSearchForData::~IsolateSearchForData() {
    stop();
}

QThreadPool& IsolateSearchForData::writerThread() {
    static QThreadPool* const thread = [] {
        auto* pool = new QThreadPool;
        pool->setMaxThreadCount(1);
        return pool;
    }();
    return *thread;
}

TraceWriteResult IsolateSearchForData::write(const QString& filePath, bool isLin,
                                             const ChunkLease& chunks,
                                             const std::atomic_bool* cancelled) {
    TraceWriteResult result{false, filePath, {}};
    QSaveFile file(filePath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        result.error = file.errorString();
        return result;
    }
    const bool whole = trace_file::writeBlocks(
        chunks, isLin, [&file](QByteArrayView block) { return writeWhole(file, block); },
        cancelled);
    // commit() runs only when all blocks went out. A flag raised after the last block no longer
    // matters if the commit succeeds: the target is replaced and the result says written.
    if (whole && file.commit()) {
        result.written = true;
        return result;
    }
    // A raised flag takes precedence over a file error, and a cancelled save logs no warning.
    if (cancelled && *cancelled) {
        result.error = QStringLiteral("The save was cancelled.");
    } else {
        // Read before cancelWriting(), which sets an error text of its own.
        result.error = file.errorString();
        qWarning().noquote() << "trace file not written:" << filePath << result.error;
    }
    file.cancelWriting();
    return result;
}

void IsolateSearchForData::start(const QString& filePath, bool isLin, ChunkLease chunks) {
    stop();
    auto cancelled = std::make_shared<std::atomic_bool>(false);
    _cancelled = cancelled;
    auto* watcher = new QFutureWatcher<TraceWriteResult>(this);
    _watcher = watcher;
    connect(watcher, &QFutureWatcher<TraceWriteResult>::finished, this, [this, watcher, cancelled] {
        watcher->deleteLater();
        if (*cancelled)
            return;
        _watcher = nullptr;
        emit finished(watcher->result());
    });
    watcher->setFuture(QtConcurrent::run(&writerThread(), [=, chunks = std::move(chunks)] {
        return write(filePath, isLin, chunks, cancelled.get());
    }));
}

void IsolateSearchForData::waitForWrite() {
    // The flag stays down, so the write runs to its natural end.
    if (_watcher)
        _watcher->waitForFinished();
}

std::optional<TraceWriteResult> IsolateSearchForData::cancel() {
    if (!_watcher)
        return std::nullopt;
    *_cancelled = true;
    _watcher->waitForFinished();
    // Copied first, as stop() gives up the watcher. It also cuts the connection through which the
    // same result would still arrive as a signal.
    const TraceWriteResult result = _watcher->result();
    stop();
    return result;
}

void IsolateSearchForData::stop() {
    if (_cancelled)
        *_cancelled = true;
    if (!_watcher)
        return;
    // The watcher goes when its future ends; the flag drops the result.
    QFutureWatcher<TraceWriteResult>* watcher = _watcher;
    watcher->disconnect(this);
    // Without a parent, the watcher survives this object's destructor.
    watcher->setParent(nullptr);
    connect(watcher, &QFutureWatcher<TraceWriteResult>::finished, watcher, &QObject::deleteLater);
    if (watcher->isFinished())
        watcher->deleteLater();
    _watcher = nullptr;
}

} // namespace velmar
