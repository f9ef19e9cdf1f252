#include "core/utils/ThreadHeap.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#if defined(Q_OS_LINUX) && defined(__GLIBC__)
#include <sys/mman.h>
#endif

void prepareThreadHeapFor(qsizetype bytes)
{
#if defined(Q_OS_LINUX) && defined(__GLIBC__)
    // Blocks under the size the allocator serves from its own mappings (128 KiB), so that they
    // come from this thread's pool, one after the other.
    constexpr qsizetype kBlock = 120 * 1024;
    constexpr qsizetype kLargePage = 2 * 1024 * 1024;
    // A thread's pool holds at most 64 MiB; more would only start another one.
    constexpr qsizetype kMost = 56 * 1024 * 1024;
    bytes = std::min(bytes, kMost);
    if (bytes < 4 * kLargePage)
        return;
    std::vector<void *> blocks;
    blocks.reserve(std::size_t(bytes / kBlock + 1));
    for (qsizetype taken = 0; taken < bytes; taken += kBlock) {
        void *block = std::malloc(std::size_t(kBlock));
        if (!block)
            break;
        blocks.push_back(block);
    }
    if (!blocks.empty()) {
        const auto [lowest, highest] = std::minmax_element(blocks.cbegin(), blocks.cend(), [](void *a, void *b) {
            return std::uintptr_t(a) < std::uintptr_t(b);
        });
        // Only whole large pages inside the blocks: the advice then touches nothing else.
        const std::uintptr_t begin = (std::uintptr_t(*lowest) + kLargePage - 1) & ~std::uintptr_t(kLargePage - 1);
        const std::uintptr_t end = (std::uintptr_t(*highest) + kBlock) & ~std::uintptr_t(kLargePage - 1);
        // The blocks follow each other when they come from one pool; anything else is left alone.
        if (end > begin && end - begin <= std::uintptr_t(bytes + kBlock))
            madvise(reinterpret_cast<void *>(begin), end - begin, MADV_HUGEPAGE);
    }
    for (void *block : blocks)
        std::free(block);
#else
    Q_UNUSED(bytes);
#endif
}
