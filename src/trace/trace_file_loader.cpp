/*
 * Starts trace file loads and reports their outcome in two separate steps. Both entry points get
 * the user's consent where unsaved records are at stake, then pass the path and their own failure
 * wording to the recording. The result comes back through reportEndedLoad(), which takes it from
 * the recording and turns it into a notice, a toast or nothing.
 */
#include "trace/trace_file_loader.h"

#include <QFileInfo>
#include <QTimer>

namespace velmar {

namespace {

// Long enough to read a line number and what was wrong with the line.
constexpr int DAMAGED_LINE_SECONDS = 6;

} // namespace

TraceFileLoader::TraceFileLoader(TraceRecording& recording, TraceDialogs& dialogs,
                                 QStringList dictionaryMessageIdsIdsString,
                                 UnsavedCheck holdsUnsavedRecords, QObject* parent)
    : QObject(parent), _recording(recording), _dialogs(dialogs),
      _dictionaryMessageIdsIdsString(std::move(dictionaryMessageIdsIdsString)),
      _holdsUnsavedRecords(std::move(holdsUnsavedRecords)) {
    // The signal and the timer can both lead to reportEndedLoad(); a call that finds no result to
    // take returns without telling anything.
    connect(&_recording, &TraceRecording::loadEnded, this, &TraceFileLoader::reportEndedLoad);
    // A load that the sheet of the page before this one started and that ended meanwhile: told
    // once this sheet has its place in the window.
    QTimer::singleShot(0, this, &TraceFileLoader::reportEndedLoad);
}

StoredRecord TraceFileLoader::stopRecord() {
    return StoredRecord(TraceRecord{QStringLiteral("stop")}, {});
}

void TraceFileLoader::loadFromToolbar(bool serialReaderRunning) {
    if (serialReaderRunning)
        return;
    const QString path =
        _dialogs.getFilePathAppl(QStringLiteral("select a csv File"), {QStringLiteral(".csv")});
    // The picker comes first, so cancelling it never raises the question about unsaved records.
    if (path.isEmpty() || !replacingAllowed())
        return;
    load(path, QStringLiteral("file is empty or is corrupted"));
}

void TraceFileLoader::loadDroppedFile(const QString& path) {
    if (!replacingAllowed())
        return;
    // Sent only after consent: a refusal must not announce a load that never starts.
    emit bulkRecords({});
    load(path, QStringLiteral("file is corrupted"));
}

bool TraceFileLoader::replacingAllowed() {
    return !_holdsUnsavedRecords || !_holdsUnsavedRecords() ||
           _dialogs.confirmReplaceUnsavedRecords();
}

void TraceFileLoader::load(const QString& path, const QString& failureText) {
    _recording.loadFile(path, _dictionaryMessageIdsIdsString, failureText, this);
}

void TraceFileLoader::reportEndedLoad() {
    const std::optional<TraceRecording::EndedLoad> load = _recording.takeEndedLoad(this);
    if (!load)
        return;
    if (!load->read) {
        _dialogs.showErrorNotice(load->damagedLine.isEmpty()
                                     ? load->failureText
                                     : load->failureText + QStringLiteral(": ") +
                                           load->damagedLine);
        emit bulkRecords({stopRecord()});
        return;
    }
    // A file that was read can still carry a damaged line.
    if (!load->damagedLine.isEmpty())
        _dialogs.showToast(QFileInfo(load->path).fileName() + QStringLiteral(", ") +
                               load->damagedLine,
                           DAMAGED_LINE_SECONDS);
}

} // namespace velmar
