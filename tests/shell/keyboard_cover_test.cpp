// A page, drawer or sheet over others owns the keyboard while it covers them.
#include "shell/ui/app_page_route.h"
#include "shell/ui/keyboard_cover.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSignalSpy>
#include <QStyleHints>
#include <QTest>
#include <QVBoxLayout>

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace velmar {
namespace {

// A window with a notice's "ok" at its top and, below it, a host that lays out a page: a field, a
// button with the mnemonic Alt+R, one disabled of its own and the page's shortcut Ctrl+R. Covers
// are made over the page as the host's children.
class KeyboardCoverTest : public ::testing::Test {
protected:
    void SetUp() override {
        _tabFocus = QGuiApplication::styleHints()->tabFocusBehavior();
        QGuiApplication::styleHints()->setTabFocusBehavior(Qt::TabFocusAllControls);
        window.resize(400, 300);
        auto* column = new QVBoxLayout(&window);
        ok = new QPushButton(QStringLiteral("ok"), &window);
        column->addWidget(ok);
        host = new QWidget(&window);
        column->addWidget(host, 1);
        page = new QWidget(host);
        auto* fields = new QVBoxLayout(page);
        field = new QLineEdit(page);
        run = new QPushButton(QStringLiteral("&Run"), page);
        ownDisabled = new QPushButton(QStringLiteral("Send"), page);
        ownDisabled->setEnabled(false);
        fields->addWidget(field);
        fields->addWidget(run);
        fields->addWidget(ownDisabled);
        shortcut = new QShortcut(QKeySequence(QStringLiteral("Ctrl+R")), page);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        page->setGeometry(host->rect());
    }

    void TearDown() override { QGuiApplication::styleHints()->setTabFocusBehavior(_tabFocus); }

    // A cover over the whole host with two buttons, hidden until shown.
    QWidget* makeCover(const QString& name) {
        auto* cover = new QWidget(host);
        cover->setObjectName(name);
        cover->setAutoFillBackground(true);
        cover->setGeometry(host->rect());
        auto* buttons = new QVBoxLayout(cover);
        buttons->addWidget(new QPushButton(name + QStringLiteral(" first"), cover));
        buttons->addWidget(new QPushButton(name + QStringLiteral(" last"), cover));
        cover->hide();
        return cover;
    }

    static QWidget* press(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
        QCoreApplication::processEvents();
        return QApplication::focusWidget();
    }

    // The controls a round of `key` from the focus comes to, the focus's last.
    static QList<QWidget*> round(Qt::Key key) {
        QWidget* from = QApplication::focusWidget();
        QList<QWidget*> reached;
        do
            reached.append(press(key));
        while (reached.last() && reached.last() != from && reached.size() < 20);
        return reached;
    }

    QWidget window;
    QPushButton* ok = nullptr;
    QWidget* host = nullptr;
    QWidget* page = nullptr;
    QLineEdit* field = nullptr;
    QPushButton* run = nullptr;
    QPushButton* ownDisabled = nullptr;
    QShortcut* shortcut = nullptr;

private:
    Qt::TabFocusBehavior _tabFocus = Qt::TabFocusAllControls;
};

// Shown, the cover takes the focus from the field it covers; Tab and Shift+Tab go round its two
// buttons and the "ok" outside the host, the one round the other's reverse; no key, mnemonic,
// shortcut or click reaches the page, nor a button made on it meanwhile. Hidden, it gives the
// page back as it was: the focus in the field, the disabled button disabled, the rest in reach.
TEST_F(KeyboardCoverTest, ACoverOwnsTheKeyboardWhileShownAndGivesThePageBackAsItWas) {
    QWidget* cover = makeCover(QStringLiteral("settings"));
    (new KeyboardCover(cover))->followVisibility();
    field->setFocus(Qt::TabFocusReason);
    QSignalSpy runs(run, &QPushButton::pressed);
    QSignalSpy shortcuts(shortcut, &QShortcut::activated);

    cover->show();
    const QList<QPushButton*> coverButtons = cover->findChildren<QPushButton*>();
    ASSERT_EQ(coverButtons.size(), 2);
    EXPECT_EQ(QApplication::focusWidget(), coverButtons[0]) << "the cover's first control";
    const QList<QWidget*> forth = round(Qt::Key_Tab);
    EXPECT_EQ(forth, (QList<QWidget*>{coverButtons[1], ok, coverButtons[0]}));
    EXPECT_EQ(round(Qt::Key_Backtab), (QList<QWidget*>{ok, coverButtons[1], coverButtons[0]}));

    press(Qt::Key_R, Qt::AltModifier);
    press(Qt::Key_R, Qt::ControlModifier);
    QTest::keyClick(run, Qt::Key_Space);
    QTest::mouseClick(run, Qt::LeftButton);
    EXPECT_EQ(runs.count(), 0) << "the mnemonic, a key or a click pressed the covered button";
    EXPECT_EQ(shortcuts.count(), 0) << "the covered page's shortcut";
    auto* rebuilt = new QPushButton(QStringLiteral("rebuilt"), page);
    rebuilt->show();
    rebuilt->setFocus(Qt::OtherFocusReason);
    EXPECT_NE(QApplication::focusWidget(), rebuilt) << "made on the covered page meanwhile";
    EXPECT_FALSE(round(Qt::Key_Tab).contains(rebuilt));

    cover->hide();
    EXPECT_EQ(QApplication::focusWidget(), field) << "the focus is back where it was";
    EXPECT_FALSE(ownDisabled->isEnabled());
    EXPECT_TRUE(rebuilt->isEnabled());
    press(Qt::Key_R, Qt::AltModifier);
    EXPECT_EQ(runs.count(), 1) << "the mnemonic reaches the page again";
    field->setFocus(Qt::TabFocusReason);
    press(Qt::Key_R, Qt::ControlModifier);
    EXPECT_EQ(shortcuts.count(), 1);
    field->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(round(Qt::Key_Tab), (QList<QWidget*>{run, rebuilt, ok, field}));
}

// A drawer with its scrim over a page that a settings page covers too: the scrim, the drawer's
// companion, stays in reach; the page takes part again only once both covers have gone, in either
// order, and a cover deleted without being hidden lets go of what it covered.
TEST_F(KeyboardCoverTest, ThePageUnderTwoCoversTakesPartOnceBothHaveGone) {
    for (const bool settingsFirst : {true, false}) {
        SCOPED_TRACE(settingsFirst ? "the settings page goes first" : "the drawer goes first");
        QWidget* settings = makeCover(QStringLiteral("settings"));
        (new KeyboardCover(settings))->followVisibility();
        auto* scrim = new QPushButton(QStringLiteral("scrim"), host);
        QWidget* drawer = makeCover(QStringLiteral("drawer"));
        (new KeyboardCover(drawer, {scrim}))->followVisibility();
        settings->show();
        scrim->show();
        drawer->show();
        EXPECT_FALSE(page->isEnabled());
        EXPECT_FALSE(settings->isEnabled()) << "the drawer lies over the settings page";
        EXPECT_TRUE(scrim->isEnabled());

        (settingsFirst ? settings : drawer)->hide();
        EXPECT_FALSE(page->isEnabled()) << "one cover is left";
        delete (settingsFirst ? drawer : settings);
        EXPECT_TRUE(page->isEnabled());
        EXPECT_TRUE(run->isEnabled());
        EXPECT_FALSE(ownDisabled->isEnabled());
        delete scrim;
        delete (settingsFirst ? settings : drawer);
    }
}

// The covered page's own code enables or disables it while it is covered, by one cover or by two:
// while covered it takes no focus and no key whatever its code set; once the covers have gone it
// is as its code last set it.
TEST_F(KeyboardCoverTest, ACoveredWidgetIsAsItsOwnCodeLastSetItOnceUncovered) {
    struct Case {
        const char* name;
        bool enabledBefore;
        std::vector<bool> ownSets; // what the page's code sets while covered, in order
    };
    const Case cases[] = {
        {"disabled while covered", true, {false}},
        {"disabled, then enabled again", true, {false, true}},
        {"enabled while already enabled", true, {true}},
        {"disabled before, enabled while covered", false, {true}},
        {"disabled before, enabled, then disabled", false, {true, false}},
    };
    for (const int coverCount : {1, 2}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (coverCount == 1 ? ", one cover" : ", two covers"));
            page->setEnabled(c.enabledBefore);
            QList<QWidget*> covers;
            for (int index = 0; index < coverCount; ++index) {
                covers.append(makeCover(QStringLiteral("cover%1").arg(index)));
                (new KeyboardCover(covers.last()))->followVisibility();
                covers.last()->show();
            }
            for (const bool enabled : c.ownSets) {
                page->setEnabled(enabled);
                EXPECT_FALSE(page->isEnabled()) << "covered, after its code set " << enabled;
                field->setFocus(Qt::OtherFocusReason);
                EXPECT_NE(QApplication::focusWidget(), field);
                QTest::keyClicks(field, QStringLiteral("x"));
                EXPECT_EQ(field->text(), QString()) << "a key reached the covered field";
            }
            for (QWidget* cover : covers) {
                EXPECT_FALSE(page->isEnabled()) << "a cover is left";
                cover->hide();
            }
            EXPECT_EQ(page->isEnabled(), c.ownSets.back());
            EXPECT_EQ(field->isEnabled(), c.ownSets.back());
            EXPECT_EQ(run->isEnabled(), c.ownSets.back());
            EXPECT_FALSE(ownDisabled->isEnabled()) << "disabled of its own all along";
            qDeleteAll(covers);
        }
    }
}

