/*
 * Builds the dialogs for box mode, connection mode, CAN channel, LIN scheduler, Nad and actions,
 * and the small editor for an action's name. A settings builder first lets the shared _state
 * prepare itself, then presets the controls from it and shows the dialog without blocking. From
 * then on the handlers carry the data: a pick in a drop-down goes to _state at once, and the
 * buttons send or start what the state holds. Those handlers capture this object, so it has to
 * outlive the dialogs it opens.
 */
#include "mainwindow/ui/box_setting_dialogs.h"

#include "mainwindow/box_setting_commands.h"
#include "mainwindow/ui/box_setting_dialog.h"
#include "shell/regex_validator.h"
#include "shell/ui/dialog_placement.h"
#include "shell/ui/formatter_validator.h"
#include "shell/ui/show_toast.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmar {

namespace {

// A drop-down named after what it chooses: its value alone does not say what it is.
QComboBox* dropdown(const QString& name, const QStringList& choices, const QString& current,
                    QWidget* parent) {
    auto* box = new QComboBox(parent);
    box->setObjectName(QStringLiteral("choices"));
    box->setAccessibleName(name);
    box->addItems(choices);
    // A current value that is not among the choices gives index -1, which is raised to 0, so the
    // first entry is shown. With an empty list the box stays without a selection. The state is not
    // told of this fallback.
    box->setCurrentIndex(std::max(0, int(choices.indexOf(current))));
    return box;
}

} // namespace

BoxSettingDialogs::BoxSettingDialogs(BoxSettingServices services, QWidget* host, QObject* parent)
    : QObject(parent), _state(std::move(services)), _host(host) {}

// The dialog belongs to the host's window rather than to the host itself, so it is centred on and
// blocks the whole window. Without a host it has no parent.
BoxSettingDialog* BoxSettingDialogs::newDialog(const QString& title) {
    return new BoxSettingDialog(title, _host ? _host->window() : nullptr);
}

BoxSettingDialog* BoxSettingDialogs::opened(BoxSettingDialog* dialog) {
    // Placed once filled: centred on the window at the size it opens with.
    centreOnParentWindow(dialog);
    // open() returns at once, so the builder's caller gets a dialog that is still showing, and
    // results arrive only through the button handlers. The pointer is good only until the dialog
    // closes, because closing deletes it.
    dialog->open();
    return dialog;
}

// openMode() runs before dialogChoice is read for the drop-down, and its result presets the check
// box.
BoxSettingDialog* BoxSettingDialogs::buildMode() {
    const QStringList choices = _state.modeChoices();
    const bool standalone = _state.openMode();
    BoxSettingDialog* dialog = newDialog(QStringLiteral("Select VELMARBOX mode:"));
    QComboBox* box =
        dropdown(QStringLiteral("VELMARBOX mode"), choices, _state.dialogChoice, dialog);
    // textActivated comes only from a pick by the user, not from presetting the box in code. The
    // handler keeps its own copy of the choices, so a pick is matched against the list that was
    // shown even if the state's list changes meanwhile.
    connect(box, &QComboBox::textActivated, dialog,
            [this, choices](const QString& text) { _state.chooseDialogEntry(choices, text); });
    auto* standaloneBox = new QCheckBox(QStringLiteral("Standalone mode"), dialog);
    standaloneBox->setChecked(standalone);
    dialog->content()->addWidget(box);
    dialog->content()->addWidget(standaloneBox);
    dialog->addButton(QStringLiteral("cancel"), [dialog] { dialog->reject(); });
    dialog->addButton(QStringLiteral("send"), [this, dialog, standaloneBox] {
        // The check box reaches the state only here, as an argument of sendMode(); the drop-down's
        // pick is already there. Cancelling therefore drops a changed check box without further
        // work.
        const bool standalone = standaloneBox->isChecked();
        // Closed first: the hard restart destroys the page that owns the dialog's window.
        dialog->accept();
        // Nothing was restarted when nothing was sent: the page and its host are still there.
        if (!_state.sendMode(standalone) && _host)
            ShowToast::showToast(QLatin1String(MODE_NOT_SENT_TEXT), _host);
    });
    return opened(dialog);
}

