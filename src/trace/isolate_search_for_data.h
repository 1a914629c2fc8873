#pragma once

#include "trace/trace_chunk_store.h"

#include <QFutureWatcher>
#include <QObject>
#include <QPointer>
#include <QString>

class QThreadPool;

#include <atomic>
#include <memory>
#include <optional>

namespace velmar {

// What a trace-file write came to.
struct TraceWriteResult {
    bool written = false;
    QString filePath;
    QString error; // for the user when not written
};

// The trace-file writer: formats the chunks lent to it and writes the file on a thread of its own,
// a block of about a megabyte at a time (the text of a long trace would take as much memory again
// as its records), to a temporary name in the same folder that is renamed over the target once
// complete, so a failed write leaves no half file and keeps the file that was there. One result
// comes back through `finished`; stop() raises the cancel flag and drops the result.
class IsolateSearchForData : public QObject {
    Q_OBJECT
public:
    explicit IsolateSearchForData(QObject* parent = nullptr);
    ~IsolateSearchForData() override;

    // Starts a write (stopping any earlier one); the write holds the chunks until it ends.
    void start(const QString& filePath, bool isLin, ChunkLease chunks);
    void stop();
    bool running() const { return _watcher != nullptr; }
    // Blocks until the write under way, if any, has ended; its result is not delivered.
    void waitForWrite();
    // Raises the cancel flag and blocks until the write under way, if any, has let go of its
    // file: none is left under the target's name unless the write was complete before it saw the
    // flag. Returns its result, which `finished` does not deliver; nothing when no write ran.
    std::optional<TraceWriteResult> cancel();

    // The thread the files are written on: a long save holds none of the threads that the
    // searches and loads share.
    static QThreadPool& writerThread();

    // The work itself, on the calling thread: also what the benchmark measures.
    static TraceWriteResult write(const QString& filePath, bool isLin, const ChunkLease& chunks,
                                  const std::atomic_bool* cancelled = nullptr);

signals:
    void finished(const velmar::TraceWriteResult& result);

private:
    QPointer<QFutureWatcher<TraceWriteResult>> _watcher;
    std::shared_ptr<std::atomic_bool> _cancelled;
};

} // namespace velmar
