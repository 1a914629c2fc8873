#pragma once

#include "boxlink/box_link_context.h"

#include <QDialog>

#include <functional>

class QComboBox;

namespace velmar {

// The serial-port dialog: "Connect to VelmarBox:" with a drop-down list of the offered port
// names and the buttons "cancel" and "start". Closing it otherwise (Escape, the window's close
// button) ends it without a choice.
class SerialPortDialog : public QDialog {
    Q_OBJECT
public:
    SerialPortDialog(const QStringList& offered, const QString& preselected,
                     QWidget* parent = nullptr);

    QString selectedPort() const;
    SerialPortDialogResult outcome() const;

    // Shows the dialog over `parent` (window-modal, without a nested event loop) and calls `done`
    // when it closes; the dialog deletes itself. A BoxLinkContext::chooseSerialPort for widgets.
    static void choose(QWidget* parent, const QStringList& offered, const QString& preselected,
                       std::function<void(SerialPortDialogResult, QString)> done);

private:
    enum Code { Dismissed = QDialog::Rejected, Started = 1, Cancelled = 2 };

    QComboBox* _ports;
};

} // namespace velmar
