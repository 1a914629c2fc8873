#include "shell/ui/keyboard_focus_ring.h"

#include "shell/app_theme.h"

#include <QEvent>
#include <QFocusEvent>
#include <QPainter>
#include <QSplitter>
#include <QWidget>

namespace velmar {

// The ring around one control, a sibling over it that follows it and goes when it goes.
class FocusRingFrame : public QWidget {
public:
    FocusRingFrame() {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
    }

    QWidget* target() const { return _target; }

    void follow(QWidget* target) {
        leave();
        _target = target;
        _target->installEventFilter(this);
        // A control deleted with the ring still around it (a page built anew) takes the ring away.
        _targetGone = connect(_target, &QObject::destroyed, this, &QWidget::hide);
        place();
    }

    void leave() {
        if (_target)
            _target->removeEventFilter(this);
        disconnect(_targetGone);
        _target = nullptr;
        hide();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == _target) {
            switch (event->type()) {
            case QEvent::Move:
            case QEvent::Resize:
            case QEvent::Show:
            case QEvent::Hide:
            case QEvent::ParentChange:
            case QEvent::ZOrderChange:
                place();
                break;
            default:
                break;
            }
        }
        return QWidget::eventFilter(watched, event);
    }

    void paintEvent(QPaintEvent*) override {
        if (!_target)
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // In the colours of what it is drawn on: the control may have a palette of its own.
        painter.setPen(
            QPen(FocusMark::colour(parentWidget()->palette()), KeyboardFocusRing::WIDTH));
        const qreal inset = KeyboardFocusRing::WIDTH / 2.0;
        painter.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), 2, 2);
    }

private:
    // The widget the ring lies in: the control's parent, but past a splitter, which takes each
    // widget given to it for a pane of its own (the ring of a splitter's divider).
    static QWidget* hostOf(const QWidget* target) {
        QWidget* host = target->parentWidget();
        while (qobject_cast<QSplitter*>(host))
            host = host->parentWidget();
        return host;
    }

    // Just outside the control, over its siblings; on the control's own edge where the parent has
    // no room around it (a control that fills its parent), which would clip the ring away.
    void place() {
        QWidget* host = _target ? hostOf(_target) : nullptr;
        if (!host || _target->isWindow() || !_target->isVisible()) {
            hide();
            return;
        }
        if (parentWidget() != host)
            setParent(host);
        constexpr int outside = KeyboardFocusRing::WIDTH + 1;
        const QRect target(_target->mapTo(host, QPoint()), _target->size());
        const QRect around = target.adjusted(-outside, -outside, outside, outside);
        setGeometry(around.intersected(host->rect().united(target)));
        raise();
        show();
    }

    QPointer<QWidget> _target;
    QMetaObject::Connection _targetGone;
};

namespace {

// The dynamic property by which a control says that it marks its focus itself.
constexpr char OWN_MARK[] = "velmarOwnFocusMark";

bool fromTheKeyboard(Qt::FocusReason reason) {
    return reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
           reason == Qt::ShortcutFocusReason;
}

// The window's focus coming back to the marked control (after a menu, a dialog or another
// window) keeps its mark.
bool comingBack(Qt::FocusReason reason) {
    return reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason;
}

} // namespace

KeyboardFocusRing::KeyboardFocusRing(QObject* parent) : QObject(parent) {}

KeyboardFocusRing::~KeyboardFocusRing() {
    delete _ring;
}

QWidget* KeyboardFocusRing::markedWidget() const {
    return _ring && _ring->isVisible() ? _ring->target() : nullptr;
}

void KeyboardFocusRing::leaveToItsOwnMark(QWidget* control) {
    control->setProperty(OWN_MARK, true);
}

bool KeyboardFocusRing::marksItself(const QWidget* control) {
    return control->property(OWN_MARK).toBool();
}

bool KeyboardFocusRing::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        const bool passedOn = reason == Qt::OtherFocusReason && _markedGone;
        _markedGone = false;
        const bool marksItself = widget->property(OWN_MARK).toBool();
        if (!marksItself &&
            (fromTheKeyboard(reason) || (comingBack(reason) && widget == _lastMarked) || passedOn))
            mark(widget);
        else
            unmark();
    }
    return QObject::eventFilter(watched, event);
}

void KeyboardFocusRing::mark(QWidget* widget) {
    if (!_ring)
        _ring = new FocusRingFrame;
    _ring->follow(widget);
    _lastMarked = widget;
    disconnect(_markedGoneWatch);
    _markedGoneWatch = connect(widget, &QObject::destroyed, this, [this] { _markedGone = true; });
}

void KeyboardFocusRing::unmark() {
    if (_ring)
        _ring->leave();
    _lastMarked = nullptr;
    disconnect(_markedGoneWatch);
}

} // namespace velmar
