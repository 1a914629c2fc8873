#pragma once

#include "trace/trace_dialogs.h"

#include <QPointer>
#include <QWidget>

namespace velmar {

// The trace's questions and notices as windows over the sheet: modal dialogs, the file picker in
// the work folder, the window's toast and the notice cards at its top, which stay until they are
// acknowledged.
class TraceSheetDialogs : public TraceDialogs {
public:
    explicit TraceSheetDialogs(QWidget* context);

    SaveChoice getAllToBeSave() override;
    bool confirmReplaceUnsavedRecords() override;
    QString getFilePathAppl(const QString& title, const QStringList& extensions) override;
    QString openTimeStamps(const QStringList& labels) override;
    void showToast(const QString& text, int seconds) override;
    void showErrorNotice(const QString& text) override;
    void showInfoNotice(const QString& text) override;

    // The information notice of records the memory limit dropped: a later one shows beside it.
    void showDroppedRecordsNotice(const QString& text);
    // The notice `text`, while it is not acknowledged, tells `longer` instead (what it told and
    // more): false once it has been acknowledged.
    bool extendDroppedRecordsNotice(const QString& text, const QString& longer);

private:
    QPointer<QWidget> _context;
};

} // namespace velmar
