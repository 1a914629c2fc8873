// The main page on a real X server (xvfb-run) at 1280x800 and 900x900, light and dark; the
// pictures stay in the build folder under "screenshots" for a look by eye.
#include "support/session_process.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>

namespace {

using velmar::test::SessionProcess;

struct Shot {
    int width;
    int height;
    const char* theme;
};

// Each size and theme is a case of its own, so that the four X servers run side by side.
class MainPageScreenshots : public ::testing::TestWithParam<Shot> {};

TEST_P(MainPageScreenshots, TheMainPageIsDrawnOnARealXServer) {
    const QString xvfbRun = QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));
    if (xvfbRun.isEmpty())
        GTEST_SKIP() << "xvfb-run is not installed (Debian packages xvfb and xauth)";
    const auto [width, height, theme] = GetParam();
    const QDir folder(QStringLiteral(SCREENSHOT_DIR));
    ASSERT_TRUE(QDir().mkpath(folder.path()));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("QT_QPA_PLATFORM")); // the real X platform
    const QString file = folder.filePath(QStringLiteral("main_page_%1x%2_%3.png")
                                             .arg(width)
                                             .arg(height)
                                             .arg(QLatin1String(theme)));
    QFile::remove(file);
    SessionProcess shot; // xvfb-run, its X server and the program end together
    shot.setProcessEnvironment(environment);
    shot.setProcessChannelMode(QProcess::MergedChannels);
    shot.start(xvfbRun, {QStringLiteral("-a"), QStringLiteral("-s"),
                         QStringLiteral("-screen 0 1600x1200x24"),
                         QStringLiteral(SCREENSHOT_PROGRAM), QString::number(width),
                         QString::number(height), QLatin1String(theme), file});
    ASSERT_TRUE(shot.waitForFinished(90000));
    EXPECT_EQ(shot.exitCode(), 0) << shot.readAll().toStdString();
    const QImage image(file);
    ASSERT_FALSE(image.isNull()) << file.toStdString();
    EXPECT_EQ(image.size(), QSize(width, height)) << file.toStdString();
}

INSTANTIATE_TEST_SUITE_P(SizesAndThemes, MainPageScreenshots,
                         ::testing::Values(Shot{1280, 800, "light"}, Shot{1280, 800, "dark"},
                                           Shot{900, 900, "light"}, Shot{900, 900, "dark"}),
                         [](const auto& info) {
                             return QStringLiteral("At%1x%2%3")
                                 .arg(info.param.width)
                                 .arg(info.param.height)
                                 .arg(QLatin1String(info.param.theme) == QLatin1String("light")
                                          ? QStringLiteral("Light")
                                          : QStringLiteral("Dark"))
                                 .toStdString();
                         });

} // namespace
