#include "trace/isolate_search_for_data.h"
#include "trace/live_frame.h"
#include "trace/trace_file_format.h"

#include "support/address_sanitizer.h"
#include "support/full_disk.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace velmar;

namespace {

// `count` live frames of identifier 1A0 with the bytes 11 .. 88 and time stamps 1,000,000 on,
// in chunks of 100. Each is the line "1A0/<time stamp>/11 22 33 44 55 66 77 88/////".
ChunkLease frameChunks(qint64 count) {
    StoredRecordBuilder builder;
    ChunkLease chunks;
    TraceChunk chunk;
    LiveFrame frame;
    frame.identifier = 0x1A0;
    frame.received = true;
    frame.data = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88};
    for (qint64 i = 0; i < count; ++i) {
        frame.timeStamp = 1'000'000 + i;
        chunk.append(builder.frame(frame, quint64(0)));
        if (chunk.size() == TraceChunkStore::CHUNK_SIZE || i + 1 == count) {
            chunks.append(PackedChunk(chunk));
            chunk.clear();
        }
    }
    return chunks;
}

// Header (47 bytes and "\n"), then per frame "1A0/" (4), seven digits, "/" and 23 bytes of data,
// "/////" and "\n" (41 bytes).
qint64 frameFileSize(qint64 count) {
    return 48 + count * 41;
}

#ifndef VELMAR_TEST_ASAN
qint64 addressSpaceBytes() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmSize:"))
            return line.mid(7).trimmed().split(' ').first().toLongLong() * 1024;
    return 0;
}
#endif

// Runs `body` in a child process and gives its exit code (-1 when it died of a signal).
template <typename Body> int inChild(Body body) {
    const pid_t child = fork();
    if (child == 0)
        _exit(body());
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

QStringList folderEntries(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden);
}

} // namespace

