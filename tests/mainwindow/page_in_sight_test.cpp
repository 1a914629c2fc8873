// What the main page shows stays in sight and in reach: the notices that wait for their "ok" cover
// no control at any window size and in either theme, nor does a toast cover them; every control
// the keyboard reaches lies whole in sight (from its top where it is higher than its view), with
// the trace sheet closed in an order that leads from the sheet's bar to the switches it shows; a
// page, drawer or sheet over the page keeps the keyboard to what it shows.
#include "boxlink/box_link_cipher.h"
#include "boxlink/box_link_keys.h"
#include "boxlink/relay_keys.h"
#include "cards/messages_page_card_state.h"
#include "cards/ui/message_card_widget.h"
#include "cards/ui/shared_filter_text.h"
#include "diagnostics/ui/diagnose_drawer_view.h"
#include "grid/ui/korvo_grid.h"
#include "mainwindow/home_page_keys.h"
#include "mainwindow/ui/action_bar_widget.h"
#include "mainwindow/ui/bottom_sheet_frame.h"
#include "mainwindow/ui/bottom_sheet_handle.h"
#include "mainwindow/ui/my_home_page.h"
#include "mainwindow/ui/trace_pane.h"
#include "settingspage/ui/preference_appl_page.h"
#include "shell/pref_key.h"
#include "shell/pref_service.h"
#include "shell/shell_keys.h"
#include "shell/ui/radio_preference.h"
#include "shell/ui/restartable_root.h"
#include "shell/ui/scroll_controller.h"
#include "shell/ui/show_toast.h"
#include "shell/ui/snack_bar.h"
#include "shell/ui/start_up_wid.h"
#include "shell/ui/styled_scroll_view.h"
#include "support/demo_database.h"
#include "support/fake_box.h"
#include "support/fake_box_context.h"
#include "support/free_port.h"
#include "support/manual_timer_source.h"
#include "support/scripted_import_dialogs.h"
#include "support/temporary_settings.h"
#include "trace/held_record_counts.h"
#include "trace/ui/bottom_sheet_trace_data.h"
#include "trace/ui/trace_sheet_dialogs.h"

#include "streaming_page_test.h"
#include "support/tab_reaches_every_control.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QSignalSpy>
#include <QStyleHints>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

