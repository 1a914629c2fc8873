#pragma once

#include "settingspage/settings_page_keys.h"

#include <QStringList>

namespace velmar {

// The first start of a version (saveJsonfile): runs once per version, recorded in swVersionStr
// and compared by number, part by part (1.4.3 is older than 1.4.23). The application ships no
// external program and no signing key: the converter and the signing tool come from the system
// (canmatrix-utils, esptool), the seed/key program from the user, who also installs the keys on
// the settings page. So the installation checks that the three programs can be found and reports
// those that cannot.
class FirstStartInstallation {
public:
    static constexpr auto SW_VERSION_STR = settings_page_keys::SW_VERSION_STR;

    // True when swVersionStr is absent, unreadable or an older version than the running one.
    static bool isDue();

    // When due: records the running version and returns the titles of the settings whose program
    // is not found, which tell the user what to fill in where a default path would not. Empty
    // when not due or when everything is in place.
    static QStringList saveJsonfile();
};

} // namespace velmar
