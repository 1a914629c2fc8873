/*
 * Answers the import's questions with dialogs and keeps track of the one progress window that may
 * be open. That window outlives the call that shows it: showProgress() first closes an earlier
 * one, and closeProgress() or the destructor ends it.
 */
#pragma once

#include "busdb/import_dialogs.h"

#include <QPointer>
#include <QProgressDialog>
#include <QWidget>

namespace velmar {

// The import questions as windows over `parent`.
class ImportDialogsWidgets : public ImportDialogs {
public:
    // toast: how the page shows a 3 s note.
    ImportDialogsWidgets(QWidget* parent, std::function<void(const QString&)> toast);
    ~ImportDialogsWidgets() override;

    // The result is inverted against the buttons: "NO" gives true, "YES" gives false, and closing
    // the box without either gives nullopt.
    std::optional<bool> openOldFile(const QString& lastFile, bool lastFileRefused) override;
    QString getFilePathAppl(const QString& title, const QStringList& extensions) override;
    std::optional<QMap<QString, bool>> buildNodeListDialog(const QStringList& nodes,
                                                           const QMap<QString, bool>& selection,
                                                           bool isCan) override;
    std::optional<QString> openMultipledbc(const QStringList& paths) override;
    void showProgress(const QString& title, const QString& text,
                      std::function<void()> onDismissed) override;
    void closeProgress() override;
    void showToast(const QString& text) override;
    void showMessage(const QString& title, const QString& text) override;

private:
    QPointer<QWidget> _parent;
    std::function<void(const QString&)> _toast;
    // The dialog deletes itself on close, so the pointer must be one that turns null by itself.
    QPointer<QProgressDialog> _progress;
};

} // namespace velmar
