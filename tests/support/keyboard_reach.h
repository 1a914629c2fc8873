#pragma once

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStringList>
#include <QTabBar>
#include <QTextEdit>
#include <QToolButton>
#include <QWidget>

#include <algorithm>

namespace velmar::test {

namespace keyboard_reach_detail {

inline QString describe(const QWidget* widget) {
    QString text = QLatin1String(widget->metaObject()->className());
    if (!widget->objectName().isEmpty())
        text += QLatin1Char(' ') + widget->objectName();
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget);
        button && !button->text().isEmpty())
        text += QStringLiteral(" \"") + button->text() + QLatin1Char('"');
    return text;
}

// Controls whose value a screen reader says as their name unless a label or a name says what
// they are.
inline bool showsAValue(const QWidget* widget) {
    return qobject_cast<const QComboBox*>(widget) || qobject_cast<const QLineEdit*>(widget) ||
           qobject_cast<const QAbstractSpinBox*>(widget);
}

// What the mouse operates: buttons, fields, lists, sliders, tabs. The scroll bars of a scroll
// area are left out: the keys of what they scroll move them; and so is what lets the mouse through
// (a display that only looks like a control).
inline bool isMouseControl(const QWidget* widget) {
    if (qobject_cast<const QScrollBar*>(widget) ||
        widget->testAttribute(Qt::WA_TransparentForMouseEvents))
        return false;
    if (const auto* edit = qobject_cast<const QTextEdit*>(widget))
        return !edit->isReadOnly();
    if (const auto* edit = qobject_cast<const QPlainTextEdit*>(widget))
        return !edit->isReadOnly();
    return qobject_cast<const QAbstractButton*>(widget) || qobject_cast<const QComboBox*>(widget) ||
           qobject_cast<const QLineEdit*>(widget) ||
           qobject_cast<const QAbstractSpinBox*>(widget) ||
           qobject_cast<const QAbstractSlider*>(widget) ||
           qobject_cast<const QAbstractItemView*>(widget) || qobject_cast<const QTabBar*>(widget);
}

// A control that the keyboard operates through an action with a key, in place of a Tab stop: a
// button inside a field, which does its field's action; the column titles of a view, which sort
// it by the view's keys.
inline bool keyedByAction(const QWidget* control) {
    const auto hasKey = [](const QList<QAction*>& actions) {
        return std::any_of(actions.begin(), actions.end(),
                           [](const QAction* action) { return !action->shortcut().isEmpty(); });
    };
    if (const auto* inField = qobject_cast<const QToolButton*>(control);
        inField && qobject_cast<const QLineEdit*>(control->parentWidget()))
        return inField->defaultAction() && !inField->defaultAction()->shortcut().isEmpty();
    if (qobject_cast<const QHeaderView*>(control) && control->parentWidget())
        return hasKey(control->parentWidget()->actions());
    return false;
}

// Whether `area` holds controls of its own that the keyboard reaches.
inline bool holdsStops(const QAbstractScrollArea* area) {
    const QList<QWidget*> inside = area->viewport()->findChildren<QWidget*>();
    return std::any_of(inside.begin(), inside.end(),
                       [](const QWidget* child) { return child->focusPolicy() & Qt::TabFocus; });
}

} // namespace keyboard_reach_detail

// What keeps the keyboard from the shown, enabled controls under `root`, as a list of problems
// (empty when none): a control that the mouse operates and Tab never reaches (a button inside a
// field, such as a field's show-password eye, counts unless its action has a shortcut, a view's
// column titles unless the view has an action with one); a Tab stop a screen reader cannot name,
// or names by its value alone (a drop-down or field with no label and no name); a scroll area
// that is a Tab stop of its own around controls of its own, with no name that says why (a pane
// named for a screen reader is a stop where the keys scroll what lies between its controls).
inline QStringList keyboardReachProblems(const QWidget* root) {
    using namespace keyboard_reach_detail;
    QStringList problems;
    for (QWidget* control : root->findChildren<QWidget*>()) {
        if (!control->isVisibleTo(root) || !control->isEnabled() || control->focusProxy())
            continue;
        const bool tabStop = control->focusPolicy() & Qt::TabFocus;
        if (isMouseControl(control) && !tabStop) {
            if (!keyedByAction(control))
                problems.append(QStringLiteral("no Tab stop: ") + describe(control));
            continue;
        }
        if (!tabStop)
            continue;
        if (const auto* area = qobject_cast<const QAbstractScrollArea*>(control);
            area && !qobject_cast<const QAbstractItemView*>(control) &&
            !qobject_cast<const QTextEdit*>(control) &&
            !qobject_cast<const QPlainTextEdit*>(control) && holdsStops(area) &&
            area->accessibleName().isEmpty()) {
            problems.append(QStringLiteral("scroll area as a stop: ") + describe(control));
            continue;
        }
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
        const QString name = accessible ? accessible->text(QAccessible::Name).trimmed() : QString();
        if (name.isEmpty()) {
            problems.append(QStringLiteral("no name: ") + describe(control));
            continue;
        }
        if (showsAValue(control) && control->accessibleName().isEmpty() &&
            accessible->relations(QAccessible::Label).isEmpty())
            problems.append(QStringLiteral("named by its value only: ") + describe(control) +
                            QStringLiteral(" \"") + name + QLatin1Char('"'));
    }
    return problems;
}

} // namespace velmar::test
