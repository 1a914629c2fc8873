/*
 * Builds a dialog with a filter field over a tree of messages and their signals. The marks and the
 * filter live in _state, and the tree is only a view of it: an edit of the filter goes to the
 * shared link and to _state and rebuilds the tree, while a tap goes to _state and only repaints
 * the marks. Rows carry indices from _state, so a tap does not depend on where the filter has put
 * a row. Leaving runs through reject(), which reports whether something changed before the dialog
 * finishes.
 */
#include "visualisation/ui/plot_elements_widget.h"

#include "shell/app_theme.h"
#include "shell/ui/field_find_action.h"
#include "visualisation/material_colours.h"
#include "visualisation/ui/page_route.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QSet>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace velmar {

namespace {

// A message row carries only the first role, a signal row both. Code that reads SIGNAL_ROLE
// therefore checks first that the row has a parent.
constexpr int MESSAGE_ROLE = Qt::UserRole;
constexpr int SIGNAL_ROLE = Qt::UserRole + 1;

// The text of marked entries: it reads on their light green in both colour sets.
QColor markedText() {
    return ColorUtils::textOn(material::lightGreen());
}

} // namespace

PlotElementsWidget::PlotElementsWidget(const SignalCatalog& catalog, QString heading,
                                       QString preferenceKey, QString nameKey, int index,
                                       SharedFilterLink filter, QWidget* parent)
    : QDialog(parent), _state(catalog, std::move(preferenceKey)), _heading(std::move(heading)),
      _nameKey(std::move(nameKey)), _index(index), _filterLink(std::move(filter)) {
    setWindowTitle(_heading);
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    auto* title = new QLabel(QStringLiteral("Message list"), this);
    QFont font = title->font();
    font.setPixelSize(25);
    font.setBold(true);
    font.setUnderline(true);
    title->setFont(font);
    title->setStyleSheet(QStringLiteral("color: #F44336;"));
    _filter = new QLineEdit(this);
    _filter->setPlaceholderText(QStringLiteral("filter"));
    _filter->setAccessibleName(_filter->placeholderText());
    addFindAction(_filter, style()->standardIcon(QStyle::SP_FileDialogContentsView));
    auto* undo = new QToolButton(this);
    undo->setObjectName(QStringLiteral("undo"));
    undo->setText(QStringLiteral("\u21B6"));
    undo->setStyleSheet(QStringLiteral("color: #F44336; font-size: 36px;"));
    undo->setAutoRaise(true);
    // The icon takes the same way out as Escape, so the change is reported in both cases.
    connect(undo, &QToolButton::clicked, this, &PlotElementsWidget::reject);
    row->addWidget(title);
    row->addWidget(_filter, 1);
    row->addWidget(undo);
    layout->addLayout(row);

    _list = new QTreeWidget(this);
    _list->setHeaderHidden(true);
    _list->setColumnCount(1);
    _list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // A grey thumb on the list's surface, darkened where it would not stand out from the light
    // set's surfaces. The bar's own background lets the style sheet draw the thumb at all.
    _list->setStyleSheet(
        QStringLiteral(
            "QScrollBar:vertical { width: 12px; margin: 0; background: %1; } "
            "QScrollBar::handle:vertical { border-radius: 6px; min-height: 24px; background: %2; } "
            "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; } "
            "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }")
            .arg(palette().color(QPalette::Base).name(),
                 ColorUtils::standingOutOf(material::grey(), palette()).name()));
    // A marked signal is shown selected: on the light green of marked entries, in their text,
    // not in the colour set's own selection colours.
    QPalette colours = _list->palette();
    colours.setColor(QPalette::Highlight, material::lightGreen());
    colours.setColor(QPalette::HighlightedText, markedText());
    _list->setPalette(colours);
    layout->addWidget(_list, 1);
    _list->setAccessibleName(QStringLiteral("signals"));
    // A click on a message row has no parent item and is ignored here, as it names no signal.
    connect(_list, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
        if (item->parent())
            tapSignal(item->data(0, MESSAGE_ROLE).toInt(), item->data(0, SIGNAL_ROLE).toInt());
    });
    // The filter sees key presses before the list does, which would otherwise use Enter and Space
    // itself.
    _list->installEventFilter(this);

    // Read from the member, as the parameter `filter` has been moved from. Either function of the
    // link may be empty, and calling an empty std::function throws, hence the checks here and in
    // the handler below.
    const QString text = _filterLink.text ? _filterLink.text() : QString();
    // Set before textChanged is connected: otherwise the initial text would be written straight
    // back to the link and the tree built twice. That is why the filter is applied by hand on the
    // next line.
    _filter->setText(text);
    _state.applyFilter(text);
    connect(_filter, &QLineEdit::textChanged, this, [this](const QString& changed) {
        if (_filterLink.setText)
            _filterLink.setText(changed);
        _state.applyFilter(changed);
        buildTiles();
    });
    buildTiles();
}

