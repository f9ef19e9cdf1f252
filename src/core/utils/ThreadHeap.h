#pragma once

#include <QtGlobal>

#include <vector>

// Keeps allocator pools readied by prepareThreadHeapFor for as long as it lives: what their threads
// allocate meanwhile is carved from the readied memory. Move-only; may end on any thread.
class ThreadHeapReservation {
public:
    ThreadHeapReservation() = default;
    ThreadHeapReservation(ThreadHeapReservation &&other) noexcept = default;
    ThreadHeapReservation &operator=(ThreadHeapReservation &&other) noexcept;
    ThreadHeapReservation(const ThreadHeapReservation &) = delete;
    ThreadHeapReservation &operator=(const ThreadHeapReservation &) = delete;
    ~ThreadHeapReservation();

    // Keeps what `other` kept as well, until this ends.
    void merge(ThreadHeapReservation &&other);

private:
    friend ThreadHeapReservation prepareThreadHeapFor(qsizetype bytes);
    void release();

    std::vector<void *> m_fences; // the blocks that keep readied memory from being handed back
};

// Readies the calling thread's allocator pool for a burst of allocations that add up to about
// `bytes` and stay alive (reading a whole library into records, say), small ones and large ones
// alike, for as long as the answer is kept.
//
// On Linux with the GNU C library a thread's pool otherwise grows a page at a time, and large
// blocks get mappings of their own; each new page costs a fault, and where faults are expensive
// (virtual machines, several microseconds each) faulting in tens of megabytes page by page was
// most of the time spent reading a large library. Here the pool is grown once, to `bytes`, its
// pages are handed back to the system still empty, and the system is asked to back them with large
// pages, one fault for each 2 MiB. Nothing is held in memory beyond what is then allocated.
// Elsewhere, and for small amounts, it does nothing.
[[nodiscard]] ThreadHeapReservation prepareThreadHeapFor(qsizetype bytes);
