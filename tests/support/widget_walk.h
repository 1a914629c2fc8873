#pragma once

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <vector>

namespace velmar::test {

// A walk over every widget of the application, as a theme or style change makes one: the list of
// all widgets is taken first, then each gets an event. `duringWalk` runs as the walk begins, as a
// handler of the first widget's event would (a resize that a new style starts, say). Returns the
// class and object names of the listed widgets that `duringWalk` deleted: the walk would send them
// its event in freed memory. The walk then goes on over the widgets that are left.
inline QStringList widgetsDeletedDuringAWalk(const std::function<void()>& duringWalk) {
    const QWidgetList all = QApplication::allWidgets();
    std::vector<QPointer<QWidget>> walk(all.cbegin(), all.cend());
    QStringList names;
    for (const QWidget* widget : all)
        names.append(QLatin1String(widget->metaObject()->className()) + QLatin1Char(' ') +
                     widget->objectName());
    duringWalk();
    QStringList deleted;
    for (std::size_t i = 0; i < walk.size(); ++i) {
        if (!walk[i]) {
            deleted.append(names.at(qsizetype(i)));
            continue;
        }
        QEvent change(QEvent::StyleChange);
        QCoreApplication::sendEvent(walk[i], &change);
    }
    return deleted;
}

} // namespace velmar::test
