#pragma once

#include <QEvent>
#include <QHash>
#include <QObject>
#include <QWidget>

namespace velmar::test {

// Counts the paint events a widget and its children (those it has when counting starts) receive.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget& root) {
        root.installEventFilter(this);
        for (QWidget* child : root.findChildren<QWidget*>())
            child->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++painted[watched];
        return false;
    }

    int total() const {
        int sum = 0;
        for (int count : painted)
            sum += count;
        return sum;
    }

    QHash<QObject*, int> painted;
};

} // namespace velmar::test
