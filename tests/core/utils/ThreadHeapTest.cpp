#include "core/utils/ThreadHeap.h"
#include "support/MemoryMappings.h"

#include <QFile>
#include <QTest>

#include <cstdlib>
#include <thread>
#include <vector>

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
        bool advised = false;
        std::thread([&] {
            const qint64 before = residentBytes();
            prepareThreadHeapFor(kPool);
            grown = residentBytes() - before;
            // Records of the usual sizes, as a library's reading makes them, well into the pool.
            std::vector<void *> records;
            for (qsizetype made = 0; made < kPool / 2; made += 96)
                records.push_back(std::malloc(96));
            advised = advisedForLargePages(records.at(records.size() / 2));
            for (void *record : records)
                std::free(record);
        }).join();
        QVERIFY(advised);
        QVERIFY2(grown < kPool / 4, qPrintable(QString::number(grown)));
#else
        QSKIP("only the GNU C library on Linux grows a thread's pool a page at a time");
#endif
    }
};

QTEST_GUILESS_MAIN(ThreadHeapTest)
#include "ThreadHeapTest.moc"
