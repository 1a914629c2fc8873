#pragma once

#include <QWidget>

class QLabel;
class QSlider;
class QToolButton;

namespace velmar {

class SignalIconPages;

// The header above the signal icons (wrapContent): "Signal Groups" with the page number, and the
// zoom controls: the left arrow shows two icons fewer per page, the right arrow two more, the
// slider between them shows the count and sets it in steps of two when dragged.
class SignalGroupHeader : public QWidget {
    Q_OBJECT
public:
    explicit SignalGroupHeader(SignalIconPages& pages, QWidget* parent = nullptr);

    QString title() const;
    QToolButton* zoomOutButton() const { return _zoomOut; }
    QToolButton* zoomInButton() const { return _zoomIn; }
    QSlider* slider() const { return _slider; }

private:
    void follow();
    void setCount(int count);

    SignalIconPages& _pages;
    QLabel* _title = nullptr;
    QToolButton* _zoomOut = nullptr;
    QSlider* _slider = nullptr;
    QToolButton* _zoomIn = nullptr;
};

} // namespace velmar
