#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>

#include <cstdint>

// One field ("VmFlags", "AnonHugePages", ...) the system keeps for the mapping that holds
// `address`, from /proc/self/smaps, as written there ("rd wr mr ... hg", "18432 kB"); empty where
// there is no such file, mapping or field.
inline QByteArray mappingField(const void *address, QByteArrayView field)
{
    QFile smaps(QStringLiteral("/proc/self/smaps"));
    if (!smaps.open(QIODevice::ReadOnly))
        return {};
    const auto at = std::uintptr_t(address);
    bool inside = false;
    for (const QByteArray &line : smaps.readAll().split('\n')) {
        if (line.isEmpty())
            continue;
        const bool isField = line[0] >= 'A' && line[0] <= 'Z';
        if (!isField) { // a mapping's first line: "begin-end perms offset device inode path"
            const qsizetype dash = line.indexOf('-');
            const qsizetype space = line.indexOf(' ');
            bool okBegin = false;
            bool okEnd = false;
            const auto begin = line.left(dash).toULongLong(&okBegin, 16);
            const auto end = line.mid(dash + 1, space - dash - 1).toULongLong(&okEnd, 16);
            inside = okBegin && okEnd && at >= begin && at < end;
        } else if (inside && line.startsWith(field) && line.mid(field.size()).startsWith(':')) {
            return line.mid(field.size() + 1).trimmed();
        }
    }
    return {};
}

// Whether the mapping that holds `address` is advised for large pages.
inline bool advisedForLargePages(const void *address)
{
    return mappingField(address, "VmFlags").split(' ').contains("hg");
}

// How much of the mapping that holds `address` large pages back, in kB.
inline qint64 largePagesKbAt(const void *address)
{
    return mappingField(address, "AnonHugePages").split(' ').value(0).toLongLong();
}

// Whether this system backs ordinary memory with large pages where it is asked to.
inline bool systemHasLargePages()
{
    QFile enabled(QStringLiteral("/sys/kernel/mm/transparent_hugepage/enabled"));
    return enabled.open(QIODevice::ReadOnly) && !enabled.readAll().contains("[never]");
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
