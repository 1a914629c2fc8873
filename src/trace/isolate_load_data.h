#pragma once

#include "trace/loaded_trace_file.h"
#include "trace/trace_file_format.h"

#include <QFutureWatcher>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

class QThreadPool;

#include <atomic>
#include <memory>
#include <optional>

namespace velmar {

// The trace-file reader: reads, parses and packs one trace file on a thread of its own, under the
// memory limit of the store that will take it, so that whoever shows it only takes the finished
// chunks. One answer comes back through `finished`: the file, or null for a file that is
// unreadable, empty or damaged, with the damaged line for the user ("line 7: ..."; empty when none
// is to blame), which for a file is a last line that was cut off and left out. stop() raises the
// cancel flag and drops the answer.
class IsolateLoadData : public QObject {
    Q_OBJECT
public:
    explicit IsolateLoadData(QObject* parent = nullptr);
    ~IsolateLoadData() override;

    // `dictionaryMessageIdsIdsString`: the bus model's identifier texts, for the message index.
    // `memoryLimit`: the bytes the file's records may take, the newest kept.
    void start(const QString& path, const QStringList& dictionaryMessageIdsIdsString,
               qint64 memoryLimit);
    void stop();
    bool running() const { return _watcher != nullptr; }

    // The thread the files are read on: a long load holds none of the threads that the searches
    // share.
    static QThreadPool& readerThread();

    // The work itself, on the calling thread.
    static std::shared_ptr<LoadedTraceFile>
    load(const QString& path, const QStringList& dictionaryMessageIdsIdsString, qint64 memoryLimit,
         const std::atomic_bool* cancelled = nullptr,
         std::optional<trace_file::Damage>* damage = nullptr);

signals:
    void finished(const std::shared_ptr<velmar::LoadedTraceFile>& file, const QString& damagedLine);

private:
    using Watcher = QFutureWatcher<std::shared_ptr<LoadedTraceFile>>;
    QPointer<Watcher> _watcher;
    std::shared_ptr<std::atomic_bool> _cancelled;
};

} // namespace velmar
