/*
 * Compares the recorded version with the running one and, when the check is due, looks up each
 * configured program and gathers the titles of those not found.
 */
#include "settingspage/first_start_installation.h"

#include "settingspage/tool_settings.h"
#include "shell/application_version.h"
#include "shell/pref_service.h"
#include "shell/seed_key_program.h"

#include <QFileInfo>
#include <QStandardPaths>

namespace velmar {

namespace {

QString versionKey() {
    return QString::fromLatin1(FirstStartInstallation::SW_VERSION_STR);
}

// A program with a slash is taken as a path and must be executable; a bare name is searched for in
// PATH.
bool isFound(const QString& program) {
    if (program.contains(u'/'))
        return QFileInfo(program).isExecutable();
    return !QStandardPaths::findExecutable(program).isEmpty();
}

} // namespace

bool FirstStartInstallation::isDue() {
    const QString installed = PrefService::getString(versionKey()).value_or(QString());
    const QString running = QString::fromLatin1(APPLICATION_VERSION);
    // The parse comes first, so isNewer() is asked only about a readable stored version.
    return !application_version::parse(installed) ||
           application_version::isNewer(running, installed);
}

QStringList FirstStartInstallation::saveJsonfile() {
    if (!isDue())
        return {};
    const struct {
        const char* title;
        QString program;
    } tools[] = {
        {ToolSettings::CONVERTER_PROGRAM_TITLE, ToolSettings::converterProgram()},
        {ToolSettings::SIGNING_TOOL_TITLE, ToolSettings::signingTool()},
        {seed_key_program::SEED_KEY_PROGRAM_TITLE, ToolSettings::seedKeyProgram()},
    };
    QStringList missing;
    for (const auto& tool : tools)
        if (!isFound(tool.program))
            missing.append(QLatin1String(tool.title));
    // Recorded even when programs are missing, so they are reported once per version and not at
    // every start.
    PrefService::setString(versionKey(), QString::fromLatin1(APPLICATION_VERSION));
    return missing;
}

} // namespace velmar
