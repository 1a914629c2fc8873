/*
 * Creates, stacks and removes the bars that float over a window's content. No separate list of
 * them is kept: the window's direct children are the record, and a bar counts as showing while it
 * is not hidden. Showing, dismissing or rewording a bar and resizing the window all lead to
 * placeAll, which admits waiting banners, sets their count, computes positions, reserves room at
 * the top and renews the Tab order, in that sequence. The reserved room is stored as a property on
 * the window, so it belongs to the window and not to one bar.
 */
#include "shell/ui/snack_bar.h"

#include "shell/number_texts.h"
#include "shell/theme_settings.h"
#include "shell/ui/widget_disposal.h"
#include "shell/ui/window_overlay.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include <algorithm>

namespace velmar {

namespace {

constexpr int widestBar = 600;
constexpr std::chrono::seconds errorDuration{6};
// The room the banners take at the top of a window, on top of the window's own inset.
constexpr auto BANNER_ROOM_PROPERTY = "velmarBannerRoom";

// The constructor reads the theme once, so a bar keeps the background it was made with. In a style
// sheet the namespace separator is written as two hyphens.
QString snackBarStyleSheet() {
    // Dark on the light theme and light on the dark one; the action in the primary colour.
    const bool lightTheme =
        ThemeSettings::currentThemeName() == QLatin1String(ThemeSettings::lightTheme);
    return QStringLiteral("velmar--SnackBar { background-color: %1; border-radius: 4px; }\n"
                          "QLabel { color: %2; }\n"
                          "QPushButton { color: palette(highlight); background: transparent; "
                          "border: none; padding: 6px 12px; font-weight: bold; }")
        .arg(lightTheme ? QStringLiteral("#323232") : QStringLiteral("#f0f0f0"),
             lightTheme ? QStringLiteral("#ffffff") : QStringLiteral("#000000"));
}

// Makes the top inset of window `room` pixels larger than its own: a layout lays the window's
// content out below it, and the toasts keep below it too.
void takeRoomAtTop(QWidget* window, int room) {
    const int taken = window->property(BANNER_ROOM_PROPERTY).toInt();
    if (room == taken)
        return;
    QMargins margins = window->contentsMargins();
    // Only the banners' share is exchanged; the window's own inset stays. With an own inset of 5
    // and 60 taken, the top is 65; a new room of 112 gives 65 - 60 + 112 = 117.
    margins.setTop(margins.top() - taken + room);
    // Recorded before the margins change, because that change can send the window a resize, which
    // comes back here through eventFilter and placeAll. The nested call then finds the room
    // already taken and returns instead of adding it twice.
    window->setProperty(BANNER_ROOM_PROPERTY, room);
    window->setContentsMargins(margins);
}

} // namespace

SnackBar::SnackBar(const QString& text, const QString& actionText, const QString& source,
                   QWidget* window)
    : QFrame(window), _label(new QLabel(text, this)), _waitingCount(new QLabel(this)),
      _action(new QPushButton(actionText, this)), _source(source) {
    setObjectName(QStringLiteral("snackBar"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(snackBarStyleSheet());
    _label->setWordWrap(true);
    QFont font = _label->font();
    font.setBold(true);
    font.setPixelSize(15);
    _label->setFont(font);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 8, 8, 8);
    _waitingCount->setObjectName(QStringLiteral("waitingCount"));
    _waitingCount->hide();
    layout->addWidget(_label, 1);
    layout->addWidget(_waitingCount);
    layout->addWidget(_action);
    connect(_action, &QPushButton::clicked, this, &SnackBar::dismiss);
    window_overlay::mark(this);
    window->installEventFilter(this);
}

SnackBar* SnackBar::showSnackBar(const QString& text, QWidget* context,
                                 std::chrono::seconds duration, const QString& actionText,
                                 TimerSource& timers, const QString& source) {
    QWidget* window = context->window();
    // A bar may be asked for from any handler, a resize or layout handler too.
    for (SnackBar* bar : shown(window))
        if (!bar->_atTop && bar->_source == source)
            disposeWidget(bar);
    auto* bar = new SnackBar(text, actionText, source, window);
    bar->show();
    bar->raise();
    placeAll(window);
    // Time running out takes the same way as a click on the action. Banners get no such timer.
    timers.singleShot(duration, bar, [bar] { bar->dismiss(); });
    return bar;
}

SnackBar* SnackBar::showError(QWidget* context, const QString& message, TimerSource& timers) {
    return showSnackBar(message, context, errorDuration, QStringLiteral("ok"), timers);
}

SnackBar* SnackBar::showBanner(QWidget* context, const QString& message, QRgb colour,
                               const QString& source) {
    QWidget* window = context->window();
    // The colour is not compared: a repeated message returns the existing banner in the colour it
    // already has.
    if (SnackBar* told = banner(window, source, message))
        return told;
    auto* bar = new SnackBar(message, QStringLiteral("ok"), source, window);
    bar->_atTop = true;
    // Each banner starts out waiting, even when there is room; placeAll below then shows it at
    // once if fewer than MAX_BANNERS show.
    bar->_waiting = true;
    bar->hide(); // also when its window is shown later
    // Appended rules win over earlier ones of equal weight, so the radius and padding stay. The
    // name has no alpha: 0xFF2196F3 becomes #2196f3.
    bar->setStyleSheet(bar->styleSheet() +
                       QStringLiteral("\nvelmar--SnackBar { background-color: %1; }\n"
                                      "QLabel, QPushButton { color: #ffffff; }")
                           .arg(QColor::fromRgba(colour).name()));
    placeAll(window);
    return bar;
}

SnackBar* SnackBar::banner(const QWidget* window, const QString& source, const QString& message) {
    const QList<SnackBar*> bars =
        window->findChildren<SnackBar*>(QString(), Qt::FindDirectChildrenOnly);
    // A dismissed banner is hidden but remains a child until it is deleted. It is neither waiting
    // nor showing, so the same message can make a new banner.
    for (SnackBar* bar : bars)
        if (bar->_atTop && (bar->_waiting || !bar->isHidden()) && bar->_source == source &&
            bar->text() == message)
            return bar;
    return nullptr;
}

QList<SnackBar*> SnackBar::shown(const QWidget* window) {
    QList<SnackBar*> bars = window->findChildren<SnackBar*>(QString(), Qt::FindDirectChildrenOnly);
    // isHidden, unlike isVisible, does not depend on the window being shown, so bars made before
    // the window appears count as well. Raising a bar moves it to the end of its siblings, which
    // puts the list in order of showing.
    bars.removeIf([](const SnackBar* bar) { return bar->isHidden(); });
    return bars;
}

SnackBar* SnackBar::current(const QWidget* window) {
    const QList<SnackBar*> bars = shown(window);
    return bars.isEmpty() ? nullptr : bars.last();
}

SnackBar* SnackBar::current(const QWidget* window, const QString& source) {
    for (SnackBar* bar : shown(window))
        if (bar->_source == source)
            return bar;
    return nullptr;
}

int SnackBar::roomAtTop(const QWidget* window) {
    return window->property(BANNER_ROOM_PROPERTY).toInt();
}

void SnackBar::placeInTabOrder(QWidget* window) {
    const QList<SnackBar*> bars = shown(window);
    // Where Tab goes after the window's last control: the snack bars at the bottom, the highest
    // (the newest) first, then round to the window's start, the banners at the top, oldest (the
    // highest) first. Only then come the window's first controls.
    QList<QWidget*> actions;
    // With snack bars A and B, B the newer, and banners X and Y, X the older, the order becomes B,
    // A, X, Y.
    for (auto bar = bars.crbegin(); bar != bars.crend(); ++bar)
        if (!(*bar)->_atTop)
            actions.append((*bar)->_action);
    for (SnackBar* bar : bars)
        if (bar->_atTop)
            actions.append(bar->_action);
    if (actions.isEmpty())
        return;
    const auto inBar = [window](const QWidget* widget) {
        for (const QWidget* at = widget; at && at != window; at = at->parentWidget())
            if (qobject_cast<const SnackBar*>(at))
                return true;
        return false;
    };
    // The chain is a ring, so the step back from the window reaches its last widget. Bars are
    // skipped because they are what is being placed; arriving at the window again means that it
    // has no other control to follow.
    QWidget* last = window->previousInFocusChain();
    while (last != window && (last->focusPolicy() == Qt::NoFocus || inBar(last)))
        last = last->previousInFocusChain();
    if (last != window)
        QWidget::setTabOrder(last, actions.first());
    for (qsizetype i = 1; i < actions.size(); ++i)
        QWidget::setTabOrder(actions[i - 1], actions[i]);
}

void SnackBar::removeSource(const QWidget* context, const QString& source) {
    for (SnackBar* bar : shown(context->window()))
        if (!bar->_atTop && bar->_source == source)
            bar->dismiss();
}

QString SnackBar::text() const {
    return _label->text();
}

void SnackBar::setText(const QString& text) {
    _label->setText(text);
    placeAll(parentWidget());
}

void SnackBar::dismiss() {
    // Hidden at once, so that placeAll no longer counts the bar and its place is free for a
    // waiting banner. Deletion comes later, because this may run inside the clicked signal of the
    // bar's own button.
    hide();
    deleteLater();
    // A bar replaced by another has left its window already.
    if (QWidget* window = parentWidget())
        placeAll(window);
}

bool SnackBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        placeAll(parentWidget());
    window_overlay::keepUnderOverlays(this, watched, event);
    return QFrame::eventFilter(watched, event);
}

bool SnackBar::focusNextPrevChild(bool next) {
    // Tab on the action climbs from the button through its parents and so passes here before the
    // window moves the focus. The order is renewed first, to take in controls made since the last
    // placeAll.
    if (QWidget* window = parentWidget())
        placeInTabOrder(window);
    return QFrame::focusNextPrevChild(next);
}

void SnackBar::showWaitingBanners(const QWidget* window) {
    const QList<SnackBar*> bars =
        window->findChildren<SnackBar*>(QString(), Qt::FindDirectChildrenOnly);
    qsizetype showing = std::count_if(bars.begin(), bars.end(), [](const SnackBar* bar) {
        return bar->_atTop && !bar->isHidden();
    });
    // In the order they were made: a waiting banner is never raised.
    for (SnackBar* bar : bars) {
        if (showing >= MAX_BANNERS)
            return;
        if (!bar->_waiting)
            continue;
        // Waiting ends for good here. When one of three banners is dismissed, two show, the first
        // waiting one makes three, and the loop stops at the next.
        bar->_waiting = false;
        bar->show();
        bar->raise();
        ++showing;
    }
}

void SnackBar::placeAll(QWidget* window) {
    // Must come first: the lists, the count and the positions below have to include banners that
    // have just been let in.
    showWaitingBanners(window);
    const QList<SnackBar*> bars =
        window->findChildren<SnackBar*>(QString(), Qt::FindDirectChildrenOnly);
    const qsizetype waiting =
        std::count_if(bars.begin(), bars.end(), [](const SnackBar* bar) { return bar->_waiting; });
    const QList<SnackBar*> showing = shown(window);
    // Searched from the end, since snack bars shown later may follow the last banner.
    const auto lowestBanner = std::find_if(showing.rbegin(), showing.rend(),
                                           [](const SnackBar* bar) { return bar->_atTop; });
    // Done before any height is measured, because the count takes width from the message and can
    // make it wrap. With five banners open, three show and the third tells of the other 2.
    for (SnackBar* bar : showing) {
        const bool tellsWaiting =
            waiting > 0 && lowestBanner != showing.rend() && bar == *lowestBanner;
        bar->_waitingCount->setText(QStringLiteral("%1 more").arg(number_texts::count(waiting)));
        bar->_waitingCount->setVisible(tellsWaiting);
    }

    // A window 1000 wide gives a bar of 600 at x 200; one 400 wide gives 368 at x 16.
    const int width = std::min(window->width() - 2 * margin, widestBar);
    int top = margin;
    int bottom = window->height() - margin;
    // Two banners 44 high stand at y 16 and 68 and leave top at 120. In a window 500 high, two
    // snack bars 40 high stand at 444 and 396, the older one nearer the edge.
    for (SnackBar* bar : showing) {
        const int height = bar->layout()->hasHeightForWidth()
                               ? bar->layout()->totalHeightForWidth(width)
                               : bar->sizeHint().height();
        int y = 0;
        if (bar->_atTop) {
            y = top;
            top += height + spacing;
        } else {
            bottom -= height;
            y = bottom;
            bottom -= spacing;
        }
        bar->setGeometry((window->width() - width) / 2, y, width, height);
    }
    // The room includes the margin above the banners and the spacing below the last. Without a
    // banner it is 0, which gives the inset back.
    takeRoomAtTop(window, lowestBanner != showing.rend() ? top : 0);
    placeInTabOrder(window);
}

} // namespace velmar
