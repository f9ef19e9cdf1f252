// The program killed (SIGKILL) at random moments of work on a library of 30,000 records, in a
// bounded loop: after each kill the store is whole and holds either all of the change in flight
// or none of it, and nothing that was there before.
//   - `ciravo library import` of 30,000 films into a library that has some already;
//   - the first start on a profile of an earlier version (the move out of the preferences).

#include "TestPaths.h"
#include "core/library/LibraryBackupFile.h"
#include "core/library/LibraryRows.h"
#include "support/LibraryFixtures.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

using namespace LibraryFixtures;

namespace {

constexpr int kRecords = 30000;
constexpr int kKills = 6;
const QString kMovedMark = QStringLiteral("store.movedFromPreferences");

// The defaults describe a store that was never created: no films and no mark of the move. The
// first-start test counts on this, since a kill before the store exists must read as the old
// layout.
struct StoreState {
    bool exists = false;
    QString integrity;
    QStringList fileIds;
    bool moved = false;
};

// Looks for the file first, because opening a LibraryDatabase on a missing path creates one.
// Opening it after a kill also lets SQLite recover its journal, so the state read here is the one
// the next start would meet.
StoreState inspect(const QString &path)
{
    StoreState state;
    state.exists = QFile::exists(path);
    if (!state.exists)
        return state;
    LibraryDatabase db(path);
    state.integrity = db.scalar(QStringLiteral("PRAGMA integrity_check")).toString();
    state.fileIds = idsOf(db.read([&] { return LibraryRows::readLists(db); }).files);
    state.moved = LibraryRows::value(db, kMovedMark).has_value();
    return state;
}

// One run of the program on a given data directory, started by the constructor. The tests use it
// as a temporary, so the QProcess is gone by the end of the statement and the store can be
// inspected in the next one.
class Child {
public:
    Child(const QString &dataDir, const QStringList &args)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("CIRAVO_DOCUMENTS_DIR"), dataDir + QStringLiteral("/Documents"));
        m_process.setProcessEnvironment(env);
        m_process.setStandardOutputFile(QProcess::nullDevice());
        m_process.start(QStringLiteral(CIRAVO_PROGRAM("ciravo")), QStringList{"--data-dir", dataDir} + args);
    }
    // Kills it after `ms` (SIGKILL); answers whether it was still running then.
    bool killAfter(int ms)
    {
        // The wait counts from the moment the process runs, not from the request to start it.
        // False means that it never started or that it ended by itself; callers use the answer for
        // the log and the count of cut-short runs, not for a check.
        if (!m_process.waitForStarted(10000))
            return false;
        const bool finished = m_process.waitForFinished(ms);
        if (!finished) {
            m_process.kill();
            // Waits until the killed process is really gone, so that it holds no lock on the store
            // when the test opens it.
            m_process.waitForFinished(10000);
        }
        return !finished;
    }
    int runToEnd()
    {
        m_process.waitForFinished(60000);
        // A crash answers -1, so a comparison with 0 fails for it just as for an error exit code.
        return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
    }

private:
    QProcess m_process;
};

QByteArray readBytes(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened reads as no bytes, which parse to an empty object and fail the
    // check that the preferences are whole.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(bytes);
}

} // namespace

// Both tests time one undisturbed run, then repeat it and kill it after a random wait within that
// time, and compare what is on disk with the two permitted outcomes. Each round needs the same
// starting state, so the import test drops the imported films again and the first-start test
// rewrites the whole profile.
class LibraryKillTest : public QObject {
    Q_OBJECT

    quint32 m_seed = QRandomGenerator::global()->generate();
    // Must stay declared after m_seed, which initialises it. The logged seed repeats the draws,
    // but the waits also scale with the measured run time and so differ between machines.
    QRandomGenerator m_random{m_seed};

private Q_SLOTS:
    void initTestCase()
    {
        // A skip in initTestCase skips every test of the class.
        if (!CIRAVO_BUILD_INTERFACE)
            QSKIP("kills the program itself, which a build of the engine alone does not have");
        qInfo("random seed %u", m_seed);
    }

