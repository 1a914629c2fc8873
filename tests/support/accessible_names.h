#pragma once

#include <QAccessible>
#include <QStringList>
#include <QWidget>

namespace velmar::test {

// The controls under `root` that the keyboard reaches (Tab or a click gives them the focus, and
// they do not hand it to another control) and that a screen reader would announce by their kind
// alone: their accessible name is empty. Each as its class and object name; hidden controls are
// left out.
inline QStringList controlsWithoutAName(const QWidget* root) {
    QStringList unnamed;
    for (QWidget* control : root->findChildren<QWidget*>()) {
        if (!control->isVisibleTo(root) || !(control->focusPolicy() & Qt::TabFocus) ||
            control->focusProxy())
            continue;
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
        if (!accessible || accessible->text(QAccessible::Name).trimmed().isEmpty())
            unnamed.append(QLatin1String(control->metaObject()->className()) + QLatin1Char(' ') +
                           control->objectName());
    }
    return unnamed;
}

} // namespace velmar::test
