#pragma once

#include "platform/desktop_notifier.h"

#include <QString>

#include <functional>

namespace velmar {

// The notification after a trace file was saved: "<file name>  is saved", "do you want to open
// it?", with "open dir" (opens the file's folder) and "open File" (opens the file). `open` opens
// a path with the desktop's program for it (openWithShell by default). `onNotShown` runs when no
// notification service took it.
void addNotification(DesktopNotifier& notifier, const QString& filePath,
                     std::function<void(const QString& path)> open = {},
                     DesktopNotifier::NotShownHandler onNotShown = {});
// What the window shows when no notification does: "<file name>  is saved in <folder>".
QString savedInFolderText(const QString& filePath);

} // namespace velmar
