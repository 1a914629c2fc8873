#include "shell/ui/accessible_control.h"

#include <QAbstractButton>
#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>

namespace velmar {

namespace {

// The dynamic properties that carry what describe() was told.
constexpr char ROLE[] = "velmarAccessibleRole";
constexpr char ACTIONS[] = "velmarAccessibleActions";

// Reads the role and the actions from the widget each time, so that a widget told anew (a settings
// row given a control of its own) keeps its interface.
class ControlInterface : public QAccessibleWidget {
public:
    explicit ControlInterface(QWidget* widget) : QAccessibleWidget(widget) {}

    QAccessible::Role role() const override {
        return QAccessible::Role(widget()->property(ROLE).toInt());
    }

    QString text(QAccessible::Text kind) const override {
        QString text = QAccessibleWidget::text(kind);
        if (kind == QAccessible::Name && text.isEmpty())
            if (const auto* button = qobject_cast<const QAbstractButton*>(widget()))
                text = button->text().remove(QLatin1Char('&'));
        return text;
    }

    QStringList actionNames() const override {
        const auto actions = AccessibleControl::Actions(widget()->property(ACTIONS).toInt());
        QStringList names;
        if (widget()->isEnabled() && actions != AccessibleControl::Actions::None) {
            names.append(pressAction());
            if (actions == AccessibleControl::Actions::PressAndMenu)
                names.append(showMenuAction());
        }
        return names + QAccessibleWidget::actionNames();
    }

    void doAction(const QString& action) override {
        if (!widget()->isEnabled() || !actionNames().contains(action)) {
            QAccessibleWidget::doAction(action);
            return;
        }
        if (action == pressAction()) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier,
                              QStringLiteral(" "));
            QCoreApplication::sendEvent(widget(), &press);
            QCoreApplication::sendEvent(widget(), &release);
        } else if (action == showMenuAction()) {
            const QPoint middle = widget()->rect().center();
            QContextMenuEvent menu(QContextMenuEvent::Keyboard, middle,
                                   widget()->mapToGlobal(middle));
            QCoreApplication::sendEvent(widget(), &menu);
        } else {
            QAccessibleWidget::doAction(action);
        }
    }
};

QAccessibleInterface* controlInterface(const QString&, QObject* object) {
    if (!object || !object->isWidgetType() || !object->property(ROLE).isValid())
        return nullptr;
    return new ControlInterface(static_cast<QWidget*>(object));
}

} // namespace

void AccessibleControl::describe(QWidget* widget, QAccessible::Role role, Actions actions) {
    static const bool installed = [] {
        QAccessible::installFactory(controlInterface);
        return true;
    }();
    Q_UNUSED(installed);
    widget->setProperty(ROLE, int(role));
    widget->setProperty(ACTIONS, int(actions));
    // Qt may have made the widget's interface already: a change of its name or of its children's
    // texts makes one. The interface Qt made goes, and the next question gets this one.
    QAccessibleInterface* made = QAccessible::queryAccessibleInterface(widget);
    if (made && !dynamic_cast<ControlInterface*>(made))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}

} // namespace velmar
