#pragma once

class QWidget;

namespace velmar {

// A view that holds more than it shows at once (a scroll view, a row of pages) and can bring a
// part of what it holds into sight. Whatever moves the focus from the keyboard asks the views
// that hold the control it came to (bringIntoSightInViews), so that a focused control is never
// out of sight.
class ShowsInSight {
public:
    // Brings `descendant`, which the view holds, into sight: whole, or from its top where it is
    // larger than the view.
    virtual void bringIntoSight(const QWidget* descendant) = 0;

    // Has each view of this kind that holds `widget` bring it into sight, the innermost first, so
    // that an outer view shows it where the inner ones moved it.
    static void bringIntoSightInViews(const QWidget* widget);

protected:
    ~ShowsInSight() = default;
};

} // namespace velmar
