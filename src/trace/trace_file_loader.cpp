#include "trace/trace_file_loader.h"

#include <QFileInfo>

#include <limits>

namespace velmar {

namespace {

// Long enough to read a line number and what was wrong with the line.
constexpr int DAMAGED_LINE_SECONDS = 6;

} // namespace

TraceFileLoader::TraceFileLoader(TraceDialogs& dialogs, QStringList dictionaryMessageIdsIdsString,
                                 UnsavedCheck holdsUnsavedRecords, MemoryLimit memoryLimit,
                                 QObject* parent)
    : QObject(parent), _dialogs(dialogs),
      _dictionaryMessageIdsIdsString(std::move(dictionaryMessageIdsIdsString)),
      _holdsUnsavedRecords(std::move(holdsUnsavedRecords)), _memoryLimit(std::move(memoryLimit)) {
    connect(
        &_reader, &IsolateLoadData::finished, this,
        [this](const std::shared_ptr<LoadedTraceFile>& file, const QString& damagedLine) {
            _reader.stop();
            if (!file) {
                _dialogs.showErrorNotice(damagedLine.isEmpty()
                                             ? _failureText
                                             : _failureText + QStringLiteral(": ") + damagedLine);
                emit bulkRecords({stopRecord()});
                return;
            }
            emit fileLoaded(file);
            if (damagedLine.isEmpty())
                return;
            const QString fileName = QFileInfo(_path).fileName();
            _dialogs.showToast(fileName + QStringLiteral(", ") + damagedLine, DAMAGED_LINE_SECONDS);
        });
}

StoredRecord TraceFileLoader::stopRecord() {
    return StoredRecord(TraceRecord{QStringLiteral("stop")}, {});
}

void TraceFileLoader::loadFromToolbar(bool serialReaderRunning) {
    if (serialReaderRunning)
        return;
    const QString path =
        _dialogs.getFilePathAppl(QStringLiteral("select a csv File"), {QStringLiteral(".csv")});
    if (path.isEmpty() || !replacingAllowed())
        return;
    load(path, QStringLiteral("file is empty or is corrupted"));
}

void TraceFileLoader::loadDroppedFile(const QString& path) {
    if (!replacingAllowed())
        return;
    emit bulkRecords({});
    load(path, QStringLiteral("file is corrupted"));
}

bool TraceFileLoader::replacingAllowed() {
    return !_holdsUnsavedRecords || !_holdsUnsavedRecords() ||
           _dialogs.confirmReplaceUnsavedRecords();
}

void TraceFileLoader::load(const QString& path, const QString& failureText) {
    _failureText = failureText;
    _path = path;
    _reader.start(path, _dictionaryMessageIdsIdsString,
                  _memoryLimit ? _memoryLimit() : std::numeric_limits<qint64>::max());
}

} // namespace velmar
