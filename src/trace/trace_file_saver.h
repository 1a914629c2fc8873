#pragma once

#include "trace/isolate_search_for_data.h"
#include "trace/trace_dialogs.h"
#include "trace/trace_recording.h"

#include <QDateTime>
#include <QHash>
#include <QObject>

#include <functional>

namespace velmar {

class BottomSheetDemoState;
class DesktopNotifier;

// Saves the trace sheet's records to a trace file ("save trace data to disc"): every stored chunk
// ("Save All") or the rows the grid lists ("Save only Trace Data"). The file goes to
// "<work folder>/DataRocorded/Data_<date>/messageData_<time>.csv", written on a pool thread by the
// sheet's recording, which outlives the sheet: a save goes on when the page is rebuilt, and the
// sheet of the rebuilt page tells how it ended. When the file is written the chunks it holds leave
// the store (a save of the view removes nothing) and the notification offers to open it, or,
// without a notification service, a toast in the window names the file and its folder (a notice
// that stays until acknowledged, when the save outlived the page that started it); when the
// write fails, the chunks stay and the error notice says so. One save at a time: a save asked for
// while one is written is refused with a toast.
class TraceFileSaver : public QObject {
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;

    TraceFileSaver(BottomSheetDemoState& sheet, TraceDialogs& dialogs, DesktopNotifier* notifier,
                   Clock localNow = {}, QObject* parent = nullptr);

    // `viewRows`: the grid's rows after its filter, each as its cells by column field.
    void save(const QList<QHash<QString, QString>>& viewRows);
    bool saving() const;
    // The page is about to be rebuilt: a save that ends from now on is told by the rebuilt page,
    // not over this one or the splash before the next (a toast lives on the window).
    void leavePage();

signals:
    void loadingShown(bool shown);
    void saved(const QString& filePath);
    void saveFailed(const QString& filePath, const QString& error);

private:
    // Tells how the save that ended went, if this saver is the one to tell it: the one that
    // started it, or, once that one is gone, this one.
    void reportEndedSave();
    // `startedHere`: this saver started the save, else a saver of a page before this one did.
    void report(const TraceWriteResult& result, const TraceRecording::LostWithSave& lost,
                bool startedHere);

    BottomSheetDemoState& _sheet;
    TraceDialogs& _dialogs;
    DesktopNotifier* _notifier;
    Clock _localNow;
    bool _leaving = false;
};

} // namespace velmar
