// What the keyboard and a screen reader meet on the main page and on what lies over it (the
// settings page, the diagnose drawer, the opened trace sheet), with the box's frames streaming:
// whole rounds of Tab and of Shift+Tab that are each other's reverse and come to every message
// card, each stop named for a screen reader and marked as the focus.
#include "boxlink/box_link_cipher.h"
#include "boxlink/box_link_keys.h"
#include "boxlink/relay_keys.h"
#include "cards/ui/message_card_widget.h"
#include "cards/ui/shared_filter_text.h"
#include "grid/ui/korvo_grid.h"
#include "mainwindow/home_page_keys.h"
#include "mainwindow/ui/bottom_sheet_frame.h"
#include "mainwindow/ui/bottom_sheet_handle.h"
#include "mainwindow/ui/my_home_page.h"
#include "mainwindow/ui/progress_area.h"
#include "shell/pref_key.h"
#include "shell/pref_service.h"
#include "shell/shell_keys.h"
#include "shell/ui/keyboard_focus_ring.h"
#include "shell/ui/restartable_root.h"
#include "shell/ui/start_up_wid.h"
#include "support/accessible_names.h"
#include "support/demo_database.h"
#include "support/fake_box.h"
#include "support/fake_box_context.h"
#include "support/free_port.h"
#include "support/keyboard_reach.h"
#include "support/manual_timer_source.h"
#include "support/scripted_import_dialogs.h"
#include "support/tab_reaches_every_control.h"
#include "support/temporary_settings.h"

#include "streaming_page_test.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDialog>
#include <QProgressBar>
#include <QSplitter>
#include <QSplitterHandle>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace velmar {
namespace {

using namespace std::chrono_literals;

// One stop as a screen reader tells it, and the stop itself.
struct HeardStop {
    QWidget* widget;
    QString heard;
};

class PageKeyboardTest : public test::StreamingPageTest {
protected:
    void SetUp() override {
        StreamingPageTest::SetUp();
        qApp->installEventFilter(&ring);
    }
    void TearDown() override { qApp->removeEventFilter(&ring); }

    // A whole round of `key` from the focus: each stop as a screen reader hears it, and whether
    // it shows that it has the focus.
    QList<HeardStop> round(Qt::Key key) {
        QWidget* from = QApplication::focusWidget();
        QList<HeardStop> stops;
        while (stops.size() < 300) {
            QWidget* at = QApplication::focusWidget();
            // The trace's grid keeps Tab for its cells: Control+Tab leaves it.
            QTest::keyClick(at, key,
                            qobject_cast<KorvoGrid*>(at) ? Qt::ControlModifier : Qt::NoModifier);
            QCoreApplication::processEvents();
            QWidget* focused = QApplication::focusWidget();
            if (!focused)
                break;
            QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(focused);
            stops.append({focused, accessible ? accessible->text(QAccessible::Name) : QString()});
            const std::string what = std::string(focused->metaObject()->className()) + " '" +
                                     focused->objectName().toStdString() + "' \"" +
                                     stops.last().heard.toStdString() + '"';
            EXPECT_FALSE(stops.last().heard.trimmed().isEmpty()) << what << " has no name";
            EXPECT_TRUE(ring.markedWidget() == focused || KeyboardFocusRing::marksItself(focused))
                << what << " shows no focus";
            if (focused == from)
                break;
        }
        return stops;
    }

    static QStringList heard(const QList<HeardStop>& stops) {
        QStringList names;
        for (const HeardStop& stop : stops)
            names.append(QLatin1String(stop.widget->metaObject()->className()) + ' ' + stop.heard);
        return names;
    }