namespace velmar {
namespace {

using namespace std::chrono_literals;

// The part of `widget` that its ancestors leave in sight, in its window's coordinates.
QRect inSightInWindow(const QWidget* widget) {
    QRect rect(QPoint(), widget->size());
    for (const QWidget* at = widget; !at->isWindow(); at = at->parentWidget()) {
        rect.translate(at->pos());
        rect &= at->parentWidget()->rect();
    }
    return rect;
}

bool insideOverlay(const QWidget* widget) {
    for (const QWidget* at = widget; at; at = at->parentWidget())
        if (qobject_cast<const SnackBar*>(at) || qobject_cast<const ShowToast*>(at))
            return true;
    return false;
}

// The controls of `window` that show at least a pixel, the notices' own left out.
QList<QWidget*> controlsInSight(const QWidget* window) {
    QList<QWidget*> controls;
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        const bool control = widget->focusPolicy() != Qt::NoFocus ||
                             qobject_cast<QAbstractButton*>(widget) ||
                             qobject_cast<QAbstractSlider*>(widget);
        if (control && widget->isVisible() && !insideOverlay(widget) &&
            !inSightInWindow(widget).isEmpty())
            controls.append(widget);
    }
    return controls;
}

// A control as a Tab stop: a message card's are named after the card, which the card row makes
// anew each time it comes back into sight.
QString stopName(const QWidget* stop) {
    for (const QWidget* at = stop; at; at = at->parentWidget())
        if (const auto* card = qobject_cast<const MessageCardWidget*>(at))
            return QStringLiteral("card %1 %2 '%3'")
                .arg(card->index())
                .arg(QLatin1String(stop->metaObject()->className()), stop->objectName());
    return QString::number(quintptr(stop), 16);
}

std::string placeOf(const QWidget* widget, const QRect& rect) {
    const QString tip = widget->toolTip().isEmpty() ? QString() : " \"" + widget->toolTip() + '"';
    return QStringLiteral("%1 '%2'%3 at %4,%5 %6x%7")
        .arg(QLatin1String(widget->metaObject()->className()), widget->objectName(), tip)
        .arg(rect.x())
        .arg(rect.y())
        .arg(rect.width())
        .arg(rect.height())
        .toStdString();
}

// The viewport of the nearest scroll area that holds `widget`; null when none does.
const QWidget* viewOf(const QWidget* widget) {
    for (const QWidget* at = widget; at->parentWidget(); at = at->parentWidget())
        if (const auto* area = qobject_cast<const QAbstractScrollArea*>(at->parentWidget());
            area && area->viewport() == at)
            return at;
    return nullptr;
}

// How the focused `control` fails to show as the keyboard needs it (empty when it does): whole, or,
// where it is higher than the view it lies in, whole across and from its top at the view's top.
std::string notShown(const QWidget* control) {
    const QRect whole(control->mapTo(control->window(), QPoint()), control->size());
    const QRect shown = inSightInWindow(control);
    if (shown == whole)
        return {};
    const QWidget* view = viewOf(control);
    const QRect viewShown = view ? inSightInWindow(view) : QRect();
    if (view && whole.height() > viewShown.height() && shown.top() == whole.top() &&
        shown.top() == viewShown.top() && shown.left() == whole.left() &&
        shown.right() == whole.right())
        return {};
    return placeOf(control, whole) + " shows only " + placeOf(control, shown) +
           (view ? " of its view " + placeOf(view, viewShown) : std::string());
}

// The first start's window size and up, in both themes.
struct SizeAndTheme {
    QSize size;
    const char* theme;
    std::string name() const {
        return QStringLiteral("%1x%2 %3")
            .arg(size.width())
            .arg(size.height())
            .arg(QLatin1String(theme))
            .toStdString();
    }
};
const SizeAndTheme EVERY_SIZE_AND_THEME[] = {
    {{800, 760}, "light"}, {{900, 760}, "dark"},  {{1280, 800}, "light"},
    {{800, 760}, "dark"},  {{900, 760}, "light"}, {{1280, 800}, "dark"},
};

class PageInSightTest : public test::StreamingPageTest {};

// The first start's notice, on the window as the start-up shows it, two of the trace's, on the
// trace sheet as the sheet shows them, and one more that waits for room: at the first start's
// window size and up, in both themes, none of them lies over a control, a toast shown meanwhile
// lies over none of them, and the trace's bottom switches lie whole in the window, with the bar
// of the closed sheet above them: the notices take their room from the main column.
TEST_F(PageInSightTest, NoticesWaitingForTheirOkCoverNoControlAndNoToastCoversThem) {
    for (const SizeAndTheme& c : EVERY_SIZE_AND_THEME) {
        SCOPED_TRACE(c.name());
        MyHomePage* page = start(c.size, c.theme);
        ASSERT_NE(page, nullptr);
        ASSERT_EQ(root->size(), c.size);
        SnackBar::showBanner(root.get(),
                             QStringLiteral("Not found: Firmware signing tool, Seed/Key program. "
                                            "Set them under Tools on the settings page."),
                             SnackBar::infoColour);
        TraceSheetDialogs traceNotices(page->traceSheet());
        traceNotices.showDroppedRecordsNotice(
            held_records::droppedByLimitNotice(0, 120000, QString(), 64LL << 20));
        traceNotices.showInfoNotice(held_records::pushedOutNotice(
            QStringLiteral("/home/user/traces/engine_bench_run.csv"), 64LL << 20));
        traceNotices.showErrorNotice(QStringLiteral("file is empty or is corrupted"));
        page->showToast(QStringLiteral("VelmarBox is connected"));
        QCoreApplication::processEvents();

        const QList<SnackBar*> notices = SnackBar::shown(root.get());
        ASSERT_EQ(notices.size(), SnackBar::MAX_BANNERS);
        QStringList lowestSays;
        for (const QLabel* label : notices.last()->findChildren<QLabel*>())
            if (label->isVisible())
                lowestSays.append(label->text());
        EXPECT_TRUE(lowestSays.contains(QStringLiteral("1 more")))
            << lowestSays.join(" | ").toStdString();
        for (QWidget* control : controlsInSight(root.get())) {
            const QRect shown = inSightInWindow(control);
            for (const SnackBar* notice : notices)
                EXPECT_FALSE(shown.intersects(notice->geometry()))
                    << placeOf(control, shown) << " lies under \"" << notice->text().toStdString()
                    << '"';
        }
        QList<const QWidget*> sheetRow;
        if (!page->wideLayout())
            sheetRow.append(page->bottomSheet()->handle());
        for (int index = 0; index < 5; ++index)
            sheetRow.append(
                page->tracePane()->findChild<QWidget*>(QStringLiteral("bottomTab%1").arg(index)));
        for (const QWidget* part : sheetRow) {
            ASSERT_NE(part, nullptr);
            const QRect whole(part->mapTo(root.get(), QPoint()), part->size());
            EXPECT_EQ(inSightInWindow(part), whole) << placeOf(part, whole) << " is cut";
        }
        const ShowToast* toast = ShowToast::current(root.get());
        ASSERT_NE(toast, nullptr);
        for (const SnackBar* notice : notices)
            EXPECT_FALSE(toast->geometry().intersects(notice->geometry()))
                << "the toast lies over \"" << notice->text().toStdString() << '"';

        // Once all are acknowledged the page has the window to itself again.
        while (SnackBar* notice = SnackBar::current(root.get()))
            notice->actionButton()->click();
        QCoreApplication::processEvents();
        EXPECT_EQ(QRect(page->mapTo(root.get(), QPoint()), page->size()), QRect(QPoint(), c.size));
    }
}

// With the trace sheet closed at 900 x 760, a whole cycle of Tab and one of Shift+Tab: every
// control the focus comes to lies whole in sight (from its top where it is higher than its view,
// whole across: a message card too), the main column's within the column's view above
// the sheet, and the sheet's bar leads to the five switches the closed sheet shows and nothing
// else of it. The column's view ends where the sheet begins, so that scrolling brings its end into
// sight, and where the window ends once the sheet has gone.
TEST_F(PageInSightTest, WithTheTraceSheetClosedEveryControlTabReachesIsWhollyInSight) {
    const test::TabReachesEveryControl tabReachesButtons;
    MyHomePage* page = startActive({900, 760}, "light");
    ASSERT_NE(page, nullptr);
    BottomSheetFrame* sheet = page->bottomSheet();
    ASSERT_TRUE(sheet->isVisible());
    BottomSheetHandle* handle = sheet->handle();
    ASSERT_FALSE(handle->isOpen());
    const TracePane* pane = page->tracePane();
    QList<QWidget*> switches;
    for (int index = 0; index < 5; ++index)
        switches.append(pane->findChild<QWidget*>(QStringLiteral("bottomTab%1").arg(index)));
    ASSERT_FALSE(switches.contains(nullptr));
    const QRect sheetInWindow(sheet->mapTo(root.get(), QPoint()), sheet->size());
    QWidget* columnView = page->mainColumn()->scrollArea()->viewport();
    const QRect columnInWindow(columnView->mapTo(root.get(), QPoint()), columnView->size());
    EXPECT_EQ(columnInWindow.bottom() + 1, sheetInWindow.top()) << "the column's view ends there";
    ASSERT_GT(page->mainColumn()->controller()->maximum(), 0) << "the column scrolls";

    for (const bool forward : {true, false}) {
        SCOPED_TRACE(forward ? "Tab" : "Shift+Tab");
        handle->setFocus(Qt::TabFocusReason);
        QList<QWidget*> reached;
        do {
            QTest::keyClick(QApplication::focusWidget(), forward ? Qt::Key_Tab : Qt::Key_Backtab);
            QCoreApplication::processEvents();
            QWidget* focused = QApplication::focusWidget();
            ASSERT_NE(focused, nullptr);
            reached.append(focused);
            const QRect whole(focused->mapTo(root.get(), QPoint()), focused->size());
            EXPECT_EQ(notShown(focused), "");
            if (!sheet->isAncestorOf(focused)) {
                EXPECT_FALSE(whole.intersects(sheetInWindow))
                    << placeOf(focused, whole) << " lies under the sheet";
            }
        } while (QApplication::focusWidget() != handle && reached.size() < 200);
        ASSERT_EQ(reached.last(), handle) << "the cycle comes back to the bar";
        EXPECT_GT(reached.size(), 20) << "the page's other controls are reached";

        // The bar's neighbours: the switches on one side, the rest of the page on the other.
        QList<QWidget*> fromSheet;
        for (QWidget* widget : reached)
            if (sheet->isAncestorOf(widget))
                fromSheet.append(widget);
        if (forward) {
            EXPECT_EQ(reached.mid(0, 5), switches);
            EXPECT_EQ(fromSheet, switches + QList<QWidget*>{handle});
        } else {
            EXPECT_EQ(reached.mid(reached.size() - 6, 5),
                      QList<QWidget*>(switches.crbegin(), switches.crend()));
            EXPECT_EQ(fromSheet, QList<QWidget*>(switches.crbegin(), switches.crend()) +
                                     QList<QWidget*>{handle});
        }
    }

    // Beside the trace pane, with no sheet, the column's view runs down to the window's bottom.
    root->resize(1280, 800);
    QCoreApplication::processEvents();
    ASSERT_TRUE(page->wideLayout());
    EXPECT_EQ(columnView->mapTo(root.get(), QPoint(0, columnView->height())).y(), 800);
}

// The notices waiting for their "ok" stand in the Tab order where they stand on the screen: at
// the top, the top one first, before the app bar; also the first start's notice, shown before the
// page was built again, and one shown before the new page had its cards. A round of Tab from the
// top "ok" meets each control once and Shift+Tab goes the same round back, to the same message
// cards, which the card row brings into sight one by one and makes anew. The control Tab or
// Shift+Tab brings the focus to from an "ok" lies whole in the window, in the main column's view
// above the closed sheet: the column shows it, wherever it was scrolled to.
TEST_F(PageInSightTest, NoticesOkStandFirstInTheTabOrderAndTheControlsTheyLeadToAreInSight) {
    const test::TabReachesEveryControl tabReachesButtons;
    for (const SizeAndTheme& c : EVERY_SIZE_AND_THEME) {
        SCOPED_TRACE(c.name());
        MyHomePage* page = startActive(c.size, c.theme);
        ASSERT_NE(page, nullptr);
        SnackBar::showBanner(root.get(),
                             QStringLiteral("Not found: Firmware signing tool, Seed/Key program. "
                                            "Set them under Tools on the settings page."),
                             SnackBar::infoColour);
        QSignalSpy rebuilt(root.get(), &RestartableRoot::rebuilt);
        page->state().restartAppl(false);
        ASSERT_TRUE(rebuilt.wait(BOX_WAIT_MS));
        SnackBar::showBanner(root.get(),
                             QStringLiteral("MQTT connection failed: Connection refused"),
                             SnackBar::errorColour);
        page = root->findChild<MyHomePage*>();
        ASSERT_TRUE(QTest::qWaitFor([&] { return page->state().boxGreeted(); }, BOX_WAIT_MS));
        timers.advance(1s);
        TraceSheetDialogs traceNotices(page->traceSheet());
        traceNotices.showInfoNotice(held_records::pushedOutNotice(
            QStringLiteral("/home/user/traces/engine_bench_run.csv"), 64LL << 20));
        traceNotices.showErrorNotice(QStringLiteral("file is empty or is corrupted"));
        QCoreApplication::processEvents();

        QList<QWidget*> oks;
        for (const SnackBar* notice : SnackBar::shown(root.get()))
            oks.append(notice->actionButton());
        ASSERT_EQ(oks.size(), SnackBar::MAX_BANNERS);
        ASSERT_LT(oks[0]->mapTo(root.get(), QPoint()).y(), oks[1]->mapTo(root.get(), QPoint()).y());
        ASSERT_LT(oks[1]->mapTo(root.get(), QPoint()).y(), oks[2]->mapTo(root.get(), QPoint()).y());
        const auto press = [](Qt::Key key) {
            // The trace's grid, beside the column in the wide layout, keeps Tab for its cells.
            QWidget* from = QApplication::focusWidget();
            QTest::keyClick(from, key,
                            qobject_cast<KorvoGrid*>(from) ? Qt::ControlModifier : Qt::NoModifier);
            QCoreApplication::processEvents();
            return QApplication::focusWidget();
        };
        // Each stop is named as it is reached: a card out of sight is gone at the round's end.
        QStringList reachedNames;
        const auto round = [&](Qt::Key key) {
            oks.first()->setFocus(Qt::TabFocusReason);
            QList<QWidget*> reached;
            reachedNames.clear();
            do {
                reached.append(press(key));
                reachedNames.append(stopName(reached.last()));
            } while (reached.last() != oks.first() && reached.size() < 300);
            return reached;
        };

        const QList<QWidget*> forth = round(Qt::Key_Tab);
        const QStringList forthNames = reachedNames;
        ASSERT_EQ(forth.last(), oks.first()) << "the round comes back to the top \"ok\"";
        EXPECT_GT(forth.size(), 20) << "the page's controls are reached";
        EXPECT_EQ(forth.mid(0, 2), oks.mid(1));
        EXPECT_EQ(forth.value(2), page->appBar()->findChild<QWidget*>(QStringLiteral("drawer")))
            << "the app bar's first control follows the lowest \"ok\"";
        EXPECT_EQ(std::count_if(forth.begin(), forth.end(),
                                [&](QWidget* reached) { return oks.contains(reached); }),
                  oks.size())
            << "no \"ok\" among the page's controls";
        QStringList back(forthNames.crbegin() + 1, forthNames.crend());
        back.append(stopName(oks.first()));
        round(Qt::Key_Backtab);
        EXPECT_EQ(reachedNames, back) << "Shift+Tab goes the round back";

        const BottomSheetFrame* sheet = page->bottomSheet();
        const QRect sheetInWindow =
            sheet->isVisible() ? QRect(sheet->mapTo(root.get(), QPoint()), sheet->size()) : QRect();
        StyledScrollView* column = page->mainColumn();
        for (QWidget* ok : oks) {
            for (const Qt::Key key : {Qt::Key_Tab, Qt::Key_Backtab}) {
                // The column scrolled to its end, as after a round of Tab through it.
                column->controller()->jumpTo(column->controller()->maximum());
                ok->setFocus(Qt::TabFocusReason);
                QWidget* focused = press(key);
                ASSERT_NE(focused, nullptr);
                const QRect whole(focused->mapTo(root.get(), QPoint()), focused->size());
                EXPECT_EQ(inSightInWindow(focused), whole)
                    << QKeySequence(key).toString().toStdString() << " from the \"ok\" at y "
                    << ok->mapTo(root.get(), QPoint()).y() << " to " << placeOf(focused, whole)
                    << ", which is cut";
                if (!sheet->isAncestorOf(focused)) {
                    EXPECT_FALSE(whole.intersects(sheetInWindow))
                        << placeOf(focused, whole) << " lies under the sheet";
                }
            }
        }
        while (SnackBar* notice = SnackBar::current(root.get()))
            notice->actionButton()->click();
    }
}

// What lies over the page owns the keyboard while it is shown: the settings page from the main
// menu, the diagnose drawer and the trace sheet opened over the column, at the first start's
// window size and up, with three notices, while frames stream. The focus on a control it covers
// moves into it; a round of Tab and one of Shift+Tab, the one the other's reverse, meet its
// controls, each in sight, and what stays shown around it (the notices' "ok"s, and the app bar
// above the sheet), also from a control the mouse focused; no key and no click reaches the
// covered control that had the focus, not even one sent to it. Once it goes, the focus is back
// where it was (on the sheet's bar, which stays) and Tab walks the page again.
TEST_F(PageInSightTest, APageADrawerOrAnOpenSheetOverThePageOwnsTheTabCycleWhileFramesStream) {
    const test::TabReachesEveryControl tabReachesButtons;
    using test::Cover;
    const SizeAndTheme sizes[] = {
        {{800, 760}, "light"}, {{900, 760}, "dark"}, {{1280, 800}, "light"}};
    for (const SizeAndTheme& c : sizes) {
        for (const Cover kind : {Cover::SettingsPage, Cover::Drawer, Cover::Sheet}) {
            const char* coverName = kind == Cover::SettingsPage ? "the settings page"
                                    : kind == Cover::Drawer     ? "the drawer"
                                                                : "the opened sheet";
            SCOPED_TRACE(c.name() + " " + coverName);
            MyHomePage* page = startActive(c.size, c.theme);
            ASSERT_NE(page, nullptr);
            if (kind == Cover::Sheet && page->wideLayout())
                continue; // the trace lies beside the column
            for (int notice = 0; notice < SnackBar::MAX_BANNERS; ++notice)
                SnackBar::showBanner(root.get(), QStringLiteral("Notice %1").arg(notice),
                                     SnackBar::infoColour);
            test::FrameStream frames(*box);
            const auto framesReceived = [&] {
                qint64 received = 0;
                for (const qint64 count : page->state().cards()->frameCounter())
                    received += count;
                return received;
            };
            ASSERT_TRUE(QTest::qWaitFor([&] { return framesReceived() > 3; }, BOX_WAIT_MS))
                << framesReceived() << " frames, the box "
                << (page->state().boxGreeted() ? "greeted" : "not greeted");
            QList<QWidget*> oks;
            for (const SnackBar* notice : SnackBar::shown(root.get()))
                oks.append(notice->actionButton());
            ASSERT_EQ(oks.size(), SnackBar::MAX_BANNERS);

            // The control the focus was on: one of the app bar's, or the column's under the sheet.
            auto* covered =
                kind == Cover::Sheet
                    ? page->mainColumn()->findChild<QAbstractButton*>(QStringLiteral("goTo"))
                    : page->appBar()->findChild<QAbstractButton*>(QStringLiteral("visualizer"));
            ASSERT_NE(covered, nullptr);
            covered->setFocus(Qt::TabFocusReason);
            QSignalSpy pressed(covered, &QAbstractButton::pressed);
            QWidget* cover = openCover(page, kind);
            QCoreApplication::processEvents();
            ASSERT_NE(cover, nullptr);
            ASSERT_TRUE(cover->isVisible());
            ASSERT_TRUE(cover->isAncestorOf(QApplication::focusWidget()))
                << "the focus stays on the covered control";
            const auto shown = [&](const QWidget* stop) {
                return cover->isAncestorOf(stop) || oks.contains(stop) ||
                       (kind == Cover::Sheet && page->appBar()->isAncestorOf(stop));
            };

            bool covering = true;
            const auto round = [&](Qt::Key key) {
                QWidget* from = QApplication::focusWidget();
                QList<QWidget*> reached;
                do {
                    QWidget* at = QApplication::focusWidget();
                    QTest::keyClick(at, key,
                                    qobject_cast<KorvoGrid*>(at) ? Qt::ControlModifier
                                                                 : Qt::NoModifier);
                    QCoreApplication::processEvents();
                    QWidget* focused = QApplication::focusWidget();
                    if (!focused)
                        break;
                    reached.append(focused);
                    EXPECT_TRUE(!covering || shown(focused))
                        << placeOf(focused, inSightInWindow(focused)) << " is covered";
                    EXPECT_EQ(notShown(focused), "");
                } while (reached.last() != from && reached.size() < 300);
                return reached;
            };
            // The drawer takes the focus itself, for Escape: the round starts on the control Tab
            // comes to from there.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCoreApplication::processEvents();
            ASSERT_TRUE(cover->isAncestorOf(QApplication::focusWidget()));
            const QList<QWidget*> forth = round(Qt::Key_Tab);
            ASSERT_FALSE(forth.isEmpty());
            ASSERT_TRUE(forth.last() == QApplication::focusWidget() && forth.size() < 300)
                << "the round comes back";
            EXPECT_EQ(std::count_if(forth.begin(), forth.end(),
                                    [&](QWidget* stop) { return oks.contains(stop); }),
                      oks.size())
                << "each notice's \"ok\" once";
            EXPECT_GT(std::count_if(forth.begin(), forth.end(),
                                    [&](QWidget* stop) { return cover->isAncestorOf(stop); }),
                      3);
            QList<QWidget*> back(forth.crbegin() + 1, forth.crend());
            back.append(forth.last());
            EXPECT_EQ(round(Qt::Key_Backtab), back) << "Shift+Tab goes the round back";
            // From the cover's last control, which the mouse focused.
            const auto last = std::find_if(forth.crbegin(), forth.crend(), [&](QWidget* stop) {
                return cover->isAncestorOf(stop);
            });
            ASSERT_NE(last, forth.crend());
            (*last)->setFocus(Qt::MouseFocusReason);
            EXPECT_EQ(round(Qt::Key_Tab).size(), forth.size());

            QTest::keyClick(covered, Qt::Key_Space);
            QTest::mouseClick(covered, Qt::LeftButton);
            EXPECT_EQ(pressed.count(), 0) << "a key or a click reached the covered control";

            switch (kind) {
            case Cover::SettingsPage:
                cover->findChild<QAbstractButton*>(QStringLiteral("back"))->click();
                break;
            case Cover::Drawer:
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
                break;
            case Cover::Sheet:
                page->bottomSheet()->handle()->setFocus(Qt::TabFocusReason);
                QTest::keyClick(page->bottomSheet()->handle(), Qt::Key_Return);
                break;
            }
            QCoreApplication::processEvents();
            covering = false;
            const QWidget* focusAfter = kind == Cover::Sheet
                                            ? static_cast<QWidget*>(page->bottomSheet()->handle())
                                            : covered;
            EXPECT_EQ(QApplication::focusWidget(), focusAfter);
            oks.first()->setFocus(Qt::TabFocusReason);
            const QList<QWidget*> again = round(Qt::Key_Tab);
            EXPECT_TRUE(again.contains(covered)) << "Tab walks the page again";
            EXPECT_GT(again.size(), 30);
            while (SnackBar* notice = SnackBar::current(root.get()))
                notice->actionButton()->click();
        }
    }
}

// How far the pixel of `button`'s face nearest to the colour its icons are drawn in (the text
// colour of an enabled control) lies from it: 0 where the figure is drawn in that ink, the
// distance to the disabled grey where it was drawn greyed.
int inkDistance(QWidget* button) {
    const QColor ink = button->palette().color(QPalette::Active, QPalette::WindowText);
    const QImage face = button->grab().toImage();
    int nearest = 255;
    for (int y = 0; y < face.height(); ++y)
        for (int x = 0; x < face.width(); ++x) {
            const QColor colour = face.pixelColor(x, y);
            nearest = std::min(nearest, std::max({std::abs(colour.red() - ink.red()),
                                                  std::abs(colour.green() - ink.green()),
                                                  std::abs(colour.blue() - ink.blue())}));
        }
    return nearest;
}

// The app bar's icons and the trace's "Informations" ^, delete and send, drawn again while the
// settings page or the drawer has disabled them, show the state their controls have once it has
// gone: drawn in the theme's ink, not in the grey of a disabled control. They are drawn again by
// a switch of the theme on the settings page, by the "ok" of a notice pressed under it, and by the
// box's link lost and made again under the settings page or under the drawer; in both themes.
TEST_F(PageInSightTest, IconsDrawnAgainUnderACoverShowTheStateOfTheirControlsOnceItGoes) {
    enum class Path {
        ThemeOnSettingsPage,
        OkUnderSettingsPage,
        LinkUnderSettingsPage,
        LinkUnderDrawer
    };
    const std::pair<Path, const char*> paths[] = {
        {Path::ThemeOnSettingsPage, "the theme switched on the settings page"},
        {Path::OkUnderSettingsPage, "a notice's \"ok\" under the settings page"},
        {Path::LinkUnderSettingsPage, "the box's link made again under the settings page"},
        {Path::LinkUnderDrawer, "the box's link made again under the drawer"},
    };
    for (const char* theme : {"light", "dark"}) {
        for (const auto& [path, pathName] : paths) {
            SCOPED_TRACE(std::string(theme) + ", " + pathName);
            MyHomePage* page = start({1280, 800}, theme);
            ASSERT_NE(page, nullptr);
            SnackBar::showBanner(root.get(), QStringLiteral("Notice"), SnackBar::infoColour);
            QCoreApplication::processEvents();
            QWidget* appBar = page->appBar();
            QList<QToolButton*> icons;
            for (QToolButton* button : appBar->findChildren<QToolButton*>())
                if (button->isVisible() && !button->icon().isNull() &&
                    button->objectName() != QLatin1String("connection")) // drawn on its own face
                    icons.append(button);
            auto* sheet = page->findChild<BottomSheetTraceData*>();
            ASSERT_NE(sheet, nullptr);
            icons += sheet->collapseButton()->parentWidget()->findChildren<QToolButton*>();
            ASSERT_GE(icons.size(), 10);

            if (path == Path::LinkUnderDrawer) {
                page->openDiagnoseDrawer();
            } else {
                page->runMenuEntry(AppBarActionsEnum::setting);
            }
            QCoreApplication::processEvents();
            ASSERT_FALSE(appBar->isEnabled()) << "covered";
            switch (path) {
            case Path::ThemeOnSettingsPage: {
                const QString other = QLatin1String(theme) == QLatin1String("light")
                                          ? QStringLiteral("Dark Theme")
                                          : QStringLiteral("Light Theme");
                RadioPreference* row = nullptr;
                for (RadioPreference* candidate :
                     page->settingsPage()->findChildren<RadioPreference*>())
                    if (candidate->title() == other)
                        row = candidate;
                ASSERT_NE(row, nullptr);
                row->radioButton()->click();
                timers.advance(1s); // the theme's cross-fade
                break;
            }
            case Path::OkUnderSettingsPage:
                SnackBar::current(root.get())->actionButton()->click();
                break;
            case Path::LinkUnderSettingsPage:
            case Path::LinkUnderDrawer:
                box->dropPeer();
                ASSERT_TRUE(QTest::qWaitFor([&] { return !page->appBar()->model().boxGreeted; },
                                            BOX_WAIT_MS));
                page->state().connectIconTapped();
                ASSERT_TRUE(QTest::qWaitFor([&] { return page->appBar()->model().boxGreeted; },
                                            BOX_WAIT_MS));
                break;
            }
            QCoreApplication::processEvents();
            if (path == Path::LinkUnderDrawer)
                page->closeDiagnoseDrawer();
            else
                page->settingsPage()->findChild<QAbstractButton*>(QStringLiteral("back"))->click();
            QCoreApplication::processEvents();
            ASSERT_TRUE(appBar->isEnabled());
            for (QToolButton* button : icons) {
                ASSERT_TRUE(button->isEnabled());
                EXPECT_LE(inkDistance(button), 8)
                    << "the icon of " << button->objectName().toStdString() << " \""
                    << button->toolTip().toStdString() << "\" is not drawn in the ink";
            }
            while (SnackBar* notice = SnackBar::current(root.get()))
                notice->actionButton()->click();
        }
    }
}

// The trace sheet opened over the column at 800 x 760, then the window made wide, which lays the
// trace beside the column and hides the sheet: the column takes the focus, keys and clicks again.
TEST_F(PageInSightTest, ASheetHiddenWhileItCoversTheColumnGivesTheColumnBack) {
    MyHomePage* page = startActive({800, 760}, "light");
    ASSERT_NE(page, nullptr);
    BottomSheetFrame* sheet = page->bottomSheet();
    sheet->toggle();
    QCoreApplication::processEvents();
    auto* goTo = page->mainColumn()->findChild<QAbstractButton*>(QStringLiteral("goTo"));
    ASSERT_NE(goTo, nullptr);
    ASSERT_FALSE(goTo->isEnabled()) << "under the opened sheet";

    root->resize(1280, 800);
    QCoreApplication::processEvents();
    ASSERT_TRUE(page->wideLayout());
    ASSERT_FALSE(sheet->isVisible());
    EXPECT_TRUE(page->mainColumn()->isEnabled());
    EXPECT_TRUE(goTo->isEnabled());
    goTo->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(QApplication::focusWidget(), goTo);
    QSignalSpy pressed(goTo, &QAbstractButton::pressed);
    QTest::mouseClick(goTo, Qt::LeftButton);
    EXPECT_EQ(pressed.count(), 1);
}

// With the settings page over the page and three notices at 800 x 760: the control of the settings
// page that Shift+Tab from the top "ok" comes to, at the end of its list scrolled to its top, and
// the one Tab from the lowest "ok" comes to, with the list scrolled to its end, lie whole in
// sight: the page brings them there.
TEST_F(PageInSightTest, TheSettingsPageBringsTheControlAnOkLeadsToIntoSight) {
    const test::TabReachesEveryControl tabReachesButtons;
    MyHomePage* page = startActive({800, 760}, "light");
    ASSERT_NE(page, nullptr);
    for (int notice = 0; notice < SnackBar::MAX_BANNERS; ++notice)
        SnackBar::showBanner(root.get(), QStringLiteral("Notice %1").arg(notice),
                             SnackBar::infoColour);
    page->runMenuEntry(AppBarActionsEnum::setting);
    QCoreApplication::processEvents();
    QWidget* settingsPage = page->settingsPage();
    ASSERT_NE(settingsPage, nullptr);
    auto* list = settingsPage->findChild<StyledScrollView*>();
    ASSERT_NE(list, nullptr);
    ASSERT_GT(list->controller()->maximum(), 0) << "the list scrolls";
    const QList<SnackBar*> notices = SnackBar::shown(root.get());
    ASSERT_EQ(notices.size(), SnackBar::MAX_BANNERS);

    struct Case {
        Qt::Key key;
        QWidget* ok;
        bool fromTheEnd;
    };
    for (const Case& c : {Case{Qt::Key_Backtab, notices.first()->actionButton(), false},
                          Case{Qt::Key_Tab, notices.last()->actionButton(), true}}) {
        SCOPED_TRACE(QKeySequence(c.key).toString().toStdString());
        const double scrolled = c.fromTheEnd ? list->controller()->maximum() : 0;
        list->controller()->jumpTo(scrolled);
        QCoreApplication::processEvents();
        c.ok->setFocus(Qt::TabFocusReason);
        QTest::keyClick(c.ok, c.key);
        QCoreApplication::processEvents();
        QWidget* focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        ASSERT_TRUE(settingsPage->isAncestorOf(focused));
        EXPECT_EQ(notShown(focused), "");
        if (list->isAncestorOf(focused) && c.key == Qt::Key_Backtab)
            EXPECT_NE(list->controller()->offset(), scrolled) << "the list was scrolled to it";
    }
}

// The trace sheet pulled half way up over the column at 800 x 760, while frames stream: the
// column's view ends where the sheet begins, and a round of Tab and one of Shift+Tab meet the
// column's controls in that view, whole, none under the sheet.
TEST_F(PageInSightTest, ASheetPulledHalfWayUpLeavesNoControlTabReachesUnderIt) {
    const test::TabReachesEveryControl tabReachesButtons;
    MyHomePage* page = startActive({800, 760}, "light");
    ASSERT_NE(page, nullptr);
    test::FrameStream frames(*box);
    BottomSheetFrame* sheet = page->bottomSheet();
    sheet->setShare(0.5);
    QCoreApplication::processEvents();
    const QRect sheetInWindow(sheet->mapTo(root.get(), QPoint()), sheet->size());
    ASSERT_NEAR(sheetInWindow.height(), sheet->parentWidget()->height() / 2, 1);
    QWidget* columnView = page->mainColumn()->scrollArea()->viewport();
    const QRect columnInWindow(columnView->mapTo(root.get(), QPoint()), columnView->size());
    EXPECT_EQ(columnInWindow.bottom() + 1, sheetInWindow.top()) << "the column's view ends there";

    for (const Qt::Key key : {Qt::Key_Tab, Qt::Key_Backtab}) {
        SCOPED_TRACE(QKeySequence(key).toString().toStdString());
        sheet->handle()->setFocus(Qt::TabFocusReason);
        int inColumn = 0;
        for (int presses = 0; presses < 300; ++presses) {
            QWidget* at = QApplication::focusWidget();
            QTest::keyClick(at, key,
                            qobject_cast<KorvoGrid*>(at) ? Qt::ControlModifier : Qt::NoModifier);
            QCoreApplication::processEvents();
            QWidget* focused = QApplication::focusWidget();
            ASSERT_NE(focused, nullptr);
            if (focused == sheet->handle())
                break;
            EXPECT_EQ(notShown(focused), "");
            if (page->mainColumn()->isAncestorOf(focused)) {
                ++inColumn;
                const QRect shown = inSightInWindow(focused);
                EXPECT_FALSE(shown.intersects(sheetInWindow))
                    << placeOf(focused, shown) << " lies under the sheet";
            }
        }
        EXPECT_EQ(QApplication::focusWidget(), sheet->handle()) << "the round comes back";
        EXPECT_GT(inColumn, 20) << "the column's controls are reached";
    }
}

// The trace sheet opened at 800 x 760 and its pane scrolled by Tab to a control further down, then
// let down again: the smallest sheet shows the top of its pane, its bar and the five switches, and
// Tab from the bar comes to the first switch.
TEST_F(PageInSightTest, ASheetLetDownShowsItsSwitchesAgainWhereverTabScrolledItsPane) {
    const test::TabReachesEveryControl tabReachesButtons;
    MyHomePage* page = startActive({800, 760}, "light");
    ASSERT_NE(page, nullptr);
    test::FrameStream frames(*box);
    BottomSheetFrame* sheet = page->bottomSheet();
    BottomSheetHandle* handle = sheet->handle();
    TracePane* pane = page->tracePane();
    handle->setFocus(Qt::TabFocusReason);
    QTest::keyClick(handle, Qt::Key_Return);
    ASSERT_TRUE(handle->isOpen());
    for (int presses = 0; presses < 60 && pane->controller()->offset() == 0; ++presses) {
        QWidget* at = QApplication::focusWidget();
        QTest::keyClick(at, Qt::Key_Tab,
                        qobject_cast<KorvoGrid*>(at) ? Qt::ControlModifier : Qt::NoModifier);
        QCoreApplication::processEvents();
    }
    ASSERT_GT(pane->controller()->offset(), 0) << "Tab scrolled the opened sheet's pane";

    handle->setFocus(Qt::TabFocusReason);
    QTest::keyClick(handle, Qt::Key_Return);
    QCoreApplication::processEvents();
    ASSERT_FALSE(handle->isOpen());
    EXPECT_EQ(pane->controller()->offset(), 0.0);
    QWidget* first = pane->findChild<QWidget*>(QStringLiteral("bottomTab0"));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(notShown(first), "");
    QTest::keyClick(handle, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), first);
}

