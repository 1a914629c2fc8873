// The start-up's own widgets: the splash's title, the spinner, the about dialog's logo and its
// licence page.
#include "shell/licence_registry.h"
#include "shell/ui/application_about_dialog.h"
#include "shell/ui/application_logo.h"
#include "shell/ui/circular_progress_indicator.h"
#include "shell/ui/splash_build.h"
#include "support/manual_timer_source.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTextBrowser>
#include <QVariantAnimation>

#include <gtest/gtest.h>

namespace velmar {
namespace {

TEST(SplashBuild, TheTitleTellsAndOpensTheResetDialogOnADoubleClickOnly) {
    QList<QWidget*> openedOver;
    SplashBuild splash([&](QWidget* parent) { openedOver << parent; });
    splash.resize(800, 800);
    splash.show();
    QLabel* title = splash.title();
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), QStringLiteral("VELMAR"));
    EXPECT_EQ(title->objectName(), QStringLiteral("TitleText"));
    EXPECT_EQ(title->toolTip(), QStringLiteral("double click to reset the application"));

    QTest::mouseClick(title, Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_TRUE(openedOver.isEmpty());
    QTest::mouseDClick(title, Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(openedOver, QList<QWidget*>{&splash}); // the window, here the splash itself

    // Without an opener a double click is harmless.
    SplashBuild bare;
    bare.show();
    QTest::mouseDClick(bare.title(), Qt::LeftButton);
    EXPECT_FALSE(bare.findChildren<CircularProgressIndicator*>().isEmpty());
}

TEST(CircularProgressIndicator, AnimatesOnlyWhileShown) {
    test::ManualTimerSource timers;
    CircularProgressIndicator spinner(nullptr, timers);
    EXPECT_FALSE(spinner.isAnimating());
    spinner.show();
    EXPECT_TRUE(spinner.isAnimating());
    const QImage first = spinner.grab().toImage();
    EXPECT_EQ(spinner.grab().toImage(), first); // the arc stands while no time passes
    // The arc moves with the time: a frame later it is drawn elsewhere.
    timers.advance(FrameTicker::FRAME);
    EXPECT_NE(spinner.grab().toImage(), first);
    spinner.hide();
    EXPECT_FALSE(spinner.isAnimating());
    timers.advance(FrameTicker::FRAME); // the frame already asked for finds it hidden
    EXPECT_EQ(timers.pendingCount(), 0u);
}

TEST(ApplicationLogo, GrowsToANewIconSizeThroughAnAnimation) {
    ApplicationLogo logo;
    EXPECT_EQ(logo.sizeHint(),
              QSize(ApplicationLogo::defaultIconSize, ApplicationLogo::defaultIconSize));
    logo.setIconSize(96);
    EXPECT_EQ(logo.iconSize(), 96);
    // The animation's time is set here rather than waited for.
    auto* resize = logo.findChild<QVariantAnimation*>();
    ASSERT_NE(resize, nullptr);
    EXPECT_EQ(resize->state(), QAbstractAnimation::Running);
    resize->pause();
    resize->setCurrentTime(ApplicationLogo::resizeMs / 3);
    EXPECT_GT(logo.currentSize(), ApplicationLogo::defaultIconSize);
    EXPECT_LT(logo.currentSize(), 96) << "still on its way";
    resize->setCurrentTime(ApplicationLogo::resizeMs);
    EXPECT_EQ(logo.currentSize(), 96);
    EXPECT_EQ(logo.sizeHint(), QSize(96, 96));
}

TEST(ApplicationAboutDialog, ShowsTheVersionAndEveryRegisteredLicence) {
    LicenceRegistry::replaceAll(
        {{{QStringLiteral("other")}, QStringLiteral("<p>Toolkit licence</p>")}});
    LicenceRegistry::replaceAll({LicenceRegistry::applicationLicence()});
    ApplicationAboutDialog about(QStringLiteral("1.4.23"));
    EXPECT_EQ(about.findChildren<ApplicationLogo*>().size(), 1);
    EXPECT_TRUE(about.findChild<QLabel*>(QStringLiteral("aboutText"))
                    ->text()
                    .contains(QStringLiteral("V1.4.23")));

    about.findChild<QPushButton*>(QStringLiteral("viewLicenses"))->click();
    auto* page = about.findChild<QDialog*>(QStringLiteral("licencePage"));
    ASSERT_NE(page, nullptr);
    const QString text = page->findChild<QTextBrowser*>()->toPlainText();
    EXPECT_TRUE(text.contains(QStringLiteral("Velmar End-User Licence Agreement")));
    EXPECT_FALSE(text.contains(QStringLiteral("Toolkit licence")));
}

} // namespace
} // namespace velmar
