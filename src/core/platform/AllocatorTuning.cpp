#include "core/platform/AllocatorTuning.h"

#ifdef __GLIBC__
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#endif

namespace AllocatorTuning {

#ifdef __GLIBC__
namespace {

// CIRAVO_ALLOCATOR_TUNING=0 leaves the allocator as the C library sets it: for the benchmark that
// weighs these settings against none.
bool enabled()
{
    static const bool on = [] {
        const char *value = std::getenv("CIRAVO_ALLOCATOR_TUNING");
        return !value || std::strcmp(value, "0") != 0;
    }();
    return on;
}

} // namespace
#endif

void atStart()
{
#ifdef __GLIBC__
    if (!enabled())
        return;
    constexpr int kArenas = 2;
    mallopt(M_ARENA_MAX, kArenas);
#endif
}

void returnFreePages()
{
#ifdef __GLIBC__
    if (enabled())
        malloc_trim(0);
#endif
}

} // namespace AllocatorTuning
