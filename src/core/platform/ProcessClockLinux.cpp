/*
 * Computes the age of the process on Linux by subtracting its start time, read from
 * /proc/self/stat, from the current time since boot.
 */
#include "core/platform/ProcessClock.h"

#ifdef Q_OS_LINUX

#include <QFile>
#include <QList>

#include <ctime>
#include <unistd.h>

std::optional<qint64> systemMillisecondsSinceProcessStart()
{
    QFile stat(QStringLiteral("/proc/self/stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray line = stat.readAll();
    // Field 22 (starttime, in clock ticks since boot) counted after the command name's ")".
    const int close = line.lastIndexOf(')');
    // close + 2 skips the parenthesis and the space after it, so index 0 is field 3 and field 22
    // is index 19.
    const QList<QByteArray> fields = line.mid(close + 2).split(' ');
    bool ok = false;
    const qint64 ticks = fields.size() > 19 ? fields.at(19).toLongLong(&ok) : 0;
    // The start ticks include time spent suspended, as CLOCK_BOOTTIME does and CLOCK_MONOTONIC
    // does not.
    timespec now{};
    if (!ok || clock_gettime(CLOCK_BOOTTIME, &now) != 0)
        return std::nullopt;
    const double startMs = double(ticks) * 1000.0 / double(sysconf(_SC_CLK_TCK));
    const double nowMs = double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1e6;
    return qint64(nowMs - startMs);
}

#endif
