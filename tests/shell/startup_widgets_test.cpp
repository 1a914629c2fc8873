// The start-up's own widgets: the splash's title, the spinner, the about dialog's logo and its
// licence page.
#include "shell/licence_registry.h"
#include "shell/ui/after_open_questions.h"
#include "shell/ui/application_about_dialog.h"
#include "shell/ui/application_logo.h"
#include "shell/ui/circular_progress_indicator.h"
#include "shell/ui/restartable_root.h"
#include "shell/ui/show_toast.h"
#include "shell/ui/splash_build.h"
#include "support/manual_timer_source.h"
#include "support/scripted_job.h"
#include "support/temporary_settings.h"
#include "support/wait_until.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QVBoxLayout>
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

    // The keyboard's way: the title is a stop of the Tab order, named for a screen reader, that
    // Enter or Space opens the dialog from.
    EXPECT_TRUE(title->focusPolicy() & Qt::TabFocus);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(title)->text(QAccessible::Name),
              QStringLiteral("reset the application"));
    title->setFocus(Qt::TabFocusReason);
    QTest::keyClick(title, Qt::Key_Return);
    QCoreApplication::processEvents();
    QTest::keyClick(title, Qt::Key_Space);
    QCoreApplication::processEvents();
    EXPECT_EQ(openedOver.size(), 3);

    // Without an opener a double click is harmless.
    SplashBuild bare;
    bare.show();
    QTest::mouseDClick(bare.title(), Qt::LeftButton);
    EXPECT_FALSE(bare.findChildren<CircularProgressIndicator*>().isEmpty());
}

// Clicks the button with `text` of the close question once it is open; an empty text presses
// Escape.
void answerCloseQuestion(const QString& text) {
    QTimer::singleShot(0, [text] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        for (QAbstractButton* button : box->buttons())
            if (!text.isEmpty() && button->text() == text)
                return button->click();
        QTest::keyClick(box, Qt::Key_Escape);
    });
}

TEST(CloseQuestion, AsksWithWhatClosingDiscardsAndOnlyYesCloses) {
    const QString detail =
        QStringLiteral("3 trace records are held and not saved: closing discards them.");
    const std::unique_ptr<QMessageBox> box = makeCloseQuestion(nullptr, detail);
    EXPECT_EQ(box->windowTitle(), QStringLiteral("Do you want to close?"));
    EXPECT_EQ(box->text(), QStringLiteral("Do you want to close?"));
    EXPECT_EQ(box->informativeText(), detail);
    QStringList buttons;
    for (QAbstractButton* button : box->buttons())
        buttons << button->text();
    buttons.sort();
    EXPECT_EQ(buttons, (QStringList{"No", "Yes"}));

    const std::pair<QString, bool> answers[] = {{"Yes", true}, {"No", false}, {"", false}};
    for (const auto& [button, closes] : answers) {
        answerCloseQuestion(button);
        EXPECT_EQ(confirmClose(nullptr, detail), closes) << button.toStdString();
    }
}

// Presses `key` on the close question once it is open, and notes its default button's text.
void pressOnCloseQuestion(Qt::Key key, QString& defaultButton) {
    QTimer::singleShot(0, [key, &defaultButton] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        defaultButton = box->defaultButton() ? box->defaultButton()->text() : QString();
        QTest::keyClick(box, key);
        if (box->isVisible()) // a key the question ignored
            box->reject();
    });
}

// When closing would discard something the question names, Enter and Escape keep the window
// open: "No" is the default. With nothing to lose, Enter answers "Yes" as it always has.
TEST(CloseQuestion, EnterClosesOnlyWhenNothingWouldBeLost) {
    test::TemporarySettings settings;
    const QString records =
        QStringLiteral("3 trace records are held and not saved: closing discards them.");
    const struct {
        QString detail;
        Qt::Key key;
        QString defaultButton;
        bool closes;
    } cases[] = {
        {records, Qt::Key_Return, "No", false},    {records, Qt::Key_Enter, "No", false},
        {records, Qt::Key_Escape, "No", false},    {QString(), Qt::Key_Return, "Yes", true},
        {QString(), Qt::Key_Escape, "Yes", false},
    };
    for (const auto& c : cases) {
        QString defaultButton;
        pressOnCloseQuestion(c.key, defaultButton);
        EXPECT_EQ(confirmClose(nullptr, c.detail), c.closes) << c.detail.toStdString() << c.key;
        EXPECT_EQ(defaultButton, c.defaultButton) << c.detail.toStdString() << c.key;
    }
}

