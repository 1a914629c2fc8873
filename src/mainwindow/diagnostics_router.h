#pragma once

#include "cards/card_event.h"
#include "diagnostics/diagnose_drawer.h"
#include "diagnostics/iso_tp_class.h"
#include "diagnostics/parameter_diagnose.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace velmar {

class BoxCommandSink;
class SecondaryWindows;
class UdsCallbackLibrary;

// The main page's routing of diagnostic answers. Diagnostic frames (card events of kind 8) are
// reassembled by the page's one ISO-TP receiver; a finished response is offered to the user's
// library when it answers a configured service, a negative response is reported, and a positive
// one goes to the UDS editor: the page's own (udsResponse) or a secondary window's ("Data").
// While the page's editor waits for a block the router shows no snack bar of its own; an answer
// that brings no block (a negative one, or one without data such as a write's acknowledgement)
// ends that wait.
// Protocol data (kind 17) goes to the protocol editor the same way. The router also keeps the two
// receiver ids: -1 is the page's own editor, 0 the main window (nobody), anything else a
// secondary window; a window that closes stops receiving.
//
// Commands of the secondary windows ("DataToSend") go to the box through the page's port.
// Single-threaded: use it from the user-interface thread.
class DiagnosticsRouter : public QObject {
    Q_OBJECT
public:
    static constexpr int OWN_EDITOR = -1;
    static constexpr int NO_RECEIVER = 0;
    static constexpr int TOAST_SECONDS = 3;

    // Each may be left empty but `instance`: no box port (window commands are dropped), no
    // windows, no user library, no configured services.
    struct Services {
        DiagnoseInstance* instance = nullptr;
        BoxCommandSink* boxPort = nullptr;
        SecondaryWindows* windows = nullptr;
        UdsCallbackLibrary* userLibrary = nullptr;
        std::optional<QStringList> udsServices;
    };

    explicit DiagnosticsRouter(Services services, QObject* parent = nullptr);

    // The dispatcher's kind-8 and kind-17 events.
    void onDiagnosticFrame(const velmar::CardEvent& event);
    void onProtocolData(const velmar::CardEvent& event);

    // The drawer opened an entry in the page: both kinds go to the page's editors.
    void entryOpened();
    // A secondary window was made for the entry: its kind goes there.
    void windowOpened(const DiagnoseEntry& entry, int windowId);

    int udsWindowId() const { return _udsWindowId; }
    int protocolWindowId() const { return _protocolWindowId; }

    // "HEX : 41-42\nASCII: AB".
    static QString hexAsciiText(const QList<qint64>& bytes);

signals:
    // The page's streams: UDS responses and protocol data for its own editors, and the texts for
    // the services tree.
    void udsResponse(const velmar::CardEvent& response);
    void protocolData(const velmar::CardEvent& data);
    void diagnoseResponse(const QString& text);
    void toastRequested(const QString& text, int seconds);
    // A HEX/ASCII snack bar with the action "copy", shown for 6 s (buildSnack).
    void snackRequested(const QString& text);

private:
    void handleResponse(QList<qint64> response);
    void buildSnack(const QString& text);
    void deliver(int receiver, const CardEvent& bytes, bool uds);
    void onMakeActive(const QString& kind, int windowId);
    void onWindowClosed(int windowId);
    void sendWindowCommand(const QString& command);

    Services _services;
    IsoTpClass _isoTp;
    int _udsWindowId = NO_RECEIVER;
    int _protocolWindowId = NO_RECEIVER;
};

} // namespace velmar
