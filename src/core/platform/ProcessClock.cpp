#include "core/platform/ProcessClock.h"

#include <QElapsedTimer>

namespace {
// The fallback: the time since the first call, made while static data is set up.
QElapsedTimer &fallbackClock()
{
    static QElapsedTimer clock = [] { QElapsedTimer t; t.start(); return t; }();
    return clock;
}
const bool kFallbackStarted = (fallbackClock(), true);
} // namespace

qint64 millisecondsSinceProcessStart()
{
    if (const std::optional<qint64> system = systemMillisecondsSinceProcessStart())
        return *system;
    return fallbackClock().elapsed();
}

#if !defined(Q_OS_LINUX) && !defined(Q_OS_WIN)
std::optional<qint64> systemMillisecondsSinceProcessStart()
{
    return std::nullopt;
}
#endif
