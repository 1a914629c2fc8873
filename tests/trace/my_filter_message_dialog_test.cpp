/*
 * Drives the identifier filter dialog as a user would, by typing, ticking rows and clicking
 * buttons, and checks where the resulting choice ends up. A helper flattens the visible list into
 * strings, so one comparison covers order, text and check state. The simpler tests build the
 * dialog directly from identifiers and flags. Those about OK go through a sheet and its filter,
 * where the choice passes through the settings back into the sheet's flags. Each test runs on a
 * new fixture, and the checks on stored choices depend on starting with none.
 */
#include "trace/ui/my_filter_message_dialog.h"

#include "shell/ui/show_toast.h"

#include "support/box_port_over_tcp.h"
#include "support/manual_timer_source.h"
#include "support/qt_print.h"
#include "support/temporary_app_data.h"
#include "support/temporary_settings.h"
#include "trace/bottom_sheet_demo_state.h"
#include "trace/trace_identifier_filter.h"
#include "trace/trace_keys.h"
#include "trace_test_records.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace velmar;

namespace {

// Reads the rows the dialog lists at this moment, so a search narrows the result too. A checked
// row ends in '+', any other in '-': an unchecked 2B gives "0x2B-".
QStringList listed(const MyFilterMessageDialog& dialog) {
    QStringList rows;
    for (int i = 0; i < dialog.list()->count(); ++i) {
        const QListWidgetItem* item = dialog.list()->item(i);
        rows << item->text() + QChar(item->checkState() == Qt::Checked ? u'+' : u'-');
    }
    return rows;
}

class FilterDialogTest : public ::testing::Test {
protected:
    test::TemporaryAppData appData;
    test::TemporarySettings settings;
};

} // namespace

TEST_F(FilterDialogTest, SearchNarrowsTheListAndChecksReachTheWholeList) {
    MyFilterMessageDialog dialog(nullptr, {"1A0", "2B", "31A", "1A"}, {true, false, true, false});
    QSignalSpy searched(&dialog, &MyFilterMessageDialog::searchTextChanged);
    EXPECT_EQ(listed(dialog), QStringList({"0x1A0+", "0x2B-", "0x31A+", "0x1A-"}));

    // "1a" matches regardless of case but only from the start of the identifier: 31A contains 1A
    // and still drops out.
    QTest::keyClicks(dialog.searchField(), QStringLiteral("1a"));
    EXPECT_EQ(listed(dialog), QStringList({"0x1A0+", "0x1A-"}));
    // The keys arrive one by one, so only the last signal is sure to carry the complete text.
    EXPECT_EQ(searched.last().first().toString(), QLatin1String("1a"));

    // Row 1 of the narrowed list is 1A, which is entry 3 of the whole list. The check has to land
    // there, not on entry 1, 2B.
    dialog.list()->item(1)->setCheckState(Qt::Checked);
    EXPECT_EQ(dialog.state().boolValue(), QList<bool>({true, false, true, true}));

    dialog.searchField()->clear();
    // The displayed prefix can be typed as well. It fits each row, so the list returns in its
    // first order, with 1A still checked.
    QTest::keyClicks(dialog.searchField(), QStringLiteral("0x"));
    EXPECT_EQ(listed(dialog), QStringList({"0x1A0+", "0x2B-", "0x31A+", "0x1A+"}));
}

TEST_F(FilterDialogTest, SelectButtonSwitchesAllAndReadsItsNextAction) {
    // The last argument is the search text the dialog opens with, here leaving only 2B in view.
    MyFilterMessageDialog dialog(nullptr, {"1A0", "2B", "3C"}, {false, false, true},
                                 QStringLiteral("2b"));
    EXPECT_EQ(listed(dialog), QStringList({"0x2B-"}));
    EXPECT_EQ(dialog.selectButton()->text(), QLatin1String("SelectAll"));
    dialog.selectButton()->click();
    EXPECT_EQ(listed(dialog), QStringList({"0x2B+"}));
    // The click also reached 1A0, which the search keeps out of sight.
    EXPECT_EQ(dialog.state().boolValue(), QList<bool>({true, true, true}));
    EXPECT_EQ(dialog.selectButton()->text(), QLatin1String("UnselectAll"));

    MyFilterMessageDialog later(nullptr, {"1A0", "2B"}, {true, true});
    EXPECT_EQ(later.selectButton()->text(), QLatin1String("UnselectAll"));
    later.selectButton()->click();
    EXPECT_EQ(listed(later), QStringList({"0x1A0-", "0x2B-"}));
    EXPECT_EQ(later.selectButton()->text(), QLatin1String("SelectAll"));
}

