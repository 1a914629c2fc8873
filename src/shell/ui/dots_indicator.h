#pragma once

#include <QWidget>

namespace velmar {

// A centred row of grey page dots for a paged view: the dot of the current page is 16 pixels
// across, far pages 8, and pages between grow and shrink as the view moves. Clicking a dot asks
// for its page; so do the arrow keys (the page before or after), Home and End, and a screen
// reader hears which page of how many is shown ("page 2 of 5", or another word for the pages).
class DotsIndicator : public QWidget {
    Q_OBJECT
public:
    explicit DotsIndicator(int itemCount, QWidget* parent = nullptr);

    // What a screen reader calls the pages: "icon page" makes "icon page 2 of 5".
    void setPageWord(const QString& word);

    int itemCount() const { return _itemCount; }
    double page() const { return _page; }
    // Diameter of dot index at the current page.
    double dotDiameter(int index) const;
    // The centre of dot index in the widget.
    QPointF dotCentre(int index) const;

    QSize sizeHint() const override;

public slots:
    // The paged view's current, possibly fractional, page.
    void setPage(double page);

signals:
    void pageSelected(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    double rowStart() const;
    int shownPage() const;
    void nameShownPage();

    int _itemCount;
    double _page = 0;
    QString _pageWord = QStringLiteral("page");
};

} // namespace velmar