// Uses the same dialogChoice and chooseDialogEntry() as buildMode(), so the state holds one
// pending entry for both dialogs. That is why openConnectionMode() has to come before the
// drop-down reads it.
BoxSettingDialog* BoxSettingDialogs::buildConnectionMode() {
    const QStringList choices = _state.connectionChoices();
    _state.openConnectionMode();
    BoxSettingDialog* dialog = newDialog(QStringLiteral("Select connection mode:"));
    QComboBox* box =
        dropdown(QStringLiteral("connection mode"), choices, _state.dialogChoice, dialog);
    connect(box, &QComboBox::textActivated, dialog,
            [this, choices](const QString& text) { _state.chooseDialogEntry(choices, text); });
    dialog->content()->addWidget(box);
    dialog->addButton(QStringLiteral("cancel"), [dialog] { dialog->reject(); });
    dialog->addButton(QStringLiteral("ok "), [this, dialog] {
        // Closed first: the hard restart destroys the page that owns the dialog's window.
        dialog->accept();
        _state.confirmConnectionMode();
    });
    return opened(dialog);
}

BoxSettingDialog* BoxSettingDialogs::buildCanChannel() {
    const QString current = _state.openCanChannel();
    BoxSettingDialog* dialog = newDialog(QStringLiteral("Select CAN Channel:"));
    auto* row = new QHBoxLayout;
    QComboBox* box = dropdown(QStringLiteral("CAN Channel"), BoxSettingDialogsState::channelData,
                              current, dialog);
    row->addWidget(new QLabel(QStringLiteral("select Channel:"), dialog));
    // A refused channel puts the box back to the one the state still holds. setCurrentText() does
    // not emit textActivated, so this handler is not entered again.
    connect(box, &QComboBox::textActivated, dialog, [this, box](const QString& channel) {
        if (!_state.chooseChannel(channel))
            box->setCurrentText(_state.channelChoice);
    });
    row->addWidget(box);
    dialog->content()->addLayout(row);
    // The variant is checked once, while the dialog is built. Sending leaves the dialog open,
    // which is why a failure can be reported on the dialog itself.
    if (_state.isCanVariant())
        dialog->addButton(QStringLiteral("set to Velmarbox"), [this, dialog] {
            if (!_state.sendChannel())
                ShowToast::showToast(QLatin1String(CHANNEL_NOT_SENT_TEXT), dialog);
        });
    // Nothing is left to confirm: each pick was passed to the state when it was made.
    dialog->addButton(QStringLiteral("OK"), [dialog] { dialog->accept(); });
    return opened(dialog);
}

// Picking a table only tells the state; the scheduler is touched by the stop and start buttons,
// which both close the dialog afterwards. Cancel closes it without taking back a pick.
BoxSettingDialog* BoxSettingDialogs::buildLinScheduler() {
    const QStringList choices = _state.schedulerChoices();
    _state.openLinScheduler();
    BoxSettingDialog* dialog = newDialog(QStringLiteral("Select Lin Scheduler:"));
    QComboBox* box =
        dropdown(QStringLiteral("Lin Scheduler"), choices, _state.schedulerChoice, dialog);
    connect(box, &QComboBox::textActivated, dialog,
            [this](const QString& table) { _state.chooseScheduler(table); });
    dialog->content()->addWidget(box);
    dialog->addButton(QStringLiteral("cancel"), [dialog] { dialog->reject(); });
    dialog->addButton(QStringLiteral("stop"), [this, dialog] {
        _state.stopScheduler();
        dialog->accept();
    });
    dialog->addButton(QStringLiteral("start"), [this, dialog] {
        _state.startScheduler();
        dialog->accept();
    });
    return opened(dialog);
}

