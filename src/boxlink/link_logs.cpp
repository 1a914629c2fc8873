/*
 * Defines the logging categories that the link's sources share.
 */
#include "boxlink/link_logs.h"

namespace velmar {

Q_LOGGING_CATEGORY(wifiLog, "velmar.wifi")
Q_LOGGING_CATEGORY(mqttLog, "velmar.mqtt")

} // namespace velmar
