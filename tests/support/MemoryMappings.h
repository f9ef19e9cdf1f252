#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>

#include <cstdint>

// The flags the system keeps for the mapping that holds `address` ("rd wr mr ... hg"), from
// /proc/self/smaps; empty where there is no such file or mapping.
inline QByteArray mappingFlags(const void *address)
{
    QFile smaps(QStringLiteral("/proc/self/smaps"));
    if (!smaps.open(QIODevice::ReadOnly))
        return {};
    const auto at = std::uintptr_t(address);
    bool inside = false;
    for (const QByteArray &line : smaps.readAll().split('\n')) {
        const qsizetype dash = line.indexOf('-');
        const qsizetype space = line.indexOf(' ');
        if (dash > 0 && space > dash && !line.startsWith("VmFlags:")) {
            bool okBegin = false;
            bool okEnd = false;
            const auto begin = line.left(dash).toULongLong(&okBegin, 16);
            const auto end = line.mid(dash + 1, space - dash - 1).toULongLong(&okEnd, 16);
            if (okBegin && okEnd) { // a mapping's first line: "begin-end perms offset device inode path"
                inside = at >= begin && at < end;
                continue;
            }
        }
        if (inside && line.startsWith("VmFlags:"))
            return line.mid(8).trimmed();
    }
    return {};
}

// Whether the mapping that holds `address` is advised for large pages.
inline bool advisedForLargePages(const void *address)
{
    return mappingFlags(address).split(' ').contains("hg");
}

// The bytes of this process that are in memory now; -1 where the system does not say.
inline qint64 residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.value(1).toLongLong() * 4096;
}
