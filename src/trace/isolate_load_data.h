#pragma once

#include "trace/trace_chunk_store.h"
#include "trace/trace_file_format.h"

#include <QFutureWatcher>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

#include <atomic>
#include <memory>
#include <optional>

namespace velmar {

// The trace-file reader: reads and parses one trace file on a pool thread. One answer comes back
// through `finished`: the records, or nullopt for a file that is unreadable, empty or damaged,
// with the damaged line for the user ("line 7: ..."; empty when none is to blame), which for
// records is a last line that was cut off and left out. stop() raises the cancel flag and drops
// the answer.
class IsolateLoadData : public QObject {
    Q_OBJECT
public:
    explicit IsolateLoadData(QObject* parent = nullptr);
    ~IsolateLoadData() override;

    // `dictionaryMessageIdsIdsString`: the bus model's identifier texts, for the message index.
    void start(const QString& path, const QStringList& dictionaryMessageIdsIdsString);
    void stop();
    bool running() const { return _watcher != nullptr; }

    // The work itself, on the calling thread.
    static std::optional<TraceChunk> load(const QString& path,
                                          const QStringList& dictionaryMessageIdsIdsString,
                                          const std::atomic_bool* cancelled = nullptr,
                                          std::optional<trace_file::Damage>* damage = nullptr);

signals:
    void finished(const std::optional<velmar::TraceChunk>& records, const QString& damagedLine);

private:
    using Watcher = QFutureWatcher<std::optional<TraceChunk>>;
    QPointer<Watcher> _watcher;
    std::shared_ptr<std::atomic_bool> _cancelled;
};

} // namespace velmar
