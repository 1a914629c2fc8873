#include "grid/ui/korvo_pagination.h"

#include "grid/korvo_grid_state_manager.h"
#include "grid/korvo_pagination_window.h"
#include "shell/ui/widget_disposal.h"

#include <QHBoxLayout>
#include <QToolButton>

namespace velmar {

namespace {

QString argbName(KorvoArgb argb) {
    return QColor::fromRgba(argb).name(QColor::HexArgb);
}

} // namespace

KorvoPagination::KorvoPagination(KorvoGridStateManager& stateManager, QWidget* parent)
    : QWidget(parent), KorvoStateWithChange(stateManager, KorvoViewKind::Other) {
    auto* bar = new QHBoxLayout(this);
    bar->setContentsMargins(0, 0, 0, 0);
    bar->setSpacing(0);
    _first = iconButton(QStringLiteral("«"), tr("First page"));
    _previous = iconButton(QStringLiteral("‹"), tr("Previous pages"));
    _next = iconButton(QStringLiteral("›"), tr("Next pages"));
    _last = iconButton(QStringLiteral("»"), tr("Last page"));
    _numbers = new QHBoxLayout;
    _numbers->setSpacing(0);
    bar->addStretch();
    bar->addWidget(_first);
    bar->addWidget(_previous);
    bar->addLayout(_numbers);
    bar->addWidget(_next);
    bar->addWidget(_last);
    bar->addStretch();
    connect(_first, &QToolButton::clicked, this, [this] { goTo(1); });
    connect(_previous, &QToolButton::clicked, this,
            [this] { goTo(KorvoPaginationWindow::previousPage(page(), _itemSize)); });
    connect(_next, &QToolButton::clicked, this,
            [this] { goTo(KorvoPaginationWindow::nextPage(page(), totalPage(), _itemSize)); });
    connect(_last, &QToolButton::clicked, this, [this] { goTo(totalPage()); });
    styleArrows();
    connect(&stateManager, &KorvoGridStateManager::configurationChanged, this, [this] {
        styleArrows();
        rebuild();
    });

    // The page range comes into force with the bar.
    stateManager.setPage(stateManager.page(), true, false);
    updateState(KorvoNotifierEvent::forceUpdate());
    rebuild();
}

QToolButton* KorvoPagination::iconButton(const QString& glyph, const QString& tip) {
    auto* button = new QToolButton(this);
    button->setText(glyph);
    button->setToolTip(tip);
    button->setAutoRaise(true);
    button->setFixedSize(45, 45);
    return button;
}

void KorvoPagination::styleArrows() {
    const KorvoGridStyleConfig& style = stateManager().style();
    const QString sheet = QStringLiteral("QToolButton { color: %1; font-size: 18px; border: none; }"
                                         "QToolButton:disabled { color: %2; }")
                              .arg(argbName(style.iconColor), argbName(style.disabledIconColor));
    for (QToolButton* arrow : {_first, _previous, _next, _last})
        arrow->setStyleSheet(sheet);
}

void KorvoPagination::updateState(const KorvoNotifierEvent&) {
    _page = KorvoStateWithChange::update(_page, stateManager().page());
    _totalPage = KorvoStateWithChange::update(_totalPage, stateManager().totalPage());
}

void KorvoPagination::resizeEvent(QResizeEvent*) {
    const qint64 items = KorvoPaginationWindow::itemSize(width());
    if (items != _itemSize) {
        _itemSize = items;
        rebuild();
    }
}

void KorvoPagination::goTo(qint64 target) {
    stateManager().setPage(target);
}

QList<qint64> KorvoPagination::shownPageNumbers() const {
    QList<qint64> numbers;
    for (int i = 0; i < _numbers->count(); ++i) {
        if (auto* button = qobject_cast<QToolButton*>(_numbers->itemAt(i)->widget()))
            numbers.append(button->text().toLongLong());
    }
    return numbers;
}

void KorvoPagination::rebuild() {
    // Also runs inside a theme switch's walk over all widgets (a new configuration).
    while (QLayoutItem* item = _numbers->takeAt(0)) {
        disposeWidget(item->widget());
        delete item;
    }
    _first->setEnabled(page() > 1);
    _previous->setEnabled(page() > 1);
    _next->setEnabled(page() < totalPage());
    _last->setEnabled(page() < totalPage());
    for (QToolButton* arrow : {_first, _previous, _next, _last})
        arrow->setCursor(arrow->isEnabled() ? Qt::PointingHandCursor : Qt::ArrowCursor);

    const KorvoPaginationWindow::Range range =
        KorvoPaginationWindow::numberedRange(page(), totalPage(), _itemSize);
    for (qint64 index = range.start; index < range.end; ++index) {
        const qint64 number = index + 1;
        auto* button = new QToolButton(this);
        button->setText(QString::number(number));
        button->setAutoRaise(true);
        button->setCursor(Qt::PointingHandCursor);
        const bool current = number == page();
        button->setStyleSheet(
            QStringLiteral("QToolButton { background: transparent; border: none;"
                           " padding: 0px 0px 10px 5px; color: %1; %2 }")
                .arg(argbName(current ? stateManager().style().activatedBorderColor
                                      : stateManager().style().iconColor),
                     current ? QStringLiteral("font-size: 18px;") : QString()));
        connect(button, &QToolButton::clicked, this, [this, number] { goTo(number); });
        _numbers->addWidget(button);
    }
}

} // namespace velmar