BoxSettingDialog* BoxSettingDialogs::buildLinNad() {
    _state.openLinNad();
    BoxSettingDialog* dialog = newDialog(QStringLiteral("Select Nad:"));
    // Both contents at once, one shown: the dialog keeps its size when the mode switches.
    auto* contents = new QStackedWidget(dialog);
    // The order fixes the page numbers that showMode uses: 0 is the list, 1 the custom field.
    contents->addWidget(nadListContent(contents));
    contents->addWidget(customNadContent(contents));
    dialog->content()->addWidget(contents);
    // Made without text or handler, as both depend on showMode, which in turn needs this button.
    // The fixed object name replaces the one taken from the text, because the label changes with
    // the mode.
    QPushButton* mode = dialog->addButton(QString(), {});
    mode->setObjectName(QStringLiteral("nadMode"));
    // Brings page and label in line with customNad. The label names the mode a click leads to:
    // with customNad false the list is shown and the button reads "customize".
    const auto showMode = [this, contents, mode] {
        contents->setCurrentIndex(_state.customNad ? 1 : 0);
        mode->setText(_state.customNad ? QStringLiteral("from LDF") : QStringLiteral("customize"));
    };
    connect(mode, &QPushButton::clicked, dialog, [this, showMode] {
        // The state is switched first, since showMode reads the mode from there.
        _state.setCustomNad(!_state.customNad);
        showMode();
    });
    dialog->addButton(QStringLiteral("cancel"), [dialog] { dialog->reject(); });
    dialog->addButton(QStringLiteral("send"), [this, dialog] {
        // After a refusal the dialog stays open with the entry intact, so that it can be corrected
        // and sent again.
        if (!_state.sendNad()) {
            ShowToast::showToast(HexSubmitRegexValidator().message(), dialog);
            return;
        }
        dialog->accept();
    });
    // Must run before opened(): until then the button has no label, and the dialog would be
    // measured and placed without it.
    showMode();
    return opened(dialog);
}

QWidget* BoxSettingDialogs::nadListContent(QWidget* parent) {
    QComboBox* box = dropdown(QStringLiteral("Nad"), _state.nadChoices(), _state.nadChoice, parent);
    connect(box, &QComboBox::textActivated, box,
            [this](const QString& entry) { _state.chooseNad(entry); });
    return box;
}

// The field starts with the state's customNadText and writes each change back, so sendNad() needs
// no access to the widget.
QWidget* BoxSettingDialogs::customNadContent(QWidget* parent) {
    auto* content = new QWidget(parent);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    auto* field = new QLineEdit(_state.customNadText, content);
    field->setObjectName(QStringLiteral("customNad"));
    field->setValidator(new FormatterValidator(std::make_shared<HexSubmitRegexValidator>(), field));
    // When the text is cut, setText() emits textChanged again and this handler runs a second time
    // with the shorter text. It stops there only because limitCustomNad() is expected to return
    // its own result unchanged; a new limit has to keep that property.
    connect(field, &QLineEdit::textChanged, field, [this, field](const QString& text) {
        const QString limited = BoxSettingDialogsState::limitCustomNad(text);
        _state.customNadText = limited;
        if (limited != text)
            field->setText(limited);
    });
    auto* label = new QLabel(QStringLiteral("Select Nad"), content);
    label->setBuddy(field);
    column->addWidget(label);
    column->addWidget(field);
    return content;
}

