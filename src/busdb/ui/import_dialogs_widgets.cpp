#include "busdb/ui/import_dialogs_widgets.h"

#include "busdb/ui/multiple_dbc_dialog.h"
#include "busdb/ui/node_list_dialog.h"
#include "shell/ui/after_open_questions.h"
#include "shell/ui/file_picker.h"

#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>

namespace velmar {

ImportDialogsWidgets::ImportDialogsWidgets(QWidget* parent,
                                           std::function<void(const QString&)> toast)
    : _parent(parent), _toast(std::move(toast)) {}

ImportDialogsWidgets::~ImportDialogsWidgets() {
    closeProgress();
}

std::optional<bool> ImportDialogsWidgets::openOldFile(const QString& lastFile,
                                                      bool lastFileRefused) {
    // The file's name on a line of its own, so the user knows which file "YES" takes.
    QMessageBox question(QMessageBox::Question, QStringLiteral("Use Last file:"),
                         QStringLiteral("Want to use the last file?\n") +
                             QFileInfo(lastFile).fileName(),
                         QMessageBox::NoButton, _parent);
    QPushButton* no = question.addButton(QStringLiteral("NO"), QMessageBox::NoRole);
    QPushButton* yes = question.addButton(QStringLiteral("YES"), QMessageBox::YesRole);
    // Enter must not read a file again that was just refused.
    question.setDefaultButton(lastFileRefused ? no : yes);
    question.exec();
    if (question.clickedButton() == no)
        return true;
    if (question.clickedButton() == yes)
        return false;
    return std::nullopt;
}

QString ImportDialogsWidgets::getFilePathAppl(const QString& title, const QStringList& extensions) {
    return velmar::getFilePathAppl(_parent, title, extensions);
}

std::optional<QMap<QString, bool>>
ImportDialogsWidgets::buildNodeListDialog(const QStringList& nodes,
                                          const QMap<QString, bool>& selection, bool isCan) {
    NodeListDialog dialog(nodes, selection, isCan, _parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.selection();
}

std::optional<QString> ImportDialogsWidgets::openMultipledbc(const QStringList& paths) {
    MultipleDbcDialog dialog(paths, _parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.chosenPath();
}

void ImportDialogsWidgets::showProgress(const QString& title, const QString& text,
                                        std::function<void()> onDismissed) {
    closeProgress();
    _progress = new QProgressDialog(text, onDismissed ? QStringLiteral("cancel") : QString(), 0, 0,
                                    _parent);
    _progress->setWindowTitle(title);
    _progress->setWindowModality(Qt::WindowModal);
    _progress->setMinimumDuration(0);
    _progress->setAttribute(Qt::WA_DeleteOnClose);
    if (onDismissed)
        QObject::connect(_progress, &QProgressDialog::canceled, _progress,
                         [dismissed = std::move(onDismissed)] { dismissed(); });
    _progress->show();
}

void ImportDialogsWidgets::closeProgress() {
    if (!_progress)
        return;
    // Only our own handler: a blanket disconnect() would also cut the style sheet's watch of
    // the dialog's destruction, and the next application style sheet would polish a dead widget.
    QObject::disconnect(_progress, &QProgressDialog::canceled, nullptr, nullptr);
    _progress->close();
    _progress = nullptr;
}

void ImportDialogsWidgets::showToast(const QString& text) {
    _toast(text);
}

void ImportDialogsWidgets::showMessage(const QString& title, const QString& text) {
    auto* box = new QMessageBox(QMessageBox::Warning, title, text, QMessageBox::Ok, _parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    // A notice that arrives while a question is open waits for its answer, and never comes up
    // after the window has closed.
    showAfterOpenQuestions(box);
}

} // namespace velmar
