/*
 * Watches for file dialogs being shown and gives their labels buddies and their lists sort keys.
 * The event filter hands a shown dialog to fit(), which marks it with a dynamic property so that
 * showing it again adds no second set of actions. Labels and drop-downs are looked up by object
 * name and passed over when absent.
 */
#include "shell/ui/file_dialog_keys.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QFileDialog>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QTreeView>

namespace velmar {

namespace {

constexpr auto FITTED = "velmarFileDialogKeys";

// The names of the dialog's parts, as Qt's own form names them.
void nameByLabel(QFileDialog* dialog, const char* label, const char* control) {
    auto* name = dialog->findChild<QLabel*>(QLatin1String(label));
    auto* box = dialog->findChild<QComboBox*>(QLatin1String(control));
    if (name && box && !name->buddy())
        name->setBuddy(box);
}

QAction* sortKey(QTreeView* view, const QKeySequence& key, const QString& text) {
    auto* action = new QAction(text, view);
    action->setShortcut(key);
    // The key acts only while the view itself has the focus; elsewhere F4 keeps its meaning, such
    // as opening a focused drop-down.
    action->setShortcutContext(Qt::WidgetShortcut);
    view->addAction(action);
    return action;
}

// The shown column after `column`, round to the first.
int nextShownColumn(const QHeaderView& header, int column) {
    const int count = header.count();
    // The last step comes back to `column` itself. With 4 columns and column 1 hidden, 0 leads to
    // 2, and 3 leads to (3 + 1) % 4 = 0. With no columns the loop is skipped, so nothing is
    // divided by zero.
    for (int step = 1; step <= count; ++step) {
        const int candidate = (column + step) % count;
        if (!header.isSectionHidden(candidate))
            return candidate;
    }
    return column;
}

void addSortKeys(QTreeView* view) {
    QHeaderView* header = view->header();
    QObject::connect(sortKey(view, QKeySequence(Qt::Key_F4), QStringLiteral("sort by next column")),
                     &QAction::triggered, view, [view, header] {
                         // The sorted column is read from the header at each key press, so a click
                         // on a title in between is taken into account.
                         view->sortByColumn(
                             nextShownColumn(*header, header->sortIndicatorSection()),
                             Qt::AscendingOrder);
                     });
    QObject::connect(
        sortKey(view, QKeySequence(Qt::SHIFT | Qt::Key_F4), QStringLiteral("reverse the order")),
        &QAction::triggered, view, [view, header] {
            view->sortByColumn(header->sortIndicatorSection(),
                               header->sortIndicatorOrder() == Qt::AscendingOrder
                                   ? Qt::DescendingOrder
                                   : Qt::AscendingOrder);
        });
}

} // namespace

void FileDialogKeys::fit(QFileDialog* dialog) {
    if (dialog->property(FITTED).toBool())
        return;
    dialog->setProperty(FITTED, true);
    nameByLabel(dialog, "lookInLabel", "lookInCombo");
    nameByLabel(dialog, "fileTypeLabel", "fileTypeCombo");
    for (QTreeView* view : dialog->findChildren<QTreeView*>())
        if (view->header()->sectionsClickable())
            addSortKeys(view);
}

bool FileDialogKeys::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show)
        if (auto* dialog = qobject_cast<QFileDialog*>(watched))
            fit(dialog);
    // The Show event is passed on, so the dialog still handles it.
    return QObject::eventFilter(watched, event);
}

} // namespace velmar
