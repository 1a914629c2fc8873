#include "diagnostics/ui/diagnose_window_host.h"

#include "diagnostics/diagnostics_keys.h"
#include "diagnostics/ui/data_block_editor_dialog.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmar {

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

    _editorPlace = new QVBoxLayout;
    _received = new QListWidget(this);
    _received->setObjectName(QStringLiteral("receivedData"));
    _editorPlace->addWidget(_received);
    layout->addLayout(_editorPlace, 1);

    connect(&_client, &WindowClient::dataReceived, this, [this](const QList<qint64>& bytes) {
        if (_received) {
            QStringList hex;
            for (qint64 byte : bytes)
                hex.append(QString::number(byte, 16).toUpper().rightJustified(2, '0'));
            _received->insertItem(0, hex.join(QLatin1Char(' ')));
        }
        emit dataReceived(bytes);
    });
    if (!_client.connectToMainWindow())
        title->setText(title->text() + QStringLiteral(" (no main window: nothing is received)"));
}

void DiagnoseWindowHost::setEditor(QWidget* editor) {
    delete _received;
    _received = nullptr;
    _editorPlace->addWidget(editor);
}

bool DiagnoseWindowHost::sendToBox(const QString& command) {
    return _client.sendDataToSend(command);
}

void DiagnoseWindowHost::makeActive() {
    _client.makeActive(QLatin1String(_role.opensUdsEditor() ? WindowClient::UDS_EDITOR
                                                            : WindowClient::PROTOCOL_EDITOR));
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
    QObject::connect(host, &DiagnoseWindowHost::dataReceived, &view->editor(),
                     &DataBlockEditor::onResponse);
    host->setEditor(view);
    return host;
}

} // namespace velmar
