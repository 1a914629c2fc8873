/*
 * Builds a small dialog for picking a serial port and reports how it ended through a callback.
 * Each button closes it with its own result code, outcome() turns that code into a
 * SerialPortDialogResult, and choose() hands it to the caller together with the port shown.
 */
#include "boxlink/ui/serial_port_dialog.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmar {

SerialPortDialog::SerialPortDialog(const QStringList& offered, const QString& preselected,
                                   QWidget* parent)
    : QDialog(parent), _ports(new QComboBox(this)) {
    setWindowTitle(QStringLiteral("Connect to VelmarBox:"));

    auto* title = new QLabel(QStringLiteral("Connect to VelmarBox:"), this);
    QFont titleFont = title->font();
    titleFont.setBold(true);
    titleFont.setUnderline(true);
    titleFont.setPointSize(15);
    title->setFont(titleFont);

    _ports->addItems(offered);
    // indexOf() gives -1 for a name that is not offered, which becomes 0, the first entry. The
    // second of two names gives 1 and is kept.
    _ports->setCurrentIndex(std::max<qsizetype>(0, offered.indexOf(preselected)));

    auto* portRow = new QHBoxLayout;
    auto* portLabel = new QLabel(QStringLiteral("Serial Port :"), this);
    portLabel->setBuddy(_ports);
    portRow->addWidget(portLabel);
    portRow->addWidget(_ports, 1);

    auto* cancel = new QPushButton(QStringLiteral("cancel"), this);
    auto* start = new QPushButton(QStringLiteral("start"), this);
    start->setDefault(true);
    // Closes with its own code 2 instead of reject(), whose code 0 is also that of Escape;
    // outcome() could not tell the two apart otherwise.
    connect(cancel, &QPushButton::clicked, this, [this] { done(Cancelled); });
    connect(start, &QPushButton::clicked, this, [this] { done(Started); });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(start);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addLayout(portRow);
    layout->addLayout(buttons);
}

// Gives the shown entry however the dialog ended, so check outcome() first. Empty when no port was
// offered.
QString SerialPortDialog::selectedPort() const {
    return _ports->currentText();
}

SerialPortDialogResult SerialPortDialog::outcome() const {
    // A dialog that has not been closed yet has result 0 and so counts as dismissed.
    switch (result()) {
    case Started:
        return SerialPortDialogResult::Started;
    case Cancelled:
        return SerialPortDialogResult::Cancelled;
    default:
        return SerialPortDialogResult::Dismissed;
    }
}

void SerialPortDialog::choose(QWidget* parent, const QStringList& offered,
                              const QString& preselected,
                              std::function<void(SerialPortDialogResult, QString)> done) {
    auto* dialog = new SerialPortDialog(offered, preselected, parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The dialog still exists while finished() is handled, so its outcome and port can be read
    // here.
    connect(dialog, &QDialog::finished, dialog,
            [dialog, done = std::move(done)] { done(dialog->outcome(), dialog->selectedPort()); });
    dialog->open();
}

} // namespace velmar
