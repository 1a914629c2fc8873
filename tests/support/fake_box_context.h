#pragma once

#include "boxlink/box_link_context.h"

#include <QStringList>

#include <functional>

namespace velmar::test {

// A page context for the box link that records toasts and answers the dialogs as told.
class FakeBoxLinkContext : public BoxLinkContext {
public:
    void showToast(const QString& text) override { toasts.append(text); }

    void chooseSerialPort(const QStringList& offered, const QString& preselected,
                          std::function<void(SerialPortDialogResult, QString)> done) override {
        ++serialDialogs;
        offeredPorts = offered;
        preselectedPort = preselected;
        done(serialAnswer, serialChoice.isEmpty() ? preselected : serialChoice);
    }

    void openDialogIpConnect(std::function<void(std::optional<QTcpSocket*>)> done) override {
        ++ipDialogs;
        if (ipAnswer)
            ipAnswer(std::move(done));
        else
            done(std::nullopt);
    }

    QStringList toasts;
    int serialDialogs = 0;
    int ipDialogs = 0;
    QStringList offeredPorts;
    QString preselectedPort;
    SerialPortDialogResult serialAnswer = SerialPortDialogResult::Dismissed;
    QString serialChoice;
    // How the box connect dialog answers; without it the dialog is closed without a result.
    std::function<void(std::function<void(std::optional<QTcpSocket*>)>)> ipAnswer;
};

} // namespace velmar::test
