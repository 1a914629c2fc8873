#include "cards/ui/get_messagetogo.h"

#include "cards/card_jump.h"
#include "cards/card_texts.h"
#include "cards/ui/shared_filter_text.h"
#include "shell/ui/styled_scroll_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmar {

namespace {

QString entryStyle(const QColor& colour) {
    return QStringLiteral("QPushButton { color: %1; border: 1px solid %1; border-radius: 10px; "
                          "padding: 8px; text-align: left; font-size: 13px; }")
        .arg(colour.name());
}

} // namespace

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
        rebuildList();
    });

    const QWidget* top = parent ? parent->window() : nullptr;
    const int windowWidth = top ? top->width() : 800;
    const int windowHeight = top ? top->height() : 600;
    _list = new StyledScrollView(new QWidget, this);
    _list->setFixedSize(windowWidth <= 400 ? 200 : 300,
                        std::max(100, windowHeight - (windowHeight <= 200 ? 100 : 200)));
    layout->addWidget(_list);

    applyFilter(_filter.text());
    rebuildList();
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

void GetMessagetogo::rebuildList() {
    auto* entries = new QWidget;
    auto* column = new QVBoxLayout(entries);
    column->setContentsMargins(0, 0, 16, 0);
    for (int i = 0; i < _shownTitles.size(); ++i) {
        auto* entry = new QPushButton(_shownTitles[i], entries);
        entry->setFlat(true);
        entry->setStyleSheet(entryStyle(card_texts::statusColour(_shownColours[i])));
        connect(entry, &QPushButton::clicked, this, [this, i] { pick(i); });
        column->addWidget(entry);
    }
    column->addStretch();
    _list->setChild(entries);
}

void GetMessagetogo::pick(int shownIndex) {
    if (shownIndex < 0 || shownIndex >= _shownTitles.size())
        return;
    _pickedId = card_jump::pickedIdOfTitle(_shownTitles[shownIndex],
                                           _identifierKeys.value(_shownIndexes[shownIndex]));
    accept();
}

} // namespace velmar
