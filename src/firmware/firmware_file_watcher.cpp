#include "firmware/firmware_file_watcher.h"

#include "firmware/firmware_image_flow.h"
#include "firmware/firmware_keys.h"
#include "shell/pref_service.h"

#include <QFileInfo>
#include <QPointer>

namespace velmar {

namespace fk = firmware_keys;

FirmwareFileWatcher::FirmwareFileWatcher(FirmwareImageFlow& flow, Question openDialogFlash,
                                         QObject* parent)
    : QObject(parent), _flow(flow), _openDialogFlash(std::move(openDialogFlash)) {
    connect(&_timer, &QTimer::timeout, this, &FirmwareFileWatcher::poll);
}

FirmwareFileWatcher::Stamp FirmwareFileWatcher::stampOf(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists())
        return {};
    return {info.size(), info.lastModified()};
}

bool FirmwareFileWatcher::listenFile(int pollIntervalMs) {
    _path = PrefService::getString(QString::fromLatin1(fk::BIN_WATCHFILE)).value_or(QString());
    if (_path.isEmpty() || !QFileInfo(_path).isFile())
        return false;
    _seen = _lastPoll = stampOf(_path);
    _timer.start(pollIntervalMs);
    return true;
}

void FirmwareFileWatcher::poll() {
    const Stamp now = stampOf(_path);
    const bool settled = now == _lastPoll;
    _lastPoll = now;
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
