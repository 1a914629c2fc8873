#pragma once

#include <QDialog>

namespace velmar {

// The about dialog: the application logo, the name, "V" and the version, and "View licenses",
// which lists the licence registry's entries.
class ApplicationAboutDialog : public QDialog {
    Q_OBJECT
public:
    ApplicationAboutDialog(const QString& version, QWidget* parent = nullptr);

    // The licence page, with every registered licence text.
    static QDialog* licencePage(QWidget* parent);
};

} // namespace velmar