// Something to discard turns the open question's default to "No" the first time only: after the
// user moved the focus to "Yes", the detail going away and coming back leaves it there.
TEST(CloseQuestion, TheDefaultTurnsToNoOnceWhileTheQuestionIsOpen) {
    test::TemporarySettings settings;
    const QString records =
        QStringLiteral("3 trace records are held and not saved: closing discards them.");
    QMessageBox* asking = nullptr;
    QStringList focused; // once records came, after the Tab, after they went and came again
    QTimer::singleShot(0, [&] {
        ASSERT_NE(asking, nullptr);
        QMessageBox& question = *asking;
        ASSERT_TRUE(test::waitUntil([&] { return question.isActiveWindow(); }));
        const auto focus = [&] {
            auto* button = qobject_cast<QAbstractButton*>(question.focusWidget());
            focused << (button ? button->text() : QString());
        };
        setCloseQuestionDetail(question, records);
        focus();
        QTest::keyClick(question.focusWidget(), Qt::Key_Tab);
        focus();
        setCloseQuestionDetail(question, QString());
        setCloseQuestionDetail(question, records);
        focus();
        QTest::keyClick(question.focusWidget(), Qt::Key_Return);
        if (question.isVisible())
            question.reject();
    });
    EXPECT_TRUE(
        confirmClose(nullptr, QString(), [&](QMessageBox& question) { asking = &question; }));
    EXPECT_EQ(focused, (QStringList{"No", "Yes", "Yes"}));
}

// Settings that the settings file could not take are lost when the program ends without a later
// write: the question says so, and Enter keeps the window open.
TEST(CloseQuestion, UnwrittenSettingsAreNamedAndKeepTheWindowOpenOnEnter) {
    test::TemporarySettings settings;
    ASSERT_TRUE(settings.blockWrites());
    PrefService::setString(QStringLiteral("APPL_THEME"), QStringLiteral("dark"));
    ASSERT_FALSE(PrefService::flush());
    const QString records =
        QStringLiteral("3 trace records are held and not saved: closing discards them.");
    const QString unwritten =
        QStringLiteral("Changed settings could not be saved yet: closing may discard them.");
    EXPECT_EQ(makeCloseQuestion(nullptr)->informativeText(), unwritten);
    EXPECT_EQ(makeCloseQuestion(nullptr, records)->informativeText(),
              records + QStringLiteral("\n\n") + unwritten);
    QString defaultButton;
    pressOnCloseQuestion(Qt::Key_Return, defaultButton);
    EXPECT_FALSE(confirmClose(nullptr));
    EXPECT_EQ(defaultButton, QStringLiteral("No"));

    // Written after all: nothing is lost any more.
    ASSERT_TRUE(settings.unblockWrites());
    ASSERT_TRUE(PrefService::flush());
    EXPECT_EQ(makeCloseQuestion(nullptr)->informativeText(), QString());
}

// A restart shows the splash while the trace still holds records: its question says so too.
TEST(CloseQuestion, TheSplashAsksWithWhatClosingWouldDiscard) {
    const QString detail =
        QStringLiteral("7 trace records are held and not saved: closing discards them.");
    RestartableRoot root([detail] {
        return std::make_unique<SplashBuild>(SplashBuild::ResetDialogOpener(),
                                             [detail] { return detail; });
    });
    root.show();
    QCoreApplication::processEvents(); // the splash is shown and installs its question
    QString asked;
    QTimer::singleShot(0, [&asked] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        asked = box->informativeText();
        for (QAbstractButton* button : box->buttons())
            if (button->text() == QLatin1String("No"))
                return button->click();
    });
    EXPECT_FALSE(root.close());
    EXPECT_EQ(asked, detail);
}

// While the close question is open a restart may show a new page, which installs its own
// question: the one asking still answers, with what it holds.
TEST(CloseQuestion, AQuestionReplacedWhileItAsksStillAnswers) {
    RestartableRoot root([] { return std::make_unique<QWidget>(); });
    auto answer = std::make_shared<bool>(false);
    root.setCloseRequestHandler([&root, answer] {
        root.setCloseRequestHandler([] { return true; }); // the new page's question
        return *answer;
    });
    EXPECT_FALSE(root.close());
    EXPECT_TRUE(root.close()); // the new page's question is asked next
}

