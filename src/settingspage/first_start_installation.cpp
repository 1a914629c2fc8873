#include "settingspage/first_start_installation.h"

#include "settingspage/tool_settings.h"
#include "shell/application_version.h"
#include "shell/pref_service.h"

#include <QFileInfo>
#include <QStandardPaths>

namespace velmar {

namespace {

QString versionKey() {
    return QString::fromLatin1(FirstStartInstallation::SW_VERSION_STR);
}

bool isFound(const QString& program) {
    if (program.contains(u'/'))
        return QFileInfo(program).isExecutable();
    return !QStandardPaths::findExecutable(program).isEmpty();
}

} // namespace

bool FirstStartInstallation::isDue() {
    const QString installed = PrefService::getString(versionKey()).value_or(QString());
    const QString running = QString::fromLatin1(APPLICATION_VERSION);
    return !application_version::parse(installed) ||
           application_version::isNewer(running, installed);
}

QStringList FirstStartInstallation::saveJsonfile() {
    if (!isDue())
        return {};
    QStringList missing;
    for (const QString& program : {ToolSettings::converterProgram(), ToolSettings::signingTool(),
                                   ToolSettings::seedKeyProgram()})
        if (!isFound(program))
            missing.append(program);
    PrefService::setString(versionKey(), QString::fromLatin1(APPLICATION_VERSION));
    return missing;
}

} // namespace velmar
