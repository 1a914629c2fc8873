/*
 * Adds an action to a line edit that focuses it and selects its text.
 */
#include "shell/ui/field_find_action.h"

#include <QAction>
#include <QKeySequence>
#include <QLineEdit>

namespace velmar {

QAction* addFindAction(QLineEdit* field, const QIcon& icon) {
    QAction* find = field->addAction(icon, QLineEdit::LeadingPosition);
    find->setObjectName(QStringLiteral("findAction"));
    find->setText(QStringLiteral("find"));
    find->setShortcut(QKeySequence::Find);
    find->setShortcutContext(Qt::WindowShortcut);
    // The field is also the connection's context object, so the captured pointer is not used after
    // the field is destroyed.
    QObject::connect(find, &QAction::triggered, field, [field] {
        field->setFocus(Qt::ShortcutFocusReason);
        field->selectAll();
    });
    return find;
}

} // namespace velmar