    KeyboardFocusRing ring;
};

// At the first start's window size and at 1280 x 800, in both themes, with frames streaming: on a
// page just built, a whole round of Shift+Tab from the app bar's first control and then one of
// Tab are each other's reverse, and both come to every message card, each by its message's
// name; every stop has a name a screen reader says and shows that it has the focus; Tab reaches
// every control the mouse operates.
TEST_F(PageKeyboardTest, TabAndShiftTabGoTheSameRoundBackToEveryCardEachStopNamedAndMarked) {
    const test::TabReachesEveryControl tabReachesButtons;
    const std::pair<QSize, const char*> cases[] = {{{800, 760}, "light"}, {{1280, 800}, "dark"}};
    for (const auto& [size, theme] : cases) {
        SCOPED_TRACE(QStringLiteral("%1x%2 %3")
                         .arg(size.width())
                         .arg(size.height())
                         .arg(QLatin1String(theme))
                         .toStdString());
        MyHomePage* page = startActive(size, theme);
        ASSERT_NE(page, nullptr);
        test::FrameStream frames(*box);
        EXPECT_EQ(test::keyboardReachProblems(root.get()), QStringList());
        QWidget* first = page->findChild<QWidget*>(QStringLiteral("drawer"));
        ASSERT_NE(first, nullptr);
        first->setFocus(Qt::TabFocusReason);
        const QList<HeardStop> back = round(Qt::Key_Backtab);
        ASSERT_FALSE(back.isEmpty());
        ASSERT_EQ(back.last().widget, first) << "the round comes back";
        const QList<HeardStop> forth = round(Qt::Key_Tab);
        ASSERT_FALSE(forth.isEmpty());
        ASSERT_EQ(forth.last().widget, first);

        // Both rounds end on the first control: the stops before it, the one round's backwards.
        QStringList backwards = heard(back.mid(0, back.size() - 1));
        std::reverse(backwards.begin(), backwards.end());
        EXPECT_EQ(heard(forth.mid(0, forth.size() - 1)), backwards)
            << "Shift+Tab goes the round of Tab back";
        const QStringList titles = page->state().cards()->cardTitles();
        ASSERT_GE(titles.size(), 10);
        for (const QList<HeardStop>* stops : {&back, &forth}) {
            QStringList cards;
            for (const HeardStop& stop : *stops)
                if (qobject_cast<MessageCardWidget*>(stop.widget))
                    cards.append(stop.heard);
            if (stops == &back)
                std::reverse(cards.begin(), cards.end());
            EXPECT_EQ(cards, titles) << (stops == &back ? "Shift+Tab" : "Tab");
        }
    }
}

// The settings page, the drawer and the opened sheet over the page: every stop of a round of Tab
// and of one of Shift+Tab has a name a screen reader says and shows that it has the focus; on the
// page and on each of them Tab reaches every control the mouse operates.
TEST_F(PageKeyboardTest, EveryStopOverThePageIsNamedAndMarked) {
    const test::TabReachesEveryControl tabReachesButtons;
    using test::Cover;
    for (const Cover kind : {Cover::SettingsPage, Cover::Drawer, Cover::Sheet}) {
        SCOPED_TRACE(int(kind));
        MyHomePage* page = startActive({800, 760}, "light");
        ASSERT_NE(page, nullptr);
        test::FrameStream frames(*box);
        EXPECT_EQ(test::keyboardReachProblems(root.get()), QStringList());
        QWidget* cover = openCover(page, kind);
        if (kind == Cover::Sheet)
            page->bottomSheet()->handle()->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        ASSERT_NE(cover, nullptr);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCoreApplication::processEvents();
        ASSERT_TRUE(cover->isAncestorOf(QApplication::focusWidget()));
        EXPECT_GT(round(Qt::Key_Tab).size(), 4);
        EXPECT_GT(round(Qt::Key_Backtab).size(), 4);
        EXPECT_EQ(test::keyboardReachProblems(cover), QStringList());
    }
}

// The dialogs the keyboard opens from the page, the keyboard's way: the box's action and
// channel settings from the app bar, the go-to list from its button, a card's transmit editor
// with Enter, a signal icon's chooser with the context menu key. Every control in them that the
// keyboard reaches has a name a screen reader says.
TEST_F(PageKeyboardTest, EveryDialogTheKeyboardOpensFromThePageNamesItsControls) {
    MyHomePage* page = startActive({1280, 800}, "light");
    ASSERT_NE(page, nullptr);
    const auto closeDialogs = [&] {
        for (QDialog* dialog : root->findChildren<QDialog*>())
            if (dialog->isVisible())
                dialog->reject();
        QCoreApplication::processEvents();
    };
    struct Opener {
        const char* name;
        std::function<void()> open;
    };
    const auto press = [page](const char* name) {
        auto* button = page->findChild<QAbstractButton*>(QLatin1String(name));
        ASSERT_NE(button, nullptr) << name;
        button->setFocus(Qt::TabFocusReason);
        QTest::keyClick(button, Qt::Key_Space);
    };
    const Opener openers[] = {
        {"start Action", [&] { press("startAction"); }},
        {"channel", [&] { press("channel"); }},
        {"go to", [&] { press("goTo"); }},
        {"transmit editor",
         [&] {
             auto* card = page->findChild<MessageCardWidget*>();
             ASSERT_NE(card, nullptr);
             card->setFocus(Qt::TabFocusReason);
             QTest::keyClick(card, Qt::Key_Return);
         }},
        {"signal chooser",
         [&] {
             auto* tile = page->findChild<QWidget*>(QStringLiteral("iconTile0"));
             ASSERT_NE(tile, nullptr);
             QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, QPoint(1, 1), QPoint(1, 1));
             QCoreApplication::sendEvent(tile, &menuKey);
         }},
    };
    for (const Opener& opener : openers) {
        SCOPED_TRACE(opener.name);
        opener.open();
        QCoreApplication::processEvents();
        QList<QDialog*> shown;
        for (QDialog* dialog : root->findChildren<QDialog*>())
            if (dialog->isVisible())
                shown.append(dialog);
        ASSERT_EQ(shown.size(), 1);
        EXPECT_EQ(test::controlsWithoutAName(shown.first()), QStringList())
            << shown.first()->metaObject()->className();
        EXPECT_EQ(test::keyboardReachProblems(shown.first()), QStringList())
            << shown.first()->metaObject()->className();
        closeDialogs();
    }
}