// At the first start's window size and up, in both themes, with three notices and frames
// streaming: each control a round of Tab or Shift+Tab from the top "ok" comes to shows whole, or,
// where it is higher than the view it lies in, from its top at the view's top: the second message
// card, which the card row brings into its middle, and the statistic tiles' pies, higher than the
// column's view, among them.
TEST_F(PageInSightTest, EveryControlTabReachesShowsWholeOrFromItsTop) {
    const test::TabReachesEveryControl tabReachesButtons;
    for (const SizeAndTheme& c : EVERY_SIZE_AND_THEME) {
        SCOPED_TRACE(c.name());
        MyHomePage* page = startActive(c.size, c.theme);
        ASSERT_NE(page, nullptr);
        for (int notice = 0; notice < SnackBar::MAX_BANNERS; ++notice)
            SnackBar::showBanner(root.get(), QStringLiteral("Notice %1").arg(notice),
                                 SnackBar::infoColour);
        test::FrameStream frames(*box);
        QCoreApplication::processEvents();
        QWidget* top = SnackBar::shown(root.get()).first()->actionButton();
        for (const Qt::Key key : {Qt::Key_Tab, Qt::Key_Backtab}) {
            SCOPED_TRACE(QKeySequence(key).toString().toStdString());
            top->setFocus(Qt::TabFocusReason);
            QStringList reached;
            for (int presses = 0; presses < 300; ++presses) {
                QWidget* at = QApplication::focusWidget();
                QTest::keyClick(
                    at, key, qobject_cast<KorvoGrid*>(at) ? Qt::ControlModifier : Qt::NoModifier);
                QCoreApplication::processEvents();
                QWidget* focused = QApplication::focusWidget();
                ASSERT_NE(focused, nullptr);
                if (focused == top)
                    break;
                reached.append(stopName(focused) + ' ' +
                               QLatin1String(focused->metaObject()->className()));
                EXPECT_EQ(notShown(focused), "");
            }
            EXPECT_EQ(QApplication::focusWidget(), top) << "the round comes back";
            EXPECT_FALSE(reached.filter(QRegularExpression(QStringLiteral("^card 1 "))).isEmpty())
                << "the second message card";
            EXPECT_FALSE(reached.filter(QStringLiteral("DonutPieChart")).isEmpty())
                << "a statistic tile's pie";
        }
        while (SnackBar* notice = SnackBar::current(root.get()))
            notice->actionButton()->click();
    }
}

} // namespace
} // namespace velmar
