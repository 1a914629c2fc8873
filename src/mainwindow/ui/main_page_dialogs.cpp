/*
 * Builds the main page's window-modal questions and its notice with a copy button. The two update
 * questions share one yes/no builder, which may hold them back until an open question is answered,
 * while the variant dialog is shown at once. The questions return to the caller without waiting
 * and report through a callback tied to the dialog's finished signal, so closing the window also
 * counts as an answer.
 */
#include "mainwindow/ui/main_page_dialogs.h"

#include "busdb/busdb_keys.h"
#include "shell/pref_key.h"
#include "shell/pref_service.h"
#include "shell/ui/after_open_questions.h"
#include "shell/ui/dialog_placement.h"
#include "shell/ui/snack_bar.h"

#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmar {

namespace {

// A yes/no question whose answer is true only for "Yes".
QDialog* openQuestion(QWidget* parent, const QString& title, QWidget* content,
                      std::function<void(bool)> answer) {
    auto* dialog = new QDialog(parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(title);
    dialog->setWindowModality(Qt::WindowModal);
    auto* column = new QVBoxLayout(dialog);
    // The content arrives without a parent; from here the dialog owns it and deletes it along with
    // itself.
    content->setParent(dialog);
    column->addWidget(content);
    auto* buttons = new QDialogButtonBox(dialog);
    buttons->addButton(QStringLiteral("No"), QDialogButtonBox::RejectRole)
        ->setObjectName(QStringLiteral("no"));
    buttons->addButton(QStringLiteral("Yes"), QDialogButtonBox::AcceptRole)
        ->setObjectName(QStringLiteral("yes"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    column->addWidget(buttons);
    // Yes, No, Escape and the window's close button all end in one finished signal, so the answer
    // comes once, and is true only for Accepted.
    QObject::connect(dialog, &QDialog::finished, dialog, [answer = std::move(answer)](int result) {
        answer(result == QDialog::Accepted);
    });
    centreOnParentWindow(dialog);
    // Asked by the box or the update, never by the user: it waits for an open question's answer,
    // and is not asked once the window has closed.
    showAfterOpenQuestions(dialog);
    return dialog;
}

QLabel* centred(const QString& text) {
    auto* label = new QLabel(text);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

} // namespace

LinCanVariantDialog::LinCanVariantDialog(Answer answer, QWidget* parent)
    : QDialog(parent), _answer(std::move(answer)), _variants(new QComboBox(this)) {
    setObjectName(QStringLiteral("linCanVariantDialog"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("select CAN or LIN Simulation"));
    setWindowModality(Qt::WindowModal);
    _variants->addItems({key(CAN_VARIANT), key(LIN_VARIANT)});
    // Only a stored LIN value presets LIN. A missing or unknown value falls back to CAN, so the
    // list starts on one of its two entries.
    _variants->setCurrentText(PrefService::getString(key(CAN_LIN)).value_or(key(CAN_VARIANT)) ==
                                      key(LIN_VARIANT)
                                  ? key(LIN_VARIANT)
                                  : key(CAN_VARIANT));
    auto* column = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    auto* label = new QLabel(QStringLiteral("select Variant :"), this);
    label->setBuddy(_variants);
    row->addWidget(label);
    row->addWidget(_variants);
    column->addLayout(row);
    auto* buttons = new QDialogButtonBox(this);
    auto* cancel = buttons->addButton(QStringLiteral("cancel"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cancel"));
    buttons->addButton(QStringLiteral("select"), QDialogButtonBox::AcceptRole)
        ->setObjectName(QStringLiteral("select"));
    connect(buttons, &QDialogButtonBox::accepted, this, &LinCanVariantDialog::select);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    column->addWidget(buttons);
    // Covers cancel, Escape and closing. It also runs during accept(), where the flag set by
    // select() keeps it from answering a second time.
    connect(this, &QDialog::finished, this, [this](int) {
        if (!_answered)
            _answer(std::nullopt);
    });
}

// The flag is set first because accept() emits finished before it returns. The answer is given
// last, when the dialog is already hidden, so the callback may open another one. Qt deletes a
// delete-on-close dialog through the event loop, so _answer is still there after accept().
void LinCanVariantDialog::select() {
    _answered = true;
    const QString chosen = _variants->currentText();
    accept();
    _answer(chosen);
}

LinCanVariantDialog* openLinCanVariant(QWidget* parent, LinCanVariantDialog::Answer answer) {
    auto* dialog = new LinCanVariantDialog(std::move(answer), parent);
    centreOnParentWindow(dialog);
    dialog->open();
    return dialog;
}

QDialog* openDialogFlash(QWidget* parent, std::function<void(bool ok)> answer) {
    // openQuestion takes ownership of the label; the dialog it returns may still be waiting to be
    // shown.
    QDialog* dialog =
        openQuestion(parent, QStringLiteral("New VelmarBox Version is available "),
                     centred(QStringLiteral("do you want to update?")), std::move(answer));
    dialog->setObjectName(QStringLiteral("flashQuestion"));
    return dialog;
}

QDialog* openDialogDownload(QWidget* parent, const QString& title, const QStringList& notes,
                            std::function<void(bool ok)> answer) {
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->addWidget(new QLabel(QStringLiteral("Breaking Changes:"), content));
    // Notes "a" and "b" give the lines "- a" and "- b"; an empty list leaves the heading with
    // nothing under it.
    for (const QString& note : notes)
        column->addWidget(new QLabel(QStringLiteral("- ") + note, content));
    column->addSpacing(16);
    column->addWidget(centred(QStringLiteral("do you want to update?")));
    QDialog* dialog = openQuestion(parent, title, content, std::move(answer));
    dialog->setObjectName(QStringLiteral("downloadQuestion"));
    return dialog;
}

void showCopyableNotice(QWidget* page, const QString& text, const QString& copied) {
    SnackBar* bar = SnackBar::showSnackBar(
        text, page, std::chrono::seconds(COPYABLE_NOTICE_SECONDS), QStringLiteral("copy"));
    // The text is captured by value because the click comes after this call has returned. With the
    // bar as context object the connection ends when the bar is deleted.
    QObject::connect(bar->actionButton(), &QPushButton::clicked, bar,
                     [copied] { QGuiApplication::clipboard()->setText(copied); });
}

} // namespace velmar
