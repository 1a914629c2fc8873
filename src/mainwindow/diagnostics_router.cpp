/*
 * Reassembles diagnostic frames into whole responses and sorts them by their first byte into
 * refusals, editor answers and plain texts. Editor answers and protocol data go to whichever
 * receiver currently holds the matching id, either this page's signals or a secondary window;
 * until an entry is opened or a window becomes active, nobody holds it. The block state in the
 * shared diagnose instance tells whether an editor is waiting for data, and the router resets it
 * when an answer brings none.
 */
#include "mainwindow/diagnostics_router.h"

#include "boxlink/box_command_sink.h"
#include "diagnostics/hex_ascii_text.h"
#include "diagnostics/secondary_windows.h"
#include "diagnostics/uds_callback_library.h"
#include "diagnostics/window_client.h"

namespace velmar {

namespace {

constexpr qint64 NEGATIVE_RESPONSE = 0x7F;
// The negative response code "request correctly received, response pending".
constexpr qint64 RESPONSE_PENDING = 0x78;

QString hexByte(qint64 byte) {
    return QString::number(byte & 0xFF, 16).toUpper().rightJustified(2, QLatin1Char('0'));
}

// Accepts 0x50, 0x62 and 0x6E, the positive UDS answers (request plus 0x40) to 0x10, 0x22 and
// 0x2E, and also 0x22 and 0x2E themselves.
bool isEditorResponse(qint64 first) {
    return first == 0x22 || first == 0x2E || first == 0x50 || first == 0x62 || first == 0x6E;
}

} // namespace

DiagnosticsRouter::DiagnosticsRouter(Services services, QObject* parent)
    : QObject(parent), _services(std::move(services)) {
    // handleResponse uses the instance without a check, so it must be set and must outlive the
    // router.
    Q_ASSERT(_services.instance);
    if (SecondaryWindows* windows = _services.windows) {
        connect(windows, &SecondaryWindows::makeActive, this, &DiagnosticsRouter::onMakeActive);
        connect(windows, &SecondaryWindows::windowClosed, this, &DiagnosticsRouter::onWindowClosed);
        connect(windows, &SecondaryWindows::dataToSend, this,
                &DiagnosticsRouter::sendWindowCommand);
    }
}

QString DiagnosticsRouter::hexAsciiText(const QList<qint64>& bytes) {
    return velmar::hexAsciiText(bytes);
}

// The payload starts at the fourth value of the event. Each call feeds one frame to the shared
// receiver, and nothing more happens until a message is complete.
void DiagnosticsRouter::onDiagnosticFrame(const CardEvent& event) {
    QList<int> frame;
    frame.reserve(event.size() - 3);
    for (qsizetype i = 3; i < event.size(); ++i)
        frame.append(int(event.at(i) & 0xFF));
    _isoTp.IsoTp_receive(frame);
    if (!_isoTp.getIsoTpFinischState())
        return;
    // The message is copied out before the receiver is reset for the next one.
    const QList<int> message = _isoTp.totalReceivedByted();
    _isoTp.isoTpInit();
    // A single byte is dropped: handleResponse reads the second byte of a refusal.
    if (message.size() > 1)
        handleResponse(CardEvent(message.begin(), message.end()));
}

void DiagnosticsRouter::handleResponse(QList<qint64> response) {
    bool forUserLibrary = false;
    if (_services.udsServices) {
        const QList<int> bytes(response.begin(), response.end());
        // Matching uses the bytes as received, before the first one is changed below. A match does
        // not end the handling; it only suppresses the snack bar for editor answers.
        forUserLibrary = udsServiceMatches(*_services.udsServices, bytes);
        if (forUserLibrary && _services.userLibrary)
            _services.userLibrary->getddl(bytes, int(bytes.size()));
    }

    DiagnoseParamerEEPROM& block = _services.instance->myDiagnoseParamerEEPROM;
    const qint64 first = response.first();
    if (first == NEGATIVE_RESPONSE) {
        // Shows the refused service and the last byte: 7F 22 31 gives "22 31".
        const QString codes = hexByte(response.at(1)) + QLatin1Char(' ') + hexByte(response.last());
        emit toastRequested(QStringLiteral("negativ response ") + codes, TOAST_SECONDS);
        emit diagnoseResponse(codes);
        // A refused block read or write is over; "response pending" only announces the answer.
        if (response.size() < 3 || (response.at(2) & 0xFF) != RESPONSE_PENDING)
            block.eepromState = diagnoseStates::idleDiagnose;
    } else if (isEditorResponse(first)) {
        // Clearing the top two bits turns the answer back into its request number: 0x62 becomes
        // 0x22, while 0x22 stays as it is.
        response[0] = first & 0x3F;
        const int header = std::max(_services.instance->serviceHeaderLength, 0);
        // With a header length of 3, 62 F1 90 41 42 leaves the data 41 42, and 6E F1 90 leaves
        // none. A response shorter than the header counts as data in full.
        const CardEvent data = response.size() < header ? response : response.mid(header);
        if (data.isEmpty()) {
            // An answer without data (a write's acknowledgement) ends the block transfer.
            block.eepromState = diagnoseStates::idleDiagnose;
            return;
        }
        // Read before delivering: the page's editor ends its transfer as it takes the data.
        const bool transferPending = block.eepromState != diagnoseStates::idleDiagnose;
        // The editor gets the whole response, header included, with the changed first byte; the
        // stripped data is only for the snack bar.
        deliver(_udsWindowId, response, true);
        if (!transferPending && !forUserLibrary)
            buildSnack(hexAsciiText(data));
    } else if (first >= 0xF1 && first <= 0xF7) {
        // These answers go to no editor; only the text after the first byte is shown.
        buildSnack(hexAsciiText(response.mid(1)));
    }
}

void DiagnosticsRouter::onProtocolData(const CardEvent& event) {
    deliver(_protocolWindowId, event.mid(1), false);
}

// A negative receiver means this page, and the uds flag then picks the signal. For a window id the
// flag plays no part.
void DiagnosticsRouter::deliver(int receiver, const CardEvent& bytes, bool uds) {
    if (receiver < 0) {
        if (uds)
            emit udsResponse(bytes);
        else
            emit protocolData(bytes);
    } else if (receiver != NO_RECEIVER && _services.windows) {
        _services.windows->sendData(receiver, bytes);
    }
    // The main window's own id: "Data" to itself is ignored.
}

void DiagnosticsRouter::buildSnack(const QString& text) {
    emit snackRequested(text);
    emit diagnoseResponse(text);
}

void DiagnosticsRouter::entryOpened() {
    _udsWindowId = OWN_EDITOR;
    _protocolWindowId = OWN_EDITOR;
}

void DiagnosticsRouter::windowOpened(const DiagnoseEntry& entry, int windowId) {
    if (entry.isUds())
        _udsWindowId = windowId;
    else
        _protocolWindowId = windowId;
}

// Any kind other than the UDS editor counts as the protocol editor.
void DiagnosticsRouter::onMakeActive(const QString& kind, int windowId) {
    if (kind == QLatin1String(WindowClient::UDS_EDITOR))
        _udsWindowId = windowId;
    else
        _protocolWindowId = windowId;
}

void DiagnosticsRouter::onWindowClosed(int windowId) {
    // Both ids are checked independently, so a window holding both is cleared from both.
    if (_udsWindowId == windowId)
        _udsWindowId = NO_RECEIVER;
    if (_protocolWindowId == windowId)
        _protocolWindowId = NO_RECEIVER;
}

void DiagnosticsRouter::sendWindowCommand(const QString& command) {
    if (_services.boxPort)
        _services.boxPort->sendList(command.toLatin1());
}

} // namespace velmar