// A close the user agreed to while a job runs keeps the window until the job has ended: then it
// closes without asking again; after a failed job it asks again. A further close meanwhile only
// says what the window waits for.
TEST(CloseQuestion, AnAgreedCloseWaitsForTheRunningJob) {
    const test::TemporarySettings settings; // the toast takes the theme's colours
    for (const bool succeeded : {true, false}) {
        SCOPED_TRACE(succeeded ? "written" : "failed");
        RestartableRoot root([] { return std::make_unique<QWidget>(); });
        test::ScriptedJob job;
        root.setJobBeforeClose(&job);
        // "Yes", then "No" to a question asked again.
        int asked = 0;
        root.setCloseRequestHandler([&asked] { return ++asked == 1; });
        root.show();
        EXPECT_FALSE(root.close());
        EXPECT_TRUE(root.isVisible());
        EXPECT_TRUE(root.closeWaitsForJob());
        ASSERT_NE(ShowToast::current(&root), nullptr);
        EXPECT_EQ(ShowToast::current(&root)->text(), job.closingText());
        EXPECT_FALSE(root.close()); // agreed already: not asked again
        EXPECT_EQ(asked, 1);
        ASSERT_EQ(job.waiting.size(), 1);

        job.end(succeeded);
        QCoreApplication::processEvents();
        EXPECT_FALSE(root.closeWaitsForJob());
        EXPECT_EQ(root.isVisible(), !succeeded);
        EXPECT_EQ(asked, succeeded ? 1 : 2);
    }
}

// A window closed for good (its close agreed to, its question answered "Yes") builds nothing
// again: not for a restart asked before the close, nor for one asked after it; and a window that
// waits behind its questions for it never comes up. Shown again, it is open again.
TEST(RestartableRootTest, AWindowClosedForGoodBuildsNothingAgainAndShowsNothingMore) {
    int builds = 0;
    RestartableRoot root([&builds] {
        ++builds;
        return std::make_unique<QWidget>();
    });
    root.show();
    QSignalSpy closing(&root, &RestartableRoot::closing);
    QSignalSpy closed(&root, &RestartableRoot::closed);
    QObject::connect(&root, &RestartableRoot::closed, &root,
                     [&closing] { EXPECT_EQ(closing.size(), 1) << "closed before closing"; });
    root.restart();
    EXPECT_FALSE(root.hasClosed());
    EXPECT_TRUE(root.close());
    EXPECT_TRUE(root.hasClosed());
    EXPECT_EQ(closed.size(), 1);
    QSignalSpy restartAsked(&root, &RestartableRoot::restartAsked);
    root.restart();
    QCoreApplication::processEvents();
    EXPECT_EQ(builds, 1) << "built again after its close";
    EXPECT_TRUE(restartAsked.isEmpty());

    auto* message = new QDialog(&root);
    const QPointer<QDialog> waiting(message);
    showAfterOpenQuestions(message);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(waiting.isNull()) << "a message of the closed window is still there";

    root.show();
    EXPECT_FALSE(root.hasClosed());
    root.restart();
    QCoreApplication::processEvents();
    EXPECT_EQ(builds, 2);
}

// A restart asked with the keyboard on a control (the button that asked for it): once the window
// is built again, the keyboard rests on the window itself, so that a Return or a Space pressed
// meanwhile acts on no control of the new content.
TEST(RestartableRootTest, AfterARestartTheKeyboardRestsOnNoControl) {
    int clicks = 0;
    RestartableRoot root([&clicks] {
        auto content = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(content.get());
        for (int i = 0; i < 2; ++i) {
            auto* button = new QPushButton(QStringLiteral("restart %1").arg(i), content.get());
            QObject::connect(button, &QPushButton::clicked, [&clicks] { ++clicks; });
            layout->addWidget(button);
        }
        return content;
    });
    root.show();
    root.activateWindow();
    ASSERT_TRUE(test::waitUntil([&root] { return root.isActiveWindow(); }));
    root.content()->findChildren<QPushButton*>().last()->setFocus(Qt::TabFocusReason);
    ASSERT_NE(qobject_cast<QPushButton*>(QApplication::focusWidget()), nullptr);
    QSignalSpy rebuilt(&root, &RestartableRoot::rebuilt);
    root.restart();
    ASSERT_TRUE(test::waitUntil([&] { return !rebuilt.isEmpty() && root.content()->isVisible(); }));
    EXPECT_EQ(QApplication::focusWidget(), &root);
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Space, Qt::Key_Enter})
        QTest::keyClick(QApplication::focusWidget(), key);
    EXPECT_EQ(clicks, 0);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), root.content()->findChildren<QPushButton*>().first())
        << "Tab goes to the first control";
}

