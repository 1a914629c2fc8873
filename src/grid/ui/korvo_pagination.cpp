#include "grid/ui/korvo_pagination.h"

#include "grid/korvo_grid_state_manager.h"
#include "grid/korvo_pagination_window.h"
#include "shell/timer_source.h"

#include <QFocusEvent>
#include <QHBoxLayout>
#include <QToolButton>

namespace velmar {

namespace {

QString argbName(KorvoArgb argb) {
    return QColor::fromRgba(argb).name(QColor::HexArgb);
}

// Style sheets are parsed and the button polished again on every set: set only what changed.
void setStyleSheetIfChanged(QWidget* widget, const QString& sheet) {
    if (widget->styleSheet() != sheet)
        widget->setStyleSheet(sheet);
}

} // namespace

KorvoPagination::KorvoPagination(KorvoGridStateManager& stateManager, TimerSource& timers,
                                 QWidget* parent)
    : QWidget(parent), KorvoStateWithChange(stateManager, KorvoViewKind::Other), _timers(timers) {
    auto* bar = new QHBoxLayout(this);
    bar->setContentsMargins(0, 0, 0, 0);
    bar->setSpacing(0);
    // Made in the order they stand in, which is the order Tab takes.
    _first = iconButton(QStringLiteral("«"), tr("First page"));
    _previous = iconButton(QStringLiteral("‹"), tr("Previous pages"));
    bar->addStretch();
    bar->addWidget(_first);
    bar->addWidget(_previous);
    for (std::size_t slot = 0; slot < _numbered.size(); ++slot) {
        auto* button = new QToolButton(this);
        button->setAutoRaise(true);
        button->setCursor(Qt::PointingHandCursor);
        button->hide();
        button->installEventFilter(this);
        connect(button, &QToolButton::clicked, this, [this, slot] {
            if (_numberOf[slot] > 0)
                goTo(_numberOf[slot]);
        });
        bar->addWidget(button);
        _numbered[slot] = button;
    }
    _next = iconButton(QStringLiteral("›"), tr("Next pages"));
    _last = iconButton(QStringLiteral("»"), tr("Last page"));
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
        showPages();
    });

    // The page range comes into force with the bar.
    stateManager.setPage(stateManager.page(), true, false);
    updateState(KorvoNotifierEvent::forceUpdate());
    showPages();
}

QToolButton* KorvoPagination::iconButton(const QString& glyph, const QString& tip) {
    auto* button = new QToolButton(this);
    button->setText(glyph);
    button->setToolTip(tip);
    button->setAutoRaise(true);
    button->setFixedSize(45, 45);
    button->installEventFilter(this);
    return button;
}

void KorvoPagination::styleArrows() {
    const KorvoGridStyleConfig& style = stateManager().style();
    const QString sheet = QStringLiteral("QToolButton { color: %1; font-size: 18px; border: none; }"
                                         "QToolButton:disabled { color: %2; }")
                              .arg(argbName(style.iconColor), argbName(style.disabledIconColor));
    for (QToolButton* arrow : {_first, _previous, _next, _last})
        setStyleSheetIfChanged(arrow, sheet);
}

QString KorvoPagination::numberStyle(bool current) const {
    const KorvoGridStyleConfig& style = stateManager().style();
    return QStringLiteral("QToolButton { background: transparent; border: none;"
                          " padding: 0px 0px 10px 5px; color: %1; %2 }")
        .arg(argbName(current ? style.activatedBorderColor : style.iconColor),
             current ? QStringLiteral("font-size: 18px;") : QString());
}

void KorvoPagination::updateState(const KorvoNotifierEvent&) {
    _page = KorvoStateWithChange::update(_page, stateManager().page());
    _totalPage = KorvoStateWithChange::update(_totalPage, stateManager().totalPage());
}

void KorvoPagination::resizeEvent(QResizeEvent*) {
    const qint64 items = KorvoPaginationWindow::itemSize(width());
    if (items != _itemSize) {
        _itemSize = items;
        showPages();
    }
}

void KorvoPagination::goTo(qint64 target) {
    stateManager().setPage(target);
}

QList<qint64> KorvoPagination::shownPageNumbers() const {
    QList<qint64> numbers;
    for (const qint64 number : _numberOf)
        if (number > 0)
            numbers.append(number);
    return numbers;
}

QToolButton* KorvoPagination::pageButton(qint64 number) const {
    for (std::size_t slot = 0; slot < _numbered.size(); ++slot)
        if (number > 0 && _numberOf[slot] == number)
            return _numbered[slot];
    return nullptr;
}

