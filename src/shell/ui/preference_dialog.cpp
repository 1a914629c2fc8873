#include "shell/ui/preference_dialog.h"

#include "shell/ui/styled_scroll_view.h"

#include <QScrollArea>
#include <QVBoxLayout>

namespace velmar {

PreferenceDialog::PreferenceDialog(const QList<QWidget*>& children, QWidget* parent)
    : QDialog(parent) {
    auto* column = new QWidget;
    auto* columnLayout = new QVBoxLayout(column);
    for (QWidget* child : children)
        columnLayout->addWidget(child);
    columnLayout->addStretch();
    auto* layout = new QVBoxLayout(this);
    auto* view = new StyledScrollView(column, this);
    // Tab brings each of the dialog's controls into sight: the view is no stop of its own.
    view->scrollArea()->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(view);
}

} // namespace velmar
