#pragma once

#include <QLabel>

namespace velmar {

// A section title of the settings page: the title in the given font, 10 pixels in from the left
// and 20 below what is above it.
class PreferenceTitle : public QLabel {
    Q_OBJECT
public:
    PreferenceTitle(const QString& title, const QFont& style, QWidget* parent = nullptr);
};

} // namespace velmar
