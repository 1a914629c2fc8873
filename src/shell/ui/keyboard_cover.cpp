#include "shell/ui/keyboard_cover.h"

#include <QEvent>
#include <QWidget>

#include <algorithm>

namespace velmar {

namespace {

// How many covers lie over a widget.
constexpr char COVERS[] = "velmarCovers";

bool isCovered(const QWidget* widget) {
    return widget->property(COVERS).toInt() > 0;
}

// Disables the widget as a disabled parent disables its children: Qt keeps the widget's own state
// apart (Qt::WA_ForceDisabled, which its own setEnabled() sets and clears, even while it is
// disabled), so that once uncovered it is as its own code last set it.
void disableKeepingOwnState(QWidget* widget) {
    const bool ownDisabled = widget->testAttribute(Qt::WA_ForceDisabled);
    widget->setEnabled(false);
    widget->setAttribute(Qt::WA_ForceDisabled, ownDisabled);
}

void coverWidget(QWidget* widget) {
    const int covers = widget->property(COVERS).toInt();
    widget->setProperty(COVERS, covers + 1);
    if (covers == 0)
        disableKeepingOwnState(widget);
}

void uncoverWidget(QWidget* widget) {
    const int covers = std::max(widget->property(COVERS).toInt() - 1, 0);
    widget->setProperty(COVERS, covers);
    if (covers == 0 && !widget->testAttribute(Qt::WA_ForceDisabled))
        widget->setEnabled(true);
}

bool takesTabFocus(const QWidget* widget) {
    return widget->isVisible() && widget->isEnabled() && (widget->focusPolicy() & Qt::TabFocus);
}

} // namespace

KeyboardCover::KeyboardCover(QWidget* cover, QList<QWidget*> companions)
    : QObject(cover), _cover(cover), _companions(companions.begin(), companions.end()) {}

KeyboardCover::~KeyboardCover() {
    // The cover goes with its parent page, or is deleted without being hidden first: what it
    // covered takes part again; the focus is left to Qt.
    for (const QPointer<QWidget>& widget : std::as_const(_covered))
        if (widget) {
            widget->removeEventFilter(this);
            uncoverWidget(widget);
        }
}

void KeyboardCover::followVisibility() {
    _cover->installEventFilter(this);
    setCovering(_cover->isVisible());
}

bool KeyboardCover::eventFilter(QObject* watched, QEvent* event) {
    // A covered widget that its own code enables is disabled again at once, its own state kept:
    // it takes nothing while covered.
    if (event->type() == QEvent::EnabledChange && watched != _cover) {
        auto* widget = static_cast<QWidget*>(watched);
        if (widget->isEnabled() && isCovered(widget))
            disableKeepingOwnState(widget);
        return QObject::eventFilter(watched, event);
    }
    // A window minimised and restored hides and shows it spontaneously: it covers all along.
    if (watched == _cover && !event->spontaneous()) {
        if (event->type() == QEvent::Show)
            setCovering(true);
        else if (event->type() == QEvent::Hide)
            setCovering(false);
    }
    return QObject::eventFilter(watched, event);
}

bool KeyboardCover::holds(const QWidget* widget, const QList<QPointer<QWidget>>& trees) const {
    return std::any_of(trees.begin(), trees.end(), [widget](const QPointer<QWidget>& tree) {
        return tree && (tree == widget || tree->isAncestorOf(widget));
    });
}

void KeyboardCover::setCovering(bool covering) {
    QWidget* parent = _cover->parentWidget();
    if (covering == _covering || (covering && !parent))
        return;
    _covering = covering;
    QWidget* focus = _cover->window()->focusWidget();
    if (covering) {
        // A sibling shown later comes over the cover, as a drawer shown over the page does.
        for (QObject* child : parent->children()) {
            auto* sibling = qobject_cast<QWidget*>(child);
            if (sibling && sibling != _cover && !sibling->isWindow() && !sibling->isHidden() &&
                !_companions.contains(sibling))
                _covered.append(sibling);
        }
        // Before the covered are disabled: Qt would hand the focus on along the window's chain.
        if (focus && holds(focus, _covered)) {
            _returnFocus = focus;
            moveFocusIntoCover();
        }
        for (const QPointer<QWidget>& widget : std::as_const(_covered)) {
            coverWidget(widget);
            widget->installEventFilter(this);
        }
        return;
    }
    for (const QPointer<QWidget>& widget : std::as_const(_covered))
        if (widget) {
            widget->removeEventFilter(this);
            uncoverWidget(widget);
        }
    _covered.clear();
    // A cover that stays in sight (a sheet let down) keeps the focus the user gave it.
    const bool focusGone = !focus || (!_cover->isVisible() && holds(focus, {_cover}));
    if (focusGone && _returnFocus && _returnFocus->isVisible() && _returnFocus->isEnabled())
        _returnFocus->setFocus(Qt::OtherFocusReason);
    _returnFocus = nullptr;
}

void KeyboardCover::moveFocusIntoCover() {
    for (QWidget* widget = _cover->nextInFocusChain(); widget != _cover;
         widget = widget->nextInFocusChain())
        if (_cover->isAncestorOf(widget) && takesTabFocus(widget)) {
            widget->setFocus(Qt::OtherFocusReason);
            return;
        }
    _cover->setFocus(Qt::OtherFocusReason);
}

} // namespace velmar
