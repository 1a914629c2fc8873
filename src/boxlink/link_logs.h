#pragma once

#include <QLoggingCategory>

// The log categories that several files of the link share, so that one rule
// ("velmar.wifi.debug=true") switches a whole feature.
namespace velmar {

Q_DECLARE_LOGGING_CATEGORY(wifiLog)
Q_DECLARE_LOGGING_CATEGORY(mqttLog)

} // namespace velmar
