#include "trace/bottom_sheet_demo_state.h"
#include "trace/isolate_trace_data.h"
#include "trace/my_filter_message_dialog_state.h"
#include "trace/trace_filter_flags.h"
#include "trace/trace_identifier_filter.h"
#include "trace/trace_keys.h"

#include "support/manual_timer_source.h"
#include "support/qt_print.h"
#include "support/temporary_settings.h"
#include "trace_test_records.h"

#include <QSignalSpy>
#include <QThreadPool>

#include <functional>

#include <gtest/gtest.h>

using namespace velmar;
using namespace std::chrono_literals;
namespace rec = velmar::trace_record;

namespace {

QStringList prefList(const char* key) {
    return PrefService::getStringList(QString::fromLatin1(key)).value_or(QStringList{});
}

StoredRecord stored(const char* key, const char* data = "01") {
    return StoredRecord(test::liveRecord(QLatin1String(key), QLatin1String(data)), u"");
}

QStringList keysOf(const TraceChunk& rows) {
    QStringList keys;
    for (const StoredRecord& row : rows)
        keys << row.field(rec::IdentifierKey) + u'=' + row.field(rec::DataHex);
    return keys;
}

class IdentifierFilterTest : public ::testing::Test {
protected:
    IdentifierFilterTest() { PrefService::setDouble(MEMORY_PREF_TAG, 1e9); }

    std::unique_ptr<BottomSheetDemoState> makeSheet(QStringList ids = {"1A0", "2B"}) {
        return std::make_unique<BottomSheetDemoState>(
            std::move(ids), timers, [this] { return qint64(timers.elapsed().count()) * 1000; });
    }
    void deliver(BottomSheetDemoState& sheet, const char* key, const char* data = "01") {
        timers.advance(1ms);
        sheet.onLiveRecord(test::liveRecord(QLatin1String(key), QLatin1String(data)));
    }

    test::TemporarySettings settings;
    test::ManualTimerSource timers;
};

} // namespace

// --- the flags ---

TEST_F(IdentifierFilterTest, WithNothingStoredEveryIdentifierIsShown) {
    auto sheet = makeSheet();
    TraceIdentifierFilter filter(*sheet, 2);
    EXPECT_EQ(sheet->filterFlags(), QStringList({"1", "1"}));
    EXPECT_FALSE(sheet->noIdSelected());
    EXPECT_EQ(filter.checkedList(), QList<bool>({true, true}));
}

TEST_F(IdentifierFilterTest, FlagsFollowTheirIdentifierWhateverTheArrivalOrder) {
    // First session: the trace meets 3C0 and then 4D0 beyond the database's two identifiers;
    // the user hides 2B and 4D0.
    {
        auto sheet = makeSheet();
        TraceIdentifierFilter filter(*sheet, 2);
        deliver(*sheet, "0x3C0(RX0)");
        deliver(*sheet, "0x4D0(RX0)");
        QList<bool> checked = filter.checkedList();
        ASSERT_EQ(checked.size(), 4);
        MyFilterMessageDialogState dialog(filter.identifierKeys(), checked);
        dialog.setChecked(1, false);
        dialog.setChecked(3, false);
        dialog.storeFlags();
        filter.dialogClosed();
        EXPECT_EQ(sheet->filterFlags(), QStringList({"1", "0", "1", "0"}));
    }
    settings.reload();
    // Next session: 4D0 arrives first, then 3C0, then a new 5E0.
    auto sheet = makeSheet();
    TraceIdentifierFilter filter(*sheet, 2);
    deliver(*sheet, "0x4D0(RX0)");
    deliver(*sheet, "0x3C0(RX0)");
    deliver(*sheet, "0x5E0(RX0)");
    filter.buildFilterList(); // as after a dialog dismissed without OK
    EXPECT_EQ(sheet->identifierKeys(), QStringList({"1A0", "2B", "4D0", "3C0", "5E0"}));
    EXPECT_EQ(sheet->filterFlags(), QStringList({"1", "0", "0", "1", "1"}));
    EXPECT_FALSE(sheet->isShown("4D0"));
    EXPECT_TRUE(sheet->isShown("3C0"));
    EXPECT_TRUE(sheet->isShown("5E0")); // newly met: shown, not hidden
}

