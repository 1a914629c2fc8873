#include "shell/ui/preference_row.h"

#include <QHBoxLayout>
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
}

QString PreferenceRow::title() const {
    return _title->text();
}

void PreferenceRow::setTrailing(QWidget* control) {
    // The control is what the keyboard reaches: a screen reader says the row's texts with it.
    control->setAccessibleName(title());
    if (_description)
        control->setAccessibleDescription(_description->text());
    _layout->addWidget(control);
}

void PreferenceRow::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit tapped();
}

} // namespace velmar
