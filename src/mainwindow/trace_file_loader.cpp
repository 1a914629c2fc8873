/*
 * Reads a trace file on a worker thread and reports the outcome through signals. load() clears the
 * stream, takes a reader and the two number settings, and gives them to the worker; the watcher's
 * finished handler then emits the rows or the damage notice, with loadFinished last.
 */
#include "mainwindow/trace_file_loader.h"

#include "cards/cards_keys.h"
#include "shell/pref_service.h"

#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>

namespace velmar {

TraceFileLoader::TraceFileLoader(ReaderFactory readerOfLoadedModel, QObject* parent)
    : QObject(parent), _readerOfLoadedModel(std::move(readerOfLoadedModel)) {}

void TraceFileLoader::load(const QString& path) {
    emit bulkRecords({});
    const std::optional<Reader> reader = _readerOfLoadedModel();
    if (!reader) {
        emit loadFinished();
        return;
    }
    const bool hex =
        PrefService::getBool(QString::fromLatin1(cards_keys::INTEGER_HEX)).value_or(true);
    // A missing setting counts as "Integer", so only a stored "Hex" makes this false.
    const bool binary = PrefService::getString(QString::fromLatin1(cards_keys::NUMBER_TYPE))
                            .value_or(QStringLiteral("Integer")) != QLatin1String("Hex");
    using Result = std::optional<QList<QStringList>>;
    auto* watcher = new QFutureWatcher<Result>(this);
    connect(watcher, &QFutureWatcher<Result>::finished, this, [this, watcher] {
        watcher->deleteLater();
        const Result rows = watcher->result();
        if (rows) {
            emit bulkRecords(*rows);
        } else {
            emit errorBanner(QStringLiteral("file is corrupted"));
            emit bulkRecords({{QStringLiteral("stop")}});
        }
        emit loadFinished();
    });
    // Set after the handler is connected, so that even a load that ends at once is reported.
    watcher->setFuture(QtConcurrent::run(*reader, path, hex, binary));
}

} // namespace velmar
