/*
 * Computes the age of the process on Windows as the current system time minus its recorded
 * creation time.
 */
#include "core/platform/ProcessClock.h"

#ifdef Q_OS_WIN

#include <windows.h>

namespace {
// A FILETIME counts 100-nanosecond intervals.
quint64 intervalsOf(const FILETIME &time)
{
    return (quint64(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}
} // namespace

std::optional<qint64> systemMillisecondsSinceProcessStart()
{
    FILETIME created {}, exited {}, kernel {}, user {};
    if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user))
        return std::nullopt;
    FILETIME now {};
    GetSystemTimeAsFileTime(&now);
    const quint64 start = intervalsOf(created);
    const quint64 current = intervalsOf(now);
    // The subtraction below is unsigned, so a start later than now would wrap to a huge age.
    if (current < start) // the system clock was set back since
        return std::nullopt;
    // 10000 intervals of 100 ns make one millisecond.
    return qint64((current - start) / 10000);
}

#endif
