#pragma once

#include "boxlink/wifi_notices.h"

#include <QStringList>

namespace velmar::test {

// Keeps the texts the Wi-Fi dialogs show.
class RecordingWifiNotices : public WifiNotices {
public:
    void showToast(const QString& text) override { toasts += text; }
    void showErrorSnackBar(const QString& text) override { snackBars += text; }

    QStringList toasts;
    QStringList snackBars;
};

} // namespace velmar::test
