#pragma once

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStringList>
#include <QTabBar>
#include <QTextEdit>
#include <QToolButton>
#include <QWidget>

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
// area are left out: the keys of what they scroll move them.
inline bool isMouseControl(const QWidget* widget) {
    if (qobject_cast<const QScrollBar*>(widget))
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

} // namespace keyboard_reach_detail

// What keeps the keyboard from the shown, enabled controls under `root`, as a list of problems
// (empty when none): a control that the mouse operates and Tab never reaches (a button inside a
// field, such as a field's show-password eye, counts unless its action has a shortcut); a Tab
// stop a screen reader cannot name, or names by its value alone (a drop-down or field with no
// label and no name); a scroll area that is a Tab stop of its own, around controls of its own.
inline QStringList keyboardReachProblems(const QWidget* root) {
    using namespace keyboard_reach_detail;
    QStringList problems;
    for (QWidget* control : root->findChildren<QWidget*>()) {
        if (!control->isVisibleTo(root) || !control->isEnabled() || control->focusProxy())
            continue;
        const bool tabStop = control->focusPolicy() & Qt::TabFocus;
        if (isMouseControl(control) && !tabStop) {
            const auto* field = qobject_cast<const QLineEdit*>(control->parentWidget());
            const auto* inField = qobject_cast<const QToolButton*>(control);
            const bool actionKeyed = field && inField && inField->defaultAction() &&
                                     !inField->defaultAction()->shortcut().isEmpty();
            if (!actionKeyed)
                problems.append(QStringLiteral("no Tab stop: ") + describe(control));
            continue;
        }
        if (!tabStop)
            continue;
        if (const auto* area = qobject_cast<const QAbstractScrollArea*>(control);
            area && !qobject_cast<const QAbstractItemView*>(control) &&
            !qobject_cast<const QTextEdit*>(control) &&
            !qobject_cast<const QPlainTextEdit*>(control)) {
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
