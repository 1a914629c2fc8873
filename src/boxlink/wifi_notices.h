#pragma once

#include <QString>

namespace velmar {

// The messages the Wi-Fi dialogs show over the main window: the 3 s toast and the error snack
// bar at the top of the window. The main page implements it; tests record the texts.
class WifiNotices {
public:
    virtual ~WifiNotices() = default;
    virtual void showToast(const QString& text) = 0;
    virtual void showErrorSnackBar(const QString& text) = 0;
};

} // namespace velmar
