/*
 * Looks the tool up in the settings at each call, so a changed setting counts from the next call.
 */
#include "shell/firmware_signing_tool.h"

#include "shell/pref_service.h"

namespace velmar::firmware_signing_tool {

QString program() {
    const auto tool = PrefService::getString(QString::fromLatin1(FIRMWARE_SIGNING_TOOL));
    // A stored empty text counts as unset.
    return tool && !tool->isEmpty() ? *tool : QString::fromLatin1(FIRMWARE_SIGNING_TOOL_DEFAULT);
}

} // namespace velmar::firmware_signing_tool
