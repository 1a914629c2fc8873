/*
 * Draws the icon as a square whose side glides to a new size. Each animation step stores the side,
 * has the layout ask sizeHint() again and repaints.
 */
#include "shell/ui/application_logo.h"

#include <QPainter>

namespace velmar {

ApplicationLogo::ApplicationLogo(QWidget* parent)
    : QWidget(parent), _icon(QStringLiteral(":/images/icon.png")), _resize(this) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    _resize.setDuration(resizeMs);
    _resize.setEasingCurve(QEasingCurve::InOutCubic);
    connect(&_resize, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        _currentSize = value.toInt();
        updateGeometry();
        update();
    });
}

void ApplicationLogo::setIconSize(int size) {
    if (size == _targetSize)
        return;
    _targetSize = size;
    _resize.stop();
    // Starts from the side drawn now, so a change midway does not jump: going from 48 to 96 and
    // sent back at 70, it runs from 70 to 48.
    _resize.setStartValue(_currentSize);
    _resize.setEndValue(size);
    _resize.start();
}

QSize ApplicationLogo::sizeHint() const {
    return {_currentSize, _currentSize};
}

void ApplicationLogo::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRect square((width() - _currentSize) / 2, (height() - _currentSize) / 2, _currentSize,
                       _currentSize);
    painter.drawPixmap(square, _icon); // stretched, like a fill box
}

} // namespace velmar
