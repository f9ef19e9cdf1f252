#include "core/utils/ThreadHeap.h"

#include "core/utils/LargePages.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

void prepareThreadHeapFor(qsizetype bytes)
{
#if defined(Q_OS_LINUX) && defined(__GLIBC__)
    // Blocks under the size the allocator serves from its own mappings (128 KiB), so that they
    // come from this thread's pool, one after the other.
    constexpr qsizetype kBlock = 120 * 1024;
    constexpr qsizetype kLargePage = 2 * 1024 * 1024; // as on x86-64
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
        const qsizetype span = qsizetype(std::uintptr_t(*highest) - std::uintptr_t(*lowest)) + kBlock;
        // The blocks follow each other when they come from one pool; anything else is left alone.
        if (span <= bytes + kBlock)
            adviseLargePages(*lowest, span);
    }
    for (void *block : blocks)
        std::free(block);
#else
    Q_UNUSED(bytes);
#endif
}
