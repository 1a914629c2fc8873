#include "trace/trace_file_saver.h"

#include "shell/pref_service.h"
#include "trace/bottom_sheet_demo_state.h"
#include "trace/saved_file_notice.h"
#include "trace/trace_file_format.h"
#include "trace/trace_keys.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>

namespace velmar {

namespace {

// Long enough to read a folder's path.
constexpr int SAVED_NOTICE_SECONDS = 8;

} // namespace

TraceFileSaver::TraceFileSaver(BottomSheetDemoState& sheet, TraceDialogs& dialogs,
                               DesktopNotifier* notifier, Clock localNow, QObject* parent)
    : QObject(parent), _sheet(sheet), _dialogs(dialogs), _notifier(notifier),
      _localNow(localNow ? std::move(localNow) : [] { return QDateTime::currentDateTime(); }) {
    connect(&_sheet.recording(), &TraceRecording::saveEnded, this, [this] {
        emit loadingShown(false);
        reportEndedSave();
    });
    // A save that the sheet of the page before this one started: this sheet shows it under way,
    // or tells how it ended meanwhile, once the sheet has its place in the window.
    QTimer::singleShot(0, this, [this] {
        if (saving())
            emit loadingShown(true);
        reportEndedSave();
    });
}

bool TraceFileSaver::saving() const {
    return _sheet.recording().saving();
}

void TraceFileSaver::save(const QList<QHash<QString, QString>>& viewRows) {
    TraceRecording& recording = _sheet.recording();
    if (recording.saving()) {
        // Two files written at once would both take the chunks of the first.
        _dialogs.showToast(QStringLiteral("%1 is still being saved: save again once it is written")
                               .arg(recording.fileBeingSaved()),
                           SAVED_NOTICE_SECONDS);
        return;
    }
    const TraceChunkStore& store = _sheet.chunkStore();
    bool saveAll = false;
    if (store.chunkCount() > 0) {
        const auto choice = _dialogs.getAllToBeSave();
        if (choice == TraceDialogs::SaveChoice::Cancel)
            return;
        saveAll = choice == TraceDialogs::SaveChoice::SaveAll;
    } else if (viewRows.isEmpty()) {
        _dialogs.showToast(QStringLiteral("nothing to save"), 3);
        return;
    }

    const QString workFolder = PrefService::getString(APPL_WORK_LOCAL_PATH).value_or(QString());
    if (workFolder.isEmpty())
        return;
    const QString filePath = trace_file::filePath(workFolder, _localNow());
    QDir().mkpath(QFileInfo(filePath).absolutePath()); // a failure shows as a failed write

    const bool isLin = PrefService::getString(CAN_LIN) == QLatin1String(LIN_VARIANT);
    emit loadingShown(true);
    _sheet.setChunkIndex(store.chunkCount());
    // Chunks stored while the file is written must not count as saved: only the chunks written
    // leave the store, and a save of the view takes none.
    if (saveAll) {
        recording.saveAll(filePath, isLin, this);
        return;
    }
    ChunkLease rows;
    TraceChunk view;
    for (const auto& cells : viewRows) {
        view.append(trace_file::recordFromViewRow(cells, isLin));
        if (view.size() == TraceChunkStore::CHUNK_SIZE) {
            rows.append(PackedChunk(view));
            view.clear();
        }
    }
    if (!view.isEmpty())
        rows.append(PackedChunk(view));
    recording.saveRows(filePath, isLin, std::move(rows), this);
}

void TraceFileSaver::leavePage() {
    // The save's end waits for the rebuilt page's saver, which takes it once this one is gone.
    _leaving = true;
}

void TraceFileSaver::reportEndedSave() {
    if (_leaving)
        return;
    if (const std::optional<TraceRecording::EndedSave> ended =
            _sheet.recording().takeEndedSave(this))
        report(ended->result, ended->lost, ended->starter == this);
}

void TraceFileSaver::report(const TraceWriteResult& result,
                            const TraceRecording::LostWithSave& lost, bool startedHere) {
    if (!result.written) {
        QString notice = QStringLiteral("trace data not saved to %1: %2")
                             .arg(QDir::toNativeSeparators(result.filePath), result.error);
        if (const QString lostText = held_records::lostWithFailedSaveText(
                lost.liveDropped, lost.fileDropped, lost.fileName, lost.liveReplaced);
            !lostText.isEmpty())
            notice += QStringLiteral("\n") + lostText;
        _dialogs.showErrorNotice(notice);
        emit saveFailed(result.filePath, result.error);
        return;
    }
    // Where the file went is told in the window when no desktop notification tells it. A save
    // that a page before this one started ended while the page was rebuilt: the notices of a new
    // page (a restart's own toast, a box connecting) would replace a toast before it is read, so
    // it is told as a failure is, until acknowledged.
    const auto showInWindow = [saver = QPointer<TraceFileSaver>(this), path = result.filePath,
                               startedHere] {
        if (!saver)
            return;
        if (startedHere)
            saver->_dialogs.showToast(savedInFolderText(path), SAVED_NOTICE_SECONDS);
        else
            saver->_dialogs.showInfoNotice(savedInFolderText(path));
    };
    if (_notifier)
        addNotification(*_notifier, result.filePath, {}, showInWindow);
    else
        showInWindow();
    emit saved(result.filePath);
}

} // namespace velmar
