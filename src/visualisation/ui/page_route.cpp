/*
 * Opens a dialog over another widget's window without blocking the caller, dims that window with a
 * child widget until the dialog finishes, and can animate the dialog's opacity.
 */
#include "visualisation/ui/page_route.h"

#include <QDialog>
#include <QPainter>
#include <QPointer>
#include <QPropertyAnimation>

namespace velmar {

namespace {

// Darkens the window behind an open page.
class Backdrop : public QWidget {
public:
    explicit Backdrop(QWidget* window) : QWidget(window) {
        setGeometry(window->rect());
        // A child added to a window that is already visible stays hidden until it is shown.
        show();
        raise();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter(this).fillRect(rect(), QColor(0, 0, 0, int(0.38 * 255)));
    }
};

} // namespace

void pushPageRoute(QDialog* page, QWidget* over, int transitionMs) {
    QWidget* window = over ? over->window() : nullptr;
    page->setAttribute(Qt::WA_DeleteOnClose);
    if (window) {
        auto* backdrop = new Backdrop(window);
        QObject::connect(page, &QDialog::finished, backdrop, &QObject::deleteLater);
        // Both geometries are in screen coordinates: an 800 x 600 window gets a page of 760 x 560.
        page->setGeometry(window->geometry().adjusted(20, 20, -20, -20));
    }
    if (transitionMs > 0) {
        auto* fade = new QPropertyAnimation(page, "windowOpacity", page);
        fade->setDuration(transitionMs);
        fade->setStartValue(0.0);
        fade->setEndValue(1.0);
        // Started before open(), so the page first appears at opacity 0 and does not flash.
        fade->start(QAbstractAnimation::DeleteWhenStopped);
    }
    page->open();
}

} // namespace velmar
