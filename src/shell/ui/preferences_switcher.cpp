/*
 * Wraps one child widget edge to edge and lets any widget below find the wrapper by walking up its
 * parents.
 */
#include "shell/ui/preferences_switcher.h"

#include <QVBoxLayout>

namespace velmar {

PreferencesSwitcher::PreferencesSwitcher(std::unique_ptr<QWidget> child, QWidget* parent)
    : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // addWidget makes this widget the child's parent, so release() hands over ownership.
    layout->addWidget(child.release());
}

PreferencesSwitcher* PreferencesSwitcher::of(QWidget* context) {
    for (QWidget* widget = context; widget; widget = widget->parentWidget())
        if (auto* switcher = qobject_cast<PreferencesSwitcher*>(widget))
            return switcher;
    return nullptr;
}

} // namespace velmar
