/*
 * Shows the service tree held by ItemStateFull and passes clicks, long presses and keys back to
 * it. The widget keeps no service data of its own: _nodes maps each tree line to its node, and the
 * state's changed() signal makes rebuild() replace all lines and that map together. Whether a line
 * is open is written into its node, so it outlasts the rebuild. Mouse and keyboard meet in the
 * same methods, send() for a click and longPress() for the context menu.
 */
#include "diagnostics/ui/diagnose_service_widget.h"

#include "diagnostics/ui/cancel_ok_buttons.h"
#include "platform/shell_open.h"
#include "shell/ui/show_toast.h"

#include <QCheckBox>
#include <QContextMenuEvent>
#include <QDialog>
#include <QElapsedTimer>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace velmar {

namespace {

constexpr int longPressMs = 500;
constexpr int iconSize = 30;

// An icon button named for a screen reader after what it does; its tooltip says more.
QToolButton* headerButton(QWidget* parent, QStyle::StandardPixmap icon, const QString& name,
                          const QString& accessibleName, const QString& toolTip) {
    auto* button = new QToolButton(parent);
    button->setAccessibleName(accessibleName);
    button->setIcon(parent->style()->standardIcon(icon));
    button->setIconSize(QSize(iconSize, iconSize));
    button->setObjectName(name);
    button->setToolTip(toolTip);
    button->setAutoRaise(true);
    return button;
}

} // namespace

DiagnoseServiceWidget::DiagnoseServiceWidget(ItemStateFull& state, QWidget* parent,
                                             TimerSource& timers)
    : QWidget(parent), _state(state), _timers(timers) {
    auto* layout = new QVBoxLayout(this);
    auto* header = new QHBoxLayout;
    auto* title = new QLabel(QStringLiteral("Diagnose Services :"), this);
    QFont font = title->font();
    font.setPointSize(25);
    font.setBold(true);
    font.setUnderline(true);
    title->setFont(font);
    header->addWidget(title);
    _runAll = headerButton(this, QStyle::SP_BrowserReload, QStringLiteral("runAll"),
                           QStringLiteral("run one or all requests"),
                           QStringLiteral("switch between one or all requests"));
    _load = headerButton(this, QStyle::SP_ArrowUp, QStringLiteral("load"),
                         QStringLiteral("load uds data"),
                         QStringLiteral("load data(longpress to open with editor)"));
    auto* save =
        headerButton(this, QStyle::SP_ArrowDown, QStringLiteral("save"),
                     QStringLiteral("save uds data"), QStringLiteral("press to save uds data"));
    header->addWidget(_runAll);
    header->addWidget(_load);
    header->addWidget(save);
    header->addStretch();
    layout->addLayout(header);

    _tree = new QTreeWidget(this);
    _tree->setHeaderHidden(true);
    _tree->setContextMenuPolicy(Qt::CustomContextMenu);
    _tree->setAccessibleName(QStringLiteral("Diagnose Services"));
    // Both widgets have keys of their own, so eventFilter() has to see their events before they
    // do.
    _tree->installEventFilter(this);
    _load->installEventFilter(this);
    layout->addWidget(_tree, 1);

    connect(_runAll, &QToolButton::clicked, this, [this] {
        _state.setRunAll(!_state.runAll());
        updateRunAllIcon();
    });
    // The three handlers of the load button share this timer; each holds a reference, so it lives
    // as long as their connections.
    auto pressed = std::make_shared<QElapsedTimer>();
    connect(_load, &QToolButton::pressed, this, [pressed] { pressed->start(); });
    // Qt emits released before clicked, and both follow a press. Held for 620 ms, the button opens
    // the file here and the clicked handler below then skips the reload; held for 120 ms, it does
    // nothing here and reloads there.
    connect(_load, &QToolButton::released, this, [pressed] {
        if (pressed->elapsed() >= longPressMs)
            openWithShell(ItemStateFull::filePath());
    });
    connect(_load, &QToolButton::clicked, this, [this, pressed] {
        if (pressed->elapsed() < longPressMs)
            _state.reload();
    });
    connect(save, &QToolButton::clicked, this, [this] { _state.writetodisc(); });

    connect(_tree, &QTreeWidget::itemClicked, this, &DiagnoseServiceWidget::send);
    // An empty spot in the tree has no item and so no node, and the request is dropped.
    connect(_tree, &QTreeWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        if (const NewItemPtr node = nodeOf(_tree->itemAt(at)))
            longPress(node);
    });
    connect(_tree, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) {
        if (const NewItemPtr node = nodeOf(item))
            node->expanded = true;
    });
    connect(_tree, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem* item) {
        if (const NewItemPtr node = nodeOf(item))
            node->expanded = false;
    });
    connect(&_state, &ItemStateFull::changed, this, &DiagnoseServiceWidget::rebuild);
    // The state can go on working while this section is out of sight; its messages are then left
    // out.
    connect(&_state, &ItemStateFull::toastRequested, this, [this](const QString& text, int s) {
        if (isVisible())
            ShowToast::showToast(text, this, s, _timers);
    });
    updateRunAllIcon();
    rebuild();
}

