#include "grid/ui/korvo_pagination.h"

#include "grid/korvo_grid_state_manager.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace velmar {

namespace {

QToolButton* pageButton(const QString& text, const QString& toolTip, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setText(text);
    button->setToolTip(toolTip);
    button->setAutoRaise(true);
    return button;
}

} // namespace

KorvoPagination::KorvoPagination(KorvoGridStateManager& manager, QWidget* parent)
    : QWidget(parent), _manager(manager),
      _first(pageButton(QStringLiteral("|<"), QStringLiteral("first page"), this)),
      _previous(pageButton(QStringLiteral("<"), QStringLiteral("previous page"), this)),
      _page(new QLabel(this)),
      _next(pageButton(QStringLiteral(">"), QStringLiteral("next page"), this)),
      _last(pageButton(QStringLiteral(">|"), QStringLiteral("last page"), this)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->addStretch();
    for (QWidget* widget :
         {static_cast<QWidget*>(_first), static_cast<QWidget*>(_previous),
          static_cast<QWidget*>(_page), static_cast<QWidget*>(_next), static_cast<QWidget*>(_last)})
        layout->addWidget(widget);
    layout->addStretch();
    connect(_first, &QToolButton::clicked, this, [this] { goTo(1); });
    connect(_previous, &QToolButton::clicked, this, [this] { goTo(_manager.page() - 1); });
    connect(_next, &QToolButton::clicked, this, [this] { goTo(_manager.page() + 1); });
    connect(_last, &QToolButton::clicked, this, [this] { goTo(_manager.totalPage()); });
    connect(&_manager, &KorvoGridStateManager::notified, this, &KorvoPagination::refreshPages);
    refreshPages();
}

QString KorvoPagination::pageText() const {
    return _page->text();
}

void KorvoPagination::goTo(qint64 page) {
    const qint64 total = _manager.totalPage();
    page = std::clamp<qint64>(page, 1, std::max<qint64>(total, 1));
    if (page != _manager.page())
        _manager.setPage(page);
}

void KorvoPagination::refreshPages() {
    const qint64 total = std::max<qint64>(_manager.totalPage(), 1);
    const qint64 page = std::clamp<qint64>(_manager.page(), 1, total);
    _page->setText(QStringLiteral("%1 / %2").arg(page).arg(total));
    _first->setEnabled(page > 1);
    _previous->setEnabled(page > 1);
    _next->setEnabled(page < total);
    _last->setEnabled(page < total);
}

} // namespace velmar