// The window minimised and restored hides and shows the cover with it: the cover covers all along,
// and the focus stays on the cover's control the user put it on.
TEST_F(KeyboardCoverTest, AMinimisedAndRestoredWindowKeepsTheCoverCovering) {
    QWidget* cover = makeCover(QStringLiteral("settings"));
    (new KeyboardCover(cover))->followVisibility();
    field->setFocus(Qt::TabFocusReason);
    cover->show();
    QWidget* last = cover->findChildren<QPushButton*>().last();
    last->setFocus(Qt::TabFocusReason);

    window.setWindowState(Qt::WindowMinimized);
    QCoreApplication::processEvents();
    ASSERT_FALSE(cover->testAttribute(Qt::WA_Mapped)) << "minimised";
    EXPECT_FALSE(page->isEnabled()) << "uncovered while minimised";
    window.setWindowState(Qt::WindowNoState);
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    ASSERT_TRUE(cover->isVisible());
    EXPECT_FALSE(page->isEnabled());
    EXPECT_EQ(QApplication::focusWidget(), last);

    cover->hide();
    EXPECT_TRUE(page->isEnabled());
    EXPECT_EQ(QApplication::focusWidget(), field) << "the focus goes back where it was";
}

// A sheet told when it covers (pulled up over the page) keeps the focus the user gave it when it
// stops covering while it stays shown; the page is in reach again.
TEST_F(KeyboardCoverTest, ACoverThatStaysShownKeepsTheFocusWhenItStopsCovering) {
    QWidget* sheet = makeCover(QStringLiteral("sheet"));
    auto* cover = new KeyboardCover(sheet);
    sheet->show();
    field->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(page->isEnabled()) << "shown without covering";
    cover->setCovering(true);
    QWidget* inSheet = QApplication::focusWidget();
    ASSERT_TRUE(sheet->isAncestorOf(inSheet));
    press(Qt::Key_Tab);
    QWidget* chosen = QApplication::focusWidget();
    ASSERT_TRUE(sheet->isAncestorOf(chosen));
    cover->setCovering(false);
    EXPECT_EQ(QApplication::focusWidget(), chosen);
    EXPECT_TRUE(page->isEnabled());
}

// A page pushed over a host by the page route owns the keyboard while it is shown.
TEST_F(KeyboardCoverTest, APagePushedByThePageRouteOwnsTheKeyboard) {
    field->setFocus(Qt::TabFocusReason);
    QWidget* pushed = AppPageRoute([](QWidget* parent) {
                          auto* chart = new QWidget(parent);
                          (new QVBoxLayout(chart))->addWidget(new QLineEdit(chart));
                          return chart;
                      }).push(host);
    ASSERT_NE(pushed, nullptr);
    EXPECT_TRUE(pushed->isAncestorOf(QApplication::focusWidget()));
    EXPECT_FALSE(page->isEnabled());
    pushed->close();
    EXPECT_EQ(QApplication::focusWidget(), field);
}

} // namespace
} // namespace velmar
