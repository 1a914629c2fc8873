#include "support/manual_timer_source.h"
#include "support/temporary_settings.h"
#include "trace/bottom_sheet_demo_state.h"
#include "trace/loaded_trace_file.h"
#include "trace/trace_file_format.h"
#include "trace/trace_file_reader.h"
#include "trace/trace_keys.h"
#include "trace/trace_recording.h"

#include "allocated_bytes.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>

#include <memory>
#include <optional>

using namespace velmar;

namespace {

constexpr qint64 MB = 1024 * 1024;
// What the store holds before it drops much: hundreds of megabytes, in blocks of 2 MB.
constexpr qint64 HELD_LIMIT = 256 * MB;
// What the process may keep resident beyond what the store counts once it has dropped much: the
// sheet, the records it was fed from, the allocator's own rounding.
constexpr qint64 MARGIN = 32 * MB;

// Live CAN FD frames of 64 data bytes, each frame's bytes its number.
TraceChunk liveFrames(int count) {
    StoredRecordBuilder builder;
    TraceChunk frames;
    frames.reserve(count);
    for (int n = 0; n < count; ++n) {
        LiveFrame frame;
        frame.identifier = 0x100 + n % 64;
        frame.received = true;
        frame.timeStamp = n * 100;
        frame.timeOfDayMicros = 43'200'000'000 + frame.timeStamp;
        frame.deltaMicros = 6400;
        for (int i = 0; i < 64; ++i)
            frame.data.append(quint8(n >> (i % 4 * 8)));
        frames.append(builder.frame(frame, ~quint64(0)));
    }
    return frames;
}

// How the store comes to drop most of what it holds.
enum class Drop {
    LimitLowered, // the page rebuilt after the limit was lowered on the settings page
    Cleared,
    SaveAllRemoved, // a Save All written, which removes the records it saved
    FileLoaded,     // a trace file loaded in place of the held records
};

// A sheet over a store kept above it, as the page makes them, the store filled to its limit of
// HELD_LIMIT and then made to drop nearly all of it. The process was reading a large file before:
// a large allocation it has freed moves the allocator to serve later large blocks from its heap.
class StoreResidentMemoryTest : public ::testing::TestWithParam<Drop> {
protected:
    void makeSheet(qint64 limit) {
        sheet.reset();
        PrefService::setDouble(MEMORY_PREF_TAG, double(limit));
        sheet = std::make_unique<BottomSheetDemoState>(QStringList{"100"}, timers, nullptr, nullptr,
                                                       recording);
    }

    test::TemporarySettings settings;
    test::ManualTimerSource timers;
    std::shared_ptr<TraceRecording> recording = std::make_shared<TraceRecording>();
    TraceChunkStore* store = &recording->store();
    std::unique_ptr<BottomSheetDemoState> sheet;
};

// Frees a buffer of the size a large file's reading uses, written through.
void freeALargeBuffer() {
    constexpr size_t SIZE = 24 * MB;
    const auto buffer = std::make_unique<char[]>(SIZE);
    volatile char* bytes = buffer.get();
    for (size_t at = 0; at < SIZE; at += 4096)
        bytes[at] = char(at);
}

// Set in the process that a case runs in on its own.
constexpr auto OWN_PROCESS = "VELMAR_RESIDENT_MEMORY_CASE";

// Runs the current case again in a process of its own, and takes its result. What the allocator
// keeps of the cases and tests before would otherwise decide where the store's blocks lie and
// whether freeing them gives memory back: cases that ran after another passed with the store's
// blocks taken from the heap.
void runInAProcessOfItsOwn() {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QLatin1String(OWN_PROCESS), QStringLiteral("1"));
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=%1.%2")
                     .arg(QLatin1String(test->test_suite_name()), QLatin1String(test->name()))});
    const bool ended = child.waitForFinished(300'000);
    if (!ended) {
        child.kill();
        child.waitForFinished();
    }
    const std::string output = child.readAll().toStdString();
    ASSERT_TRUE(ended) << output;
    ASSERT_EQ(child.exitStatus(), QProcess::NormalExit) << output;
    ASSERT_EQ(child.exitCode(), 0) << output;
    if (output.find("[  SKIPPED ]") != std::string::npos)
        GTEST_SKIP() << output;
}

} // namespace

TEST_P(StoreResidentMemoryTest, MemoryDroppedByTheStoreLeavesTheProcess) {
    if (!qEnvironmentVariableIsSet(OWN_PROCESS)) {
        runInAProcessOfItsOwn();
        return;
    }
    const TraceChunk frames = liveFrames(255 * int(TraceChunkStore::CHUNK_SIZE));
    LoadedTraceFile file = [] {
        QByteArray text = trace_file::header(false);
        for (int i = 0; i < 30'000; ++i)
            text += "1A0/" + QByteArray::number(i * 1000) + "/01 02/////\n";
        LoadedTraceFilePacker packer(HELD_LIMIT);
        TraceFileReader reader(packer, {});
        EXPECT_TRUE(reader.read(text) && reader.finish());
        return packer.finish();
    }();
    ASSERT_EQ(file.chunks.recordCount(), 30'000);
    freeALargeBuffer();
    const qint64 before = test::residentBytes();
    ASSERT_GT(before, 0);

    makeSheet(HELD_LIMIT);
    const std::span<const StoredRecord> pool(frames.constData(), size_t(frames.size()));
    while (store->nextChunkId() == quint64(store->chunkCount()))
        store->storeRecords(pool);
    ASSERT_GT(store->memoryUsed(), HELD_LIMIT - 4 * MB);
    ASSERT_GT(test::residentBytes() - before, HELD_LIMIT / 2);

    switch (GetParam()) {
    case Drop::LimitLowered:
        makeSheet(8 * MB);
        break;
    case Drop::Cleared:
        store->clear();
        break;
    case Drop::SaveAllRemoved: {
        ChunkLease saved = recording->lendChunksToSave(QStringLiteral("saved.csv"));
        recording->saveWritten();
        break; // the save ends with its chunks
    }
    case Drop::FileLoaded:
        recording->takeFile(file, QStringLiteral("file.csv"));
        break;
    }
    TraceChunkStore::awaitReleasedChunks();

    const qint64 counted = store->memoryUsed();
    EXPECT_LE(counted, 8 * MB);
    if (!test::RESIDENT_MEMORY_TELLS)
        GTEST_SKIP() << "the resident memory tells nothing under the sanitizer";
    EXPECT_LE(test::residentBytes() - before, counted + MARGIN)
        << "counted " << counted / MB << " MB";
}

INSTANTIATE_TEST_SUITE_P(Drops, StoreResidentMemoryTest,
                         ::testing::Values(Drop::LimitLowered, Drop::Cleared, Drop::SaveAllRemoved,
                                           Drop::FileLoaded),
                         [](const ::testing::TestParamInfo<Drop>& drop) {
                             switch (drop.param) {
                             case Drop::LimitLowered:
                                 return "LimitLowered";
                             case Drop::Cleared:
                                 return "Cleared";
                             case Drop::SaveAllRemoved:
                                 return "SaveAllRemoved";
                             case Drop::FileLoaded:
                                 return "FileLoaded";
                             }
                             return "";
                         });
