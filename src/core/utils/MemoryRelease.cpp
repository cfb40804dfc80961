#include "core/utils/MemoryRelease.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace tarvo {

namespace {

// Enough for the main thread, the database worker and the decoding workers to allocate without
// contending much; each further pool only holds memory that is rarely given back.
constexpr int kAllocatorPools = 4;
// Blocks from this size on are mapped on their own (the C library's starting value, held fixed).
constexpr int kOwnMappingFrom = 1 << 20;

} // namespace

void tuneAllocator() {
#if defined(__GLIBC__)
    mallopt(M_ARENA_MAX, kAllocatorPools);
    mallopt(M_MMAP_THRESHOLD, kOwnMappingFrom);
#endif
}

void releaseFreedMemoryAfter(qint64 bytes) {
    if (bytes < kReleaseAfterBytes) return;
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

} // namespace tarvo
