#pragma once

#include <QWidget>

#include <chrono>
#include <functional>

class QPropertyAnimation;

namespace velmar {

// Opens a page over the whole of a host widget with a slow transition: the page fades in over
// one second. The page keeps covering the host as it is resized, and owns the keyboard while it
// is shown (KeyboardCover); closing it deletes it.
// growFrom() is the same route's transition for a page that shares a view's tag: the page grows
// out of that view.
class AppPageRoute {
public:
    static constexpr std::chrono::milliseconds transitionDuration{1000};

    // Builds the page as a child of the given parent.
    using Builder = std::function<QWidget*(QWidget* parent)>;

    explicit AppPageRoute(Builder builder) : _builder(std::move(builder)) {}

    // The page, shown over host; nullptr when the builder gives none.
    QWidget* push(QWidget* host) const;

    // Grows the shown page from area of origin (the view it shares its tag with; area in origin's
    // coordinates) to target, in one second. target is in the page's own terms: its parent's
    // coordinates, or the screen's for a window. The animation deletes itself at its end, when
    // the page has target.
    static QPropertyAnimation* growFrom(const QWidget* origin, const QRect& area, QWidget* page,
                                        const QRect& target);

private:
    Builder _builder;
};

} // namespace velmar