    void anImportKilledAtAnyMomentAddsAllOrNothing()
    {
        QTemporaryDir dir;
        const QString store = dir.filePath(QStringLiteral("library.sqlite"));
        const QString backup = dir.filePath(QStringLiteral("backup.json"));
        const Library earlier = large(50, 5, 2);
        {
            LibraryDatabase db(store);
            db.write([&] {
                LibraryRows::putFiles(db, earlier.files);
                LibraryRows::putGroups(db, earlier.groups);
            });
        }
        QList<MediaFile> imported;
        for (int i = 0; i < kRecords; ++i)
            imported.append(film(QStringLiteral("Imported %1.mkv").arg(i), i % 900));
        writeBytes(backup, LibraryBackup::toJson(imported, {}));

        // One whole run, to know how long the kills may wait.
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(Child(dir.path(), {"library", "import", backup}).runToEnd(), 0);
        const int whole = int(clock.elapsed());
        // Also shows that no imported id matches an earlier film; otherwise the count of added
        // films below could not reach kRecords.
        QCOMPARE(inspect(store).fileIds.size(), earlier.files.size() + kRecords);
        // Takes the imported films out by id and leaves the earlier ones. Without it the next
        // round would find kRecords films added however early its kill came.
        auto forgetImport = [&] {
            LibraryDatabase db(store);
            QSet<QString> ids;
            for (const MediaFile &f : imported)
                ids.insert(f.id);
            db.write([&] { LibraryRows::dropFiles(db, ids); });
        };
        forgetImport();

        int cutShort = 0;
        for (int round = 0; round < kKills; ++round) {
            // A run of 2000 ms gives waits from 0 to 2099 ms, so a few kills may come after the
            // work is done.
            const int wait = int(m_random.bounded(whole + 100));
            const bool killed = Child(dir.path(), {"library", "import", backup}).killAfter(wait);
            const StoreState state = inspect(store);
            QCOMPARE(state.integrity, QStringLiteral("ok"));
            // The earlier films must still come first and in their order. Only then is the
            // difference in size below the number of imported films.
            QCOMPARE(state.fileIds.mid(0, earlier.files.size()), idsOf(earlier.files));
            const qsizetype added = state.fileIds.size() - earlier.files.size();
            QVERIFY2(added == 0 || added == kRecords, qPrintable(QStringLiteral("killed after %1 ms: %2 films added").arg(wait).arg(added)));
            qInfo("import killed after %d of %d ms: %s, %lld films added", wait, whole, killed ? "killed" : "already done",
                  qlonglong(added));
            // A process can be killed after its commit, with all films added; that round is not
            // counted as cut short. The count is only logged, since it depends on timing.
            if (killed && added == 0)
                ++cutShort;
            if (added > 0)
                forgetImport();
        }
        qInfo("%d of %d imports were cut short", cutShort, kKills);
    }

    void aFirstStartKilledAtAnyMomentLeavesOneLayout()
    {
        // A profile as earlier versions wrote it: the library's lists and per-file keys in the
        // preferences file, beside the settings.
        QJsonObject values{{QStringLiteral("appLocale"), QStringLiteral("vi")}};
        QJsonArray films;
        // Each element is a string that holds a film's JSON, not a JSON object.
        for (int i = 0; i < kRecords; ++i)
            films.append(film(QStringLiteral("Film %1.mkv").arg(i), i % 900).toJsonString());
        values.insert(QStringLiteral("savedMovieFiles"), films);
        values.insert(QStringLiteral("video_pos_Film 1.mkv"), 42);
        // Kept as bytes, so that an untouched preferences file can be told from one rewritten with
        // equal values.
        const QByteArray earlierProfile = QJsonDocument(values).toJson(QJsonDocument::Compact);

        QTemporaryDir dir;
        const QString prefs = dir.filePath(QStringLiteral("preferences.json"));
        const QString store = dir.filePath(QStringLiteral("library.sqlite"));
        // The -wal and -shm files must go with the store: SQLite could otherwise apply what a
        // killed round left in them to the new database.
        auto freshProfile = [&] {
            for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
                QFile::remove(store + suffix);
            writeBytes(prefs, earlierProfile);
        };
        freshProfile();
        QElapsedTimer clock;
        clock.start();
        // Listing is enough to set off the move, because opening the library on start does it.
        QCOMPARE(Child(dir.path(), {"library", "list"}).runToEnd(), 0);
        const int whole = int(clock.elapsed());

        for (int round = 0; round < kKills; ++round) {
            freshProfile();
            const int wait = int(m_random.bounded(whole + 100));
            const bool killed = Child(dir.path(), {"library", "list"}).killAfter(wait);
            const QByteArray prefsAfter = readBytes(prefs);
            const QJsonObject prefsValues = QJsonDocument::fromJson(prefsAfter).object();
            QVERIFY2(!prefsValues.isEmpty(), "the preferences file is whole");
            const StoreState state = inspect(store);
            if (state.exists)
                QCOMPARE(state.integrity, QStringLiteral("ok"));
            // The mark and the films are committed together, so without the mark there may be no
            // film in the store. The preferences are then the only copy of the library and must
            // not have changed by a byte.
            if (!state.moved) {
                // The old layout, untouched.
                QVERIFY(state.fileIds.isEmpty());
                QCOMPARE(prefsAfter, earlierProfile);
            } else {
                // The new one (the keys may still be in the preferences: the next start removes them).
                QCOMPARE(state.fileIds.size(), kRecords);
            }
            qInfo("first start killed after %d of %d ms: %s, %s", wait, whole, killed ? "killed" : "already done",
                  state.moved ? (prefsValues.contains(QStringLiteral("savedMovieFiles")) ? "moved, keys still in the preferences"
                                                                                          : "moved")
                              : "old layout");

            // The next start finishes whatever was left (checked each time a kill left the move
            // half way, and after the last round).
            if (state.moved || round == kKills - 1) {
                // If the round had already moved the films, this start must not add them again; in
                // a last round without the mark, it does the whole move. Both end with kRecords
                // films.
                QCOMPARE(Child(dir.path(), {"library", "list"}).runToEnd(), 0);
                QCOMPARE(inspect(store).fileIds.size(), kRecords);
                const QJsonObject finished = QJsonDocument::fromJson(readBytes(prefs)).object();
                // Equality with the single setting shows that the film list and the video position
                // have both left the preferences.
                QCOMPARE(finished, (QJsonObject{{QStringLiteral("appLocale"), QStringLiteral("vi")}}));
            }
        }
    }
};

QTEST_GUILESS_MAIN(LibraryKillTest)
#include "LibraryKillTest.moc"
