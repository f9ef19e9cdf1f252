#include "core/utils/ThreadHeap.h"

#include <QFile>
#include <QTest>

#include <cstdint>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

// The flags the system keeps for the mapping that holds `address` ("rd wr mr ... hg"), from
// /proc/self/smaps.
QByteArray mappingFlags(const void *address)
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
        if (inside && line.startsWith("VmFlags:")) {
            return line.mid(8).trimmed();
        }
    }
    return {};
}

qint64 residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.value(1).toLongLong() * 4096;
}

} // namespace

class ThreadHeapTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // What a thread allocates after it readied its pool lies in memory advised for large pages
    // (so the readied memory was handed back to the pool, and reused), and readying it does not
    // itself fill the pool in.
    void readiedPoolIsAdvisedAndReused()
    {
#if defined(Q_OS_LINUX) && defined(__GLIBC__)
        if (!QFile::exists(QStringLiteral("/sys/kernel/mm/transparent_hugepage/enabled")))
            QSKIP("this system has no large pages for ordinary memory");
        constexpr qsizetype kPool = 32 * 1024 * 1024;
        qint64 grown = 0;
        QByteArray flags;
        std::thread([&] {
            const qint64 before = residentBytes();
            prepareThreadHeapFor(kPool);
            grown = residentBytes() - before;
            // Records of the usual sizes, as a library's reading makes them, well into the pool.
            std::vector<void *> records;
            for (qsizetype made = 0; made < kPool / 2; made += 96)
                records.push_back(std::malloc(96));
            flags = mappingFlags(records.at(records.size() / 2));
            for (void *record : records)
                std::free(record);
        }).join();
        QVERIFY2(flags.split(' ').contains("hg"), flags.constData());
        QVERIFY2(grown < kPool / 4, qPrintable(QString::number(grown)));
#else
        QSKIP("only the GNU C library on Linux grows a thread's pool a page at a time");
#endif
    }
};

QTEST_GUILESS_MAIN(ThreadHeapTest)
#include "ThreadHeapTest.moc"
