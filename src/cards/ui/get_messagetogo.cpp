/*
 * Lists titles in frames of their status colour, narrows them by a shared filter text and closes
 * with the identifier text of the entry picked. Typed text goes to the shared filter first; its
 * change signal comes back to the dialog, where applyFilter() rebuilds three parallel lists and
 * then showEntries() hands titles and statuses to the list model. A click or an activation ends in
 * pick(), which turns the shown row back into a message index, stores the result and accepts.
 */
#include "cards/ui/get_messagetogo.h"

#include "cards/card_jump.h"
#include "cards/card_texts.h"
#include "cards/ui/shared_filter_text.h"
#include "shell/ui/field_find_action.h"

#include <QAbstractListModel>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmar {

namespace {

constexpr int ENTRY_HEIGHT = 36;
constexpr int ENTRY_SPACING = 6;
constexpr int ENTRY_PITCH = ENTRY_HEIGHT + ENTRY_SPACING;
constexpr int ENTRY_PADDING = 8;
constexpr int CHOSEN_ALPHA = 48;

// Each entry in its status colour inside a rounded frame of that colour; the entry chosen with the
// keyboard (or the mouse) is filled lightly in that colour, and framed twice as thick while the
// list has the focus.
class GoToEntryDelegate : public QStyledItemDelegate {
public:
    explicit GoToEntryDelegate(QListView* list) : QStyledItemDelegate(list), _list(list) {}

    // As wide as the list leaves beside its scroll bar, whether the bar shows or not, so that
    // the entries keep their width when it appears.
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
        const int scrollBar =
            _list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, _list);
        // With a frame width of 0 and a scroll bar extent of 16, a list 300 wide gives entries 284
        // wide and 42 high.
        return {_list->width() - 2 * _list->frameWidth() - scrollBar, ENTRY_PITCH};
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const QColor colour = index.data(Qt::ForegroundRole).value<QColor>();
        // The bottom 6 pixels stay empty as the gap to the next entry; the half pixel inset
        // centres a 1 pixel pen on whole pixels, which keeps the frame sharp under antialiasing.
        const QRectF entry =
            QRectF(option.rect.adjusted(0, 0, 0, -ENTRY_SPACING)).adjusted(0.5, 0.5, -0.5, -0.5);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        const bool chosen = option.state & QStyle::State_Selected;
        const bool focused = chosen && (option.state & QStyle::State_HasFocus);
        QColor fill = colour;
        fill.setAlpha(CHOSEN_ALPHA);
        painter->setBrush(chosen ? QBrush(fill) : QBrush(Qt::NoBrush));
        painter->setPen(QPen(colour, focused ? 2 : 1));
        painter->drawRoundedRect(entry, 10, 10);
        painter->setFont(option.font);
        painter->drawText(entry.adjusted(ENTRY_PADDING, 0, -ENTRY_PADDING, 0),
                          Qt::AlignLeft | Qt::AlignVCenter, index.data().toString());
        painter->restore();
    }

private:
    QListView* _list;
};

} // namespace

// The shown entries: each title (its text for display and for accessibility tools) with its
// status colour.
class GoToEntries : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    // The reset makes the view drop its selection and current entry, so that no choice survives a
    // new filter text. Rows pair up by position: titles[i] belongs to statuses[i].
    void setEntries(const QStringList& titles, const QList<int>& statuses) {
        beginResetModel();
        _titles = titles;
        _statuses = statuses;
        endResetModel();
    }

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : int(_titles.size());
    }

    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || index.row() >= _titles.size())
            return {};
        switch (role) {
        case Qt::DisplayRole:
        case Qt::AccessibleTextRole:
            return _titles[index.row()];
        case Qt::ForegroundRole:
            // The status becomes a colour only here; value() gives status 0 for a row without one.
            return card_texts::statusColour(_statuses.value(index.row()));
        default:
            return {};
        }
    }

private:
    QStringList _titles;
    QList<int> _statuses;
};

