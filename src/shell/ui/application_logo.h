#pragma once

#include <QPixmap>
#include <QVariantAnimation>
#include <QWidget>

namespace velmar {

// The application icon ("images/icon.png") stretched to the icon size, which animates to a new
// size over 750 ms: the icon of the about dialog.
class ApplicationLogo : public QWidget {
    Q_OBJECT
public:
    static constexpr int defaultIconSize = 48;
    static constexpr int resizeMs = 750;

    explicit ApplicationLogo(QWidget* parent = nullptr);

    // The size the icon is on its way to.
    int iconSize() const { return _targetSize; }
    // The size drawn now.
    int currentSize() const { return _currentSize; }
    void setIconSize(int size);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap _icon;
    QVariantAnimation _resize; // a child, so that tests can set its time
    int _targetSize = defaultIconSize;
    int _currentSize = defaultIconSize;
};

} // namespace velmar
