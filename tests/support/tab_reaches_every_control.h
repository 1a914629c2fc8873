#pragma once

#include <QGuiApplication>
#include <QStyleHints>

namespace velmar::test {

// Tab reaches buttons too, as on the desktops the program runs on, for as long as it stands; the
// behaviour before comes back however the test ends.
class TabReachesEveryControl {
public:
    TabReachesEveryControl() : _before(QGuiApplication::styleHints()->tabFocusBehavior()) {
        QGuiApplication::styleHints()->setTabFocusBehavior(Qt::TabFocusAllControls);
    }
    ~TabReachesEveryControl() { QGuiApplication::styleHints()->setTabFocusBehavior(_before); }
    TabReachesEveryControl(const TabReachesEveryControl&) = delete;
    TabReachesEveryControl& operator=(const TabReachesEveryControl&) = delete;

private:
    const Qt::TabFocusBehavior _before;
};

} // namespace velmar::test