// A window manager draws the title in its own font, commonly bold, in a title bar that also holds
// the window's icon and its shade, iconify, maximise and close buttons: the question's window
// leaves room for them, whatever the length of its text.
TEST(CloseQuestion, IsWideEnoughForItsWholeTitleInATitleBar) {
    for (const QString& detail :
         {QString(),
          QStringLiteral("1 trace record is held and not saved: closing discards it.")}) {
        const std::unique_ptr<QMessageBox> box = makeCloseQuestion(nullptr, detail);
        box->show();
        QCoreApplication::processEvents();
        QFont bold = box->font();
        bold.setBold(true);
        const QFontMetrics title(bold);
        // Five controls, each at least one and a half lines of the title wide.
        const int titleBar =
            title.horizontalAdvance(box->windowTitle()) + 5 * 3 * title.height() / 2;
        EXPECT_GE(box->width(), titleBar) << detail.toStdString();
        box->close();
    }
}

// The question follows what closing would discard while it is open: a save ends and its paragraph
// goes, records come and a paragraph grows. Its size and its buttons stay where they are, so that a
// click aimed at "Yes" still lands on it; a text longer than its room grows it towards its top
// and left, and its buttons still stay.
TEST(CloseQuestion, AnOpenQuestionKeepsItsSizeAndItsButtonsWhereTheyAre) {
    test::TemporarySettings settings;
    const QString saving = QStringLiteral("5,000,000 records being saved to "
                                          "messageData_14_03_22_123.csv: the window closes once "
                                          "the file is written.");
    const QString held =
        QStringLiteral("136 trace records are held and not saved: closing discards them.");
    const QString longer = (held + u' ').repeated(12).trimmed();
    struct Change {
        const char* name;
        QString detail;
        bool grows;
    };
    const Change changes[] = {
        {"the save ends", held, false},
        {"nothing is discarded any more", QString(), false},
        {"the save's paragraph comes back", saving + u'\n' + held, false},
        {"a paragraph longer than the room", saving + u'\n' + longer, true},
        {"short again after growing", held, false},
    };

    QWidget window;
    window.resize(800, 760);
    window.show();
    const std::unique_ptr<QMessageBox> question = makeCloseQuestion(&window, saving + u'\n' + held);
    question->show();
    QCoreApplication::processEvents();
    QAbstractButton* yes = nullptr;
    QAbstractButton* no = nullptr;
    for (QAbstractButton* button : question->buttons())
        (button->text() == QLatin1String("Yes") ? yes : no) = button;
    ASSERT_TRUE(yes && no);
    const QPoint yesAt = yes->mapToGlobal(QPoint());
    const QPoint noAt = no->mapToGlobal(QPoint());
    QSize size = question->size();
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        setCloseQuestionDetail(*question, change.detail);
        QCoreApplication::processEvents();
        EXPECT_EQ(question->informativeText(), change.detail);
        EXPECT_EQ(yes->mapToGlobal(QPoint()), yesAt);
        EXPECT_EQ(no->mapToGlobal(QPoint()), noAt);
        if (change.grows) {
            EXPECT_GT(question->height(), size.height());
            size = question->size();
        } else {
            EXPECT_EQ(question->size(), size);
        }
        // The whole text fits.
        QLayout* layout = question->layout();
        EXPECT_LE(layout->totalHeightForWidth(question->width()), question->height());
        // A style that changes meanwhile (a theme, a focus ring) makes the message box lay itself
        // out anew.
        question->setStyleSheet(QStringLiteral("QLabel { margin: 0px; }"));
        QCoreApplication::processEvents();
        EXPECT_EQ(question->size(), size);
        EXPECT_EQ(yes->mapToGlobal(QPoint()), yesAt);
    }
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
