#pragma once

#include <QWidget>

namespace velmar {

// The splash screen shown while the start-up sequence runs: a progress indicator, the
// application icon, the title and the version.
class SplashBuild : public QWidget {
    Q_OBJECT
public:
    explicit SplashBuild(QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;
};

// Asks "Do you want to close?"; true when the user answers "Yes".
bool confirmClose(QWidget* parent);

} // namespace velmar
