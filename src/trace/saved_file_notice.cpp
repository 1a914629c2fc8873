/*
 * Tells the user that a trace file was saved, either as a desktop notification with two actions or
 * as one line of text naming the file and its folder. The choice made in the notification comes
 * back as a key, which decides the path given to `open`.
 */
#include "trace/saved_file_notice.h"

#include "platform/shell_open.h"

#include <QDir>
#include <QFileInfo>

namespace velmar {

namespace {

// Each string is both the action's key and its label, so changing the label changes the key
// compared below.
constexpr auto OPEN_DIR = "open dir";
constexpr auto OPEN_FILE = "open File";

} // namespace

void addNotification(DesktopNotifier& notifier, const QString& filePath,
                     std::function<void(const QString& path)> open,
                     DesktopNotifier::NotShownHandler onNotShown) {
    // Calling an empty std::function would throw.
    if (!open)
        open = [](const QString& path) { openWithShell(path); };
    const QFileInfo file(filePath);
    // The handler captures copies, so it does not depend on the caller's strings.
    notifier.show(
        file.fileName() + QStringLiteral("  is saved"), QStringLiteral("do you want to open it?"),
        {{QLatin1String(OPEN_DIR), QLatin1String(OPEN_DIR)},
         {QLatin1String(OPEN_FILE), QLatin1String(OPEN_FILE)}},
        [open, folder = file.absolutePath(), filePath](const QString& key) {
            if (key == QLatin1String(OPEN_DIR))
                open(folder);
            else if (key == QLatin1String(OPEN_FILE))
                open(filePath);
        },
        std::move(onNotShown));
}

QString savedInFolderText(const QString& filePath) {
    const QFileInfo file(filePath);
    return file.fileName() + QStringLiteral("  is saved in ") +
           QDir::toNativeSeparators(file.absolutePath());
}

} // namespace velmar
