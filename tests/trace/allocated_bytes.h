#pragma once

#include "trace/trace_chunk_store.h"

#include <QtGlobal>

#include <malloc.h>

#if defined(__SANITIZE_ADDRESS__)
#define VELMAR_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELMAR_TEST_ASAN 1
#endif
#endif
#ifdef VELMAR_TEST_ASAN
// The sanitizer's allocator, which stands in for the C library's, counts what it holds here (GCC
// ships no header for it).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace velmar::test {

// Bytes the program holds allocated: heap blocks and mapped ones alike, as the trace store's
// large blocks may be either. Chunks the store dropped are given back first.
inline qint64 allocatedBytes() {
    TraceChunkStore::awaitReleasedChunks();
#ifdef VELMAR_TEST_ASAN
    return qint64(__sanitizer_get_current_allocated_bytes());
#else
    const struct mallinfo2 info = mallinfo2();
    return qint64(info.uordblks + info.hblkhd);
#endif
}

} // namespace velmar::test
