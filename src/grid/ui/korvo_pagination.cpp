#include "grid/ui/korvo_pagination.h"

#include "grid/korvo_grid_state_manager.h"
#include "grid/korvo_pagination_window.h"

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

KorvoPagination::KorvoPagination(KorvoGridStateManager& stateManager, QWidget* parent)
    : QWidget(parent), KorvoStateWithChange(stateManager, KorvoViewKind::Other) {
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

QWidget* KorvoPagination::focusAfterChange(QWidget* focused, qint64 focusedNumber,
                                           bool focusedEnabled) {
    QWidget* current = pageButton(page());
    if (!current)
        current = this;
    if (focusedNumber > 0) {
        // A page button stands for its number: the focus goes where that number is now, or to
        // the current page when it has left the window.
        QToolButton* same = pageButton(focusedNumber);
        return same ? same : current;
    }
    return focused == this || !focusedEnabled ? current : focused;
}

void KorvoPagination::showPages() {
    // The focused control of the bar and, for a page button, the page it stood for.
    QWidget* focused = nullptr;
    qint64 focusedNumber = 0;
    if (QWidget* widget = focusWidget(); widget && widget->hasFocus()) {
        focused = widget;
        for (std::size_t slot = 0; slot < _numbered.size(); ++slot)
            if (_numbered[slot] == widget)
                focusedNumber = _numberOf[slot];
    } else if (hasFocus()) {
        focused = this;
    }

    // Everything changes before the bar is laid out and drawn again: a paint between the steps
    // would show numbers missing or twice.
    const KorvoPaginationWindow::Range range =
        KorvoPaginationWindow::numberedRange(page(), totalPage(), _itemSize);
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

    // The focus moves before a hidden or disabled button would pass it on to the next control of
    // the window. It only ever comes here from the keyboard (the buttons take no focus from the
    // mouse), so it keeps the keyboard's mark.
    if (focused) {
        bool focusedEnabled = true;
        for (const auto& [arrow, enabled] : arrows)
            if (arrow == focused)
                focusedEnabled = enabled;
        QWidget* target = focusAfterChange(focused, focusedNumber, focusedEnabled);
        if (target != focused)
            target->setFocus(Qt::TabFocusReason);
    }
    for (const auto& [arrow, enabled] : arrows) {
        arrow->setEnabled(enabled);
        arrow->setCursor(enabled ? Qt::PointingHandCursor : Qt::ArrowCursor);
    }
    for (std::size_t slot = 0; slot < _numbered.size(); ++slot)
        if (_numberOf[slot] == 0)
            _numbered[slot]->hide();
    layout()->activate();
}

} // namespace velmar