TEST(TraceFileWriteTest, BlocksJoinToTheWholeFileInOrder) {
    // 40,000 lines of 41 bytes: one block of a megabyte and the rest.
    const ChunkLease chunks = frameChunks(40'000);
    QList<qsizetype> sizes;
    QByteArray joined;
    ASSERT_TRUE(trace_file::writeBlocks(chunks, false, [&](QByteArrayView block) {
        sizes.append(block.size());
        joined.append(block);
        return true;
    }));
    ASSERT_EQ(joined.size(), frameFileSize(40'000));
    EXPECT_TRUE(joined.startsWith("Message ID(HEX)/TimeStamp(us)/Message Data(HEX)\n"
                                  "1A0/1000000/11 22 33 44 55 66 77 88/////\n"));
    EXPECT_TRUE(joined.endsWith("1A0/1039999/11 22 33 44 55 66 77 88/////\n"));
    ASSERT_EQ(sizes.size(), 2);
    EXPECT_LT(sizes.first(), trace_file::BLOCK_SIZE + 41 * 100);

    // A refused block stops the writing.
    int calls = 0;
    EXPECT_FALSE(trace_file::writeBlocks(chunks, false, [&](QByteArrayView) {
        ++calls;
        return false;
    }));
    EXPECT_EQ(calls, 1);
}

// Long traces are formatted on several threads and written in order: every line of 150,000
// frames of three identifiers and 0 to 8 data bytes, in the order they were held.
TEST(TraceFileWriteTest, AFileFormattedOnSeveralThreadsHoldsEveryLineInOrder) {
    constexpr qint64 COUNT = 150'000;
    constexpr qint64 IDENTIFIERS[] = {0x1A0, 0x7FF, 0x12};
    constexpr const char* IDENTIFIER_TEXTS[] = {"1A0", "7FF", "12"};
    StoredRecordBuilder builder;
    ChunkLease chunks;
    TraceChunk chunk;
    QByteArray expected = trace_file::header(false);
    for (qint64 i = 0; i < COUNT; ++i) {
        LiveFrame frame;
        frame.identifier = IDENTIFIERS[i % 3];
        frame.received = true;
        frame.timeStamp = 1'000'000 + i;
        QStringList bytes;
        for (qint64 b = 0; b < i % 9; ++b) {
            frame.data.append(quint8(i + b));
            bytes.append(QString::asprintf("%02X", unsigned(quint8(i + b))));
        }
        chunk.append(builder.frame(frame, quint64(0)));
        if (chunk.size() == TraceChunkStore::CHUNK_SIZE) {
            chunks.append(PackedChunk(chunk));
            chunk.clear();
        }
        expected += QByteArray(IDENTIFIER_TEXTS[i % 3]) + '/' + QByteArray::number(1'000'000 + i) +
                    '/' + bytes.join(u' ').toLatin1() + "/////\n";
    }
    const std::optional<QByteArray> text = trace_file::fileText(chunks, false);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->size(), expected.size());
    EXPECT_TRUE(*text == expected);

    // Raised while writing, the cancel flag stops the writing before the next block.
    std::atomic_bool cancelled = false;
    int calls = 0;
    EXPECT_FALSE(trace_file::writeBlocks(
        chunks, false,
        [&](QByteArrayView) {
            cancelled = ++calls == 2;
            return true;
        },
        &cancelled));
    EXPECT_EQ(calls, 2);
}

#ifndef VELMAR_TEST_ASAN // the sanitizer reserves address space far beyond the limit
TEST(TraceFileWriteTest, SaveAllNeedsLittleMoreMemoryThanTheRecordsHeld) {
    // 500,000 records make a 20.5 MB file; the writer gets 12 MB of address space beyond what
    // the records take, so the file's text must never stand in memory whole.
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("trace.csv"));
    const int exitCode = inChild([&] {
        const ChunkLease chunks = frameChunks(500'000);
        const rlimit limit{rlim_t(addressSpaceBytes() + 12 * 1024 * 1024),
                           rlim_t(addressSpaceBytes() + 12 * 1024 * 1024)};
        setrlimit(RLIMIT_AS, &limit);
        try {
            return IsolateSearchForData::write(path, false, chunks).written ? 0 : 1;
        } catch (...) {
            return 2;
        }
    });
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(QFileInfo(path).size(), frameFileSize(500'000));
}
#endif

TEST(TraceFileWriteTest, AFailedWriteKeepsTheOldFileAndLeavesNoTemporaryOne) {
    // The file may not grow beyond 64 KB: the writes fail with EFBIG part way through.
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("trace.csv"));
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    ASSERT_EQ(old.write("old trace\n"), 10);
    old.close();
    const int exitCode = inChild([&] {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{64 * 1024, 64 * 1024};
        setrlimit(RLIMIT_FSIZE, &limit);
        const TraceWriteResult result =
            IsolateSearchForData::write(path, false, frameChunks(20'000));
        return !result.written && result.error.contains(QStringLiteral("File too large")) ? 0 : 1;
    });
    EXPECT_EQ(exitCode, 0);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("old trace\n"));
    EXPECT_EQ(folderEntries(folder.path()), QStringList{QStringLiteral("trace.csv")});

    // A file that fits is written whole.
    const TraceWriteResult result = IsolateSearchForData::write(path, false, frameChunks(1'000));
    EXPECT_TRUE(result.written);
    EXPECT_EQ(QFileInfo(path).size(), frameFileSize(1'000));
}

// A disk full before the save, and one that fills while several threads format a long trace: the
// error gives the system's reason, and the old file stays with no temporary file beside it.
TEST(TraceFileWriteTest, AFullDiskGivesTheSystemsReason) {
    // 200,000 frames: 8.2 MB of text in 2,000 chunks, 63 runs of chunks to format on up to four
    // threads. 25,700 frames: a first block of 256 chunks (1,049,648 bytes, 257 pages of 4 kB)
    // and a last one of a single chunk.
    const ChunkLease longTrace = frameChunks(200'000);
    const ChunkLease shortLastBlock = frameChunks(25'700);
    const struct {
        const char* name;
        const ChunkLease& chunks;
        qint64 freeBytes;
    } disks[] = {
        {"full before the save", longTrace, 0},
        {"filling in the fourth block", longTrace, 3 * trace_file::BLOCK_SIZE + 5000},
        {"filling in the short last block", shortLastBlock, 257 * 4096 + 100},
    };
    for (const auto& disk : disks) {
        SCOPED_TRACE(disk.name);
        const ChunkLease& chunks = disk.chunks;
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("trace.csv"));
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        ASSERT_EQ(old.write("old trace\n"), 10);
        old.close();

        const int result = test::runOnFullDisk(
            folder.path(), {QStringLiteral("trace.csv")}, 8 * 1024 * 1024, disk.freeBytes, [&] {
                const TraceWriteResult written = IsolateSearchForData::write(path, false, chunks);
                if (written.written)
                    return 1;
                if (!written.error.contains(QStringLiteral("No space left on device"))) {
                    fprintf(stderr, "error: %s\n", qPrintable(written.error));
                    return 2;
                }
                if (!old.open(QIODevice::ReadOnly) || old.readAll() != "old trace\n")
                    return 3;
                const QStringList expected{QStringLiteral("filler"), QStringLiteral("trace.csv")};
                return folderEntries(folder.path()) == expected ? 0 : 4;
            });
        if (result == test::FULL_DISK_UNAVAILABLE)
            GTEST_SKIP() << "no small file system can be mounted here";
        EXPECT_EQ(result, 0);
    }
}
