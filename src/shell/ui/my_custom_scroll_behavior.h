#pragma once

class QAbstractScrollArea;

namespace velmar {

// Lets the content of a scroll area be dragged with the mouse as with a finger (touch input
// reaches it as mouse drags too), with the platform's kinetic scrolling.
class MyCustomScrollBehavior {
public:
    static void apply(QAbstractScrollArea* area);
};

} // namespace velmar
