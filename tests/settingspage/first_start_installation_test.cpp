/*
 * Checks when the installation step of a new version is due and which external programs it reports
 * as missing. The version last installed is kept in the settings; saveJsonfile() writes it, and
 * isDue() compares it with the program's own. Both tests work on temporary settings.
 */
#include "settingspage/first_start_installation.h"

#include "settingspage/tool_settings.h"
#include "shell/pref_service.h"
#include "support/temporary_settings.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace velmar {
namespace {

TEST(FirstStartInstallationTest, RunsOncePerVersionComparedByNumber) {
    test::TemporarySettings settings;
    const QString key = QString::fromLatin1(FirstStartInstallation::SW_VERSION_STR);
    EXPECT_TRUE(FirstStartInstallation::isDue()) << "absent";
    // The program's version here is 1.4.23. Compared as text, 1.4.3 would count as newer and
    // 1.4.100 as older; by number 3 is below 23 and 100 above it. A text that is no version counts
    // as due.
    const struct {
        const char* installed;
        bool due;
    } cases[] = {{"1.4.22", true},  {"1.3.99", true}, {"1.4.3", true},   {"garbage", true},
                 {"1.4.23", false}, {"1.5.0", false}, {"1.4.100", false}};
    for (const auto& c : cases) {
        PrefService::setString(key, QString::fromLatin1(c.installed));
        EXPECT_EQ(FirstStartInstallation::isDue(), c.due) << c.installed;
    }
}

TEST(FirstStartInstallationTest, ReportsTheExternalProgramsThatCannotBeFound) {
    test::TemporarySettings settings;
    ASSERT_EQ(ToolSettings::applyConverterProgram(QStringLiteral("sh")), std::nullopt);
    // No error comes back although the file does not exist: the path is taken as given, and its
    // absence is reported later by saveJsonfile().
    ASSERT_EQ(ToolSettings::applySigningTool(QStringLiteral("/nonexistent/espsecure")),
              std::nullopt);
    // Named by the settings to fill in; nothing installs the default seed/key program.
    EXPECT_EQ(FirstStartInstallation::saveJsonfile(),
              (QStringList{"Firmware signing tool", "Seed/Key program"}));
    // Storing the version is what makes the next call return an empty list, even though both
    // programs are still missing.
    EXPECT_EQ(PrefService::getString(FirstStartInstallation::SW_VERSION_STR),
              QStringLiteral("1.4.23"));
    EXPECT_TRUE(FirstStartInstallation::saveJsonfile().isEmpty()) << "done for this version";

    // The user's seed/key program is found once it is set.
    QTemporaryDir folder;
    // The blank in the name shows that the path is looked up whole and not split into a command
    // and its arguments.
    const QString program = folder.filePath(QStringLiteral("seed key"));
    QFile file(program);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // Being executable is enough to be found: the file is empty and is not run here.
    ASSERT_TRUE(file.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    ASSERT_EQ(ToolSettings::applySeedKeyProgram(program), std::nullopt);
    // Makes the step due again. Without this, saveJsonfile() would return an empty list and tell
    // nothing about the program just set.
    PrefService::remove(QString::fromLatin1(FirstStartInstallation::SW_VERSION_STR));
    EXPECT_EQ(FirstStartInstallation::saveJsonfile(), QStringList{"Firmware signing tool"});
}

} // namespace
} // namespace velmar
