#include "core/utils/LargePages.h"
#include "support/MemoryMappings.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cstdint>

#if defined(Q_OS_LINUX)
#include <sys/mman.h>
#endif

namespace {

constexpr qsizetype kLargePage = 2 * 1024 * 1024;

// Bytes that differ from one position to the next, so that a piece read twice or skipped shows.
QByteArray patterned(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char((i * 131 + i / 4096) & 0xff);
    return bytes;
}


} // namespace

class LargePagesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Only the large pages the span wholly covers are advised: the memory around them is not.
    void adviceCoversOnlyWholeLargePages()
    {
#if defined(Q_OS_LINUX)
        if (!systemHasLargePages())
            QSKIP("this system has no large pages for ordinary memory");
        const qsizetype mapped = 4 * kLargePage;
        void *base = mmap(nullptr, std::size_t(mapped), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        QVERIFY(base != MAP_FAILED);
        char *aligned = reinterpret_cast<char *>((std::uintptr_t(base) + kLargePage - 1) & ~std::uintptr_t(kLargePage - 1));

        // A span of one large page's length that starts a page late holds no whole large page.
        adviseLargePages(aligned + 4096, kLargePage);
        QVERIFY(!advisedForLargePages(aligned + 4096));
        QVERIFY(!advisedForLargePages(aligned + kLargePage));

        // A span a page wider on both sides holds exactly one.
        adviseLargePages(aligned - 4096, kLargePage + 2 * 4096);
        QVERIFY(advisedForLargePages(aligned));
        QVERIFY(advisedForLargePages(aligned + kLargePage - 1));
        QVERIFY(!advisedForLargePages(aligned - 1));
        QVERIFY(!advisedForLargePages(aligned + kLargePage));
        munmap(base, std::size_t(mapped));
#else
        QSKIP("large pages are asked for on Linux only");
#endif
    }

    void readsTheRestOfTheFile_data()
    {
        QTest::addColumn<qsizetype>("size");
        QTest::addColumn<qint64>("from");
        QTest::newRow("empty") << qsizetype(0) << qint64(0);
        QTest::newRow("one byte") << qsizetype(1) << qint64(0);
        QTest::newRow("a page and a byte") << qsizetype(4097) << qint64(0);
        QTest::newRow("just over a large page") << kLargePage + 3 << qint64(0);
        QTest::newRow("several large pages") << 5 * kLargePage + 1 << qint64(0);
        QTest::newRow("from the middle") << 3 * kLargePage << qint64(kLargePage + 17);
        QTest::newRow("from the end") << qsizetype(4096) << qint64(4096);
    }

    // Exactly the bytes from the file's position to its end, whatever the size.
    void readsTheRestOfTheFile()
    {
        QFETCH(qsizetype, size);
        QFETCH(qint64, from);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QByteArray bytes = patterned(size);
        QFile file(dir.filePath(QStringLiteral("data")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(bytes), qint64(size));
        file.close();

        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.seek(from));
        const QByteArray read = readRestOfFile(file);
        QCOMPARE(read.size(), size - from);
        QVERIFY(read == bytes.mid(from));
        QVERIFY(file.atEnd());
    }

    // The system's own files say they are empty, yet have something to read.
    void readsAFileThatDoesNotKnowItsSize()
    {
        QFile status(QStringLiteral("/proc/self/status"));
        if (!status.open(QIODevice::ReadOnly))
            QSKIP("this system has no /proc");
        QCOMPARE(status.size(), qint64(0));
        QVERIFY(readRestOfFile(status).startsWith("Name:"));
    }

    // A file of several large pages is read into memory advised for them.
    void largeFileLandsInLargePages()
    {
#if defined(Q_OS_LINUX)
        if (!systemHasLargePages())
            QSKIP("this system has no large pages for ordinary memory");
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QFile file(dir.filePath(QStringLiteral("library")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(patterned(4 * kLargePage + 100));
        file.close();
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray read = readRestOfFile(file);
        QCOMPARE(read.size(), 4 * kLargePage + 100);
        QVERIFY(advisedForLargePages(read.constData() + 2 * kLargePage));
#else
        QSKIP("large pages are asked for on Linux only");
#endif
    }
};

QTEST_GUILESS_MAIN(LargePagesTest)
#include "LargePagesTest.moc"