GetMessagetogo::GetMessagetogo(QStringList titles, QList<int> statuses, QStringList identifierKeys,
                               SharedFilterText& filter, QWidget* parent)
    : QDialog(parent), _allTitles(std::move(titles)), _statuses(std::move(statuses)),
      _identifierKeys(std::move(identifierKeys)), _filter(filter) {
    setObjectName(QStringLiteral("GetMessagetogo"));
    setStyleSheet(QStringLiteral("#GetMessagetogo { border: 1px solid #9E9E9E; "
                                 "border-radius: 10px; }"));
    auto* layout = new QVBoxLayout(this);

    auto* titleRow = new QHBoxLayout;
    auto* title = new QLabel(QStringLiteral("go to message card:"), this);
    QFont titleFont = title->font();
    titleFont.setPixelSize(13);
    titleFont.setBold(true);
    titleFont.setUnderline(true);
    title->setFont(titleFont);
    auto* back = new QToolButton(this);
    back->setObjectName(QStringLiteral("backspace"));
    back->setText(QStringLiteral("\u232B"));
    back->setAutoRaise(true);
    connect(back, &QToolButton::clicked, this, &QDialog::reject);
    titleRow->addWidget(title, 1);
    titleRow->addWidget(back);
    layout->addLayout(titleRow);

    _filterField = new QLineEdit(_filter.text(), this);
    _filterField->setPlaceholderText(QStringLiteral("Filter"));
    _filterField->setAccessibleName(_filterField->placeholderText());
    addFindAction(_filterField, style()->standardIcon(QStyle::SP_FileDialogContentsView));
    layout->addWidget(_filterField);
    // textEdited fires for the user's typing and not for setText(), so that the text written back
    // below does not return to the filter.
    connect(_filterField, &QLineEdit::textEdited, &_filter, &SharedFilterText::setText);
    connect(&_filter, &SharedFilterText::textChanged, this, [this](const QString& text) {
        // Setting an equal text again would move the cursor to the end in the middle of typing.
        if (_filterField->text() != text)
            _filterField->setText(text);
        applyFilter(text);
        showEntries();
    });

    const QWidget* top = parent ? parent->window() : nullptr;
    const int windowWidth = top ? top->width() : 800;
    const int windowHeight = top ? top->height() : 600;
    _entries = new GoToEntries(this);
    _list = new QListView(this);
    _list->setObjectName(QStringLiteral("goToEntries"));
    _list->setAccessibleName(QStringLiteral("message cards"));
    _list->setModel(_entries);
    _list->setItemDelegate(new GoToEntryDelegate(_list));
    // Lets the view measure one entry for all, which holds because sizeHint() ignores the index.
    _list->setUniformItemSizes(true);
    _list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    _list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _list->setSelectionMode(QAbstractItemView::SingleSelection);
    _list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    _list->setFrameShape(QFrame::NoFrame);
    QFont entryFont = _list->font();
    entryFont.setPixelSize(13);
    _list->setFont(entryFont);
    // Measured once, from the window at this moment: 800 by 600 gives a list of 300 by 400, while
    // 360 by 180 gives 200 by 100, the lower bound, as 180 - 100 is only 80.
    _list->setFixedSize(windowWidth <= 400 ? 200 : 300,
                        std::max(100, windowHeight - (windowHeight <= 200 ? 100 : 200)));
    // A tap picks at once; Enter (and a style's activation) picks the chosen entry.
    connect(_list, &QListView::clicked, this, &GetMessagetogo::pickIndex);
    connect(_list, &QListView::activated, this, &GetMessagetogo::pickIndex);
    layout->addWidget(_list);

    applyFilter(_filter.text());
    showEntries();
}

// The match is case-sensitive and may lie anywhere in a title. The three shown lists grow
// together, so that one row number fits them all: of the titles A1, B2 and A3 the filter A leaves
// rows 0 and 1, with _shownIndexes 0 and 2. _shownColours holds status numbers, not colours.
void GetMessagetogo::applyFilter(const QString& filter) {
    _shownTitles.clear();
    _shownColours.clear();
    _shownIndexes.clear();
    for (int i = 0; i < _allTitles.size(); ++i) {
        if (filter.isEmpty() || _allTitles[i].contains(filter)) {
            _shownTitles.append(_allTitles[i]);
            _shownColours.append(_statuses.value(i));
            _shownIndexes.append(i);
        }
    }
    // The second call has an empty filter, so it cannot call itself again, even when there are no
    // titles at all.
    if (_shownTitles.isEmpty() && !filter.isEmpty())
        applyFilter(QString()); // a filter that matches nothing shows every entry
}

void GetMessagetogo::showEntries() {
    _entries->setEntries(_shownTitles, _shownColours);
}

void GetMessagetogo::pickIndex(const QModelIndex& index) {
    // An invalid index has row -1, which pick() turns down.
    pick(index.row());
}

void GetMessagetogo::pick(int shownIndex) {
    if (_pickedId || shownIndex < 0 || shownIndex >= _shownTitles.size())
        return;
    // The key is looked up by message index, not by row: if _shownIndexes holds 0 and 2, row 1 is
    // message 2. The result is stored before accept(), whose signals may make a listener read
    // pickedId().
    _pickedId = card_jump::pickedIdOfTitle(_shownTitles[shownIndex],
                                           _identifierKeys.value(_shownIndexes[shownIndex]));
    accept();
}

} // namespace velmar
