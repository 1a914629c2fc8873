#include "trace/trace_file_loader.h"

namespace velmar {

TraceFileLoader::TraceFileLoader(TraceDialogs& dialogs, QStringList dictionaryMessageIdsIdsString,
                                 QObject* parent)
    : QObject(parent), _dialogs(dialogs),
      _dictionaryMessageIdsIdsString(std::move(dictionaryMessageIdsIdsString)) {
    connect(&_reader, &IsolateLoadData::finished, this,
            [this](const std::optional<TraceChunk>& records) {
                _reader.stop();
                if (!records) {
                    _dialogs.showErrorNotice(_failureText);
                    emit bulkRecords({stopRecord()});
                    return;
                }
                emit bulkRecords(*records);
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
    if (path.isEmpty())
        return;
    load(path, QStringLiteral("file is empty or is corrupted"));
}

void TraceFileLoader::loadDroppedFile(const QString& path) {
    emit bulkRecords({});
    load(path, QStringLiteral("file is corrupted"));
}

void TraceFileLoader::load(const QString& path, const QString& failureText) {
    _failureText = failureText;
    _reader.start(path, _dictionaryMessageIdsIdsString);
}

} // namespace velmar
