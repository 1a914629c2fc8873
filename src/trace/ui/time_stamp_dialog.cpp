/*
 * Asks for one of several time stamps in a modal dialog. The drop-down writes each pick straight
 * into a value shared by the whole process, and answer() reads that value back once exec() has
 * returned, so the widgets themselves carry no result.
 */
#include "trace/ui/time_stamp_dialog.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmar {

std::optional<QString>& TimeStampDialog::chosenTimeStamp() {
    static std::optional<QString> chosen;
    return chosen;
}

TimeStampDialog::TimeStampDialog(const QStringList& labels, QWidget* parent)
    : QDialog(parent), _choice(new QComboBox(this)),
      _go(new QPushButton(QStringLiteral("Go"), this)),
      _cancel(new QPushButton(QStringLiteral("cancel"), this)) {
    setWindowTitle(QStringLiteral("Select timeStamp:"));
    std::optional<QString>& chosen = chosenTimeStamp();
    if (!chosen && !labels.isEmpty())
        chosen = labels.first();
    _choice->addItems(labels);
    // indexOf() gives -1 for a remembered text that is not in the list, the same index as no
    // selection.
    _choice->setCurrentIndex(chosen ? int(labels.indexOf(*chosen)) : -1);
    // activated() fires for the user's picks only, not for setCurrentIndex(). A pick is stored at
    // once, so it is remembered even if the dialog is then cancelled.
    connect(_choice, &QComboBox::activated, this,
            [this](int index) { chosenTimeStamp() = _choice->itemText(index); });

    auto* row = new QHBoxLayout;
    auto* label = new QLabel(QStringLiteral("Select timeStamp :"), this);
    label->setBuddy(_choice);
    row->addWidget(label);
    row->addWidget(_choice, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(_cancel);
    buttons->addWidget(_go);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addLayout(buttons);
    _go->setDefault(true);
    connect(_go, &QPushButton::clicked, this, &QDialog::accept);
    connect(_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

QString TimeStampDialog::answer() const {
    return result() == QDialog::Accepted ? chosenTimeStamp().value_or(QString()) : QString();
}

QString openTimeStamps(QWidget* context, const QStringList& labels) {
    TimeStampDialog dialog(labels, context);
    dialog.exec();
    return dialog.answer();
}

} // namespace velmar
