/*
 * Gives the label its font and its left and top margins; right and bottom stay 0.
 */
#include "shell/ui/preference_title.h"

namespace velmar {

PreferenceTitle::PreferenceTitle(const QString& title, const QFont& style, QWidget* parent)
    : QLabel(title, parent) {
    setFont(style);
    setContentsMargins(10, 20, 0, 0);
}

} // namespace velmar
