/*
 * Lets the user tick trace identifiers in a searchable list, then store the ticks or send them to
 * the box as a filter command. _state holds the truth: typing, ticking and the select button
 * change it, and fillList redraws the rows after a search or select press. Sending uses the
 * current ticks without storing them; only accept stores them.
 */
#include "trace/ui/my_filter_message_dialog.h"

#include "boxlink/send_operations.h"
#include "shell/ui/field_find_action.h"
#include "shell/ui/show_toast.h"
#include "trace/trace_identifier_filter.h"
#include "trace/ui/transmit_panel.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QVBoxLayout>

namespace velmar {

namespace {

// The list's size follows the window: its height less 200 (less 100 in a window at most 200
// wide), 300 wide (200 in a window at most 400 wide).
QSize listSizeFor(const QSize& window) {
    const int height = window.height() - (window.width() <= 200 ? 100 : 200);
    const int width = window.width() <= 400 ? 200 : 300;
    // The floor keeps the list usable in a low window: 300 x 250 gives 250 - 200 = 50, raised to
    // 100, at width 200.
    return {width, std::max(height, 100)};
}

} // namespace

// _state is built from the _boolValue member because the parameter has already been moved from, so
// _boolValue must stay declared before _state.
MyFilterMessageDialog::MyFilterMessageDialog(ApplPort* boxPort, QStringList idTexts,
                                             QList<bool> boolValue, const QString& searchText,
                                             QWidget* parent)
    : QDialog(parent), _boxPort(boxPort), _boolValue(std::move(boolValue)),
      _state(std::move(idTexts), _boolValue, searchText), _searchField(new QLineEdit(searchText)),
      _list(new QListWidget), _setToBox(new QPushButton(QStringLiteral("set to Velmarbox"))),
      _select(new QPushButton), _ok(new QPushButton(QStringLiteral("OK"))) {
    setWindowTitle(TITLE);
    setModal(true);

    auto* title = new QLabel(TITLE);
    title->setStyleSheet(
        QStringLiteral("font-size: 17px; font-weight: bold; text-decoration: underline;"));
    _searchField->setPlaceholderText(QStringLiteral("filter by id"));
    _searchField->setAccessibleName(_searchField->placeholderText());
    addFindAction(_searchField, QIcon::fromTheme(QStringLiteral("edit-find")));
    // The thumb stays visible so that a long list shows its length at once.
    _list->setAccessibleName(QStringLiteral("identifiers shown in the trace"));
    _list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    _list->verticalScrollBar()->setStyleSheet(
        QStringLiteral("QScrollBar:vertical { width: 12px; background: transparent; }"
                       "QScrollBar::handle:vertical { background: grey; border-radius: 6px;"
                       " min-height: 24px; }"
                       "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical"
                       " { height: 0; }"));
    const QWidget* window = parent ? parent->window() : nullptr;
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Taken once, so a later resize of the window leaves the list as it is. With neither parent
    // nor screen, 800 x 600 gives a list of 300 x 400.
    _list->setFixedSize(listSizeFor(window   ? window->size()
                                    : screen ? screen->availableSize()
                                             : QSize(800, 600)));

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(_setToBox);
    buttons->addWidget(_select);
    buttons->addWidget(_ok);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addWidget(_searchField);
    layout->addWidget(_list);
    layout->addLayout(buttons);

    connect(_searchField, &QLineEdit::textEdited, this, [this](const QString& text) {
        _state.setSearchText(text);
        fillList();
        emit searchTextChanged(text);
    });
    connect(_list, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        onItemChanged(_list->row(item), item->checkState() == Qt::Checked);
    });
    connect(_setToBox, &QPushButton::clicked, this, &MyFilterMessageDialog::sendToBox);
    connect(_select, &QPushButton::clicked, this, [this] {
        _state.pressSelectButton();
        fillList();
    });
    connect(_ok, &QPushButton::clicked, this, &MyFilterMessageDialog::accept);
    fillList();
}

MyFilterMessageDialog* MyFilterMessageDialog::buildFilterDialog(TraceIdentifierFilter& filter,
                                                                ApplPort* boxPort,
                                                                const QString& searchText,
                                                                QWidget* parent) {
    auto* dialog = new MyFilterMessageDialog(boxPort, filter.identifierKeys(), filter.checkedList(),
                                             searchText, parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // finished comes for OK and for cancelling alike, so the filter hears of both. open returns at
    // once and the dialog deletes itself on closing, so callers must not use the returned pointer
    // after that.
    connect(dialog, &QDialog::finished, &filter, &TraceIdentifierFilter::dialogClosed);
    dialog->open();
    return dialog;
}

void MyFilterMessageDialog::fillList() {
    // Each new item already belongs to the list, so setFlags and setCheckState raise itemChanged
    // during the fill. This flag makes onItemChanged ignore them; otherwise a half-built row would
    // reach the state as unchecked.
    _filling = true;
    _list->clear();
    const QStringList& texts = _state.dynargIdSt();
    const QList<bool>& checked = _state.booldynValue();
    for (qsizetype row = 0; row < texts.size(); ++row) {
        auto* item = new QListWidgetItem(texts[row], _list);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(checked.value(row) ? Qt::Checked : Qt::Unchecked);
    }
    _select->setText(_state.selectButtonText());
    _filling = false;
}

void MyFilterMessageDialog::onItemChanged(int row, bool checked) {
    if (_filling)
        return;
    // row is the position in the list as shown, so the list must be refilled whenever the state's
    // shown identifiers change.
    _state.setChecked(row, checked);
}

void MyFilterMessageDialog::sendToBox() {
    if (!sendMessageWithSocket(_state.boxFilterCommand(), _boxPort.data()))
        ShowToast::showToast(TransmitPanel::NOT_CONNECTED, this);
}

void MyFilterMessageDialog::accept() {
    // Stored before the base call, because that emits finished and so runs the filter's
    // dialogClosed. Escape goes through reject and stores nothing here.
    _state.storeFlags();
    QDialog::accept();
}

} // namespace velmar
