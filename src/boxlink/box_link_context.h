#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QTcpSocket;

namespace velmar {

// How the serial-port dialog ended.
enum class SerialPortDialogResult {
    Started,       // "start": the chosen name is handed over
    Cancelled,     // "cancel"
    Dismissed,     // closed without a choice
    NoBoxDetected, // no port of a known bridge to offer; the dialog was not shown
};

// What the box link needs of the page that owns the port: toasts and the two connect dialogs.
// The main page implements it over its window; tests implement it with fakes. Every dialog
// answers through its callback, so no caller runs a nested event loop.
class BoxLinkContext {
public:
    virtual ~BoxLinkContext() = default;

    // A short message over the page, shown for 3 s.
    virtual void showToast(const QString& text) = 0;

    // The serial-port dialog over the offered port names with one of them preselected.
    // `done` gets the result and, for Started, the chosen name.
    virtual void chooseSerialPort(const QStringList& offered, const QString& preselected,
                                  std::function<void(SerialPortDialogResult, QString)> done) = 0;

    // The box connect dialog (address entry and Wi-Fi join). `done` gets nullopt when the
    // dialog was closed without a result, otherwise the socket connected to port 5000 of the box
    // or nullptr when the connection failed. The receiver takes ownership of the socket.
    virtual void openDialogIpConnect(std::function<void(std::optional<QTcpSocket*>)> done) = 0;
};

} // namespace velmar
