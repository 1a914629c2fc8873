/*
 * Puts a drawer entry's editor on screen, either as a bare view or inside a dialog. The factory
 * builds the editor for the entry's kind, wires its address fields, opens it and then hands both
 * to the view, in that order. The dialog wraps such a view, passes matching responses on to the
 * editor and turns the view's requests into its result code. On its first show it also grows until
 * the grid fits.
 */
#include "diagnostics/ui/data_block_editor_dialog.h"

#include "diagnostics/protocol_block_editor.h"
#include "diagnostics/uds_block_editor.h"
#include "shell/regex_validator.h"
#include "shell/ui/formatter_validator.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace velmar {

namespace {

// A field under its label: the label stays in view while the field holds text.
QLineEdit* addField(QWidget* row, const QString& label, const QString& name) {
    auto* column = new QWidget(row);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    auto* caption = new QLabel(label, column);
    caption->setObjectName(name + QStringLiteral("Label"));
    auto* field = new QLineEdit(column);
    field->setObjectName(name);
    field->setPlaceholderText(label);
    field->setToolTip(label);
    caption->setBuddy(field);
    layout->addWidget(caption);
    layout->addWidget(field);
    row->layout()->addWidget(column);
    return field;
}

// "UDS Read Data by Identifier DID" and "UDS Write Data by Identifier DID".
QWidget* makeDidFields(UdsBlockEditor& editor) {
    auto* row = new QWidget;
    new QHBoxLayout(row);
    const auto hex = std::make_shared<HexSubmitRegexValidator>();
    QLineEdit* read =
        addField(row, QStringLiteral("UDS Read Data by Identifier DID"), QStringLiteral("readDid"));
    QLineEdit* write = addField(row, QStringLiteral("UDS Write Data by Identifier DID"),
                                QStringLiteral("writeDid"));
    for (QLineEdit* field : {read, write})
        field->setValidator(new FormatterValidator(hex, field));
    // Fills both fields from the editor. Since setText doesn't emit textEdited, this can't feed
    // back into the setters connected below, and only typing changes the services.
    auto show = [&editor, read, write] {
        read->setText(editor.readService());
        write->setText(editor.writeService());
    };
    show();
    QObject::connect(&editor, &UdsBlockEditor::servicesChanged, read, show);
    QObject::connect(read, &QLineEdit::textEdited, &editor, &UdsBlockEditor::setReadService);
    QObject::connect(write, &QLineEdit::textEdited, &editor, &UdsBlockEditor::setWriteService);
    return row;
}

// "TAG ID", "Handle ID" and "Length in Bytes", for display only.
QWidget* makeAddressFields(ProtocolBlockEditor& editor) {
    auto* row = new QWidget;
    new QHBoxLayout(row);
    QLineEdit* tag = addField(row, QStringLiteral("TAG ID"), QStringLiteral("tagId"));
    QLineEdit* handle = addField(row, QStringLiteral("Handle ID"), QStringLiteral("handleId"));
    QLineEdit* length =
        addField(row, QStringLiteral("Length in Bytes"), QStringLiteral("lengthInBytes"));
    // Disabled fields take no input, so nothing connects them back to the editor.
    for (QLineEdit* field : {tag, handle, length})
        field->setEnabled(false);
    tag->setText(QLatin1String(ProtocolBlockEditor::TAG_ID));
    handle->setText(QString::number(editor.handler()));
    // The length is shown again whenever the entries change, because a reload can bring another
    // one.
    auto showLength = [&editor, length] { length->setText(editor.lengthInBytes()); };
    showLength();
    QObject::connect(&editor, &DataBlockEditor::entriesChanged, length, showLength);
    return row;
}

} // namespace

DataBlockEditorView* makeDataBlockEditorView(const DiagnoseEntry& entry, DiagnoseInstance& instance,
                                             DataBlockEditor::CommandWriter writer,
                                             DataBlockEditorView::Place place, QWidget* parent,
                                             TimerSource& timers) {
    DataBlockEditor* editor = nullptr;
    QWidget* fields = nullptr;
    if (entry.isUds()) {
        auto* uds = new UdsBlockEditor(entry.name, instance, std::move(writer));
        fields = makeDidFields(*uds);
        editor = uds;
    } else {
        auto* protocol =
            new ProtocolBlockEditor(entry.name, entry.handler, instance, std::move(writer));
        fields = makeAddressFields(*protocol);
        editor = protocol;
    }
    // Opened after the fields are connected, so that they follow what the file brings, and before
    // the view is built, because its constructor takes the entries, the hex mode and the read
    // problem from the editor.
    editor->open();
    auto* view = new DataBlockEditorView(*editor, place, fields, parent, timers);
    // The view holds the editor by reference; as its child the editor is deleted with it.
    editor->setParent(view);
    view->setWindowTitle(entry.name);
    return view;
}

DataBlockEditorDialog::DataBlockEditorDialog(const DiagnoseEntry& entry, DiagnoseInstance& instance,
                                             DataBlockEditor::CommandWriter writer, QWidget* parent,
                                             TimerSource& timers)
    : QDialog(parent), _entry(entry) {
    setWindowTitle(entry.name);
    auto* layout = new QVBoxLayout(this);
    _view = makeDataBlockEditorView(entry, instance, std::move(writer),
                                    DataBlockEditorView::Place::Dialog, this, timers);
    layout->addWidget(_view);
    connect(_view, &DataBlockEditorView::closeRequested, this, &QDialog::reject);
    // The result 2 differs from QDialog's Rejected (0) and Accepted (1), so the caller can tell
    // this ending from a plain close.
    connect(_view, &DataBlockEditorView::openInNewWindowRequested, this,
            [this] { done(OPEN_IN_WINDOW); });
}

void DataBlockEditorDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A size set by the caller stays.
    if (!_fitted && !testAttribute(Qt::WA_Resized)) {
        // Fitted once only, so a size the user gives the dialog later survives hiding and showing
        // it again.
        _fitted = true;
        fitToGrid();
    }
}

void DataBlockEditorDialog::fitToGrid() {
    // The grid's column count follows the page's first width, so the growth is known only now.
    const QSize growth = _view->growthToShowGrid();
    if (growth == QSize(0, 0))
        return;
    const QRect room = screen()->availableGeometry();
    QRect frame = geometry();
    const QPoint centre = frame.center();
    // The limit comes before the lower bound, so the dialog never shrinks. At 600x400 with a
    // growth of 500x700 on a 1200x1000 area, 1100x1100 is cut to 1080x900; a dialog already 950
    // high would stay 950.
    frame.setSize((frame.size() + growth).boundedTo(room.size() * 0.9).expandedTo(frame.size()));
    frame.moveCenter(centre);
    // Whole on the screen.
    frame.moveLeft(std::clamp(frame.left(), room.left(), room.right() - frame.width()));
    // With an area from 0 to 999 and a height of 900, the top ends between 0 and 99.
    frame.moveTop(std::clamp(frame.top(), room.top(), room.bottom() - frame.height()));
    setGeometry(frame);
}

// The page may hand over every UDS response; a protocol editor's dialog drops them here.
void DataBlockEditorDialog::onUdsResponse(const QList<qint64>& response) {
    if (_entry.isUds())
        _view->editor().onResponse(response);
}

// The counterpart for protocol data, which a UDS editor's dialog drops.
void DataBlockEditorDialog::onProtocolData(const QList<qint64>& data) {
    if (!_entry.isUds())
        _view->editor().onResponse(data);
}

} // namespace velmar
