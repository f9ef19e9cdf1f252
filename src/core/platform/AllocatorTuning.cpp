#include "core/platform/AllocatorTuning.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace AllocatorTuning {

void atStart()
{
#ifdef __GLIBC__
    constexpr int kArenas = 2;
    mallopt(M_ARENA_MAX, kArenas);
#endif
}

void returnFreePages()
{
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

} // namespace AllocatorTuning
