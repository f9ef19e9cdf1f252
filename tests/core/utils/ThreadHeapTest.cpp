#include "core/utils/ThreadHeap.h"
#include "support/MemoryMappings.h"

#include <QFile>
#include <QTest>

#include <cstdlib>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <cstring>
#include <latch>
#include <thread>
#include <vector>

class ThreadHeapTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // While readied, a thread's small blocks and a large one (as a list of records takes) are
    // carved from memory advised for large pages, and backed by them; readying does not itself
    // fill the memory in.
    void readiedPoolServesSmallAndLargeBlocks()
    {
#if defined(Q_OS_LINUX) && defined(__GLIBC__)
        if (!systemHasLargePages())
            QSKIP("this system has no large pages for ordinary memory");
        constexpr qsizetype kPool = 32 * 1024 * 1024;
        constexpr qsizetype kListBytes = 5 * 1024 * 1024;
        constexpr qsizetype kRecordBytes = kPool / 3;
        qint64 grown = 0;
        bool smallAdvised = false;
        bool largeAdvised = false;
        qint64 largePagesKb = 0;
        std::thread([&] {
            const qint64 before = residentBytes();
            ThreadHeapReservation reservation = prepareThreadHeapFor(kPool);
            grown = residentBytes() - before;
            auto *list = static_cast<char *>(std::malloc(kListBytes));
            std::memset(list, 1, kListBytes);
            std::vector<void *> records;
            for (qsizetype made = 0; made < kRecordBytes; made += 96) {
                records.push_back(std::malloc(96));
                std::memset(records.back(), 2, 96);
            }
            smallAdvised = advisedForLargePages(records.at(records.size() / 2));
            largeAdvised = advisedForLargePages(list + 2 * 1024 * 1024);
            largePagesKb = largePagesKbAt(records.at(records.size() / 2));
            for (void *record : records)
                std::free(record);
            std::free(list);
        }).join();
        QVERIFY(smallAdvised);
        QVERIFY(largeAdvised);
        // Nearly all of what was written lies in large pages (only the pool's partly used first
        // and last ones are small pages).
        const qint64 writtenKb = (kRecordBytes / 96 * 112 + kListBytes) / 1024; // a block of 96 takes 112
        QVERIFY2(largePagesKb >= writtenKb * 85 / 100,
                 qPrintable(QStringLiteral("%1 of %2 kB in large pages").arg(largePagesKb).arg(writtenKb)));
        QVERIFY2(grown < kPool / 4, qPrintable(QString::number(grown)));
#else
        QSKIP("only the GNU C library on Linux grows a thread's pool a page at a time");
#endif
    }

    // A pool whose free room is scattered between blocks in use is left as it is: the blocks in
    // use keep what they hold, and what is readied later still works.
    void scatteredPoolKeepsWhatItHolds()
    {
#if defined(Q_OS_LINUX) && defined(__GLIBC__)
        bool intact = true;
        std::thread([&] {
            std::vector<void *> holes;
            std::vector<char *> kept;
            for (int i = 0; i < 300; ++i) {
                holes.push_back(std::malloc(100 * 1024));
                kept.push_back(static_cast<char *>(std::malloc(4096)));
                std::memset(kept.back(), 'a' + i % 26, 4096);
            }
            for (void *hole : holes)
                std::free(hole);
            {
                ThreadHeapReservation reservation = prepareThreadHeapFor(24 * 1024 * 1024);
                std::vector<void *> records;
                for (int i = 0; i < 100000; ++i) {
                    records.push_back(std::malloc(64));
                    std::memset(records.back(), 0x5a, 64);
                }
                for (void *record : records)
                    std::free(record);
            }
            for (int i = 0; i < 300; ++i) {
                for (int b = 0; b < 4096; ++b)
                    intact = intact && kept[std::size_t(i)][b] == 'a' + i % 26;
                std::free(kept[std::size_t(i)]);
            }
        }).join();
        QVERIFY(intact);
#else
        QSKIP("only the GNU C library on Linux grows a thread's pool a page at a time");
#endif
    }

    // Reservations of two threads merged into one, and moved, keep both readied pools until the
    // last holder ends, on a third thread, and then hand each back once (a block handed back twice
    // would stop the program).
    void mergedReservationsEndTogether()
    {
#if defined(Q_OS_LINUX) && defined(__GLIBC__)
        constexpr std::size_t kFence = 120 * 1024; // what each readied pool keeps in use
        const std::size_t before = mallinfo2().uordblks;
        std::size_t kept = 0;
        std::size_t keptAfterMoves = 0;
        {
            ThreadHeapReservation all;
            // Two threads alive at once have a pool each.
            ThreadHeapReservation readied[2];
            std::latch bothReadied(2);
            std::vector<std::thread> threads;
            for (ThreadHeapReservation &reservation : readied) {
                threads.emplace_back([&reservation, &bothReadied] {
                    reservation = prepareThreadHeapFor(16 * 1024 * 1024);
                    bothReadied.arrive_and_wait();
                });
            }
            for (std::thread &thread : threads)
                thread.join();
            for (ThreadHeapReservation &reservation : readied)
                all.merge(std::move(reservation));
            kept = mallinfo2().uordblks - before;
            ThreadHeapReservation moved = std::move(all);
            all = std::move(moved);
            keptAfterMoves = mallinfo2().uordblks - before;
        }
        const std::size_t left = mallinfo2().uordblks - before;
        QVERIFY2(kept >= 2 * kFence, qPrintable(QString::number(kept)));
        QCOMPARE(keptAfterMoves, kept);
        QVERIFY2(left < kFence, qPrintable(QString::number(left)));
#else
        QSKIP("only the GNU C library on Linux grows a thread's pool a page at a time");
#endif
    }
};

QTEST_GUILESS_MAIN(ThreadHeapTest)
#include "ThreadHeapTest.moc"
