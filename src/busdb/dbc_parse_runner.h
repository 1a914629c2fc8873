#pragma once

#include "busdb/dbc_file_parser.h"

#include <QFutureWatcher>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>

#include <atomic>
#include <memory>

namespace velmar {

// The runner of the DBC parse worker (CountdownTimer): one parse on a pool thread with copies of
// everything it needs. A running parse cannot be killed; stop() raises its cancel flag and drops
// whatever it returns, so a stopped import never delivers a result. The worker writes no file:
// the import stores the database itself once it has accepted the result.
class CountdownTimer : public QObject {
    Q_OBJECT
public:
    explicit CountdownTimer(QObject* parent = nullptr);
    ~CountdownTimer() override;

    // Starts a new worker (stopping any earlier one). fileName is the DBC path when isPath, else
    // its text; fileSave the stored file the result is meant for (it names the database in the
    // configuration message).
    void start(const QString& fileName, bool isPath, const QString& channel,
               const QMap<QString, bool>& nodeList, const QString& fileSave);
    // Cancels the running worker and drops its result.
    void stop();
    bool running() const { return _watcher != nullptr; }

signals:
    // The worker's result; never emitted after stop().
    void resultReady(const velmar::DbcParseResult& result);

private:
    QPointer<QFutureWatcher<DbcParseResult>> _watcher;
    std::shared_ptr<std::atomic_bool> _cancelled;
};

} // namespace velmar
