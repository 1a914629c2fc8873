#pragma once

#include <QWidget>

#include <chrono>
#include <functional>

namespace velmar {

// Opens a page over the whole of a host widget with a slow transition: the page fades in over
// one second. The page keeps covering the host as it is resized; closing it deletes it.
class AppPageRoute {
public:
    static constexpr std::chrono::milliseconds transitionDuration{1000};

    // Builds the page as a child of the given parent.
    using Builder = std::function<QWidget*(QWidget* parent)>;

    explicit AppPageRoute(Builder builder) : _builder(std::move(builder)) {}

    // The page, shown over host; nullptr when the builder gives none.
    QWidget* push(QWidget* host) const;

private:
    Builder _builder;
};

} // namespace velmar
