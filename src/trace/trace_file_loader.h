#pragma once

#include "trace/isolate_load_data.h"
#include "trace/trace_dialogs.h"

#include <QObject>

#include <functional>

namespace velmar {

// Loads a trace file for the trace sheet, from the toolbar ("load trace data") or from a ".csv"
// file dropped onto the main view. The rows go out on `bulkRecords` (the bulk record stream, for
// BottomSheetDemoState::onBulkRecords), which replace the sheet's records; a file that cannot be
// read gives the error notice, naming the damaged line, and the single "stop" record, which ends
// the sheet's loading state and leaves its records as they were. A last line cut off is left out
// of the rows, and a toast names the file and the line.
class TraceFileLoader : public QObject {
    Q_OBJECT
public:
    // Whether the sheet holds live records that no file has taken yet.
    using UnsavedCheck = std::function<bool()>;

    // `dictionaryMessageIdsIdsString`: the bus model's identifier texts, for the message index.
    // A load that would replace unsaved records asks first (none: it never asks).
    TraceFileLoader(TraceDialogs& dialogs, QStringList dictionaryMessageIdsIdsString,
                    UnsavedCheck holdsUnsavedRecords = {}, QObject* parent = nullptr);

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

private:
    void load(const QString& path, const QString& failureText);
    bool replacingAllowed();

    TraceDialogs& _dialogs;
    QStringList _dictionaryMessageIdsIdsString;
    UnsavedCheck _holdsUnsavedRecords;
    IsolateLoadData _reader;
    QString _failureText;
    QString _path;
};

} // namespace velmar
