/*
 * Parses a DBC file or text on a Qt pool thread and reports the result through a future watcher
 * owned by the runner. Each start makes its own cancel flag, shared by the runner, the worker and
 * the finished handler, so a stopped parse stays cancelled after the next one has begun. The two
 * may overlap for a while, since a worker looks at its flag only before it starts parsing.
 */
#include "busdb/dbc_parse_runner.h"

#include <QtConcurrent/QtConcurrentRun>

namespace velmar {

CountdownTimer::CountdownTimer(QObject* parent) : QObject(parent) {}

CountdownTimer::~CountdownTimer() {
    stop();
}

void CountdownTimer::start(const QString& fileName, bool isPath, const QString& channel,
                           const QMap<QString, bool>& nodeList, const QString& fileSave) {
    stop();
    auto cancelled = std::make_shared<std::atomic_bool>(false);
    _cancelled = cancelled;
    auto* watcher = new QFutureWatcher<DbcParseResult>(this);
    _watcher = watcher;
    connect(watcher, &QFutureWatcher<DbcParseResult>::finished, this, [this, watcher, cancelled] {
        watcher->deleteLater();
        if (*cancelled)
            return;
        // Cleared before the signal, so that a slot sees running() as false and may call start()
        // at once.
        _watcher = nullptr;
        emit resultReady(watcher->result());
    });
    watcher->setFuture(QtConcurrent::run([=]() -> DbcParseResult {
        if (*cancelled)
            return {};
        DbcFileParser parser(channel);
        // An empty folder keeps the worker from writing: the import stores an accepted result.
        return parser.parseFile(fileSave, fileName, isPath, channel, nodeList, QString());
    }));
}

void CountdownTimer::stop() {
    if (_cancelled)
        *_cancelled = true;
    if (_watcher) {
        // The watcher goes when its future ends; its result is dropped by the flag.
        _watcher->disconnect(this);
        QFutureWatcher<DbcParseResult>* watcher = _watcher;
        connect(watcher, &QFutureWatcher<DbcParseResult>::finished, watcher, &QObject::deleteLater);
        watcher->setParent(nullptr);
        if (watcher->isFinished())
            watcher->deleteLater();
        _watcher = nullptr;
    }
}

} // namespace velmar
