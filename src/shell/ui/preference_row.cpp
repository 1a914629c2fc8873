#include "shell/ui/preference_row.h"

#include "shell/ui/accessible_control.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace velmar {

PreferenceRow::PreferenceRow(const QString& title, const QString& desc, QWidget* parent)
    : QWidget(parent), _title(new QLabel(title, this)), _layout(new QHBoxLayout(this)) {
    auto* texts = new QVBoxLayout;
    texts->addWidget(_title);
    if (!desc.isEmpty()) {
        _description = new QLabel(desc, this);
        _description->setObjectName(QStringLiteral("desc"));
        _description->setWordWrap(true);
        _description->setForegroundRole(QPalette::PlaceholderText); // the theme's greyWeak
        texts->addWidget(_description);
    }
    _layout->setContentsMargins(16, 8, 16, 8);
    _layout->addLayout(texts, 1);
    // The row is the control until it is given one.
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(title);
    setAccessibleDescription(desc);
    AccessibleControl::describe(this, QAccessible::Button, AccessibleControl::Actions::Press);
}

QString PreferenceRow::title() const {
    return _title->text();
}

void PreferenceRow::setTrailing(QWidget* control) {
    // The control is what the keyboard reaches: a screen reader says the row's texts with it (a
    // drop-down, which says its value, with the title as its label).
    control->setAccessibleName(title());
    _title->setBuddy(control);
    if (_description)
        control->setAccessibleDescription(_description->text());
    _layout->addWidget(control);
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName(QString());
    setAccessibleDescription(QString());
    AccessibleControl::describe(this, QAccessible::Grouping);
}

void PreferenceRow::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit tapped();
}

void PreferenceRow::keyPressEvent(QKeyEvent* event) {
    const bool tap = event->key() == Qt::Key_Space || event->key() == Qt::Key_Return ||
                     event->key() == Qt::Key_Enter;
    if (!tap || focusPolicy() == Qt::NoFocus ||
        (event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    if (!event->isAutoRepeat())
        emit tapped();
}

} // namespace velmar
