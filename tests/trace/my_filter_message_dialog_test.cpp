#include "trace/ui/my_filter_message_dialog.h"

#include "shell/ui/show_toast.h"

#include "support/box_port_over_tcp.h"
#include "support/manual_timer_source.h"
#include "support/temporary_app_data.h"
#include "support/temporary_settings.h"
#include "trace/bottom_sheet_demo_state.h"
#include "trace/trace_identifier_filter.h"
#include "trace/trace_keys.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace velmar;

namespace {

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

    QTest::keyClicks(dialog.searchField(), QStringLiteral("1a"));
    EXPECT_EQ(listed(dialog), QStringList({"0x1A0+", "0x1A-"}));
    EXPECT_EQ(searched.last().first().toString(), QLatin1String("1a"));

    dialog.list()->item(1)->setCheckState(Qt::Checked);
    EXPECT_EQ(dialog.state().boolValue(), QList<bool>({true, false, true, true}));

    dialog.searchField()->clear();
    QTest::keyClicks(dialog.searchField(), QStringLiteral("0x"));
    EXPECT_EQ(listed(dialog), QStringList({"0x1A0+", "0x2B-", "0x31A+", "0x1A+"}));
}

TEST_F(FilterDialogTest, SelectButtonSwitchesAllAndReadsItsNextAction) {
    MyFilterMessageDialog dialog(nullptr, {"1A0", "2B", "3C"}, {false, false, true},
                                 QStringLiteral("2b"));
    EXPECT_EQ(listed(dialog), QStringList({"0x2B-"}));
    EXPECT_EQ(dialog.selectButton()->text(), QLatin1String("SelectAll"));
    dialog.selectButton()->click();
    EXPECT_EQ(listed(dialog), QStringList({"0x2B+"}));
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
    ASSERT_NO_FATAL_FAILURE(link.connect());
    MyFilterMessageDialog dialog(&link.port, {"1A0", "2B", "3C"}, {true, true, false});
    dialog.show();
    const qsizetype before = link.box.commands().size();
    dialog.setToBoxButton()->click();
    ASSERT_TRUE(link.box.waitForCommands(int(before) + 1));
    EXPECT_EQ(link.box.commands().last(), QByteArray("SET_VELMARBOX_FILTER1A0\n2B\n\t"));
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_FALSE(PrefService::getStringList(QString::fromLatin1(FILTER_PREF)).has_value());

    dialog.selectButton()->click(); // all on
    dialog.selectButton()->click(); // all off
    dialog.setToBoxButton()->click();
    ASSERT_TRUE(link.box.waitForCommands(int(before) + 2));
    EXPECT_EQ(link.box.commands().last(), QByteArray("SET_VELMARBOX_FILTER\n\t"));
}

TEST_F(FilterDialogTest, OkStoresTheChoiceAndTheSheetFollowsAfterClose) {
    test::ManualTimerSource timers;
    PrefService::setDouble(MEMORY_PREF_TAG, 1e9);
    BottomSheetDemoState sheet({"1A0", "2B", "3C"}, timers);
    TraceIdentifierFilter filter(sheet, 3);

    MyFilterMessageDialog* dialog =
        MyFilterMessageDialog::buildFilterDialog(filter, nullptr, QString(), nullptr);
    QPointer<MyFilterMessageDialog> guard(dialog);
    EXPECT_EQ(listed(*dialog), QStringList({"0x1A0+", "0x2B+", "0x3C+"}));
    dialog->list()->item(1)->setCheckState(Qt::Unchecked);
    dialog->okButton()->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull());

    EXPECT_EQ(PrefService::getStringList(QString::fromLatin1(FILTER_PREF)),
              QStringList({"1", "0", "1"}));
    EXPECT_EQ(PrefService::getInt(QString::fromLatin1(FILTER_PREF_LENGTH)), 3);
    EXPECT_EQ(sheet.filterFlags(), QStringList({"1", "0", "1"}));

    // dismissed: nothing stored, the flags re-read all the same
    dialog = MyFilterMessageDialog::buildFilterDialog(filter, nullptr, QString(), nullptr);
    EXPECT_EQ(listed(*dialog), QStringList({"0x1A0+", "0x2B-", "0x3C+"}));
    dialog->list()->item(0)->setCheckState(Qt::Unchecked);
    dialog->reject();
    EXPECT_EQ(sheet.filterFlags(), QStringList({"1", "0", "1"}));
}

TEST_F(FilterDialogTest, SetToVelmarboxWithoutABoxSaysSo) {
    MyFilterMessageDialog dialog(nullptr, {"1A0"}, {true});
    dialog.show();
    dialog.setToBoxButton()->click();
    const ShowToast* toast = ShowToast::current(&dialog);
    ASSERT_NE(toast, nullptr);
    EXPECT_EQ(toast->text(), QLatin1String("VelmarBox is not connected"));
}
