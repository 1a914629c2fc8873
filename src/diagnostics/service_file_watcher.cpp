#include "diagnostics/service_file_watcher.h"

#include <QFile>

namespace velmar {

namespace {

std::optional<QByteArray> contentOf(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

} // namespace

ServiceFileWatcher::ServiceFileWatcher(QObject* parent) : QObject(parent) {
    _timer.setInterval(POLL_MS);
    connect(&_timer, &QTimer::timeout, this, &ServiceFileWatcher::poll);
}

void ServiceFileWatcher::watch(const QString& path) {
    _path = path;
    _known = contentOf(path);
    _timer.start();
}

void ServiceFileWatcher::poll() {
    std::optional<QByteArray> now = contentOf(_path);
    const bool changed = now && _known && *now != *_known;
    _known = std::move(now);
    if (changed)
        emit modified(*_known);
}

} // namespace velmar
