#include "shell/ui/settings_write_notice.h"

#include "shell/pref_service.h"
#include "shell/ui/restartable_root.h"
#include "shell/ui/snack_bar.h"
#include "support/manual_timer_source.h"
#include "support/qt_print.h"
#include "support/temporary_settings.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace velmar {
namespace {

class SettingsWriteNoticeTest : public ::testing::Test {
protected:
    void SetUp() override {
        root.resize(800, 600);
        root.show();
    }

    void blockTheFile() { ASSERT_TRUE(settings.blockWrites()); }
    void unblockTheFile() { ASSERT_TRUE(settings.unblockWrites()); }

    SnackBar* shownNotice() const {
        return SnackBar::current(&root, QString::fromLatin1(SettingsWriteNotice::SOURCE));
    }

    test::TemporarySettings settings;
    test::ManualTimerSource timers;
    RestartableRoot root{[] { return std::make_unique<QWidget>(); }};
    // The questions asked at close, and the answer to each: true to try again.
    QStringList asked;
    std::function<bool()> answer = [] { return false; };
    SettingsWriteNotice notice{root, timers, [this](QWidget* window, const QString& text) {
                                   EXPECT_EQ(window, &root);
                                   asked.append(text);
                                   return answer();
                               }};
};

TEST_F(SettingsWriteNoticeTest, AFailedWriteShowsTheFileOncePerRunOfFailures) {
    blockTheFile();
    PrefService::setString(QStringLiteral("APPL_THEME"), QStringLiteral("dark"));
    EXPECT_FALSE(PrefService::flush());
    SnackBar* bar = shownNotice();
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->text().contains(QDir::toNativeSeparators(settings.filePath())))
        << bar->text().toStdString();
    bar->dismiss();

    // The same run of failures: nothing more on screen.
    PrefService::setString(QStringLiteral("APPL_THEME"), QStringLiteral("light"));
    EXPECT_FALSE(PrefService::flush());
    EXPECT_EQ(shownNotice(), nullptr);

    // A write succeeds; the next failure starts a new run and is shown again.
    unblockTheFile();
    EXPECT_TRUE(PrefService::flush());
    blockTheFile();
    PrefService::setString(QStringLiteral("APPL_THEME"), QStringLiteral("dark"));
    EXPECT_FALSE(PrefService::flush());
    EXPECT_NE(shownNotice(), nullptr);
    unblockTheFile();
}

TEST_F(SettingsWriteNoticeTest, ClosingWithUnwrittenChangesAsksUntilTheyAreWrittenOrGivenUp) {
    const auto closeWithChange = [&] {
        asked.clear();
        PrefService::setString(QStringLiteral("APPL_THEME"), QStringLiteral("dark"));
        root.show();
        root.close();
    };

    // Everything can be written: no question, and the change is in the file.
    closeWithChange();
    EXPECT_TRUE(asked.isEmpty());
    settings.reload();
    EXPECT_EQ(PrefService::getString(QStringLiteral("APPL_THEME")), QStringLiteral("dark"));

    // The user tries again; the second try finds room.
    blockTheFile();
    answer = [&] {
        if (asked.size() == 2)
            unblockTheFile();
        return true;
    };
    closeWithChange();
    ASSERT_EQ(asked.size(), 2);
    EXPECT_TRUE(asked[0].contains(QDir::toNativeSeparators(settings.filePath())))
        << asked[0].toStdString();
    EXPECT_TRUE(asked[0].contains(QStringLiteral("lost"))) << asked[0].toStdString();
    EXPECT_FALSE(PrefService::unwrittenNotice().has_value());

    // The user gives up: asked once, the window closes.
    blockTheFile();
    answer = [] { return false; };
    closeWithChange();
    EXPECT_EQ(asked.size(), 1);
    EXPECT_FALSE(root.isVisible());
    EXPECT_TRUE(PrefService::unwrittenNotice().has_value());
    unblockTheFile();
}

// Giving the unwritten settings up takes a click on "Close without saving": Enter and Escape try
// again.
TEST_F(SettingsWriteNoticeTest, EnterAndEscapeOnTheQuestionTryAgain) {
    const struct {
        Qt::Key key;
        QString click;
        bool retries;
    } cases[] = {{Qt::Key_Return, {}, true},
                 {Qt::Key_Escape, {}, true},
                 {Qt::Key_Escape, QStringLiteral("Close without saving"), false},
                 {Qt::Key_Escape, QStringLiteral("Try again"), true}};
    for (const auto& c : cases) {
        QString defaultButton;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            defaultButton = box->defaultButton() ? box->defaultButton()->text() : QString();
            for (QAbstractButton* button : box->buttons())
                if (button->text() == c.click)
                    return button->click();
            QTest::keyClick(box, c.key);
            if (box->isVisible()) // a key the question ignored
                box->done(-1);
        });
        EXPECT_EQ(SettingsWriteNotice::askWithMessageBox(&root, QStringLiteral("lost")), c.retries)
            << c.key << c.click.toStdString();
        EXPECT_EQ(defaultButton, QStringLiteral("Try again"));
    }
}

} // namespace
} // namespace velmar
