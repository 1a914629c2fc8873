/*
 * Asks before a reset, keeps a progress dialog up for a delay, then runs the reset and hands its
 * outcome to a callback. resetAndRestart chains these steps: a confirmed question starts the
 * timer, and a completed reset restarts the root. The reset runs synchronously inside the timer's
 * callback, so the delay is what gives the dialog time to be painted first.
 */
#include "settingspage/ui/reset_wait_dialog.h"

#include "shell/ui/circular_progress_indicator.h"
#include "shell/ui/restartable_root.h"
#include "shell/ui/show_toast.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace velmar::ResetWaitDialog {

bool confirmReset(QWidget* parent) {
    QMessageBox question(QMessageBox::Question, QStringLiteral("Reset All Configurations"),
                         QStringLiteral("Click Ok to Reset Data"), QMessageBox::NoButton, parent);
    question.setObjectName(QStringLiteral("resetQuestion"));
    QPushButton* ok = question.addButton(QStringLiteral("Ok"), QMessageBox::AcceptRole);
    question.addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    question.exec();
    // The box holds custom buttons, so the clicked button is compared instead of the result of
    // exec(). Escape or closing the box counts as Cancel and gives false.
    return question.clickedButton() == ok;
}

void buildWaitResetDialog(QWidget* owner, int waitMs,
                          std::function<void(const ResetApplication::Outcome&)> done) {
    auto* dialog = new QDialog(owner);
    dialog->setObjectName(QStringLiteral("resetProgress"));
    dialog->setWindowTitle(QStringLiteral("Node Configuration:"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto* heading = new QLabel(QStringLiteral("Node Configuration:"));
    QFont font = heading->font();
    font.setBold(true);
    heading->setFont(font);
    auto* row = new QHBoxLayout;
    row->addWidget(new CircularProgressIndicator(dialog));
    row->addWidget(
        new QLabel(QStringLiteral("reset all , please wait...\nit may take minutes...")));
    auto* layout = new QVBoxLayout(dialog);
    layout->addWidget(heading);
    layout->addLayout(row);
    dialog->open();
    // The dialog deletes itself when closed, which can happen during the wait; the QPointer is
    // then null and close() is skipped, while the reset still runs.
    QTimer::singleShot(waitMs, owner, [dialog = QPointer<QDialog>(dialog), done = std::move(done)] {
        const ResetApplication::Outcome outcome = ResetApplication::resetAppl();
        if (outcome.completed && dialog)
            dialog->close();
        done(outcome);
    });
}

void resetAndRestart(QWidget* widget, int waitMs) {
    RestartableRoot* root = RestartableRoot::of(widget);
    // Tying dialog and timer to the root, where there is one, keeps a pending reset independent of
    // the widget's own lifetime.
    QWidget* owner = root ? root : widget->window();
    if (!confirmReset(owner))
        return;
    buildWaitResetDialog(
        owner, waitMs,
        [owner, root = QPointer<RestartableRoot>(root)](const ResetApplication::Outcome& outcome) {
            if (!outcome.completed)
                ShowToast::showToast(QStringLiteral("%1 cannot be deleted").arg(outcome.error),
                                     owner);
            else if (root)
                root->restart();
        });
}

} // namespace velmar::ResetWaitDialog
