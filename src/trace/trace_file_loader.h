#pragma once

#include "trace/isolate_load_data.h"
#include "trace/trace_dialogs.h"

#include <QObject>

#include <functional>

namespace velmar {

// Loads a trace file for the trace sheet, from the toolbar ("load trace data") or from a ".csv"
// file dropped onto the main view. The file is read and packed apart from the window, under the
// memory limit the sheet's store has when the load starts, and goes out on `fileLoaded`
// (BottomSheetDemoState::onLoadedFile), replacing the sheet's records. On `bulkRecords` (the bulk
// record stream, for BottomSheetDemoState::onBulkRecords) a dropped file's load is announced with
// an empty list, and a file that cannot be read ends with the single "stop" record, which ends the
// sheet's loading state and leaves its records as they were; the error notice names the damaged
// line. A last line cut off is left out, and a toast names the file and the line.
class TraceFileLoader : public QObject {
    Q_OBJECT
public:
    // Whether the sheet holds live records that no file has taken yet.
    using UnsavedCheck = std::function<bool()>;
    // The memory limit of the store that takes the file, in bytes.
    using MemoryLimit = std::function<qint64()>;

    // `dictionaryMessageIdsIdsString`: the bus model's identifier texts, for the message index.
    // A load that would replace unsaved records asks first (none: it never asks). Without a
    // `memoryLimit` the file is held whole.
    TraceFileLoader(TraceDialogs& dialogs, QStringList dictionaryMessageIdsIdsString,
                    UnsavedCheck holdsUnsavedRecords = {}, MemoryLimit memoryLimit = {},
                    QObject* parent = nullptr);

    // The toolbar: asks for a ".csv" file and loads it. Does nothing while the box's serial
    // reader runs (a live trace is being recorded).
    void loadFromToolbar(bool serialReaderRunning);
    // A dropped file: announces the load with an empty list first, then loads.
    void loadDroppedFile(const QString& path);

    bool loading() const { return _reader.running(); }
    // The file of the latest load.
    const QString& path() const { return _path; }

    // The record that tells the sheet a load failed.
    static StoredRecord stopRecord();

signals:
    void bulkRecords(const QList<velmar::StoredRecord>& records);
    // The file of the latest load, read and packed.
    void fileLoaded(const std::shared_ptr<velmar::LoadedTraceFile>& file);

private:
    void load(const QString& path, const QString& failureText);
    bool replacingAllowed();

    TraceDialogs& _dialogs;
    QStringList _dictionaryMessageIdsIdsString;
    UnsavedCheck _holdsUnsavedRecords;
    MemoryLimit _memoryLimit;
    IsolateLoadData _reader;
    QString _failureText;
    QString _path;
};

} // namespace velmar
