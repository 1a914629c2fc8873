#pragma once

#include "shell/timer_source.h"
#include "trace/trace_dialogs.h"

#include <QPointer>
#include <QWidget>

namespace velmar {

// The trace's questions and notices as windows over the sheet: modal dialogs, the file picker in
// the work folder, the window's toast and the notice card at its top, shown for as long as
// `timers` tell.
class TraceSheetDialogs : public TraceDialogs {
public:
    explicit TraceSheetDialogs(QWidget* context, TimerSource& timers = TimerSource::system());

    SaveChoice getAllToBeSave() override;
    bool confirmReplaceUnsavedRecords() override;
    QString getFilePathAppl(const QString& title, const QStringList& extensions) override;
    QString openTimeStamps(const QStringList& labels) override;
    void showToast(const QString& text, int seconds) override;
    void showErrorNotice(const QString& text) override;
    void showInfoNotice(const QString& text) override;

    // The information notice of records the memory limit dropped: a new one replaces the one
    // shown, and no other notice replaces it.
    void showDroppedRecordsNotice(const QString& text);
    // Its text while it shows; empty once it has gone.
    QString droppedRecordsNoticeShown() const;

private:
    QPointer<QWidget> _context;
    TimerSource& _timers;
};

} // namespace velmar
