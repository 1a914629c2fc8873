#pragma once

#include "shell/ui/shows_in_sight.h"

#include <QEasingCurve>
#include <QList>
#include <QMap>
#include <QWidget>

#include <functional>

class QPropertyAnimation;

namespace velmar {

// A horizontally paged view, each page `viewportFraction()` of the view's width wide, the page in
// focus centred. Only the pages in sight, the first and the last have widgets: the view asks its
// page factory for a page as it comes into sight and deletes it once it is out of sight, so that
// a view of thousands of pages holds a few widgets. Pages follow a drag of the pointer; the view
// reports the nearest whole page whenever it changes (during drags and animations alike) and
// leaves snapping to whoever listens, through animateToPage(). The position is kept in pages, so
// a resize keeps the view on its page. In the Tab order the pages that have widgets (a page that
// takes the focus itself, or its controls) stand in page order at the view's place, so that Tab
// comes into the row at its first page and Shift+Tab at its last; a control of a page not wholly
// in sight that the keyboard focuses brings its page to the middle (bringIntoSight), as a drag to
// it would, and with it the neighbour that Tab or Shift+Tab comes to next.
class CardPageView : public QWidget, public ShowsInSight {
    Q_OBJECT
    Q_PROPERTY(double position READ position WRITE setPosition)
public:
    // Makes the widget of page `index`; the view takes ownership.
    using PageFactory = std::function<QWidget*(int index)>;
    // Has `page`, a widget the factory made, show page `index` from now on.
    using PageRecycler = std::function<void(QWidget* page, int index)>;

    explicit CardPageView(QWidget* parent = nullptr);

    // `count` pages made by `factory`; the pages made before are deleted. The position is kept
    // when it is still in range.
    void setPages(int count, PageFactory factory);
    // With a recycler the widget of a page that leaves sight shows the page that comes into it,
    // rather than being deleted while another is made: a row moved by a page, by Tab say, makes
    // and deletes no widget (each of which a screen reader would be told of), and the page of the
    // focus or of a press keeps its widget until it is out of sight.
    void setPageRecycler(PageRecycler recycler) { _recycler = std::move(recycler); }
    int pageCount() const { return _pageCount; }
    // The widget of page `index` while it has one (in sight, the first or the last page, or held
    // by a press), else nullptr.
    QWidget* page(int index) const { return _pages.value(index); }
    // The widgets of the pages that have one, by page.
    QList<QWidget*> pagesWithWidgets() const { return _pages.values(); }
    // The widgets of the pages at least partly in sight, by page.
    QList<QWidget*> pagesInSight() const;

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

    void bringIntoSight(const QWidget* descendant) override;

signals:
    void pageChanged(int page);
    void animationEnded(int number);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void placePages();
    void releasePage(int index);
    // Moves the controls of a page just made from the end of the window's focus chain to their
    // place: after those of the nearest page before it in sight, else before those of the others.
    void placeInFocusChain(int index);
    bool isInSight(QWidget* page) const;
    void endAnimation();

    int _pageCount = 0;
    PageFactory _factory;
    PageRecycler _recycler;
    // Widgets of pages gone out of sight that wait, hidden, to show another page.
    static constexpr int MAX_SPARE_PAGES = 2;
    QList<QWidget*> _spare;
    QMap<int, QWidget*> _pages;
    QWidget* _pressedPage = nullptr; // kept while it takes the pointer, also out of sight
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