TEST_F(IdentifierFilterTest, FlagsStoredWithoutIdentifiersCountOnlyForTheDatabasesOwn) {
    // As the main window stores them when it re-sends a database configuration, or an older
    // version did: flags by position.
    PrefService::setStringList(QString::fromLatin1(FILTER_PREF), {"0", "1", "0", "0"});
    auto sheet = makeSheet();
    deliver(*sheet, "0x3C0(RX0)");
    deliver(*sheet, "0x4D0(RX0)");
    TraceIdentifierFilter filter(*sheet, 2);
    EXPECT_EQ(sheet->filterFlags(), QStringList({"0", "1", "1", "1"}));
}

TEST_F(IdentifierFilterTest, StoredListLongerOrShorterThanTheIdentifiers) {
    auto sheet = makeSheet({"1A0", "2B", "3C"});
    PrefService::setStringList(QString::fromLatin1(FILTER_PREF), {"0", "1", "1", "0", "0"});
    TraceIdentifierFilter filter(*sheet, 3);
    EXPECT_EQ(filter.checkedList(), QList<bool>({false, true, true}));
    PrefService::setStringList(QString::fromLatin1(FILTER_PREF), {"0"});
    filter.buildFilterList();
    EXPECT_EQ(filter.checkedList(), QList<bool>({false, true, true}));
}

TEST_F(IdentifierFilterTest, AllHiddenSetsNoIdSelected) {
    auto sheet = makeSheet();
    TraceIdentifierFilter filter(*sheet, 2);
    QSignalSpy loaded(&filter, &TraceIdentifierFilter::filterLoaded);
    QList<bool> checked = filter.checkedList();
    MyFilterMessageDialogState dialog(filter.identifierKeys(), checked);
    dialog.pressSelectButton(); // counter 0: select all
    dialog.pressSelectButton(); // counter 1: unselect all
    dialog.storeFlags();
    filter.dialogClosed();
    EXPECT_TRUE(sheet->noIdSelected());
    ASSERT_EQ(loaded.count(), 1);
    EXPECT_TRUE(loaded.first().first().toBool());
}

// --- what the list holds ---

// A loaded file replaces the records held: the identifiers of a file loaded before leave the list,
// also when they had filled it, and a later file's identifiers are listed.
TEST_F(IdentifierFilterTest, ALaterFilesIdentifiersAreListedAfterAFileThatFilledTheList) {
    auto sheet = makeSheet();
    TraceIdentifierFilter filter(*sheet, 2);
    QByteArray manyIdentifiers;
    for (int i = 0; i < IDENTIFIERS_KEPT; ++i)
        manyIdentifiers +=
            QByteArray::number(0x1000 + i, 16).toUpper() + "/" + QByteArray::number(i) + "/11\n";
    sheet->onBulkRecords(test::canFileOf(manyIdentifiers), "many.csv");
    ASSERT_EQ(sheet->identifierKeys().size(), IDENTIFIERS_KEPT);
    EXPECT_TRUE(sheet->isShown("2FFF")); // beyond the list: shown without an entry

    QSignalSpy changed(sheet.get(), &BottomSheetDemoState::identifierKeysChanged);
    sheet->onBulkRecords(test::canFileOf("1a0/1000/11\n3C0/2000/22\n1A0/3000/33\n"), "later.csv");
    const QStringList& listed = sheet->identifierKeys();
    ASSERT_EQ(listed.size(), 4);
    EXPECT_EQ(listed, QStringList({"1A0", "2B", "1a0", "3C0"}));
    EXPECT_EQ(sheet->filterFlags(), QStringList({"1", "1", "1", "1"}));
    EXPECT_EQ(filter.checkedList(), QList<bool>({true, true, true, true}));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_FALSE(sheet->isShown("1000")); // no longer held, no longer listed
    EXPECT_TRUE(sheet->isShown("1a0"));
}

