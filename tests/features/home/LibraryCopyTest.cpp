/*
 * Checks how a picked file is copied into the library folder, using real files in a temporary
 * directory that is removed after each test. Each test writes a source, and often files that
 * already occupy the folder, calls LibraryCopy::place and then compares the returned path with
 * what is on disk. Together they require that no existing file is overwritten, that identical
 * content is not stored twice and that a failed or cancelled copy returns no path.
 */
#include "features/home/LibraryCopy.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class LibraryCopyTest : public QObject {
    Q_OBJECT

    QString write(const QString &path, const QByteArray &bytes)
    {
        // Opening a file for writing does not create its folders, so they are made first.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            return {};
        // The file is flushed and closed when f goes out of scope, so callers can use the returned
        // path at once.
        f.write(bytes);
        return path;
    }
    // A file that cannot be opened reads as empty, just like an empty one, so the tests compare
    // against non-empty content.
    static QByteArray read(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private Q_SLOTS:
    void copiesIntoTheFolderUnderTheSameName()
    {
        QTemporaryDir dir;
        const QString source = write(dir.filePath(u"picked/a.mkv"_s), "film a");
        const QString folder = dir.filePath(u"Documents/Ciravo"_s); // made on demand
        LibraryCopy::Progress progress;
        const LibraryCopy::Placed placed = LibraryCopy::place(source, folder, &progress);
        QCOMPARE(placed.error, QString());
        QCOMPARE(placed.path, folder + u"/a.mkv"_s);
        QCOMPARE(read(placed.path), QByteArray("film a"));
        // "film a" is 6 bytes, and both counters must end there for the progress to read as
        // complete.
        QCOMPARE(progress.copiedBytes.load(), 6);
        QCOMPARE(progress.totalBytes.load(), 6);
        // The ".part" name must not outlive a finished copy, or it would sit in the folder as a
        // stray file.
        QVERIFY(!QFile::exists(placed.path + u".part"_s));
        QCOMPARE(read(source), QByteArray("film a")); // the original stays
    }

    // Numbering starts at 2 and takes the lowest free number. With "a.mkv" and "a (3).mkv"
    // present, the gap "a (2).mkv" is filled.
    void aNameClashGetsAFreeNameAndKeepsTheOtherFile_data()
    {
        QTest::addColumn<QStringList>("existing"); // names already in the folder (other content)
        QTest::addColumn<QString>("expected");
        QTest::newRow("one clash") << QStringList{u"a.mkv"_s} << u"a (2).mkv"_s;
        QTest::newRow("two clashes") << QStringList{u"a.mkv"_s, u"a (2).mkv"_s} << u"a (3).mkv"_s;
        QTest::newRow("gap") << QStringList{u"a.mkv"_s, u"a (3).mkv"_s} << u"a (2).mkv"_s;
    }
    void aNameClashGetsAFreeNameAndKeepsTheOtherFile()
    {
        QFETCH(QStringList, existing);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        const QString folder = dir.filePath(u"Ciravo"_s);
        for (const QString &name : existing)
            write(folder + u"/"_s + name, "another film named " + name.toUtf8());
        const QString source = write(dir.filePath(u"elsewhere/a.mkv"_s), "the picked film");
        const LibraryCopy::Placed placed = LibraryCopy::place(source, folder);
        QCOMPARE(placed.path, folder + u"/"_s + expected);
        QCOMPARE(read(placed.path), QByteArray("the picked film"));
        // The files that were there first must keep their bytes, not just their names.
        for (const QString &name : existing)
            QCOMPARE(read(folder + u"/"_s + name), "another film named " + name.toUtf8());
    }

    // The second call finds the earlier copy by its content and returns its path, so the folder
    // still holds one file.
    void theSameFileTwiceIsPlacedOnce()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath(u"Ciravo"_s);
        const QString source = write(dir.filePath(u"picked/Show.S01E01.mkv"_s), "episode one");
        const QString first = LibraryCopy::place(source, folder).path;
        const QString second = LibraryCopy::place(source, folder).path;
        QCOMPARE(second, first);
        QCOMPARE(QDir(folder).entryList(QDir::Files).size(), 1);
    }

    // Looking only at "a.mkv" is not enough. The second call must also compare with "a (2).mkv",
    // or it would make an "a (3).mkv" each time the file is picked.
    void theSameFileUnderANumberedNameIsFoundAgain()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath(u"Ciravo"_s);
        write(folder + u"/a.mkv"_s, "someone else's a");
        const QString source = write(dir.filePath(u"picked/a.mkv"_s), "mine");
        QCOMPARE(LibraryCopy::place(source, folder).path, folder + u"/a (2).mkv"_s);
        QCOMPARE(LibraryCopy::place(source, folder).path, folder + u"/a (2).mkv"_s);
        QCOMPARE(QDir(folder).entryList(QDir::Files).size(), 2);
    }

    // Both files have 4 bytes and differ in the last one, so equal size must not count as equal
    // content; otherwise the picked film would be silently replaced by another.
    void sameSizeDifferentBytesIsAnotherFile()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath(u"Ciravo"_s);
        write(folder + u"/a.mkv"_s, "AAAA");
        const QString source = write(dir.filePath(u"picked/a.mkv"_s), "AAAB");
        QCOMPARE(LibraryCopy::place(source, folder).path, folder + u"/a (2).mkv"_s);
        QCOMPARE(read(folder + u"/a.mkv"_s), QByteArray("AAAA"));
    }

    // A source already in the folder is returned as it is. Treating its own name as a clash would
    // produce "b (2).mp4".
    void aFileInsideTheFolderStaysWhereItIs()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath(u"Ciravo"_s);
        const QString inside = write(folder + u"/b.mp4"_s, "b");
        QCOMPARE(LibraryCopy::place(inside, folder).path, inside);
        QCOMPARE(QDir(folder).entryList(QDir::Files).size(), 1);
    }

    // Failure shows in the result: an empty path together with a non-empty error text.
    void aMissingFileIsAnError()
    {
        QTemporaryDir dir;
        const LibraryCopy::Placed placed = LibraryCopy::place(dir.filePath(u"gone.mkv"_s), dir.filePath(u"Ciravo"_s));
        QVERIFY(placed.path.isEmpty());
        QVERIFY(!placed.error.isEmpty());
    }

    void aCancelledCopyLeavesNothingBehind()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath(u"Ciravo"_s);
        const QString source = write(dir.filePath(u"big.mkv"_s), QByteArray(9 * 1024 * 1024, 'x'));
        LibraryCopy::Progress progress;
        // The flag is set before the call, so the outcome does not depend on timing or a second
        // thread.
        progress.cancelled = true;
        const LibraryCopy::Placed placed = LibraryCopy::place(source, folder, &progress);
        QVERIFY(placed.path.isEmpty());
        // A leftover ".part" file would be listed here too. A folder that was never created also
        // lists as empty, so the test allows either.
        QVERIFY(QDir(folder).entryList(QDir::Files).isEmpty());
    }
};

QTEST_GUILESS_MAIN(LibraryCopyTest)
#include "LibraryCopyTest.moc"
