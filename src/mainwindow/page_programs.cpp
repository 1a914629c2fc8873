/*
 * Finds the visualiser and the help page through the settings, checks them and passes them to a
 * starter or opener that the caller can replace. Nothing is cached, so a changed setting counts at
 * the next call. openHelp opens only what helpAddress accepts, while the failure text shows the
 * raw setting, so the user sees what was refused.
 */
#include "mainwindow/page_programs.h"

#include "shell/pref_key.h"
#include "shell/pref_service.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QtDebug>

namespace velmar::PagePrograms {

bool startDetached(const QString& program, const QStringList& arguments) {
    return QProcess::startDetached(program, arguments);
}

bool openInBrowser(const QUrl& address) {
    return QDesktopServices::openUrl(address);
}

QString visualizerProgram(const QString& applicationDir) {
    const QString configured = PrefService::getString(key(VISUALIZER_PROGRAM)).value_or(QString());
    // Trimmed for the test only: a setting of mere spaces falls back to the default, any other is
    // returned unchanged.
    if (!configured.trimmed().isEmpty())
        return configured;
    return QDir(applicationDir).filePath(key(VISUALIZER_NAME));
}

bool startVisualizer(const QString& applicationDir, const ProgramStarter& start) {
    const QFileInfo program(visualizerProgram(applicationDir));
    if (!program.isFile() || !program.isExecutable())
        return false;
    // The absolute path keeps the starter from searching PATH for a bare name.
    return start(program.absoluteFilePath(), {});
}

std::optional<QUrl> helpAddress() {
    const QString text = helpAddressText().trimmed();
    const QUrl address(text, QUrl::StrictMode);
    const QString scheme = address.scheme().toLower();
    if (!address.isValid() || (scheme != u"http" && scheme != u"https") || address.host().isEmpty())
        return std::nullopt;
    return address;
}

QString helpAddressText() {
    // The default replaces only a missing value: a stored empty text stays empty, and helpAddress
    // then returns nullopt.
    return PrefService::getString(key(HELP_ADDRESS)).value_or(key(DEFAULT_HELP_ADDRESS));
}

QString helpFailureText() {
    return QStringLiteral("Could not launch ") + helpAddressText();
}

bool openHelp(const AddressOpener& open) {
    const std::optional<QUrl> address = helpAddress();
    if (address && open(*address))
        return true;
    qWarning().noquote() << helpFailureText();
    return false;
}

QString workFolderFailureText(const QString& folder) {
    return QStringLiteral("No file manager could open the work folder ") + folder;
}

} // namespace velmar::PagePrograms
