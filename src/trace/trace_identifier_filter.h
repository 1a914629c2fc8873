#pragma once

#include "trace/isolate_trace_data.h"

#include <QList>
#include <QObject>
#include <QPointer>

namespace velmar {

class BottomSheetDemoState;

// The trace sheet's per-identifier filter: loads the flags into the sheet when it is made and
// after every close of the filter dialog, gives the dialog its checked list, and, while the trace
// is paused, re-filters the newest stored chunk in a worker and shows the result, unless the
// sheet's display was reset meanwhile. While the trace runs a changed choice affects only the
// records that arrive later.
//
// Use: make it with the sheet's state; open the filter dialog with identifierKeys() and
// checkedList(), and call dialogClosed() once it has closed, whichever way. Lives on the
// user-interface thread with the sheet, which must outlive it.
class TraceIdentifierFilter : public QObject {
    Q_OBJECT
public:
    // `databaseIdCount`: the number of message identifiers of the loaded bus model, the leading
    // keys of the sheet's identifier list.
    TraceIdentifierFilter(BottomSheetDemoState& sheet, qsizetype databaseIdCount,
                          QObject* parent = nullptr);

    // Loads the flags from the settings store into the sheet (buildFilterList), and the stored
    // choices that identifiers listed later get.
    void buildFilterList();

    // The filter dialog's lists: every known identifier key, and whether each is shown.
    const QStringList& identifierKeys() const;
    QList<bool> checkedList() const;

    // After the dialog has closed: reloads the flags and, while paused, re-filters the newest
    // chunk.
    void dialogClosed();
    // Re-filters the newest stored chunk in a worker; nothing without a stored chunk.
    void getFiltereMessage();

signals:
    // The flags were loaded; the toolbar's filter icon follows `noIdSelected`.
    void filterLoaded(bool noIdSelected);
    // The re-filtered chunk is on show.
    void refiltered();

private:
    void showReply(const TraceFilterReply& reply);
    // Drops the answer of the re-filter worker, if it is still due.
    void stopRefilter();

    BottomSheetDemoState& _sheet;
    qsizetype _databaseIdCount;
    QPointer<IsolateTraceData> _isolate;
};

} // namespace velmar