bool PlotElementsWidget::eventFilter(QObject* watched, QEvent* event) {
    // Enter or Space on a signal taps it; on a message the list opens and closes it.
    if (watched == _list && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        QTreeWidgetItem* item = _list->currentItem();
        const bool tap = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter ||
                         key->key() == Qt::Key_Space;
        // Enter on the number pad arrives with KeypadModifier set, so that flag is masked out
        // before the test. With Shift, Ctrl or Alt held the key goes on to the list as usual.
        if (tap && item && item->parent() &&
            (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            // A key held down taps once. Its repeats are still consumed, so that they do not reach
            // the list.
            if (!key->isAutoRepeat())
                tapSignal(item->data(0, MESSAGE_ROLE).toInt(), item->data(0, SIGNAL_ROLE).toInt());
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Rebuilds all rows from _state.visibleItems(). Open messages are remembered by message index and
// not by row, because a new filter shifts the rows: message 7 may move from row 3 to row 0 and
// still stays open.
void PlotElementsWidget::buildTiles() {
    // Remember which messages are open while the page lives.
    QSet<int> expanded;
    for (int i = 0; i < _list->topLevelItemCount(); ++i)
        if (_list->topLevelItem(i)->isExpanded())
            expanded.insert(_list->topLevelItem(i)->data(0, MESSAGE_ROLE).toInt());
    // Deletes the items, so their open state has to be collected before this call.
    _list->clear();
    for (const ExpansionListItems& message : _state.visibleItems()) {
        // Giving the list as parent appends the row, so top-level row i stands for
        // visibleItems()[i]. refreshMarks() relies on this order.
        auto* item = new QTreeWidgetItem(_list, QStringList{message.title});
        item->setData(0, MESSAGE_ROLE, message.messageIndex);
        item->setIcon(0, style()->standardIcon(QStyle::SP_FileIcon));
        for (const ExpansionListItems& signal : message.children) {
            auto* child = new QTreeWidgetItem(item, QStringList{signal.title});
            child->setData(0, MESSAGE_ROLE, signal.messageIndex);
            child->setData(0, SIGNAL_ROLE, signal.ownIndex);
            QFont font = child->font(0);
            font.setPixelSize(15);
            child->setFont(0, font);
        }
        item->setExpanded(expanded.contains(message.messageIndex));
    }
    refreshMarks();
}

// Brings the colours and the selection of the existing rows in line with _state without rebuilding
// them. Row i leads through visibleItems()[i] to the full entry: if the filter leaves only message
// 4, it stands in row 0, visible[0].messageIndex is 4, and allItems()[4] supplies the marks. Child
// row k is read against children[k] of that full entry, so both must list the signals in the same
// order.
void PlotElementsWidget::refreshMarks() {
    const QBrush plain = palette().brush(QPalette::Base);
    const auto show = [&plain](QTreeWidgetItem* item, bool marked) {
        item->setBackground(0, marked ? QBrush(material::lightGreen()) : plain);
        // Unmarked entries keep the colour set's text.
        item->setData(0, Qt::ForegroundRole, marked ? QVariant(markedText()) : QVariant());
    };
    const QList<ExpansionListItems>& visible = _state.visibleItems();
    for (int i = 0; i < _list->topLevelItemCount() && i < visible.size(); ++i) {
        QTreeWidgetItem* item = _list->topLevelItem(i);
        const ExpansionListItems& message = _state.allItems()[visible[i].messageIndex];
        bool anyMarked = false;
        for (int k = 0; k < item->childCount() && k < message.children.size(); ++k) {
            const bool selected = message.children[k].selected;
            anyMarked = anyMarked || selected;
            show(item->child(k), selected);
            // The list also selects a row by itself when it is clicked, so the selection is set
            // from the state in both directions.
            item->child(k)->setSelected(selected);
        }
        // A message counts as marked as soon as one of its signals is, which shows even while it
        // is closed.
        show(item, anyMarked);
    }
}

// Mouse and keyboard both end here. Only the marks are refreshed, so open messages, the scroll
// position and the current row stay as they are.
void PlotElementsWidget::tapSignal(int message, int signal) {
    _state.tapSignal(message, signal);
    refreshMarks();
}

// The result is taken from leave() and emitted before QDialog::reject(), since that call finishes
// the dialog, which then gets deleted when it was opened through pushPageRoute().
void PlotElementsWidget::reject() {
    const bool changed = _state.leave();
    emit finishedWithChange(changed);
    QDialog::reject();
}

void openSignalChooser(QWidget* over, const SignalCatalog& catalog, const QString& preferenceKey,
                       const QString& heading, const QString& nameKey, int index,
                       SharedFilterLink filter, std::function<void(bool)> done) {
    auto* page = new PlotElementsWidget(catalog, heading, preferenceKey, nameKey, index,
                                        std::move(filter), over ? over->window() : nullptr);
    // An empty `done` must not be connected, as emitting the signal would call it and throw. With
    // the page as context the connection ends together with the page.
    if (done)
        QObject::connect(page, &PlotElementsWidget::finishedWithChange, page, std::move(done));
    pushPageRoute(page, over);
}

} // namespace velmar
