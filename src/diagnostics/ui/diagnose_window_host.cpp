/*
 * Joins one diagnostic editor to the main window through a WindowClient. Bytes from the client go
 * out again as dataReceived(), commands come in through sendToBox(), and showLinkState() keeps the
 * notice in step with the connection. makeDiagnoseWindowContent() puts the parts together: it
 * makes the host first, since the editor's view uses the host's instance and sends through it,
 * then connects the responses and places the view.
 */
#include "diagnostics/ui/diagnose_window_host.h"

#include "diagnostics/diagnostics_keys.h"
#include "diagnostics/ui/data_block_editor_dialog.h"
#include "shell/ui/show_toast.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmar {

// The parameter is moved into _role, so the client's id is read from the member. That relies on
// _role being declared before _client, as members are initialised in that order.
DiagnoseWindowHost::DiagnoseWindowHost(SecondaryWindowRole role, QWidget* parent)
    : QWidget(parent), _role(std::move(role)), _client(_role.windowId) {
    setWindowTitle(_role.args1);
    auto* layout = new QVBoxLayout(this);
    auto* header = new QHBoxLayout;
    const QString editor = _role.opensUdsEditor()
                               ? QStringLiteral("UDS data-block editor")
                               : QStringLiteral("protocol editor, handler %1").arg(_role.handler);
    auto* title = new QLabel(QStringLiteral("%1: %2").arg(_role.args1, editor), this);
    title->setObjectName(QStringLiteral("editorDescription"));
    auto* receiveHere = new QPushButton(QStringLiteral("receive here"), this);
    receiveHere->setToolTip(QStringLiteral("make this window active for receiving"));
    receiveHere->setObjectName(QStringLiteral("makeActive"));
    connect(receiveHere, &QPushButton::clicked, this, &DiagnoseWindowHost::makeActive);
    header->addWidget(title, 1);
    header->addWidget(receiveHere);
    layout->addLayout(header);
    _linkNotice = new QLabel(this);
    _linkNotice->setObjectName(QStringLiteral("linkNotice"));
    _linkNotice->setWordWrap(true);
    QFont bold = _linkNotice->font();
    bold.setBold(true);
    _linkNotice->setFont(bold);
    _linkNotice->hide();
    layout->addWidget(_linkNotice);

    _editorPlace = new QVBoxLayout;
    _received = new QListWidget(this);
    _received->setObjectName(QStringLiteral("receivedData"));
    _editorPlace->addWidget(_received);
    layout->addLayout(_editorPlace, 1);

    connect(&_client, &WindowClient::dataReceived, this, [this](const QList<qint64>& bytes) {
        // The pointer is null once an editor has been placed; the signal below goes out in either
        // case.
        if (_received) {
            QStringList hex;
            // Two upper-case hex digits for each byte: 10 becomes "0A" and 255 becomes "FF".
            for (qint64 byte : bytes)
                hex.append(QString::number(byte, 16).toUpper().rightJustified(2, '0'));
            // The newest data goes on top.
            _received->insertItem(0, hex.join(QLatin1Char(' ')));
        }
        emit dataReceived(bytes);
    });
    connect(&_client, &WindowClient::disconnectedFromMainWindow, this,
            &DiagnoseWindowHost::showLinkState);
    // The result is not needed: showLinkState() asks the client for the reason, which is empty
    // when the connection stands.
    _client.connectToMainWindow();
    showLinkState();
}

void DiagnoseWindowHost::showLinkState() {
    const QString reason = _client.unreachableReason();
    _linkNotice->setVisible(!reason.isEmpty());
    _linkNotice->setText(reason +
                         QStringLiteral(": this window cannot send to VelmarBox or receive its "
                                        "responses. Its data can still be saved."));
}

// Deleting the list also takes it out of the layout. The pointer must be cleared with it, because
// the dataReceived handler tests it before adding a line.
void DiagnoseWindowHost::setEditor(QWidget* editor) {
    delete _received;
    _received = nullptr;
    _editorPlace->addWidget(editor);
}

// An empty refusal means the client took the command, not that the box has answered it.
DataBlockEditor::Refusal DiagnoseWindowHost::sendToBox(const QString& command) {
    if (_client.sendDataToSend(command))
        return {};
    return _client.unreachableReason();
}

// The kind claimed follows the window's role, so a UDS window does not take the protocol editor's
// responses, or the reverse.
void DiagnoseWindowHost::makeActive() {
    if (!_client.makeActive(QLatin1String(_role.opensUdsEditor() ? WindowClient::UDS_EDITOR
                                                                 : WindowClient::PROTOCOL_EDITOR)))
        ShowToast::showToast(_client.unreachableReason() +
                                 QStringLiteral(": the responses cannot be routed here"),
                             this, DataBlockEditor::TOAST_SECONDS);
}

QWidget* makeDiagnoseWindowContent(const SecondaryWindowRole& role, QWidget* parent) {
    auto* host = new DiagnoseWindowHost(role, parent);
    DiagnoseEntry entry;
    entry.name = role.args1;
    entry.type = QLatin1String(role.opensUdsEditor() ? diagnostics_keys::UDS_PROTOCOL
                                                     : diagnostics_keys::RAW_BYTES_PROTOCOL);
    entry.handler = role.handler;
    DataBlockEditorView* view = makeDataBlockEditorView(
        entry, host->instance(),
        [host](const QString& command) { return host->sendToBox(command); },
        DataBlockEditorView::Place::Window, host);
    // With the editor as receiver, Qt drops the connection when the editor is destroyed.
    QObject::connect(host, &DiagnoseWindowHost::dataReceived, &view->editor(),
                     &DataBlockEditor::onResponse);
    host->setEditor(view);
    return host;
}

} // namespace velmar
