#include "trace/trace_file_saver.h"

#include "shell/pref_service.h"
#include "trace/bottom_sheet_demo_state.h"
#include "trace/saved_file_notice.h"
#include "trace/trace_file_format.h"
#include "trace/trace_keys.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>

namespace velmar {

namespace {

// Long enough to read a folder's path.
constexpr int SAVED_NOTICE_SECONDS = 8;

} // namespace

TraceFileSaver::TraceFileSaver(BottomSheetDemoState& sheet, TraceDialogs& dialogs,
                               DesktopNotifier* notifier, Clock localNow, QObject* parent)
    : QObject(parent), _sheet(sheet), _dialogs(dialogs), _notifier(notifier),
      _localNow(localNow ? std::move(localNow) : [] { return QDateTime::currentDateTime(); }) {
    connect(&_writer, &IsolateSearchForData::finished, this, &TraceFileSaver::onWritten);
}

void TraceFileSaver::save(const QList<QHash<QString, QString>>& viewRows) {
    if (_writer.running())
        return;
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
    // Chunks stored while the file is written must not count as saved: only the chunks written
    // leave the store, and a save of the view takes none.
    _savingAll = saveAll;
    ChunkLease chunks;
    if (saveAll) {
        chunks = _sheet.lendChunksToSave();
    } else {
        TraceChunk view;
        for (const auto& cells : viewRows) {
            view.append(trace_file::recordFromViewRow(cells, isLin));
            if (view.size() == TraceChunkStore::CHUNK_SIZE) {
                chunks.append(PackedChunk(view));
                view.clear();
            }
        }
        if (!view.isEmpty())
            chunks.append(PackedChunk(view));
    }
    emit loadingShown(true);
    _sheet.setChunkIndex(store.chunkCount());
    _writer.start(filePath, isLin, std::move(chunks));
}

void TraceFileSaver::onWritten(const TraceWriteResult& result) {
    _writer.stop();
    if (!result.written) {
        if (_savingAll)
            _sheet.saveNotWritten();
        _dialogs.showErrorNotice(QStringLiteral("trace data not saved to %1: %2")
                                     .arg(QDir::toNativeSeparators(result.filePath), result.error));
        emit loadingShown(false);
        emit saveFailed(result.filePath, result.error);
        return;
    }
    if (_savingAll)
        _sheet.saveWritten(QFileInfo(result.filePath).fileName());
    // Where the file went is told in the window when no desktop notification tells it.
    const auto showInWindow = [saver = QPointer<TraceFileSaver>(this), path = result.filePath] {
        if (saver)
            saver->_dialogs.showToast(savedInFolderText(path), SAVED_NOTICE_SECONDS);
    };
    if (_notifier)
        addNotification(*_notifier, result.filePath, {}, showInWindow);
    else
        showInWindow();
    emit loadingShown(false);
    emit saved(result.filePath);
}

} // namespace velmar
