#include "trace/bottom_sheet_demo_state.h"
#include "trace/isolate_search_for_data.h"
#include "trace/saved_file_notice.h"
#include "trace/trace_file_loader.h"
#include "trace/trace_file_saver.h"
#include "trace/trace_keys.h"

#include "allocated_bytes.h"
#include "support/held_pool_threads.h"
#include "support/manual_timer_source.h"
#include "support/temporary_settings.h"
#include "support/wait_until.h"
#include "trace_test_records.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <utility>

using namespace velmar;
using namespace std::chrono_literals;

namespace {

class ScriptedTraceDialogs : public TraceDialogs {
public:
    SaveChoice getAllToBeSave() override {
        ++questions;
        return saveChoice;
    }
    bool confirmReplaceUnsavedRecords() override {
        ++replaceQuestions;
        return replaceAnswer;
    }
    QString getFilePathAppl(const QString& title, const QStringList& extensions) override {
        pickerTitle = title;
        pickerExtensions = extensions;
        return pickedPath;
    }
    QString openTimeStamps(const QStringList&) override { return {}; }
    void showToast(const QString& text, int) override { toasts.append(text); }
    void showErrorNotice(const QString& text) override { errors.append(text); }
    void showInfoNotice(const QString& text) override { notices.append(text); }

    SaveChoice saveChoice = SaveChoice::SaveAll;
    int questions = 0;
    bool replaceAnswer = false;
    int replaceQuestions = 0;
    QString pickedPath;
    QString pickerTitle;
    QStringList pickerExtensions;
    QStringList toasts;
    QStringList errors;
    QStringList notices;
};

class RecordingNotifier : public DesktopNotifier {
public:
    void show(const QString& title, const QString& body, const QList<Action>& actions,
              ActionHandler onAction, NotShownHandler onNotShown) override {
        titles.append(title);
        bodies.append(body);
        this->actions = actions;
        handler = std::move(onAction);
        if (!serviceRunning && onNotShown)
            onNotShown();
    }
    bool serviceRunning = true;
    QStringList titles, bodies;
    QList<Action> actions;
    ActionHandler handler;
};

class SaveLoadTest : public ::testing::Test {
protected:
    SaveLoadTest() {
        PrefService::setDouble(MEMORY_PREF_TAG, 1e8);
        PrefService::setString(APPL_WORK_LOCAL_PATH, settings.folder());
    }

    void fill(int records) { fill(sheet, records, 1000); }
    void fill(BottomSheetDemoState& target, int records, qint64 firstTimeStamp) {
        for (int i = 0; i < records; ++i) {
            timers.advance(1ms);
            target.onLiveRecord(test::liveRecord(QStringLiteral("0x1A0(RX0)"),
                                                 QStringLiteral("01-02"), {}, firstTimeStamp + i));
        }
    }
    static QStringList timeStampsOf(const PackedChunk& chunk) {
        QStringList stamps;
        for (const StoredRecordView& record : chunk)
            stamps.append(record.field(trace_record::RawTimeStamp));
        return stamps;
    }

    QString writeFile(const QString& name, const QByteArray& text) {
        const QString path = settings.folder() + u'/' + name;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
        EXPECT_EQ(file.write(text), text.size()) << path.toStdString();
        EXPECT_TRUE(file.flush()) << path.toStdString();
        return path;
    }

