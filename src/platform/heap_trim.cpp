#include "platform/heap_trim.h"

#if __has_include(<malloc.h>)
#include <malloc.h>
#endif

namespace velmar {

void releaseFreedHeapPages() {
#ifdef __GLIBC__ // defined by <malloc.h> where it is glibc's
    malloc_trim(0);
#endif
}

} // namespace velmar
