/*
 * Works through dropped files one at a time as a small state machine. A drop is queued, next()
 * takes one file and starts the action for its extension, and the action's callback leads back to
 * next() or to endDrop(), which starts the following drop. The busy flag stays set from the first
 * drop until the queue is empty, so only one chain runs at a time.
 */
#include "mainwindow/file_drop_handler.h"

#include <QFileInfo>
#include <QPointer>

#include <utility>

namespace velmar {

namespace {

constexpr auto UNSUPPORTED = "only (.dbc,.ldf,.esf and .csv) files are supported ";
constexpr auto NOT_CONNECTED = "preferences can only be loaded when the velmarBox is connected";

} // namespace

FileDropHandler::FileDropHandler(DropActions actions, QObject* parent)
    : QObject(parent), _actions(std::move(actions)) {}

QString FileDropHandler::extensionOf(const QString& path) {
    const QString name = QFileInfo(path).fileName();
    // Only the last dot counts: "a.b.dbc" gives ".dbc".
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? QString() : name.mid(dot);
}

void FileDropHandler::onFilesDropped(const QStringList& paths) {
    _drops.enqueue(paths);
    if (_busy)
        return;
    _busy = true;
    _files = _drops.dequeue();
    next();
}

void FileDropHandler::hold() {
    ++_holds;
}

void FileDropHandler::release() {
    // A release without a hold is ignored, which keeps the count from going negative. Only the
    // last release resumes, and only if next() had stopped at a hold.
    if (_holds == 0 || --_holds > 0 || !_waitsForRelease)
        return;
    _waitsForRelease = false;
    next();
}

QStringList FileDropHandler::takeWaiting() {
    QStringList waiting = std::exchange(_files, {});
    while (!_drops.isEmpty())
        waiting.append(_drops.dequeue());
    return waiting;
}

void FileDropHandler::endDrop() {
    // Files left in this drop are discarded: after "a.ldf" a following "b.dbc" is not handled.
    _files.clear();
    // Still busy while the signal runs, so a drop made by a receiver is queued and picked up just
    // below.
    emit dropHandled();
    if (_drops.isEmpty()) {
        _busy = false;
        return;
    }
    _files = _drops.dequeue();
    next();
}

void FileDropHandler::next() {
    // Checked before a file is taken, so a held file stays in the list and takeWaiting can still
    // return it.
    if (_holds > 0) {
        _waitsForRelease = true;
        return;
    }
    if (_files.isEmpty())
        return endDrop();
    const QString path = _files.takeFirst();
    const QString extension = extensionOf(path);
    // An import can outlast the handler, so the callbacks check this pointer before they use it.
    const QPointer<FileDropHandler> self(this);
    const auto thenNext = [self] {
        if (self)
            self->next();
    };
    const auto thenEnd = [self] {
        if (self)
            self->endDrop();
    };

    if (extension == QLatin1String(".ldf"))
        return _actions.parse_ldf(path, thenEnd);
    if (extension == QLatin1String(".dbc"))
        return _actions.parse_dbc(path, thenEnd);
    if (extension == QLatin1String(".arxml"))
        return _actions.buildWaitDialog2(path, [self](const QStringList& dbcPaths) {
            if (self)
                self->importConverted(dbcPaths);
        });
    // A started transfer ends the drop; when nothing was sent, the next file gets its turn.
    if (extension == QLatin1String(".esf"))
        return _actions.flashEsfImage(path) ? endDrop() : next();
    if (extension == QLatin1String(".bin"))
        return _actions.flashBinImage(path, thenNext);
    if (extension == QLatin1String(".json")) {
        if (_actions.boxGreeted())
            return _actions.importSettings(path, [self](bool ended) {
                if (self)
                    ended ? self->next() : self->endDrop(); // a refused file ends the drop
            });
        _actions.showToast(QString::fromLatin1(NOT_CONNECTED), TOAST_MS);
        return next();
    }
    if (extension == QLatin1String(".csv")) {
        _actions.loadTraceFile(path);
        return next();
    }
    _actions.showToast(QString::fromLatin1(UNSUPPORTED), TOAST_MS);
    next();
}

// An empty list means a failed or cancelled conversion, and the drop goes on. A single file needs
// no choice.
void FileDropHandler::importConverted(const QStringList& dbcPaths) {
    if (dbcPaths.isEmpty())
        return next();
    const std::optional<QString> chosen =
        dbcPaths.size() == 1 ? std::optional(dbcPaths.first()) : _actions.openMultipledbc(dbcPaths);
    if (!chosen)
        return next();
    // Unlike a directly dropped .dbc, a converted one is followed by the remaining files of the
    // drop.
    _actions.parse_dbc(*chosen, [self = QPointer<FileDropHandler>(this)] {
        if (self)
            self->next();
    });
}

} // namespace velmar