    QString savedText(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    test::TemporarySettings settings;
    test::ManualTimerSource timers;
    BottomSheetDemoState sheet{{"1A0"}, timers, [this] { return timers.elapsed().count() * 1000; }};
    ScriptedTraceDialogs dialogs;
    RecordingNotifier notifier;
    TraceFileSaver saver{sheet, dialogs, &notifier,
                         [] { return QDateTime(QDate(2024, 3, 7), QTime(14, 3, 22, 123)); }};
};

} // namespace

TEST_F(SaveLoadTest, SaveAllWritesEveryChunkEmptiesTheStoreAndNotifies) {
    fill(250);
    QSignalSpy saved(&saver, &TraceFileSaver::saved);
    saver.save({});
    ASSERT_TRUE(saved.wait(5000));
    const QString path = saved[0][0].toString();
    EXPECT_EQ(path, settings.folder() + "/DataRocorded/Data_2024_3_7/messageData_14_03_22_123.csv");
    EXPECT_EQ(savedText(path).count(u'\n'), 201); // header and the two full chunks
    EXPECT_EQ(sheet.chunkStore().chunkCount(), 0);
    EXPECT_EQ(sheet.chunkStore().fillingChunk().size(), 50); // not yet a chunk: stays

    ASSERT_EQ(notifier.titles.size(), 1);
    EXPECT_EQ(notifier.titles[0], QStringLiteral("messageData_14_03_22_123.csv  is saved"));
    EXPECT_EQ(notifier.bodies[0], QStringLiteral("do you want to open it?"));
    ASSERT_EQ(notifier.actions.size(), 2);
    EXPECT_EQ(notifier.actions[0].label, QStringLiteral("open dir"));
    EXPECT_EQ(notifier.actions[1].label, QStringLiteral("open File"));
    EXPECT_TRUE(dialogs.toasts.isEmpty());
}

// Without a notification service, or a notifier at all, the window says where the file went.
TEST_F(SaveLoadTest, WithoutADesktopNotificationTheWindowNamesTheSavedFileAndItsFolder) {
    const QString folder =
        QDir::toNativeSeparators(settings.folder() + "/DataRocorded/Data_2024_3_7");
    const QString notice = "messageData_14_03_22_123.csv  is saved in " + folder;
    notifier.serviceRunning = false;
    fill(100);
    QSignalSpy saved(&saver, &TraceFileSaver::saved);
    saver.save({});
    ASSERT_TRUE(saved.wait(5000));
    EXPECT_EQ(dialogs.toasts, QStringList{notice});

    TraceFileSaver withoutNotifier(sheet, dialogs, nullptr, [] {
        return QDateTime(QDate(2024, 3, 7), QTime(14, 3, 22, 123));
    });
    QSignalSpy savedAgain(&withoutNotifier, &TraceFileSaver::saved);
    fill(100);
    withoutNotifier.save({});
    ASSERT_TRUE(savedAgain.wait(5000));
    EXPECT_EQ(dialogs.toasts, (QStringList{notice, notice}));
}

TEST_F(SaveLoadTest, SaveViewWritesTheGridRowsAndCancelSavesNothing) {
    fill(100);
    dialogs.saveChoice = TraceDialogs::SaveChoice::Cancel;
    saver.save({});
    EXPECT_FALSE(saver.saving());

    dialogs.saveChoice = TraceDialogs::SaveChoice::SaveView;
    QSignalSpy saved(&saver, &TraceFileSaver::saved);
    saver.save({{{"timeStamp", "00:00:01.000"},
                 {"messageId", "0x2B0(RX0)**"},
                 {"messageIdData", "0A**-0B"}}});
    ASSERT_TRUE(saved.wait(5000));
    EXPECT_EQ(savedText(saved[0][0].toString()),
              QStringLiteral("Message ID(HEX)/TimeStamp(us)/Message Data(HEX)\n"
                             "2B0/1000000/0A 0B/////\n"));
    // The stored records were not written: they all stay.
    ASSERT_EQ(sheet.chunkStore().chunkCount(), 1);
    EXPECT_EQ(sheet.chunkStore().chunks()[0].size(), 100);
}

TEST_F(SaveLoadTest, ChunksStoredWhileTheFileIsWrittenStayInTheStore) {
    // Three chunks as a store counts them under a limit small enough for each chunk to have a
    // block of its own, as under the one below.
    PrefService::setDouble(MEMORY_PREF_TAG, 100'000);
    BottomSheetDemoState measured{
        {"1A0"}, timers, [this] { return timers.elapsed().count() * 1000; }};
    fill(measured, 300, 1000);
    ASSERT_EQ(measured.chunkStore().chunkCount(), 3);
    // A limit of about three chunks: every further chunk drops the oldest one, also mid-save.
    PrefService::setDouble(MEMORY_PREF_TAG, double(measured.chunkStore().memoryUsed()) + 10);
    BottomSheetDemoState limited{
        {"1A0"}, timers, [this] { return timers.elapsed().count() * 1000; }};
    TraceFileSaver limitedSaver{limited, dialogs, &notifier,
                                [] { return QDateTime(QDate(2024, 3, 8), QTime(9, 0)); }};
    fill(limited, 300, 1000);
    QSignalSpy saved(&limitedSaver, &TraceFileSaver::saved);
    limitedSaver.save({});
    fill(limited, 100, 5000);                        // arrives while the file is written
    EXPECT_EQ(limited.chunkStore().chunkCount(), 3); // the oldest, being written, has gone
    ASSERT_TRUE(saved.wait(5000));

    const QStringList lines = savedText(saved[0][0].toString()).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 301);
    EXPECT_EQ(lines[1], QStringLiteral("1A0/1000/01 02/////"));
    EXPECT_EQ(lines[300], QStringLiteral("1A0/1299/01 02/////"));
    ASSERT_EQ(limited.chunkStore().chunkCount(), 1);
    const QStringList kept = timeStampsOf(limited.chunkStore().chunks()[0]);
    EXPECT_EQ(kept.first(), QStringLiteral("5000"));
    EXPECT_EQ(kept.last(), QStringLiteral("5099"));
}

// A Save All keeps the chunks it was given until the file is written, also those the store drops
// meanwhile, and says so; it gives them back when it ends.
TEST_F(SaveLoadTest, ASaveAllKeepsItsChunksUntilItEndsAndGivesThemBackThen) {
    PrefService::setDouble(MEMORY_PREF_TAG, 256 * 1024);
    BottomSheetDemoState limited{
        {"1A0"}, timers, [this] { return timers.elapsed().count() * 1000; }};
    TraceFileSaver limitedSaver{limited, dialogs, &notifier,
                                [] { return QDateTime(QDate(2024, 3, 8), QTime(9, 0)); }};
    const TraceChunkStore& store = limited.chunkStore();
    fill(limited, 1000, 1000);
    ASSERT_EQ(store.nextChunkId(), quint64(store.chunkCount())); // nothing dropped yet
    ASSERT_TRUE(store.fillingChunk().isEmpty());
    const qint64 lentBytes = store.memoryUsed();

    test::HeldPoolThreads writer(IsolateSearchForData::writerThread()); // the file waits
    QSignalSpy saved(&limitedSaver, &TraceFileSaver::saved);
    limitedSaver.save({});
    EXPECT_EQ(store.keptByJobs(), (LentBlocks::Kept{1, 0}));
    const quint64 lentUpTo = store.nextChunkId();
    for (qint64 first = 100'000; store.nextChunkId() - quint64(store.chunkCount()) < lentUpTo;
         first += 100)
        fill(limited, 100, first);
    const LentBlocks::Kept kept = store.keptByJobs();
    EXPECT_EQ(kept.loans, 1);
    EXPECT_NEAR(double(kept.bytesBeyondHeld), double(lentBytes), 0.05 * double(lentBytes));
    const qint64 whileSaving = test::allocatedBytes();

    writer.release();
    ASSERT_TRUE(saved.wait(5000));
    EXPECT_EQ(savedText(saved[0][0].toString()).count(u'\n'), 1001);
    EXPECT_EQ(store.keptByJobs(), LentBlocks::Kept{});
    // The writer's job lets go of its copy of the chunks as it ends, which may be just after it
    // has told its result.
    const auto given = [&] { return double(whileSaving - test::allocatedBytes()); };
    const double within = (test::COUNTED_AS_THE_TRACE_COUNTS ? 0.05 : 0.1) * double(lentBytes);
    EXPECT_TRUE(test::waitUntil([&] { return given() > double(lentBytes) - within; }));
    EXPECT_NEAR(given(), double(lentBytes), within);
}

// One save at a time, also from the sheet of a rebuilt page: a save asked for while a file is
// written asks nothing and is refused with a toast that names that file, which holds what its own
// save was given.
TEST_F(SaveLoadTest, ASaveAskedForWhileAFileIsWrittenIsRefused) {
    fill(200);
    test::HeldPoolThreads writer(IsolateSearchForData::writerThread());
    QSignalSpy saved(&saver, &TraceFileSaver::saved);
    saver.save({});
    ASSERT_TRUE(saver.saving());
    ASSERT_EQ(dialogs.questions, 1);

    TraceFileSaver rebuilt(sheet, dialogs, &notifier,
                           [] { return QDateTime(QDate(2024, 3, 7), QTime(14, 5)); });
    fill(100);
    rebuilt.save({});
    EXPECT_EQ(dialogs.questions, 1);
    EXPECT_EQ(dialogs.toasts, QStringList{"messageData_14_03_22_123.csv is still being saved: save "
                                          "again once it is written"});

    writer.release();
    ASSERT_TRUE(saved.wait(5000));
    EXPECT_EQ(savedText(saved[0][0].toString()).count(u'\n'), 201); // its two chunks only
    EXPECT_EQ(sheet.chunkStore().chunkCount(), 1);                  // the chunk stored meanwhile
}

TEST_F(SaveLoadTest, NothingToSaveAndNoWorkFolder) {
    saver.save({});
    EXPECT_EQ(dialogs.toasts, QStringList{"nothing to save"});

    fill(100);
    PrefService::setString(APPL_WORK_LOCAL_PATH, QString());
    saver.save({});
    EXPECT_FALSE(saver.saving());
    EXPECT_EQ(sheet.chunkStore().chunkCount(), 1);
}

TEST_F(SaveLoadTest, FailedWriteKeepsTheChunksAndSaysSo) {
    fill(200);
    // A file where the day's folder should be: the folder cannot be made, the write fails.
    QDir(settings.folder()).mkpath("DataRocorded");
    QFile blocker(settings.folder() + "/DataRocorded/Data_2024_3_7");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    QSignalSpy failed(&saver, &TraceFileSaver::saveFailed);
    QSignalSpy loading(&saver, &TraceFileSaver::loadingShown);
    saver.save({});
    ASSERT_TRUE(failed.wait(5000));
    EXPECT_EQ(sheet.chunkStore().chunkCount(), 2);
    EXPECT_GT(sheet.chunkStore().memoryUsed(), 0);
    EXPECT_TRUE(notifier.titles.isEmpty());
    ASSERT_EQ(dialogs.errors.size(), 1);
    EXPECT_TRUE(dialogs.errors[0].startsWith("trace data not saved to " + settings.folder() +
                                             "/DataRocorded/Data_2024_3_7/"))
        << dialogs.errors[0].toStdString();
    EXPECT_EQ(loading.last()[0].toBool(), false);
}

// A limit lowered while a Save All writes, to a folder that cannot be made: the failure says what
// the limit dropped of the records the save was given, which are lost now.
TEST_F(SaveLoadTest, AFailedSaveAllSaysWhatTheLimitDroppedOfItsRecordsMeanwhile) {
    fill(2'050); // twenty chunks stored, 50 records being filled
    QDir(settings.folder()).mkpath("DataRocorded");
    QFile blocker(settings.folder() + "/DataRocorded/Data_2024_3_7");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    TraceRecording& recording = sheet.recording();
    QSignalSpy failed(&saver, &TraceFileSaver::saveFailed);
    {
        test::HeldPoolThreads writer(IsolateSearchForData::writerThread());
        saver.save({});
        ASSERT_TRUE(recording.saving());
        EXPECT_FALSE(recording.setMemoryLimit(1024).any()); // the save was given them all
    }
    ASSERT_TRUE(failed.wait(5000));
    // The newest chunk stays under any limit, and the 50 being filled were not lent.
    ASSERT_EQ(sheet.chunkStore().chunkCount(), 1);
    EXPECT_EQ(sheet.chunkStore().liveRecordCount(), 150);
    ASSERT_EQ(dialogs.errors.size(), 1);
    const QStringList lines = dialogs.errors[0].split(u'\n');
    ASSERT_EQ(lines.size(), 2) << dialogs.errors[0].toStdString();
    EXPECT_TRUE(lines[0].startsWith("trace data not saved to " + settings.folder() +
                                    "/DataRocorded/Data_2024_3_7/"))
        << lines[0].toStdString();
    EXPECT_EQ(lines[1], QStringLiteral("Lost with it: 1,900 live records that the trace memory "
                                       "limit dropped while they were being saved."));
}

// A save given up because the program must end before it is written ends at once as a failed one:
// no file under its name nor beside it, the failure told, its chunks still held. A save that was
// written meanwhile is not given up.
TEST_F(SaveLoadTest, ASaveGivenUpLeavesNoFileAndEndsAsFailed) {
    fill(200);
    TraceRecording& recording = sheet.recording();
    const QString folder = settings.folder() + "/DataRocorded/Data_2024_3_7";
    test::HeldPoolThreads writer(IsolateSearchForData::writerThread()); // the file waits
    QSignalSpy ended(&recording, &TraceRecording::saveEnded);
    saver.save({});
    ASSERT_TRUE(recording.saving());

    EXPECT_EQ(recording.abandonJob(),
              "trace data not saved to " + folder + "/messageData_14_03_22_123.csv");
    EXPECT_FALSE(recording.saving());
    ASSERT_EQ(ended.size(), 1);
    EXPECT_EQ(ended[0][0].toBool(), false);
    EXPECT_EQ(dialogs.errors.size(), 1);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList());
    EXPECT_EQ(sheet.chunkStore().chunkCount(), 2);
    writer.release();

    QSignalSpy saved(&saver, &TraceFileSaver::saved);
    saver.save({});
    ASSERT_TRUE(saved.wait(5000));
    EXPECT_EQ(recording.abandonJob(), QString());
    EXPECT_EQ(savedText(saved[0][0].toString()).count(u'\n'), 201);
}

TEST_F(SaveLoadTest, SavedFileLoadsBackIntoTheSheet) {
    fill(150);
    QSignalSpy saved(&saver, &TraceFileSaver::saved);
    saver.save({});
    ASSERT_TRUE(saved.wait(5000));

    TraceFileLoader loader(sheet.recording(), dialogs, {"1A0"});
    dialogs.pickedPath = saved[0][0].toString();
    loader.loadFromToolbar(true); // a serial reader runs: nothing
    EXPECT_TRUE(dialogs.pickerTitle.isEmpty());

    QSignalSpy bulk(&loader, &TraceFileLoader::bulkRecords);
    QSignalSpy loaded(&sheet.recording(), &TraceRecording::fileLoaded);
    loader.loadFromToolbar(false);
    EXPECT_EQ(dialogs.pickerTitle, QStringLiteral("select a csv File"));
    EXPECT_EQ(dialogs.pickerExtensions, QStringList{".csv"});
    ASSERT_TRUE(loaded.wait(5000));
    EXPECT_EQ(bulk.count(), 0); // the toolbar announces nothing before the rows
    EXPECT_TRUE(sheet.tracePaused());
    EXPECT_EQ(sheet.chunkStore().chunkCount(), 1);
    EXPECT_EQ(sheet.displayRows().first().field(trace_record::IdentifierKey),
              QStringLiteral("0x1A0"));
}

TEST_F(SaveLoadTest, DroppedDamagedFileAnnouncesThenStops) {
    const QString path = settings.folder() + "/bad.csv";
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("1A0/abc/11\n");
    file.close();

    TraceFileLoader loader(sheet.recording(), dialogs, {});
    QSignalSpy bulk(&loader, &TraceFileLoader::bulkRecords);
    loader.loadDroppedFile(path);
    ASSERT_TRUE(bulk.wait(5000));
    ASSERT_EQ(bulk.count(), 2);
    EXPECT_TRUE(bulk[0][0].value<QList<StoredRecord>>().isEmpty());
    const auto stop = bulk[1][0].value<QList<StoredRecord>>();
    ASSERT_EQ(stop.size(), 1);
    EXPECT_EQ(stop[0].field(0), QStringLiteral("stop"));
    EXPECT_EQ(dialogs.errors,
              QStringList{"file is corrupted: line 1: the time stamp is not a decimal number"});
}

// A file whose writing or copying stopped in its last line: the good lines load, and the toast
// names the file and the line that was left out.
TEST_F(SaveLoadTest, AFileCutInItsLastLineLoadsItsGoodLinesAndNamesTheCutOne) {
    const QString cut = writeFile("cut.csv", "Message ID(HEX)/TimeStamp(us)/Message Data(HEX)\n"
                                             "2B0/1000/11 22 33 44 55 66 77 88/////\n"
                                             "2B0/2000/11 22 33 44 5");
    TraceFileLoader loader(sheet.recording(), dialogs, {"2B0"});
    QSignalSpy loaded(&sheet.recording(), &TraceRecording::fileLoaded);
    dialogs.pickedPath = cut;
    loader.loadFromToolbar(false);
    ASSERT_TRUE(loaded.wait(5000));
    const TraceChunkStore& chunks = sheet.chunkStore();
    ASSERT_EQ(chunks.recordCount(), 1);
    EXPECT_EQ(chunks.chunks().front().first().field(trace_record::DataHex),
              QStringLiteral("11-22-33-44-55-66-77-88"));
    EXPECT_EQ(dialogs.toasts, QStringList{"cut.csv, line 3: the line is cut off and was not read"});
    EXPECT_TRUE(dialogs.errors.isEmpty());
}

TEST_F(SaveLoadTest, ALoadAsksBeforeReplacingUnsavedRecordsAndAFailedOneKeepsThem) {
    fill(150);
    const QString good = writeFile("good.csv", "Message ID(HEX)/TimeStamp(us)/Message Data(HEX)\n"
                                               "2B0/1000/11/////\n2B0/2000/12/////\n");
    const QString damaged = writeFile("damaged.csv", "1A0/abc/11\n");
    TraceFileLoader loader(sheet.recording(), dialogs, {"1A0"},
                           [this] { return sheet.holdsUnsavedRecords(); });
    QObject::connect(&loader, &TraceFileLoader::bulkRecords, &sheet,
                     [this](const QList<StoredRecord>& records) { sheet.onBulkRecords(records); });
    QSignalSpy bulk(&loader, &TraceFileLoader::bulkRecords);
    QSignalSpy loaded(&sheet.recording(), &TraceRecording::fileLoaded);
    const auto expectLiveRecordsKept = [&] {
        EXPECT_EQ(sheet.chunkStore().chunkCount(), 1);
        EXPECT_EQ(sheet.chunkStore().fillingChunk().size(), 50);
        EXPECT_FALSE(sheet.tracePaused());
    };

    dialogs.replaceAnswer = false; // the user keeps the records
    loader.loadDroppedFile(good);
    EXPECT_EQ(dialogs.replaceQuestions, 1);
    EXPECT_FALSE(loader.loading());
    EXPECT_EQ(bulk.count(), 0);
    dialogs.pickedPath = good;
    loader.loadFromToolbar(false);
    EXPECT_EQ(dialogs.replaceQuestions, 2);
    EXPECT_FALSE(loader.loading());
    expectLiveRecordsKept();

    dialogs.replaceAnswer = true;
    loader.loadDroppedFile(damaged);
    ASSERT_TRUE(QTest::qWaitFor([&] { return bulk.count() == 2; }, 5000));
    expectLiveRecordsKept();

    loader.loadDroppedFile(good);
    ASSERT_TRUE(QTest::qWaitFor([&] { return loaded.count() == 1; }, 5000));
    EXPECT_EQ(bulk.count(), 3); // the announcement
    EXPECT_EQ(dialogs.replaceQuestions, 4);
    EXPECT_TRUE(sheet.tracePaused());
    ASSERT_EQ(sheet.chunkStore().chunkCount(), 1);
    EXPECT_EQ(sheet.chunkStore().chunks()[0].size(), 2);
    // A loaded file's records are on disk: loading another one does not ask.
    EXPECT_FALSE(sheet.holdsUnsavedRecords());
    loader.loadDroppedFile(good);
    EXPECT_EQ(dialogs.replaceQuestions, 4);
    ASSERT_TRUE(QTest::qWaitFor([&] { return loaded.count() == 2; }, 5000));
}

TEST(SavedFileNotice, ButtonsOpenTheFolderOrTheFile) {
    RecordingNotifier notifier;
    QStringList opened;
    addNotification(notifier, "/w/DataRocorded/Data_1/messageData_1.csv",
                    [&](const QString& path) { opened.append(path); });
    notifier.handler("open dir");
    notifier.handler("open File");
    EXPECT_EQ(opened,
              (QStringList{"/w/DataRocorded/Data_1", "/w/DataRocorded/Data_1/messageData_1.csv"}));
}
