#pragma once

#include <QEasingCurve>
#include <QList>
#include <QPointer>
#include <QWidget>

class QPropertyAnimation;

namespace velmar {

// A horizontally paged view: one page per child widget, each `viewportFraction()` of the view's
// width wide, the page in focus centred. Pages follow a drag of the pointer; the view reports the
// nearest whole page whenever it changes (during drags and animations alike) and leaves snapping
// to whoever listens, through animateToPage(). The position is kept in pages, so a resize keeps
// the view on its page.
class CardPageView : public QWidget {
    Q_OBJECT
    Q_PROPERTY(double position READ position WRITE setPosition)
public:
    explicit CardPageView(QWidget* parent = nullptr);

    // The pages; the view takes ownership. The position is kept when it is still in range.
    void setPages(const QList<QWidget*>& pages);
    int pageCount() const { return int(_pages.size()); }
    QWidget* page(int index) const { return _pages.value(index); }

    double viewportFraction() const;
    double pageWidth() const;
    // The position in pages: 1.5 is halfway between page 1 and page 2.
    double position() const { return _position; }
    void setPosition(double position);
    // The nearest whole page.
    int currentPage() const { return _currentPage; }

    // Starts an animation to `page`, ending any animation or drag that runs; returns its number,
    // which animationEnded() reports when it completes or is interrupted.
    int animateToPage(int page, int milliseconds, const QEasingCurve& curve);
    QPropertyAnimation* animation() const { return _animation; }
    bool isDragging() const { return _dragging; }

signals:
    void pageChanged(int page);
    void animationEnded(int number);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void placePages();
    void endAnimation();

    QList<QWidget*> _pages;
    double _position = 0;
    int _currentPage = 0;
    QPropertyAnimation* _animation;
    int _animationNumber = 0;
    bool _animationRunning = false;

    bool _pressed = false;
    bool _dragging = false;
    bool _dragHappened = false; // since the last press: its release is no tap
    double _pressX = 0;
    double _pressPosition = 0;
};

} // namespace velmar
