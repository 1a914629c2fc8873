#include "shell/ui/preference_dialog.h"

#include "shell/ui/styled_scroll_view.h"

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
    layout->addWidget(new StyledScrollView(column, this));
}

} // namespace velmar