BoxSettingDialog* BoxSettingDialogs::buildActions() {
    _state.openActions();
    BoxSettingDialog* dialog = newDialog(QStringLiteral("start Action:"));
    // Keeps the dialog open, so the names can be sent and an action started in the same visit.
    dialog->addButton(QStringLiteral("set"), [this, dialog] {
        if (!_state.sendActionTasks())
            ShowToast::showToast(QLatin1String(NAMES_NOT_SENT_TEXT), dialog);
    });
    dialog->addButton(QStringLiteral("cancel"), [dialog] { dialog->reject(); });
    dialog->addButton(QStringLiteral("start"), [this, dialog] {
        // The result is kept until after accept(), so that the message appears on the page rather
        // than on a closing dialog.
        const bool started = _state.startChosenAction();
        dialog->accept();
        // On the page: the dialog has closed.
        if (!started && _host)
            ShowToast::showToast(QLatin1String(ACTION_NOT_STARTED_TEXT), _host);
    });
    fillActions(dialog);
    return opened(dialog);
}

// Called when the dialog is built and again after a rename, so it clears the old row before making
// a new one from the state's current names. The buttons lie outside the content and stay.
void BoxSettingDialogs::fillActions(BoxSettingDialog* dialog) {
    dialog->clearContent();
    auto* row = new QHBoxLayout;
    QComboBox* box =
        dropdown(QStringLiteral("Action"), _state.actionNames, _state.chosenActionName(), dialog);
    // Names may repeat, and dropdown() selects the first match. With two actions called "A" and
    // actionIndex 1 it would show entry 0; setting the index corrects that. For the same reason
    // the handler below passes the position, not the text.
    box->setCurrentIndex(_state.actionIndex);
    connect(box, &QComboBox::activated, dialog,
            [this](int position) { _state.chooseAction(position); });
    auto* edit = new QToolButton(dialog);
    edit->setObjectName(QStringLiteral("edit"));
    edit->setText(QStringLiteral("edit"));
    edit->setIcon(QIcon::fromTheme(QStringLiteral("document-edit")));
    // The name editor is a dialog of its own and may finish after this one is gone, hence the
    // guarded pointer. The name is still passed to the state then; only the redraw is skipped. A
    // cancelled edit brings no name and changes nothing.
    connect(edit, &QToolButton::clicked, dialog, [this, dialog = QPointer(dialog)] {
        buildeditList(_state.chosenActionName(), [this, dialog](std::optional<QString> name) {
            if (name && _state.renameAction(*name) && dialog)
                fillActions(dialog);
        });
    });
    row->addWidget(box, 1);
    row->addWidget(edit);
    dialog->content()->addLayout(row);
}

// The cancel button calls done with no value, the ok button with a valid name. An empty done is
// allowed. The caller stores the name; this dialog changes nothing itself.
BoxSettingDialog*
BoxSettingDialogs::buildeditList(const QString& name,
                                 std::function<void(std::optional<QString>)> done) {
    BoxSettingDialog* dialog = newDialog(QStringLiteral("Edit  Name:"));
    auto* field = new QLineEdit(name, dialog);
    field->setObjectName(QStringLiteral("name"));
    field->setPlaceholderText(QStringLiteral("service name"));
    auto* label = new QLabel(QStringLiteral("service name"), dialog);
    label->setBuddy(field);
    dialog->content()->addWidget(label);
    dialog->content()->addWidget(field);
    // Shared because both button handlers need the one callback, and moving it into the first
    // would leave the second without it.
    auto finish = std::make_shared<std::function<void(std::optional<QString>)>>(std::move(done));
    dialog->addButton(QStringLiteral("cancel"), [dialog, finish] {
        dialog->reject();
        if (*finish)
            (*finish)(std::nullopt);
    });
    dialog->addButton(QStringLiteral("ok"), [dialog, field, finish] {
        // An invalid name leaves the editor open with the text in place, and done is not called
        // yet.
        if (!box_setting_commands::isValidActionName(field->text())) {
            ShowToast::showToast(QLatin1String(INVALID_NAME_TEXT), dialog);
            return;
        }
        // Copied out before accept(), because the field goes away with the dialog. The callback
        // runs after closing, so it may redraw the dialog underneath.
        const QString text = field->text();
        dialog->accept();
        if (*finish)
            (*finish)(text);
    });
    return opened(dialog);
}

} // namespace velmar