// An identifier that stays keeps its flag, one that leaves takes it along, and one that a later
// file brings back gets the choice the user stored for it. Live identifiers join as they come and
// leave with the records a file replaces; the user's clear empties the grid only, the store still
// holds its records, and the list stays.
TEST_F(IdentifierFilterTest, FlagsStayWithTheIdentifiersThatStayAndComeBackWithTheirChoice) {
    auto sheet = makeSheet();
    TraceIdentifierFilter filter(*sheet, 2);
    const TraceChunk fileA = test::canFileOf("3C0/1000/11\n4D0/2000/22\n5E0/3000/33\n");
    sheet->onBulkRecords(fileA, "a.csv");
    ASSERT_EQ(sheet->identifierKeys(), QStringList({"1A0", "2B", "3C0", "4D0", "5E0"}));
    QList<bool> checked = filter.checkedList();
    MyFilterMessageDialogState dialog(filter.identifierKeys(), checked);
    dialog.setChecked(2, false); // 3C0
    dialog.setChecked(3, false); // 4D0
    dialog.storeFlags();
    filter.dialogClosed();
    ASSERT_EQ(sheet->filterFlags(), QStringList({"1", "1", "0", "0", "1"}));

    sheet->onBulkRecords(test::canFileOf("6F0/1000/11\n4D0/2000/22\n"), "b.csv");
    EXPECT_EQ(sheet->identifierKeys(), QStringList({"1A0", "2B", "6F0", "4D0"}));
    EXPECT_EQ(sheet->filterFlags(), QStringList({"1", "1", "1", "0"}));
    EXPECT_FALSE(sheet->isShown("4D0"));
    EXPECT_FALSE(sheet->isShown("3C0"));

    sheet->setTracePaused(false);
    deliver(*sheet, "0x7A0(RX0)");
    timers.advance(BottomSheetDemoState::SILENCE_TIMEOUT); // the row reaches the grid
    ASSERT_TRUE(sheet->pendingRows().isEmpty());
    EXPECT_EQ(sheet->identifierKeys(), QStringList({"1A0", "2B", "6F0", "4D0", "7A0"}));
    sheet->clearDisplay();
    EXPECT_EQ(sheet->identifierKeys(), QStringList({"1A0", "2B", "6F0", "4D0", "7A0"}));

    sheet->onBulkRecords(fileA, "a.csv");
    EXPECT_EQ(sheet->identifierKeys(), QStringList({"1A0", "2B", "3C0", "4D0", "5E0"}));
    EXPECT_EQ(sheet->filterFlags(), QStringList({"1", "1", "0", "0", "1"}));
    EXPECT_FALSE(sheet->noIdSelected());
}

// The user's choice outlives its identifier's leaving the list: an OK while the identifier is not
// listed keeps it, and the identifier comes back hidden with a later file, with a live record, and
// in a later session, whichever way it comes first there.
TEST_F(IdentifierFilterTest, AChoiceStaysWhileItsIdentifierIsNotListedAndComesBackWithIt) {
    auto sheet = makeSheet();
    auto filter = std::make_unique<TraceIdentifierFilter>(*sheet, 2);
    const auto okInTheDialog = [&](std::initializer_list<qsizetype> unchecked) {
        QList<bool> checked = filter->checkedList();
        MyFilterMessageDialogState dialog(filter->identifierKeys(), checked);
        for (qsizetype row : unchecked)
            dialog.setChecked(row, false);
        dialog.storeFlags();
        filter->dialogClosed();
    };
    const TraceChunk fileA = test::canFileOf("3C0/1000/11\n4D0/2000/22\n");
    const TraceChunk fileB = test::canFileOf("5E0/1000/11\n");
    sheet->onBulkRecords(fileA, "a.csv");
    okInTheDialog({2}); // 3C0
    ASSERT_EQ(sheet->filterFlags(), QStringList({"1", "1", "0", "1"}));

    sheet->onBulkRecords(fileB, "b.csv");
    ASSERT_EQ(sheet->identifierKeys(), QStringList({"1A0", "2B", "5E0"}));
    okInTheDialog({}); // nothing changed
    sheet->onBulkRecords(fileA, "a.csv");
    EXPECT_EQ(sheet->identifierKeys(), QStringList({"1A0", "2B", "3C0", "4D0"}));
    EXPECT_EQ(sheet->filterFlags(), QStringList({"1", "1", "0", "1"}));
    EXPECT_FALSE(sheet->isShown("3C0"));

    sheet->onBulkRecords(fileB, "b.csv");
    okInTheDialog({});
    sheet->setTracePaused(false);
    deliver(*sheet, "0x3C0(RX0)", "01");
    deliver(*sheet, "0x4D0(RX0)", "02");
    EXPECT_EQ(sheet->identifierKeys(), QStringList({"1A0", "2B", "5E0", "3C0", "4D0"}));
    EXPECT_EQ(sheet->filterFlags(), QStringList({"1", "1", "1", "0", "1"}));
    EXPECT_EQ(keysOf(sheet->pendingRows()), QStringList({"0x4D0(RX0)=02"}));

    filter.reset();
    sheet.reset();
    settings.reload();
    for (const bool liveFirst : {true, false}) {
        SCOPED_TRACE(liveFirst ? "met live first" : "loaded first");
        sheet = makeSheet();
        filter = std::make_unique<TraceIdentifierFilter>(*sheet, 2);
        if (liveFirst) {
            deliver(*sheet, "0x3C0(RX0)");
            EXPECT_EQ(sheet->filterFlags(), QStringList({"1", "1", "0"}));
            EXPECT_TRUE(sheet->pendingRows().isEmpty());
        }
        sheet->onBulkRecords(fileA, "a.csv");
        EXPECT_EQ(sheet->identifierKeys(), QStringList({"1A0", "2B", "3C0", "4D0"}));
        EXPECT_EQ(sheet->filterFlags(), QStringList({"1", "1", "0", "1"}));
    }
}

