#include "cards/ui/get_messagetogo.h"

#include "cards/card_jump.h"
#include "cards/card_texts.h"
#include "cards/ui/shared_filter_text.h"
#include "shell/ui/styled_scroll_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmar {

namespace {

constexpr int ENTRY_HEIGHT = 36;
constexpr int ENTRY_SPACING = 6;
constexpr int ENTRY_PITCH = ENTRY_HEIGHT + ENTRY_SPACING;
constexpr int ENTRY_PADDING = 8;
constexpr int RIGHT_MARGIN = 16; // room for the scroll bar

} // namespace

// The entries of the list, painted: each title in its status colour inside a rounded frame of
// that colour. Only the entries in sight are drawn, so that thousands cost nothing until seen.
class GoToEntries : public QWidget {
public:
    explicit GoToEntries(std::function<void(int)> tapped) : _tapped(std::move(tapped)) {
        QFont entryFont = font();
        entryFont.setPixelSize(13);
        setFont(entryFont);
    }

    void setEntries(const QStringList& titles, const QList<int>& statuses) {
        _titles = titles;
        _statuses = statuses;
        setMinimumHeight(int(_titles.size()) * ENTRY_PITCH);
        update();
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const int first = std::max(0, event->rect().top() / ENTRY_PITCH);
        const int last = std::min(int(_titles.size()) - 1, event->rect().bottom() / ENTRY_PITCH);
        for (int i = first; i <= last; ++i) {
            const QRect entry = entryRect(i);
            painter.setPen(QPen(card_texts::statusColour(_statuses.value(i)), 1));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(QRectF(entry).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
            painter.drawText(entry.adjusted(ENTRY_PADDING, 0, -ENTRY_PADDING, 0),
                             Qt::AlignLeft | Qt::AlignVCenter, _titles[i]);
        }
    }

    void mouseReleaseEvent(QMouseEvent* event) override {
        const QPoint at = event->position().toPoint();
        const int i = at.y() / ENTRY_PITCH;
        if (event->button() == Qt::LeftButton && i < _titles.size() && entryRect(i).contains(at))
            _tapped(i);
    }

private:
    QRect entryRect(int i) const {
        return {0, i * ENTRY_PITCH, width() - RIGHT_MARGIN, ENTRY_HEIGHT};
    }

    std::function<void(int)> _tapped;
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
    _filterField->addAction(style()->standardIcon(QStyle::SP_FileDialogContentsView),
                            QLineEdit::LeadingPosition);
    layout->addWidget(_filterField);
    connect(_filterField, &QLineEdit::textEdited, &_filter, &SharedFilterText::setText);
    connect(&_filter, &SharedFilterText::textChanged, this, [this](const QString& text) {
        if (_filterField->text() != text)
            _filterField->setText(text);
        applyFilter(text);
        showEntries();
    });

    const QWidget* top = parent ? parent->window() : nullptr;
    const int windowWidth = top ? top->width() : 800;
    const int windowHeight = top ? top->height() : 600;
    _entries = new GoToEntries([this](int shownIndex) { pick(shownIndex); });
    _list = new StyledScrollView(_entries, this);
    _list->setFixedSize(windowWidth <= 400 ? 200 : 300,
                        std::max(100, windowHeight - (windowHeight <= 200 ? 100 : 200)));
    layout->addWidget(_list);

    applyFilter(_filter.text());
    showEntries();
}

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
    if (_shownTitles.isEmpty() && !filter.isEmpty())
        applyFilter(QString()); // a filter that matches nothing shows every entry
}

void GetMessagetogo::showEntries() {
    _entries->setEntries(_shownTitles, _shownColours);
}

void GetMessagetogo::pick(int shownIndex) {
    if (shownIndex < 0 || shownIndex >= _shownTitles.size())
        return;
    _pickedId = card_jump::pickedIdOfTitle(_shownTitles[shownIndex],
                                           _identifierKeys.value(_shownIndexes[shownIndex]));
    accept();
}

} // namespace velmar
