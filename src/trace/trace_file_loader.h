#pragma once

#include "trace/trace_dialogs.h"
#include "trace/trace_recording.h"

#include <QObject>

#include <functional>

namespace velmar {

// Loads a trace file for the trace sheet, from the toolbar ("load trace data") or from a ".csv"
// file dropped onto the main view. The sheet's recording reads and packs the file apart from the
// window, and once it is read its records replace those held (TraceRecording::fileLoaded): a load
// goes on when the page is rebuilt. On `bulkRecords` (the bulk record stream, for
// BottomSheetDemoState::onBulkRecords) a dropped file's load is announced with an empty list, and
// a file that cannot be read ends with the single "stop" record, which ends the sheet's loading
// state and leaves its records as they were; the error notice names the damaged line. A last line
// cut off is left out, and a toast names the file and the line. How a load ended is told by the
// loader that started it, or, once that one is gone, by the next one.
class TraceFileLoader : public QObject {
    Q_OBJECT
public:
    // Whether the sheet holds live records that no file has taken yet.
    using UnsavedCheck = std::function<bool()>;

    // `dictionaryMessageIdsIdsString`: the bus model's identifier texts, for the message index.
    // A load that would replace unsaved records asks first (none: it never asks).
    TraceFileLoader(TraceRecording& recording, TraceDialogs& dialogs,
                    QStringList dictionaryMessageIdsIdsString,
                    UnsavedCheck holdsUnsavedRecords = {}, QObject* parent = nullptr);

    // The toolbar: asks for a ".csv" file and loads it. Does nothing while the box's serial
    // reader runs (a live trace is being recorded).
    void loadFromToolbar(bool serialReaderRunning);
    // A dropped file: announces the load with an empty list first, then loads.
    void loadDroppedFile(const QString& path);

    bool loading() const { return _recording.loading(); }

    // The record that tells the sheet a load failed.
    static StoredRecord stopRecord();

signals:
    void bulkRecords(const QList<velmar::StoredRecord>& records);

private:
    void load(const QString& path, const QString& failureText);
    bool replacingAllowed();
    // Tells how the load that ended went, if this loader is the one to tell it.
    void reportEndedLoad();

    TraceRecording& _recording;
    TraceDialogs& _dialogs;
    QStringList _dictionaryMessageIdsIdsString;
    UnsavedCheck _holdsUnsavedRecords;
};

} // namespace velmar