TEST_F(FilterDialogTest, SetToVelmarboxSendsTheCheckedIdentifiersAndStaysOpen) {
    test::BoxPortOverTcp link;
    // A failed assertion inside connect() would only leave connect(), so this macro is what ends
    // the test.
    ASSERT_NO_FATAL_FAILURE(link.connect());
    MyFilterMessageDialog dialog(&link.port, {"1A0", "2B", "3C"}, {true, true, false});
    dialog.show();
    // Counting from here leaves out whatever the box had already received.
    const qsizetype before = link.box.commands().size();
    dialog.setToBoxButton()->click();
    ASSERT_TRUE(link.box.waitForCommands(int(before) + 1));
    // The checked identifiers are joined by line feeds and closed by a line feed and a tab. 3C is
    // unchecked and left out.
    EXPECT_EQ(link.box.commands().last(), QByteArray("SET_VELMARBOX_FILTER1A0\n2B\n\t"));
    EXPECT_TRUE(dialog.isVisible());
    // Sending to the box does not store the choice.
    EXPECT_FALSE(PrefService::getStringList(QString::fromLatin1(FILTER_PREF)).has_value());

    dialog.selectButton()->click(); // all on
    dialog.selectButton()->click(); // all off
    dialog.setToBoxButton()->click();
    ASSERT_TRUE(link.box.waitForCommands(int(before) + 2));
    // An empty choice is still sent, as the closing line feed and tab alone.
    EXPECT_EQ(link.box.commands().last(), QByteArray("SET_VELMARBOX_FILTER\n\t"));
}

TEST_F(FilterDialogTest, OkStoresTheChoiceAndTheSheetFollowsAfterClose) {
    test::ManualTimerSource timers;
    PrefService::setDouble(MEMORY_PREF_TAG, 1e9);
    BottomSheetDemoState sheet({"1A0", "2B", "3C"}, timers);
    TraceIdentifierFilter filter(sheet, 3);

    MyFilterMessageDialog* dialog =
        MyFilterMessageDialog::buildFilterDialog(filter, nullptr, QString(), nullptr);
    // Turns null when the dialog is destroyed, which the raw pointer cannot show.
    QPointer<MyFilterMessageDialog> guard(dialog);
    EXPECT_EQ(listed(*dialog), QStringList({"0x1A0+", "0x2B+", "0x3C+"}));
    dialog->list()->item(1)->setCheckState(Qt::Unchecked);
    dialog->okButton()->click();
    // No event loop runs here, so a deferred deletion has to be carried out by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull());

    // One "1" or "0" is stored per identifier in list order, with the count under a key of its
    // own.
    EXPECT_EQ(PrefService::getStringList(QString::fromLatin1(FILTER_PREF)),
              QStringList({"1", "0", "1"}));
    EXPECT_EQ(PrefService::getInt(QString::fromLatin1(FILTER_PREF_LENGTH)), 3);
    EXPECT_EQ(sheet.filterFlags(), QStringList({"1", "0", "1"}));

    // dismissed: nothing stored, the flags re-read all the same
    dialog = MyFilterMessageDialog::buildFilterDialog(filter, nullptr, QString(), nullptr);
    EXPECT_EQ(listed(*dialog), QStringList({"0x1A0+", "0x2B-", "0x3C+"}));
    dialog->list()->item(0)->setCheckState(Qt::Unchecked);
    // Unchecking 1A0 is dropped with the dialog, so its flag stays "1".
    dialog->reject();
    EXPECT_EQ(sheet.filterFlags(), QStringList({"1", "0", "1"}));
}

