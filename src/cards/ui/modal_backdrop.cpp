/*
 * Lays a fading veil over a dialog's parent window. One event filter serves two objects: the
 * window, whose resizes the veil follows, and the dialog, whose hiding removes it. The veil
 * belongs to the window, so it also goes when the window does.
 */
#include "cards/ui/modal_backdrop.h"

#include <QEvent>
#include <QPainter>
#include <QVariantAnimation>

namespace velmar {

// Returns null and adds no veil for a dialog without a parent. The caller need not keep or delete
// the result.
ModalBackdrop* ModalBackdrop::cover(QWidget* dialog) {
    QWidget* window = dialog->parentWidget() ? dialog->parentWidget()->window() : nullptr;
    if (!window)
        return nullptr;
    auto* backdrop = new ModalBackdrop(window);
    QObject::connect(dialog, &QObject::destroyed, backdrop, &QObject::deleteLater);
    dialog->installEventFilter(backdrop);
    return backdrop;
}

ModalBackdrop::ModalBackdrop(QWidget* window)
    : QWidget(window), _fade(new QVariantAnimation(this)) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setGeometry(window->rect());
    window->installEventFilter(this);
    _fade->setStartValue(0);
    _fade->setEndValue(ALPHA);
    _fade->setDuration(FADE_MS);
    connect(_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& alpha) {
        _alpha = alpha.toInt();
        update();
    });
    _fade->start();
    raise();
    show();
}

void ModalBackdrop::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), QColor(0, 0, 0, _alpha));
}

// Returning false lets both objects still handle their events. Deletion is deferred because the
// veil is still inside its own handler here; a second request, from the dialog's destruction, does
// no harm.
bool ModalBackdrop::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    else if (watched != parentWidget() && event->type() == QEvent::Hide)
        deleteLater();
    return false;
}

} // namespace velmar
