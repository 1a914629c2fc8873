#include "trace/isolate_search_for_data.h"

#include "trace/trace_file_format.h"

#include <QDebug>
#include <QSaveFile>
#include <QtConcurrent/QtConcurrentRun>

namespace velmar {

IsolateSearchForData::IsolateSearchForData(QObject* parent) : QObject(parent) {}

IsolateSearchForData::~IsolateSearchForData() {
    stop();
}

TraceWriteResult IsolateSearchForData::write(const QString& filePath, bool isLin,
                                             const QList<PackedChunk>& chunks,
                                             const std::atomic_bool* cancelled) {
    TraceWriteResult result{false, filePath, {}};
    QSaveFile file(filePath);
    // Unbuffered: the blocks are large, and a buffered write that fails only when flushed loses
    // the system's reason.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        result.error = file.errorString();
        return result;
    }
    const bool whole = trace_file::writeBlocks(
        chunks, isLin,
        [&file](QByteArrayView block) {
            // A disk filling up takes part of a block without an error; the next write of the
            // rest fails with the system's reason (no space left, file too large).
            while (!block.isEmpty()) {
                const qint64 written = file.write(block.data(), block.size());
                if (written <= 0)
                    return false;
                block = block.sliced(written);
            }
            return true;
        },
        cancelled);
    // The last bytes may wait in the file's buffer: a failure to write them must show here, not
    // leave a short file in place of the old one.
    if (whole && file.flush() && file.error() == QFileDevice::NoError && file.commit()) {
        result.written = true;
        return result;
    }
    if (cancelled && *cancelled) {
        result.error = QStringLiteral("The save was cancelled.");
    } else {
        result.error = file.errorString();
        qWarning().noquote() << "trace file not written:" << filePath << result.error;
    }
    file.cancelWriting();
    return result;
}

void IsolateSearchForData::start(const QString& filePath, bool isLin, QList<PackedChunk> chunks) {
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
    watcher->setFuture(QtConcurrent::run([=, chunks = std::move(chunks)] {
        return write(filePath, isLin, chunks, cancelled.get());
    }));
}

void IsolateSearchForData::stop() {
    if (_cancelled)
        *_cancelled = true;
    if (!_watcher)
        return;
    // The watcher goes when its future ends; the flag drops the result.
    QFutureWatcher<TraceWriteResult>* watcher = _watcher;
    watcher->disconnect(this);
    watcher->setParent(nullptr);
    connect(watcher, &QFutureWatcher<TraceWriteResult>::finished, watcher, &QObject::deleteLater);
    if (watcher->isFinished())
        watcher->deleteLater();
    _watcher = nullptr;
}

} // namespace velmar