// A choice the user keeps for an identifier that is not listed follows "SelectAll" and
// "UnselectAll" as the listed ones do: with a later file, a live record and in a later session,
// and in the records the sheet's search reaches. An identifier never listed before is shown.
TEST_F(FilterDialogTest, SelectAllAndUnselectAllReachTheIdentifiersNotListed) {
    test::ManualTimerSource timers;
    PrefService::setDouble(MEMORY_PREF_TAG, 1e9);
    std::unique_ptr<BottomSheetDemoState> sheet;
    std::unique_ptr<TraceIdentifierFilter> filter;
    const auto startSession = [&] {
        // The filter is built on the sheet, so it has to go before the assignment below destroys
        // that sheet.
        filter.reset();
        sheet = std::make_unique<BottomSheetDemoState>(QStringList{"1A0", "2B"}, timers, [&] {
            return qint64(timers.elapsed().count()) * 1000;
        });
        filter = std::make_unique<TraceIdentifierFilter>(*sheet, 2);
    };
    // Opens the dialog as the sheet's filter button does, works it and presses OK.
    const auto okInTheDialog = [&](const std::function<void(MyFilterMessageDialog&)>& work) {
        MyFilterMessageDialog* dialog =
            MyFilterMessageDialog::buildFilterDialog(*filter, nullptr, QString(), nullptr);
        // The sheet's timers and events go on while the dialog is open.
        timers.advance(BottomSheetDemoState::SILENCE_TIMEOUT);
        QCoreApplication::processEvents();
        work(*dialog);
        dialog->okButton()->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    const auto pressSelect = [](const char* text) {
        // Checking the label first shows which way the click will switch. The captured pointer
        // stays valid because the callers pass string literals.
        return [text](MyFilterMessageDialog& dialog) {
            EXPECT_EQ(dialog.selectButton()->text(), QLatin1String(text));
            dialog.selectButton()->click();
        };
    };
    const TraceChunk fileA = test::canFileOf("3C0/1000/11\n4D0/2000/22\n");
    const TraceChunk fileB = test::canFileOf("5E0/1000/33\n");

    startSession();
    sheet->onBulkRecords(fileA, "a.csv");
    okInTheDialog([](MyFilterMessageDialog& dialog) {
        // A failure here leaves only this lambda, in time to keep item(2) from being used on a
        // shorter list.
        ASSERT_EQ(listed(dialog), QStringList({"0x1A0+", "0x2B+", "0x3C0+", "0x4D0+"}));
        dialog.list()->item(2)->setCheckState(Qt::Unchecked);
    });
    sheet->onBulkRecords(fileB, "b.csv");
    // The listed identifiers are all shown by now, yet the button offers "SelectAll", because the
    // unchecked 3C0 counts although b.csv does not list it.
    okInTheDialog(pressSelect("SelectAll"));
    sheet->onBulkRecords(fileA, "a.csv");
    EXPECT_EQ(sheet->filterFlags(), QStringList({"1", "1", "1", "1"}));
    EXPECT_TRUE(sheet->isShown("3C0"));
    EXPECT_EQ(sheet->rowsForRefresh(false, false).size(), 2); // the grid shows the file whole

    sheet->onBulkRecords(fileB, "b.csv");
    okInTheDialog(pressSelect("UnselectAll"));
    sheet->onBulkRecords(fileA, "a.csv");
    // Loading a file replaces the identifiers of the one before: 5E0 from b.csv is gone.
    EXPECT_EQ(sheet->identifierKeys(), QStringList({"1A0", "2B", "3C0", "4D0"}));
    EXPECT_EQ(sheet->filterFlags(), QStringList({"0", "0", "0", "0"}));
    EXPECT_TRUE(sheet->noIdSelected());
    EXPECT_TRUE(sheet->rowsForRefresh(false, false).isEmpty());
    const IdentifierVisibility searched = sheet->identifierVisibility();
    EXPECT_FALSE(searched.shows("3C0"));
    EXPECT_FALSE(searched.shows("4D0"));

    sheet->setTracePaused(false);
    // 5E0 was listed when "UnselectAll" was pressed and 4D0 was reached unlisted, so both stay
    // hidden. 7A0 is new, gets "1" and is the only record left pending.
    for (const char* key : {"0x5E0(RX0)", "0x7A0(RX0)", "0x4D0(RX0)"}) {
        timers.advance(std::chrono::milliseconds(1));
        sheet->onLiveRecord(test::liveRecord(QLatin1String(key), QStringLiteral("01")));
    }
    EXPECT_EQ(sheet->identifierKeys(), QStringList({"1A0", "2B", "3C0", "4D0", "5E0", "7A0"}));
    EXPECT_EQ(sheet->filterFlags(), QStringList({"0", "0", "0", "0", "0", "1"}));
    ASSERT_EQ(sheet->pendingRows().size(), 1);
    EXPECT_EQ(sheet->pendingRows().first().field(trace_record::IdentifierKey),
              QLatin1String("0x7A0(RX0)"));

    // The next session builds a new sheet and filter, so the hidden state of 5E0 can come only
    // from the settings.
    settings.reload();
    startSession();
    sheet->onBulkRecords(fileB, "b.csv");
    EXPECT_EQ(sheet->filterFlags(), QStringList({"0", "0", "0"}));
    okInTheDialog(pressSelect("SelectAll"));
    settings.reload();
    startSession();
    sheet->onBulkRecords(fileA, "a.csv");
    // 3C0 and 4D0 were not listed when "SelectAll" was pressed over b.csv, yet they come back
    // shown a session later.
    EXPECT_EQ(sheet->filterFlags(), QStringList({"1", "1", "1", "1"}));
    EXPECT_FALSE(sheet->noIdSelected());
}

TEST_F(FilterDialogTest, SetToVelmarboxWithoutABoxSaysSo) {
    // The null port stands for having no box.
    MyFilterMessageDialog dialog(nullptr, {"1A0"}, {true});
    dialog.show();
    dialog.setToBoxButton()->click();
    const ShowToast* toast = ShowToast::current(&dialog);
    // Stops the test before a null toast would be dereferenced.
    ASSERT_NE(toast, nullptr);
    EXPECT_EQ(toast->text(), QLatin1String("VelmarBox is not connected"));
}