// An OK keeps, behind the identifiers it lists, the choices stored before of those it does not
// list, hidden and shown (a later "UnselectAll" hides the shown ones), the most recently listed
// first and at most UNLISTED_KEPT of them: over the bound the shown ones listed longest ago go
// first, the hidden ones only when hidden ones alone fill it. A stored flag that is neither "1"
// nor "0" is no choice. Flags stored without their identifiers (by position) keep nothing of the
// kind.
TEST_F(IdentifierFilterTest, AnOkKeepsTheChoicesOfIdentifiersItDoesNotListBehindThoseItLists) {
    const auto storeStored = [](const QStringList& keys, const QStringList& flags) {
        PrefService::setStringList(QString::fromLatin1(FILTER_PREF_IDS), keys);
        PrefService::setStringList(QString::fromLatin1(FILTER_PREF), flags);
    };
    storeStored({"3C0", "4D0", "5E0", "6F0", "8B0"}, {"0", "1", "0", "0", "x"});
    TraceFilterFlags::store({"1A0", "5E0", "7A0"}, {true, true, false});
    EXPECT_EQ(prefList(FILTER_PREF_IDS), QStringList({"1A0", "5E0", "7A0", "3C0", "4D0", "6F0"}));
    EXPECT_EQ(prefList(FILTER_PREF), QStringList({"1", "1", "0", "0", "1", "0"}));
    EXPECT_EQ(PrefService::getInt(QString::fromLatin1(FILTER_PREF_LENGTH)), 6);

    // Two more identifiers not listed than the bound keeps, stored from the one listed last to the
    // one listed longest ago; of them, those at `hiddenAt` hidden, the others shown.
    constexpr qsizetype kept = TraceFilterFlags::UNLISTED_KEPT;
    struct Case {
        const char* what;
        std::function<bool(qsizetype)> hiddenAt;
        // The positions of the stored list that the OK leaves out.
        QList<qsizetype> forgotten;
    };
    const Case cases[] = {
        {"all shown", [](qsizetype) { return false; }, {kept, kept + 1}},
        {"all hidden", [](qsizetype) { return true; }, {kept, kept + 1}},
        {"the two listed longest ago hidden",
         [](qsizetype i) { return i >= kept; },
         {kept - 2, kept - 1}},
        {"one hidden in three",
         [](qsizetype i) { return i % 3 != 0; },
         // The shown ones are those at multiples of 3: the two listed longest ago are
         // kept + 1 (8,193 = 3 x 2,731) and kept - 2 (8,190 = 3 x 2,730).
         {kept - 2, kept + 1}},
        {"all hidden but the one listed last", [](qsizetype i) { return i > 0; }, {0, kept + 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QStringList unlisted;
        QStringList unlistedFlags;
        QStringList expectedKeys{"1A0"};
        QStringList expectedFlags{"1"};
        for (qsizetype i = 0; i < kept + 2; ++i) {
            unlisted << QString::number(0x1000 + i, 16).toUpper();
            unlistedFlags << (c.hiddenAt(i) ? "0" : "1");
            if (!c.forgotten.contains(i)) {
                expectedKeys << unlisted.last();
                expectedFlags << unlistedFlags.last();
            }
        }
        storeStored(unlisted, unlistedFlags);
        TraceFilterFlags::store({"1A0"}, {true});
        const QStringList keys = prefList(FILTER_PREF_IDS);
        ASSERT_EQ(keys.size(), 1 + kept);
        EXPECT_TRUE(keys == expectedKeys)
            << "from " << keys.first().toStdString() << ", " << keys[1].toStdString() << " to "
            << keys.last().toStdString();
        EXPECT_TRUE(prefList(FILTER_PREF) == expectedFlags);
    }

    TraceFilterFlags::store({"1A0"}, {true, false}); // a flag beyond the identifiers
    EXPECT_EQ(prefList(FILTER_PREF), QStringList({"1", "0"}));
    EXPECT_FALSE(PrefService::getStringList(QString::fromLatin1(FILTER_PREF_IDS)).has_value());
    TraceFilterFlags::store({"2B", "3C0"}, {true, false});
    EXPECT_EQ(prefList(FILTER_PREF_IDS), QStringList({"2B", "3C0"}));
    EXPECT_EQ(prefList(FILTER_PREF), QStringList({"1", "0"}));
}

// Every identifier listed at an OK leaves a choice once it leaves the list, mostly a shown one:
// files of ever new identifiers, each confirmed with OK, push out only such shown choices, and the
// identifier the user hid comes back hidden with its file, also in a later session.
TEST_F(IdentifierFilterTest, AHiddenChoiceOutlivesIdentifiersThatWereOnlyEverShown) {
    auto sheet = makeSheet();
    TraceIdentifierFilter filter(*sheet, 2);
    const auto okInTheDialog = [&](std::initializer_list<qsizetype> unchecked) {
        QList<bool> checked = filter.checkedList();
        MyFilterMessageDialogState dialog(filter.identifierKeys(), checked);
        for (qsizetype row : unchecked)
            dialog.setChecked(row, false);
        dialog.storeFlags();
        filter.dialogClosed();
    };
    const TraceChunk fileA = test::canFileOf("3C0/1000/11\n4D0/2000/22\n");
    sheet->onBulkRecords(fileA, "a.csv");
    okInTheDialog({2}); // 3C0
    ASSERT_EQ(sheet->filterFlags(), QStringList({"1", "1", "0", "1"}));

    // 6 files of 2,000 identifiers each: 12,000 shown choices, more than the bound keeps.
    constexpr int FILES = 6;
    constexpr int IDENTIFIERS_A_FILE = 2000;
    static_assert(FILES * IDENTIFIERS_A_FILE > TraceFilterFlags::UNLISTED_KEPT);
    for (int file = 0; file < FILES; ++file) {
        QByteArray lines;
        for (int i = 0; i < IDENTIFIERS_A_FILE; ++i)
            lines += QByteArray::number(0x10000 + file * IDENTIFIERS_A_FILE + i, 16).toUpper() +
                     "/" + QByteArray::number(i) + "/11\n";
        sheet->onBulkRecords(test::canFileOf(lines), "other.csv");
        ASSERT_EQ(sheet->identifierKeys().size(), 2 + IDENTIFIERS_A_FILE);
        okInTheDialog({});
    }
    ASSERT_EQ(prefList(FILTER_PREF_IDS).size(),
              2 + IDENTIFIERS_A_FILE + TraceFilterFlags::UNLISTED_KEPT)
        << "the bound holds";

    sheet->onBulkRecords(fileA, "a.csv");
    EXPECT_EQ(sheet->identifierKeys(), QStringList({"1A0", "2B", "3C0", "4D0"}));
    EXPECT_EQ(sheet->filterFlags(), QStringList({"1", "1", "0", "1"}));
    EXPECT_FALSE(sheet->isShown("3C0"));

    settings.reload();
    auto later = makeSheet();
    TraceIdentifierFilter laterFilter(*later, 2);
    later->onBulkRecords(fileA, "a.csv");
    EXPECT_EQ(later->filterFlags(), QStringList({"1", "1", "0", "1"}));
}

// "SelectAll" and "UnselectAll" switch every identifier, those that are not listed included: the
// choices kept for them follow the last press at OK, as the listed ones do, whatever checkbox
// changes came after it. Without a press they stay as they were.
TEST_F(IdentifierFilterTest, TheSelectButtonSwitchesTheKeptChoicesOfIdentifiersNotListed) {
    // The steps in the dialog: "S" presses the select button, "+r" checks and "-r" unchecks row r.
    struct Case {
        const char* what;
        int selectCounter; // "FILTER_PREF_COUNTER" at the dialog's opening
        QStringList steps;
        QStringList flags; // of 1A0 and 2B (listed), 3C0, 4D0 and 5E0 (not listed)
    };
    const Case cases[] = {
        {"no press", 0, {"-0", "+1"}, {"0", "1", "0", "1", "0"}},
        {"SelectAll", 0, {"S"}, {"1", "1", "1", "1", "1"}},
        {"UnselectAll", 1, {"S"}, {"0", "0", "0", "0", "0"}},
        {"SelectAll, then UnselectAll", 0, {"S", "S"}, {"0", "0", "0", "0", "0"}},
        {"UnselectAll, then SelectAll", 1, {"S", "S"}, {"1", "1", "1", "1", "1"}},
        {"SelectAll, then a listed one unchecked", 0, {"S", "-1"}, {"1", "0", "1", "1", "1"}},
        {"UnselectAll, then a listed one checked", 1, {"S", "+0"}, {"1", "0", "0", "0", "0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PrefService::setStringList(QString::fromLatin1(FILTER_PREF_IDS),
                                   {"1A0", "2B", "3C0", "4D0", "5E0"});
        PrefService::setStringList(QString::fromLatin1(FILTER_PREF), {"1", "0", "0", "1", "0"});
        PrefService::setInt(QString::fromLatin1(FILTER_PREF_COUNTER), c.selectCounter);
        QList<bool> checked{true, false};
        MyFilterMessageDialogState dialog({"1A0", "2B"}, checked);
        for (const QString& step : c.steps) {
            if (step == u'S')
                dialog.pressSelectButton();
            else
                dialog.setChecked(step.mid(1).toInt(), step.startsWith(u'+'));
        }
        dialog.storeFlags();
        EXPECT_EQ(prefList(FILTER_PREF_IDS), QStringList({"1A0", "2B", "3C0", "4D0", "5E0"}));
        EXPECT_EQ(prefList(FILTER_PREF), c.flags);
    }
}

// --- the re-filter worker ---

TEST(IsolateTraceDataTest, WorkerFiltersByFlagInScrollAndFixedMode) {
    const TraceChunk chunk{stored("0x1A0(RX0)", "01"), stored("0x2B(RX0)", "02"),
                           stored("0x1A0(TX0)", "03"), stored("0x3C(RX0)", "04"),
                           stored("0x1A0(RX0)", "05"), stored("0x4D(RX0)", "06")};
    const QStringList ids{"1A0", "2B", "3C", "4D"};
    const QStringList flags{"1", "0", "1"}; // 4D has no flag: shown

    const ChunkLease chunks = test::packedChunks(chunk);
    const TraceFilterReply scroll = IsolateTraceData::worker(chunks, ids, flags, false, false);
    EXPECT_FALSE(scroll.fixedMode);
    EXPECT_EQ(keysOf(scroll.rows), QStringList({"0x1A0(RX0)=01", "0x1A0(TX0)=03", "0x3C(RX0)=04",
                                                "0x1A0(RX0)=05", "0x4D(RX0)=06"}));

    const TraceFilterReply fixed = IsolateTraceData::worker(chunks, ids, flags, true, false);
    EXPECT_TRUE(fixed.fixedMode);
    EXPECT_EQ(keysOf(fixed.rows),
              QStringList({"0x1A0(RX0)=05", "0x1A0(TX0)=03", "0x3C(RX0)=04", "0x4D(RX0)=06"}));

    // unknown identifiers never pass; the empty filter keeps only records without data
    const ChunkLease other = test::packedChunks({stored("0x7FF(RX0)"), stored("0x2B(RX0)", "")});
    EXPECT_TRUE(IsolateTraceData::worker(other, ids, {"1", "0"}, false, false).rows.isEmpty());
    EXPECT_EQ(IsolateTraceData::worker(other, ids, {"1", "1"}, false, true).rows.size(), 1);
}

TEST(IsolateTraceDataTest, AnswersOnceAlsoWhenNothingPassesAndStopDropsTheAnswer) {
    IsolateTraceData worker;
    QSignalSpy replied(&worker, &IsolateTraceData::replied);
    worker.start(test::packedChunks({stored("0x1A0(RX0)")}), {"1A0"}, {"0"}, false);
    ASSERT_TRUE(replied.wait(5000));
    EXPECT_TRUE(replied.first().first().value<TraceFilterReply>().rows.isEmpty());

    worker.start(test::packedChunks({stored("0x1A0(RX0)")}), {"1A0"}, {"1"}, false);
    worker.stop();
    // The stopped run has ended and its answer has reached this thread's queue.
    ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(20000));
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(replied.count(), 1);
}

TEST_F(IdentifierFilterTest, ChangingTheFilterWhilePausedRefiltersTheNewestChunk) {
    auto sheet = makeSheet();
    TraceIdentifierFilter filter(*sheet, 2);
    for (int i = 0; i < 150; ++i)
        deliver(*sheet, i % 2 ? "0x2B(RX0)" : "0x1A0(RX0)");
    timers.advance(600ms); // silence stores the chunk being filled
    ASSERT_EQ(sheet->chunkStore().chunkCount(), 2);
    sheet->setTracePaused(true);

    QSignalSpy refreshed(sheet.get(), &BottomSheetDemoState::traceListUpdate);
    QSignalSpy refiltered(&filter, &TraceIdentifierFilter::refiltered);
    PrefService::setStringList(QString::fromLatin1(FILTER_PREF), {"0", "1"});
    PrefService::setStringList(QString::fromLatin1(FILTER_PREF_IDS), {"1A0", "2B"});
    filter.dialogClosed();
    ASSERT_TRUE(refiltered.wait(5000));
    EXPECT_EQ(sheet->chunkStore().chunkIndex(), 1);
    EXPECT_EQ(sheet->displayRows().size(), 25); // the newest chunk's 50 records, 2B only
    for (const StoredRecord& row : sheet->displayRows())
        EXPECT_EQ(row.field(rec::IdentifierKey), u"0x2B(RX0)");
    ASSERT_FALSE(refreshed.isEmpty());
    EXPECT_TRUE(refreshed.last().first().toBool()); // restart refresh

    // everything hidden: the grid is emptied
    PrefService::setStringList(QString::fromLatin1(FILTER_PREF), {"0", "0"});
    filter.dialogClosed();
    ASSERT_TRUE(refiltered.wait(5000));
    EXPECT_TRUE(sheet->displayRows().isEmpty());
    EXPECT_TRUE(sheet->rowsForRefresh(true, false).isEmpty());
}

TEST_F(IdentifierFilterTest, ChangingTheFilterWhileRunningLeavesTheGridAlone) {
    auto sheet = makeSheet();
    TraceIdentifierFilter filter(*sheet, 2);
    deliver(*sheet, "0x1A0(RX0)");
    timers.advance(600ms);
    QSignalSpy refiltered(&filter, &TraceIdentifierFilter::refiltered);
    PrefService::setStringList(QString::fromLatin1(FILTER_PREF), {"0", "1"});
    filter.dialogClosed();
    // A refiltering run would have ended and its answer reached this thread's queue.
    ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(20000));
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(refiltered.count(), 0);
    EXPECT_FALSE(sheet->isShown("1A0"));
}

// --- the dialog's logic ---

TEST_F(IdentifierFilterTest, SearchListsMatchingIdentifiers) {
    QList<bool> checked{true, false, true, true};
    MyFilterMessageDialogState dialog({"1A0", "2B", "31A", "1A"}, checked);
    EXPECT_EQ(dialog.dynargIdSt().size(), 4);
    for (const char* search : {"1a", "0x1a", "0x1A0x99", "0X1A", "0X1a0x99", "0x1A0X99"}) {
        SCOPED_TRACE(search);
        dialog.setSearchText(QLatin1String(search));
        EXPECT_EQ(dialog.dynargIdSt(), QStringList({"0x1A0", "0x1A"}));
        EXPECT_EQ(dialog.booldynValue(), QList<bool>({true, true}));
    }
    for (const char* search : {"0x", "0X", "", "ff"}) { // everything, also when nothing matches
        dialog.setSearchText(QLatin1String(search));
        EXPECT_EQ(dialog.dynargIdSt().size(), 4);
    }
    dialog.setSearchText(QStringLiteral("2b"));
    dialog.setChecked(0, true);
    EXPECT_EQ(checked, QList<bool>({true, true, true, true}));

    MyFilterMessageDialogState reopened({"1A0", "2B"}, checked, QStringLiteral("2B"));
    EXPECT_EQ(reopened.dynargIdSt(), QStringList({"0x2B"}));
}

// A trace file may spell an identifier in lower case, which the list holds as a key of its own:
// a search finds each spelling, whichever case it is typed in, and each listed row carries the
// check of its own entry ("+" checked, "-" not).
TEST_F(IdentifierFilterTest, SearchFindsEachSpellingOfAnIdentifier) {
    const QStringList mixed{"1A0", "2B", "1a0", "1a"};
    const QList<bool> mixedChecks{true, false, false, true};
    const struct {
        QStringList keys;
        QList<bool> checks;
        const char* search;
        QStringList listed;
    } cases[] = {
        {mixed, mixedChecks, "1a0", {"0x1A0+", "0x1a0-"}},
        {mixed, mixedChecks, "0x1A0", {"0x1A0+", "0x1a0-"}},
        {mixed, mixedChecks, "0X1A0", {"0x1A0+", "0x1a0-"}},
        {mixed, mixedChecks, "0X1a", {"0x1A0+", "0x1a0-", "0x1a+"}},
        {mixed, mixedChecks, "1a", {"0x1A0+", "0x1a0-", "0x1a+"}},
        {mixed, mixedChecks, "2b", {"0x2B-"}},
        {{"2B", "1a0"}, {true, false}, "1a0", {"0x1a0-"}},
        {{"2B", "1a0"}, {true, false}, "0x1A0", {"0x1a0-"}},
    };
    for (const auto& [keys, checks, search, listed] : cases) {
        SCOPED_TRACE(testing::Message() << keys.join(u',').toStdString() << ": " << search);
        QList<bool> checked = checks;
        MyFilterMessageDialogState dialog(keys, checked, QLatin1String(search));
        QStringList rows;
        for (qsizetype i = 0; i < dialog.dynargIdSt().size(); ++i)
            rows << dialog.dynargIdSt()[i] + QChar(dialog.booldynValue().value(i) ? u'+' : u'-');
        EXPECT_EQ(rows, listed);
    }
}

TEST_F(IdentifierFilterTest, SelectButtonSwitchesEveryIdentifierAndIsRemembered) {
    QList<bool> checked{true, false, false};
    MyFilterMessageDialogState dialog({"1A0", "2B", "3C"}, checked, QStringLiteral("2b"));
    EXPECT_EQ(dialog.selectButtonText(), QLatin1String("SelectAll"));
    dialog.pressSelectButton();
    EXPECT_EQ(checked, QList<bool>({true, true, true})); // also those the search hides
    EXPECT_EQ(dialog.booldynValue(), QList<bool>({true}));
    EXPECT_EQ(dialog.selectButtonText(), QLatin1String("UnselectAll"));
    EXPECT_EQ(PrefService::getInt(QString::fromLatin1(FILTER_PREF_COUNTER)), 1);

    MyFilterMessageDialogState later({"1A0", "2B", "3C"}, checked);
    EXPECT_EQ(later.selectButtonText(), QLatin1String("UnselectAll"));
    later.pressSelectButton();
    EXPECT_EQ(checked, QList<bool>({false, false, false}));
    EXPECT_EQ(later.selectButtonText(), QLatin1String("SelectAll"));
}

TEST_F(IdentifierFilterTest, BoxFilterCommandListsTheCheckedIdentifiers) {
    QList<bool> checked{true, true, false, true};
    MyFilterMessageDialogState dialog({"1A0", "2B", "3C"}, checked);
    EXPECT_EQ(dialog.boxFilterCommand(), QLatin1String("SET_VELMARBOX_FILTER1A0\n2B\n\t"));
    dialog.pressSelectButton();
    dialog.pressSelectButton();
    EXPECT_EQ(dialog.boxFilterCommand(), QLatin1String("SET_VELMARBOX_FILTER\n\t"));
}

TEST_F(IdentifierFilterTest, OkStoresOneFlagPerEntryWithItsIdentifier) {
    QList<bool> checked{true, false, true};
    MyFilterMessageDialogState dialog({"1A0", "2B", "3C"}, checked);
    dialog.storeFlags();
    EXPECT_EQ(prefList(FILTER_PREF), QStringList({"1", "0", "1"}));
    EXPECT_EQ(PrefService::getInt(QString::fromLatin1(FILTER_PREF_LENGTH)), 3);
    EXPECT_EQ(prefList(FILTER_PREF_IDS), QStringList({"1A0", "2B", "3C"}));
}
