#pragma once

// The program's settings of the C library's allocator, in one place. Where the allocator offers no
// such setting (Windows, other C libraries), each call does nothing.
namespace AllocatorTuning {

// Called first thing in main(), before any thread starts: the media engine plays each file on new
// demuxer and decoder threads, and the GNU allocator gives new threads arenas of their own, so what
// they free stayed scattered across them and every next episode made the program bigger (+11 % after
// twenty) without any leak. Two arenas keep it flat.
void atStart();

// Hands the allocator's free pages back to the system (after an engine ends, whose threads leave
// their memory in the allocator's pools).
void returnFreePages();

} // namespace AllocatorTuning