bool KorvoPagination::eventFilter(QObject* watched, QEvent* event) {
    // The user put the focus on a button: the bar's own moves come with _movingFocus set, and a
    // focus that comes back with the window or from a popup was put there before.
    if (event->type() == QEvent::FocusIn && !_movingFocus) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            keepFocusOf(static_cast<QWidget*>(watched));
    }
    return QWidget::eventFilter(watched, event);
}

void KorvoPagination::keepFocusOf(QWidget* control) {
    _standIn = nullptr;
    _keptNumber = 0;
    _keptArrow = nullptr;
    for (std::size_t slot = 0; slot < _numbered.size(); ++slot)
        if (_numbered[slot] == control)
            _keptNumber = _numberOf[slot];
    for (QToolButton* arrow : {_first, _previous, _next, _last})
        if (arrow == control)
            _keptArrow = arrow;
}

QWidget* KorvoPagination::focusedControl() {
    if (hasFocus())
        return this;
    QWidget* widget = focusWidget();
    return widget && widget->hasFocus() ? widget : nullptr;
}

void KorvoPagination::showPages() {
    QWidget* focused = focusedControl();
    if (focused && focused != _standIn)
        keepFocusOf(focused);

    // Everything changes before the bar is laid out and drawn again: a paint between the steps
    // would show numbers missing or twice.
    const KorvoPaginationWindow::Range range =
        KorvoPaginationWindow::numberedRange(page(), totalPage(), _itemSize);
    if (holdsFocusedNumber(focused, range))
        return;
    _drawnTotalPage = totalPage();
    _drawnItemSize = _itemSize;
    for (std::size_t slot = 0; slot < _numbered.size(); ++slot) {
        const qint64 number = range.start + qint64(slot) + 1;
        _numberOf[slot] = number <= range.end ? number : 0;
        if (_numberOf[slot] == 0)
            continue;
        QToolButton* button = _numbered[slot];
        const QString text = QString::number(number);
        if (button->text() != text)
            button->setText(text);
        setStyleSheetIfChanged(button, numberStyle(number == page()));
        button->show();
    }
    const std::array<std::pair<QToolButton*, bool>, 4> arrows{{{_first, page() > 1},
                                                               {_previous, page() > 1},
                                                               {_next, page() < totalPage()},
                                                               {_last, page() < totalPage()}}};
    for (const auto& [arrow, enabled] : arrows) {
        if (enabled)
            arrow->setEnabled(true); // before the focus may come to it
        arrow->setCursor(enabled ? Qt::PointingHandCursor : Qt::ArrowCursor);
    }

    // The focus moves before a hidden or disabled button would pass it on to the next control of
    // the window. A page button stands for its number: the focus goes where that number is now.
    // When the user's button is gone (its number out of the window, its arrow disabled), the
    // current page's button holds the focus in its place, until the user's button is back: the
    // number of pages of a streaming trace goes down and up again from one refresh to the next.
    if (focused) {
        QWidget* kept = _keptNumber > 0 ? pageButton(_keptNumber) : nullptr;
        for (const auto& [arrow, enabled] : arrows)
            if (arrow == _keptArrow && enabled)
                kept = arrow;
        QWidget* target = kept;
        if (!target) {
            target = pageButton(page());
            if (!target)
                target = this;
        }
        _standIn = kept ? nullptr : target;
        if (target != focused) {
            // The focus only ever comes to the bar from the keyboard (its buttons take none from
            // the mouse): it keeps the keyboard's mark.
            _movingFocus = true;
            target->setFocus(Qt::TabFocusReason);
            _movingFocus = false;
        }
    }
    for (const auto& [arrow, enabled] : arrows)
        if (!enabled)
            arrow->setEnabled(false);
    for (std::size_t slot = 0; slot < _numbered.size(); ++slot)
        if (_numberOf[slot] == 0)
            _numbered[slot]->hide();
    layout()->activate();
}

bool KorvoPagination::holdsFocusedNumber(const QWidget* focused,
                                         KorvoPaginationWindow::Range range) {
    const bool pagesDropped = totalPage() < _drawnTotalPage && _itemSize == _drawnItemSize;
    const bool numberLeaves = focused && focused != _standIn && _keptNumber > 0 &&
                              (_keptNumber <= range.start || _keptNumber > range.end);
    if (!pagesDropped || !numberLeaves || _hold == Hold::Ended) {
        _hold = Hold::None;
        return false;
    }
    if (_hold == Hold::None) {
        _hold = Hold::Running;
        _timers.singleShot(FOCUSED_NUMBER_HOLD, this, [this, hold = ++_holdCount] {
            if (hold != _holdCount || _hold != Hold::Running)
                return;
            _hold = Hold::Ended;
            showPages();
        });
    }
    return true;
}

} // namespace velmar
