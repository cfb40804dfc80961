#pragma once

#include <QtGlobal>

namespace tarvo {

// Big catalogue reads allocate and free hundreds of megabytes on worker threads. The C library
// keeps freed memory in per-thread pools and gives it back to the system only when asked, so
// without these the process grows with every big read.

// Bounds the number of allocation pools the C library may make for threads, and keeps big
// blocks (answers, list buffers) in memory of their own that goes back to the system when they
// are freed; the C library would otherwise raise that size after each big block freed, and
// keep later ones in its pools. Called once at start-up, before any thread exists.
void tuneAllocator();

// After work that handled `bytes` (a list answer parsed, a list stored), hands freed memory back
// to the system when the work was big; small work costs nothing. Safe on any thread; it runs the
// release on the calling thread, so call it from a worker.
void releaseFreedMemoryAfter(qint64 bytes);

// The amount of handled data from which releaseFreedMemoryAfter gives memory back.
inline constexpr qint64 kReleaseAfterBytes = 8LL << 20;

} // namespace tarvo
