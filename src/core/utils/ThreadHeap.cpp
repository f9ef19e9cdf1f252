#include "core/utils/ThreadHeap.h"

#include "core/utils/LargePages.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

#if defined(Q_OS_LINUX) && defined(__GLIBC__)
#include <malloc.h>
#include <sys/mman.h>
#endif

ThreadHeapReservation &ThreadHeapReservation::operator=(ThreadHeapReservation &&other) noexcept
{
    if (this != &other) {
        release();
        m_fences = std::exchange(other.m_fences, {});
    }
    return *this;
}

ThreadHeapReservation::~ThreadHeapReservation()
{
    release();
}

void ThreadHeapReservation::merge(ThreadHeapReservation &&other)
{
    m_fences.insert(m_fences.end(), other.m_fences.cbegin(), other.m_fences.cend());
    other.m_fences.clear();
}

void ThreadHeapReservation::release()
{
    for (void *fence : m_fences)
        std::free(fence);
    m_fences.clear();
}

ThreadHeapReservation prepareThreadHeapFor(qsizetype bytes)
{
#if defined(Q_OS_LINUX) && defined(__GLIBC__)
    // Blocks under the size the allocator serves from mappings of their own (128 KiB), so that
    // they come from this thread's pool, one after the other.
    constexpr qsizetype kBlock = 120 * 1024;
    constexpr qsizetype kLargePage = 2 * 1024 * 1024; // as on x86-64
    // A thread's pool holds at most 64 MiB; more would only start another one.
    constexpr qsizetype kMost = 56 * 1024 * 1024;
    bytes = std::min(bytes, kMost);
    if (bytes < 4 * kLargePage)
        return {};
    std::vector<void *> blocks;
    blocks.reserve(std::size_t(bytes / kBlock + 1));
    for (qsizetype taken = 0; taken < bytes; taken += kBlock) {
        void *block = std::malloc(std::size_t(kBlock));
        if (!block)
            break;
        blocks.push_back(block);
    }
    if (blocks.size() < 2) {
        for (void *block : blocks)
            std::free(block);
        return {};
    }
    std::sort(blocks.begin(), blocks.end(), [](void *a, void *b) { return std::uintptr_t(a) < std::uintptr_t(b); });
    // Only blocks laid out as this allocator lays them out (a size word before each, rounded to
    // 16 bytes), each right after the other (as when the pool grew for them), make a stretch that
    // is all this function's and that the allocator merges into one when freed. Anything else (a
    // pool with gaps, another allocator put in front of this one) is only handed back.
    constexpr std::uintptr_t kChunk = (std::uintptr_t(kBlock) + sizeof(std::size_t) + 15) & ~std::uintptr_t(15);
    const bool adjacent = malloc_usable_size(blocks[0]) == kChunk - sizeof(std::size_t)
        && std::adjacent_find(blocks.cbegin(), blocks.cend(), [](void *a, void *b) {
               return std::uintptr_t(b) - std::uintptr_t(a) != kChunk;
           }) == blocks.cend();
    if (!adjacent) {
        for (void *block : blocks)
            std::free(block);
        return {};
    }
    const auto lowest = std::uintptr_t(blocks.front());
    const auto fence = std::uintptr_t(blocks.back());
    // All but the highest block go back to the pool as one free stretch; the highest stays, so
    // that the stretch is not returned to the system as the pool's unused top, and later blocks
    // large and small are carved from it.
    blocks.pop_back();
    for (void *block : blocks)
        std::free(block);
    // Growing the pool wrote a few bytes at the start of every block, each in a page of its own,
    // and a large page can only be faulted in where none of its small pages is. The stretch's
    // whole large pages are therefore handed back empty (the allocator keeps nothing inside a free
    // stretch but its first bytes and the size at its end, both outside them), and then advised.
    const std::uintptr_t emptyFrom = (lowest + 64 + kLargePage - 1) & ~std::uintptr_t(kLargePage - 1);
    const std::uintptr_t emptyTo = (fence - 64) & ~std::uintptr_t(kLargePage - 1);
    if (emptyTo > emptyFrom) {
        madvise(reinterpret_cast<void *>(emptyFrom), emptyTo - emptyFrom, MADV_DONTNEED);
        adviseLargePages(reinterpret_cast<void *>(emptyFrom), qsizetype(emptyTo - emptyFrom));
    }
    ThreadHeapReservation reservation;
    reservation.m_fences.push_back(reinterpret_cast<void *>(fence));
    return reservation;
#else
    Q_UNUSED(bytes);
    return {};
#endif
}
