/*
 * Polls one file's size and modification time and starts a flash when they have changed and come
 * to rest. listenFile() takes the baseline and starts a chain of single-shot timers; poll()
 * compares stamps and marks a change as pending, and changeSettled() asks or flashes directly. A
 * pending change is tried again at each poll until no question is open and the flow is idle.
 */
#include "firmware/firmware_file_watcher.h"

#include "firmware/firmware_image_flow.h"
#include "firmware/firmware_keys.h"
#include "shell/pref_service.h"
#include "shell/timer_source.h"

#include <QFileInfo>
#include <QPointer>

namespace velmar {

namespace fk = firmware_keys;

FirmwareFileWatcher::FirmwareFileWatcher(FirmwareImageFlow& flow, Question openDialogFlash,
                                         QObject* parent)
    : QObject(parent), _flow(flow), _openDialogFlash(std::move(openDialogFlash)),
      _timers(&TimerSource::system()) {}

FirmwareFileWatcher::Stamp FirmwareFileWatcher::stampOf(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists())
        return {};
    return {info.size(), info.lastModified()};
}

bool FirmwareFileWatcher::listenFile() {
    const QString path =
        PrefService::getString(QString::fromLatin1(fk::BIN_WATCHFILE)).value_or(QString());
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return false;
    _path = path;
    _seen = _lastPoll = stampOf(_path);
    _pending = false;
    _watching = true;
    schedulePoll(++_watch);
    return true;
}

void FirmwareFileWatcher::schedulePoll(quint64 watch) {
    _timers->singleShot(std::chrono::milliseconds(POLL_INTERVAL_MS), this, [this, watch] {
        // A later listenFile() has started a watch of its own.
        if (watch != _watch)
            return;
        poll();
        schedulePoll(watch);
    });
}

void FirmwareFileWatcher::poll() {
    const Stamp now = stampOf(_path);
    const bool settled = now == _lastPoll;
    _lastPoll = now;
    // With the baseline A, polls reading B, C, C settle only at the third. A missing file has size
    // -1 and is skipped, so deleting and rewriting the image counts once the new file rests.
    if (settled && now.size >= 0 && now != _seen) {
        _seen = now;
        _pending = true;
    }
    if (_pending && !_flashQuestionOpen && !_flow.isBusy())
        changeSettled();
}

void FirmwareFileWatcher::changeSettled() {
    _pending = false;
    if (PrefService::getBool(QString::fromLatin1(fk::FIRMWARE_PREF_TAG)).value_or(false))
        return flash();
    // Set before the question is asked, so that an answer given within the call still leaves it
    // cleared.
    _flashQuestionOpen = true;
    _openDialogFlash([this, guard = QPointer<FirmwareFileWatcher>(this)](bool ok) {
        if (!guard)
            return;
        _flashQuestionOpen = false;
        if (ok && !_flow.isBusy())
            flash();
    });
}

void FirmwareFileWatcher::flash() {
    _flow.flashBinImage(_path, false);
}

} // namespace velmar
