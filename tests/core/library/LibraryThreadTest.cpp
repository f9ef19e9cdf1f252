// The library's store thread: jobs run in the order they were asked for, failures reach the asker,
// a library earlier versions kept in the preferences moves in before the first job and leaves the
// preferences only once moved, and a read-only store writes nothing.

#include "core/library/LibraryRows.h"
#include "core/library/LibraryThread.h"
#include "core/storage/PreferencesStore.h"
#include "support/LibraryFixtures.h"
#include "support/TestAwait.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace LibraryFixtures;

// The tests share m_dir, which lives as long as the test object, so a database or preferences file
// left by one test would be found by the next; cleanup() removes both in between. The blocker
// files stay behind, which does no harm because their names differ from the ones the other tests
// open.
class LibraryThreadTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString path() const { return m_dir.filePath(QStringLiteral("library.sqlite")); }

private Q_SLOTS:
    void cleanup()
    {
        // SQLite keeps "-wal" and "-shm" files beside a database in write-ahead mode, and content
        // left in them belongs to the old database, so they have to go together with it. Removing
        // a file that was never created just returns false, which is ignored here.
        for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
            QFile::remove(path() + suffix);
        QFile::remove(m_dir.filePath(QStringLiteral("preferences.json")));
    }

    void aReadSeesEveryWriteAskedForBeforeIt()
    {
        LibraryThread library(path(), nullptr);
        // The outer lambda takes i by value because the job may run after the loop has moved on.
        // None of the fifty posts is waited for, so the read below gives 50 only if it runs after
        // the last of them and they ran in order.
        for (int i = 1; i <= 50; ++i)
            library.post([i](LibraryDatabase &db) { db.write([&] { LibraryRows::setPosition(db, QStringLiteral("a.mkv"), i); }); });
        const std::optional<double> position = TestAwait::await(
            library.call([](LibraryDatabase &db) { return LibraryRows::position(db, QStringLiteral("a.mkv")); }));
        QCOMPARE(position, std::optional<double>(50));
    }

    void failuresReachTheAsker()
    {
        // A plain file stands where the path needs a folder, so no database can be created below
        // it, whatever rights the user running the test has.
        QFile blocker(m_dir.filePath(QStringLiteral("not-a-folder")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // Construction is outside the exception check: the failure to open has to arrive through
        // the awaited job, not from the constructor.
        LibraryThread unopenable(blocker.fileName() + QStringLiteral("/library.sqlite"), nullptr);
        QVERIFY_THROWS_EXCEPTION(LibraryDatabaseError,
                                 TestAwait::await(unopenable.call([](LibraryDatabase &db) { return LibraryRows::readLists(db); })));

        LibraryThread library(path(), nullptr);
        // This job returns nothing, so the error has to travel through a call without a result as
        // well.
        QVERIFY_THROWS_EXCEPTION(LibraryDatabaseError, TestAwait::await(library.call([](LibraryDatabase &db) {
                                     db.execute(QStringLiteral("SELECT * FROM no_such_table"));
                                 })));
        // The thread goes on with the next job.
        QCOMPARE(TestAwait::await(library.call([](LibraryDatabase &db) { return LibraryRows::readLists(db); })).files.size(), 0);
    }

    void theLibraryOfEarlierVersionsMovesInFirst()
    {
        const MediaFile a = film(QStringLiteral("a.mkv"));
        // Declared before the library that gets its address, so it is destroyed after it.
        PreferencesStore prefs(m_dir.filePath(QStringLiteral("preferences.json")));
        // Two entries belong to the library, the film list and the position 42 kept under
        // "video_pos_" plus the id; appLocale does not, and must survive the move.
        prefs.setStringList(QStringLiteral("savedMovieFiles"), {a.toJsonString()});
        prefs.setDouble(QStringLiteral("video_pos_a.mkv"), 42);
        prefs.setString(QStringLiteral("appLocale"), QStringLiteral("vi"));
        LibraryThread library(path(), &prefs);
        // This is the first job asked for, and nothing here wrote a position to the database, so
        // 42 can only come from a move that ran ahead of it.
        const std::optional<double> position = TestAwait::await(
            library.call([](LibraryDatabase &db) { return LibraryRows::position(db, QStringLiteral("a.mkv")); }));
        QCOMPARE(position, std::optional<double>(42));
        // The keys may leave the preferences a little after the first read is answered, so this
        // polls, with the event loop running, instead of comparing once.
        QTRY_COMPARE(prefs.keys(), QStringList{QStringLiteral("appLocale")});
        const LibraryRows::Lists lists = TestAwait::await(library.call([](LibraryDatabase &db) { return LibraryRows::readLists(db); }));
        QCOMPARE(idsOf(lists.files), QStringList{a.id});
    }

    // A store that cannot take the library leaves it in the preferences.
    void aFailedMoveLeavesThePreferencesAsTheyWere()
    {
        PreferencesStore prefs(m_dir.filePath(QStringLiteral("preferences.json")));
        prefs.setStringList(QStringLiteral("savedMovieFiles"), {film(QStringLiteral("a.mkv")).toJsonString()});
        QFile blocker(m_dir.filePath(QStringLiteral("blocked")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        LibraryThread library(blocker.fileName() + QStringLiteral("/library.sqlite"), &prefs);
        QVERIFY_THROWS_EXCEPTION(LibraryDatabaseError,
                                 TestAwait::await(library.call([](LibraryDatabase &db) { return LibraryRows::readLists(db); })));
        // There is no signal for something that should not happen. Waiting with events running
        // gives a wrongly scheduled removal the chance to show before the key is checked.
        QTest::qWait(100);
        QVERIFY(prefs.contains(QStringLiteral("savedMovieFiles")));
    }

    void aReadOnlyStoreWritesNothing()
    {
        PreferencesStore prefs(m_dir.filePath(QStringLiteral("preferences.json")));
        prefs.setStringList(QStringLiteral("savedMovieFiles"), {film(QStringLiteral("a.mkv")).toJsonString()});
        {
            // The inner scope ends the library before the preferences are checked for the last
            // time.
            LibraryThread library(path(), &prefs);
            // Set before the first job is asked for, so the move from the preferences falls under
            // it too.
            library.setReadOnly(true);
            // A post has no answer, so whether the write was dropped shows only in the read that
            // follows: no position instead of 9.
            library.post([](LibraryDatabase &db) { db.write([&] { LibraryRows::setPosition(db, QStringLiteral("a.mkv"), 9); }); });
            const std::optional<double> position = TestAwait::await(
                library.call([](LibraryDatabase &db) { return LibraryRows::position(db, QStringLiteral("a.mkv")); }));
            QCOMPARE(position, std::nullopt);
        }
        QVERIFY(prefs.contains(QStringLiteral("savedMovieFiles")));
    }
};

QTEST_GUILESS_MAIN(LibraryThreadTest)
#include "LibraryThreadTest.moc"
