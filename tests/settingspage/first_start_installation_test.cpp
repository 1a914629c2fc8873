#include "settingspage/first_start_installation.h"

#include "settingspage/tool_settings.h"
#include "shell/pref_service.h"
#include "support/temporary_settings.h"

#include <gtest/gtest.h>

namespace velmar {
namespace {

TEST(FirstStartInstallationTest, RunsOncePerVersionComparedByNumber) {
    test::TemporarySettings settings;
    const QString key = QString::fromLatin1(FirstStartInstallation::SW_VERSION_STR);
    EXPECT_TRUE(FirstStartInstallation::isDue()) << "absent";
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
    ASSERT_EQ(ToolSettings::applySigningTool(QStringLiteral("/nonexistent/espsecure")),
              std::nullopt);
    EXPECT_EQ(FirstStartInstallation::saveJsonfile(), QStringList{"/nonexistent/espsecure"});
    EXPECT_EQ(PrefService::getString(FirstStartInstallation::SW_VERSION_STR),
              QStringLiteral("1.4.23"));
    EXPECT_TRUE(FirstStartInstallation::saveJsonfile().isEmpty()) << "done for this version";
}

} // namespace
} // namespace velmar
