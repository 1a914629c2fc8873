#pragma once

#include "trace/trace_dialogs.h"

class QWidget;

namespace velmar {

class ImportDialogs;

// The trace's questions and notices, answered by the main page's windows: the file picker of the
// imports, the page's toasts and the error banner at the top of the window.
class PageTraceDialogs : public TraceDialogs {
public:
    PageTraceDialogs(QWidget& page, ImportDialogs& dialogs) : _page(page), _dialogs(dialogs) {}

    SaveChoice getAllToBeSave() override;
    QString getFilePathAppl(const QString& title, const QStringList& extensions) override;
    void showToast(const QString& text, int seconds) override;
    void showErrorNotice(const QString& text) override;

private:
    QWidget& _page;
    ImportDialogs& _dialogs;
};

} // namespace velmar