// A line with children is a group and does not send, except a response, which sends whatever it
// holds. A null item, such as the current item of an empty tree, gives false.
bool DiagnoseServiceWidget::sends(QTreeWidgetItem* item) const {
    const NewItemPtr node = nodeOf(item);
    return node && (node->children.isEmpty() || node->isResponse);
}

void DiagnoseServiceWidget::send(QTreeWidgetItem* item) {
    if (sends(item))
        _state.callStream(nodeOf(item));
}

// Returning true ends the event here, so the watched widget does not act on it as well. A context
// menu asked for with the mouse is not taken here and reaches the tree's own signal.
bool DiagnoseServiceWidget::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ContextMenu &&
        static_cast<QContextMenuEvent*>(event)->reason() == QContextMenuEvent::Keyboard) {
        // The menu key is the long press: on load, and on the tree's current line.
        if (watched == _load)
            openWithShell(ItemStateFull::filePath());
        else if (const NewItemPtr node = nodeOf(_tree->currentItem()))
            longPress(node);
        return true;
    }
    if (watched == _tree && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool send = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter ||
                          key->key() == Qt::Key_Space;
        // On a group the tree keeps its keys.
        if (send && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier &&
            sends(_tree->currentItem())) {
            // A key held down sends once; its repeats are swallowed without sending, so that they
            // do not reach the tree either.
            if (!key->isAutoRepeat())
                this->send(_tree->currentItem());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void DiagnoseServiceWidget::updateRunAllIcon() {
    // Green while every response sends the next service of the group.
    _runAll->setStyleSheet(_state.runAll() ? QStringLiteral("QToolButton { background: #4CAF50; }")
                                           : QString());
}

// Gives null for a null item and for one that is not in the map, so callers test the result before
// using it.
NewItemPtr DiagnoseServiceWidget::nodeOf(QTreeWidgetItem* item) const {
    return item ? _nodes.value(item) : nullptr;
}

// Adds the node's line and then, recursively, those of its children. A null parent makes a
// top-level line.
void DiagnoseServiceWidget::addNode(const NewItemPtr& node, QTreeWidgetItem* parent) {
    auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(_tree);
    item->setText(0, node->itemTitle);
    _nodes.insert(item, node);
    if (node->isSwitch) {
        // The checkbox carries the title itself; text left in the item would be drawn beneath it.
        item->setText(0, QString());
        auto* toggle = new QCheckBox(node->itemTitle, _tree);
        // Set before toggled is connected, so that building the line is not taken for a user's
        // change.
        toggle->setChecked(node->switchValue);
        connect(toggle, &QCheckBox::toggled, this, [this, node](bool on) {
            // Queued, so that the state changes only after the checkbox has finished its own
            // signal. A rebuild from within it would delete the checkbox while its handler is
            // still running.
            QMetaObject::invokeMethod(
                this, [this, node, on] { _state.setSwitch(node, on); }, Qt::QueuedConnection);
        });
        _tree->setItemWidget(item, 0, toggle);
    }
    // Children of a response get no lines.
    if (!node->isResponse)
        for (const NewItemPtr& child : std::as_const(node->children))
            addNode(child, item);
    // This may fire itemExpanded, whose handler then writes the same value back into the node.
    item->setExpanded(node->expanded);
}

void DiagnoseServiceWidget::rebuild() {
    // The keys point to items that clear() deletes, so the map is emptied first; a signal sent
    // during the clearing then finds no node.
    _nodes.clear();
    _tree->clear();
    for (const NewItemPtr& group : _state.items())
        addNode(group, nullptr);
}

bool DiagnoseServiceWidget::buildedit(const NewItemPtr& item) {
    QDialog dialog(this);
    dialog.setWindowTitle(QStringLiteral("edit service:"));
    auto* form = new QFormLayout(&dialog);
    auto* field = new QLineEdit(item->itemTitle, &dialog);
    field->setObjectName(QStringLiteral("editService"));
    form->addRow(QStringLiteral("edit service"), field);
    addCancelOkButtons(dialog, *form);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // The text is passed on as typed, even if it is empty or unchanged; the result true means only
    // that "ok" was chosen.
    _state.editService(item, field->text());
    return true;
}

void DiagnoseServiceWidget::longPress(const NewItemPtr& item) {
    if (item->isResponse)
        _state.clearResponses(item);
    else
        buildedit(item);
}

} // namespace velmar
