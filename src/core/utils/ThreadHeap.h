#pragma once

#include <QtGlobal>

// Readies the calling thread's allocator pool for a burst of small allocations that add up to
// about `bytes` and stay alive (reading a whole library into records, say).
//
// On Linux with the GNU C library a thread's pool otherwise grows a page at a time, and each new
// page costs a fault; where faults are expensive (virtual machines), faulting in tens of
// megabytes page by page was most of the time spent reading a large library. Here the pool is
// grown once, to `bytes`, and the system is asked to back it with large pages where it can; the
// memory is handed back to the pool at once, so nothing is held beyond what is then allocated.
// Elsewhere, and for small amounts, it does nothing.
void prepareThreadHeapFor(qsizetype bytes);