// The keyboard moves the trace sheet's top edge as a drag of its bar does: Up raises it by a step,
// Down lowers it, down to the smallest sheet, up to the whole page.
TEST_F(PageKeyboardTest, UpAndDownOnTheSheetsBarMoveItsTopEdge) {
    MyHomePage* page = startActive({800, 760}, "light");
    ASSERT_NE(page, nullptr);
    BottomSheetFrame* sheet = page->bottomSheet();
    BottomSheetHandle* bar = sheet->handle();
    const int smallest = sheet->height();
    const int whole = sheet->parentWidget()->height();
    bar->setFocus(Qt::TabFocusReason);
    QTest::keyClick(bar, Qt::Key_Up);
    EXPECT_EQ(sheet->height(), smallest + BottomSheetHandle::KEY_STEP);
    QTest::keyClick(bar, Qt::Key_Up);
    EXPECT_EQ(sheet->height(), smallest + 2 * BottomSheetHandle::KEY_STEP);
    EXPECT_TRUE(bar->isOpen());
    QTest::keyClick(bar, Qt::Key_Down);
    EXPECT_EQ(sheet->height(), smallest + BottomSheetHandle::KEY_STEP);
    for (int press = 0; press < 3; ++press)
        QTest::keyClick(bar, Qt::Key_Down);
    EXPECT_EQ(sheet->height(), smallest);
    for (int press = 0; press < whole / BottomSheetHandle::KEY_STEP + 2; ++press)
        QTest::keyClick(bar, Qt::Key_Up);
    EXPECT_EQ(sheet->height(), whole);
}

// How often Qt asks for the accessible interface of one widget to tell a screen reader of a
// change of it: each such event asks anew once the interface Qt keeps is dropped.
class AccessibilityEventCount {
public:
    explicit AccessibilityEventCount(QObject* watched) {
        _watched = watched;
        _count = 0;
        QAccessible::installFactory(&AccessibilityEventCount::asked);
    }
    ~AccessibilityEventCount() { QAccessible::removeFactory(&AccessibilityEventCount::asked); }
    AccessibilityEventCount(const AccessibilityEventCount&) = delete;
    AccessibilityEventCount& operator=(const AccessibilityEventCount&) = delete;

    // The events since the last call, the interface dropped again.
    int take() {
        const int count = std::exchange(_count, 0);
        if (QAccessibleInterface* kept = QAccessible::queryAccessibleInterface(_watched))
            QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(kept));
        _count = 0;
        return count;
    }

private:
    static QAccessibleInterface* asked(const QString&, QObject* object) {
        if (object == _watched)
            ++_count;
        return nullptr;
    }

    static inline QObject* _watched = nullptr;
    static inline int _count = 0;
};

// The page shows the firmware progress with each refresh, many a second: shown again unchanged, it
// tells a screen reader of nothing; a new text is told.
TEST_F(PageKeyboardTest, AProgressShownAgainUnchangedTellsAScreenReaderNothing) {
    ProgressArea area;
    auto* bar = area.findChild<QProgressBar*>();
    ASSERT_NE(bar, nullptr);
    FAProgressBarenlement progress;
    progress.flahStarted = true;
    area.showProgress(progress);
    AccessibilityEventCount events(bar);
    events.take();
    for (int refresh = 0; refresh < 3; ++refresh)
        area.showProgress(progress);
    EXPECT_EQ(events.take(), 0);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(bar)->text(QAccessible::Name),
              QLatin1String(FAProgressBarenlement::WAITING_TEXT));
    progress.progressText = QStringLiteral("flashing 10 %");
    area.showProgress(progress);
    EXPECT_GT(events.take(), 0);
}

// Beside the trace, the divider between the panes is a named stop of the Tab order that Left and
// Right move as a drag does, neither pane narrower than 500 px.
TEST_F(PageKeyboardTest, LeftAndRightMoveTheDividerBetweenThePanes) {
    MyHomePage* page = startActive({1280, 800}, "light");
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(page->wideLayout());
    QSplitter* split = page->split();
    QSplitterHandle* divider = split->handle(1);
    ASSERT_TRUE(divider->isVisible());
    EXPECT_TRUE(divider->focusPolicy() & Qt::TabFocus);
    EXPECT_FALSE(QAccessible::queryAccessibleInterface(divider)->text(QAccessible::Name).isEmpty());
    divider->setFocus(Qt::TabFocusReason);
    const int before = split->sizes().value(0);
    QTest::keyClick(divider, Qt::Key_Left);
    EXPECT_EQ(split->sizes().value(0), std::max(500, before - MyHomePage::DIVIDER_KEY_STEP));
    QTest::keyClick(divider, Qt::Key_Right);
    QTest::keyClick(divider, Qt::Key_Right);
    EXPECT_EQ(split->sizes().value(0), std::max(500, before - MyHomePage::DIVIDER_KEY_STEP) +
                                           2 * MyHomePage::DIVIDER_KEY_STEP);
    for (int press = 0; press < 40; ++press)
        QTest::keyClick(divider, Qt::Key_Right);
    EXPECT_EQ(split->sizes().value(1), 500) << "the trace keeps its 500 px";
}

} // namespace
} // namespace velmar
