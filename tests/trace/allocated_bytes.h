#pragma once

#include "shell/pref_service.h"
#include "support/address_sanitizer.h"
#include "trace/trace_chunk_store.h"

#include <QFile>
#include <QtGlobal>

#include <malloc.h>
#include <unistd.h>

#ifdef VELMAR_TEST_ASAN
// The sanitizer's allocator, which stands in for the C library's, counts what it holds here (GCC
// ships no header for it).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace velmar::test {

// Bytes the program holds allocated: heap blocks, the allocator's mapped ones, and the large
// blocks of records and chunks that are mappings of their own. The background writers finish
// first, so that what they hold for a moment counts neither way: chunks the store dropped are given
// back, and the settings changed so far are written here rather than on the settings writer's
// thread while the count is taken (on a loaded disk such a write holds its buffers for seconds).
inline qint64 allocatedBytes() {
    PrefService::flush();
    TraceChunkStore::awaitReleasedChunks();
#ifdef VELMAR_TEST_ASAN
    const auto heap = qint64(__sanitizer_get_current_allocated_bytes());
#else
    const struct mallinfo2 info = mallinfo2();
    const auto heap = qint64(info.uordblks + info.hblkhd);
#endif
    return heap + SharedBlocks::mappedBytes();
}

// The sanitizer keeps freed memory aside for a while and maps memory of its own for every byte
// the program touches: what the process holds resident then tells nothing of the program's own.
#ifdef VELMAR_TEST_ASAN
inline constexpr bool RESIDENT_MEMORY_TELLS = false;
#else
inline constexpr bool RESIDENT_MEMORY_TELLS = true;
#endif

// Whether allocatedBytes() counts as the trace's own figures do. The sanitizer's allocator counts
// only the bytes asked for, not the C library's headers that the trace counts too
// (SharedBlocks::BLOCK_OVERHEAD, some tens of bytes a block), and every thread's allocations, the
// writer's and Qt's own among them: its figures follow the trace's more loosely.
#ifdef VELMAR_TEST_ASAN
inline constexpr bool COUNTED_AS_THE_TRACE_COUNTS = false;
#else
inline constexpr bool COUNTED_AS_THE_TRACE_COUNTS = true;
#endif

// Bytes of this process resident in memory, as the system counts them (the second field of
// /proc/self/statm, in pages); -1 where it cannot be read.
inline qint64 residentBytes() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLongLong() * sysconf(_SC_PAGESIZE) : -1;
}

} // namespace velmar::test
