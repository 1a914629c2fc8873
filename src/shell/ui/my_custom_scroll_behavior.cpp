#include "shell/ui/my_custom_scroll_behavior.h"

#include <QAbstractScrollArea>
#include <QScroller>

namespace velmar {

void MyCustomScrollBehavior::apply(QAbstractScrollArea* area) {
    // Touch events that no widget takes arrive as mouse events, so one gesture serves both.
    QScroller::grabGesture(area->viewport(), QScroller::LeftMouseButtonGesture);
}

} // namespace velmar
