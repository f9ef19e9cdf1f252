// ciravo library list / export / import: on the data dir's store when no window runs, and handed to
// the running window of that data dir when one does (so that its next save cannot undo an import).

#include "TestPaths.h"
#include "app/DeepLinkIntake.h"
#include "core/storage/PreferencesStore.h"
#include "features/home/HomeNotifier.h"
#include "features/home/LibraryBackup.h"
#include "core/library/LibraryStorage.h"
#include "support/TestAwait.h"
#include "support/LibraryFixtures.h"
#include "support/OfflineSettings.h"
#include "support/StoredRows.h"
#include "support/FileModes.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QFileInfo>
#include <QSignalSpy>
#include <QDir>
#include <QTest>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

using namespace LibraryFixtures;

namespace {

// The exitCode of -1 stays when a command gives no result in time, so a comparison with 0, 1 or 2
// fails instead of passing on a default.
struct Run {
    int exitCode = -1;
    QString out;
    QString err;
};

// The result keeps one entry per record in the order of the array. A record whose id is missing or
// not a string adds an empty string, so it still shows up in a comparison.
QStringList idsIn(const QJsonArray &records)
{
    QStringList ids;
    for (const QJsonValue &r : records)
        ids.append(r.toObject().value(QStringLiteral("id")).toString());
    return ids;
}

} // namespace

class LibraryCommandTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestContainer> m_profile;

    // Runs the program's command line on the profile's data dir, with the event loop running (so
    // that a window of this process can answer it).
    Run ciravo(const QStringList &args)
    {
        QProcess process;
        // setProcessEnvironment replaces the child's whole environment, so the map starts from
        // this process's own variables and adds one.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("CIRAVO_DOCUMENTS_DIR"), m_profile->documentsDir());
        process.setProcessEnvironment(env);
        // The spy exists before the start, so the signal cannot be missed. Its wait runs the event
        // loop, while QProcess::waitForFinished would block this thread and a window living in it
        // could not answer the child.
        QSignalSpy finished(&process, &QProcess::finished);
        process.start(QStringLiteral(CIRAVO_BIN_DIR "/ciravo"), QStringList{"--data-dir", m_profile->dataDir(), "library"} + args);
        // A program that cannot be started never emits finished, so that case also ends here after
        // 30 s, with the default Run. Leaving the function destroys the QProcess, which kills a
        // child that still runs.
        if (!finished.wait(30000))
            return {};
        return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
                QString::fromUtf8(process.readAllStandardError())};
    }

    // Every call uses the same path and truncates what an earlier call wrote, so only the latest
    // backup exists. The QFile is flushed and closed when the function returns, before a child can
    // read the path.
    QString writeBackup(const QByteArray &json)
    {
        const QString path = m_profile->dataDir() + QStringLiteral("/backup-in.json");
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(json);
        return path;
    }

    // A backup with one film the library has (renamed), one it lacks, a new group and a broken record.
    QByteArray mixedBackup(const MediaFile &known, const MediaFile &fresh, const MediaGroup &group)
    {
        // The copy keeps the id and changes only the name, so the import meets a film the library
        // already holds under another name.
        MediaFile renamed = known;
        renamed.name = QStringLiteral("renamed.mkv");
        QJsonObject backup = QJsonDocument::fromJson(LibraryBackup::toJson({renamed, fresh}, {group})).object();
        // toArray gives a copy, so the extended list has to be put back into the object below.
        QJsonArray files = backup.value(QStringLiteral("files")).toArray();
        // The id is a number where the other records have a string. This is the one record that
        // the import messages count as unreadable.
        files.append(QJsonObject{{QStringLiteral("id"), 7}});
        backup.insert(QStringLiteral("files"), files);
        return QJsonDocument(backup).toJson();
    }

private Q_SLOTS:
    // Runs before each test function and each data row, so no case sees the library or files of
    // another.
    void init() { m_profile = std::make_unique<TestContainer>(offlineSettings()); }
    void cleanup() { m_profile.reset(); }

    // Nothing here calls handOverOrListen, so the container of this process does not answer on the
    // socket and each command works on the store itself. The steps build on each other: list the
    // seeded film, import, reopen the store, then export what it holds.
    void withoutAWindowTheStoreIsUsedDirectly()
    {
        const MediaFile known = film(QStringLiteral("known.mkv"));
        const MediaFile fresh = film(QStringLiteral("fresh.mkv"));
        const MediaGroup group = series(QStringLiteral("Show"), 2);
        PreferencesStore *prefs = (*m_profile)->preferences();
        prefs->setStringList(LibraryStorage::kSavedMovieFiles, {known.toJsonString()});
        // A setting that has nothing to do with the library; the check after the import shows that
        // writing films leaves it alone.
        prefs->setString(QStringLiteral("appLocale"), QStringLiteral("vi"));
        m_profile->restart(); // flushed; this process keeps no window open

        const Run listed = ciravo({"list"});
        QCOMPARE(listed.exitCode, 0);
        const QJsonObject library = QJsonDocument::fromJson(listed.out.toUtf8()).object();
        QCOMPARE(idsIn(library.value(QStringLiteral("files")).toArray()), QStringList{known.id});
        QCOMPARE(library.value(QStringLiteral("groups")).toArray().size(), 0);

        const Run imported = ciravo({"import", writeBackup(mixedBackup(known, fresh, group))});
        QCOMPARE(imported.exitCode, 0);
        // The backup has three film records: the known one is neither added nor counted, the fresh
        // one is the 1 film, and the one with id 7 is the 1 skipped. The group is new and counts
        // as 1.
        QCOMPARE(imported.out.trimmed(), QStringLiteral("Imported 1 films and 1 groups (1 unreadable records skipped)"));

        // The import ran in another process, so the container is restarted before its state is
        // compared with what that process stored.
        m_profile->restart();
        TestAwait::await((*m_profile)->home()->initInBackground());
        const HomeState &state = (*m_profile)->home()->state();
        QCOMPARE(state.movieFiles().size(), 2);
        QCOMPARE(state.movieFiles().first().name, QStringLiteral("known.mkv")); // the library's record stays
        // The group was built with 2 episodes, and both must come through the import and the load.
        QCOMPARE(state.tvGroups().first().preloadedEpisodes->size(), 2);
        QCOMPARE((*m_profile)->preferences()->getString(QStringLiteral("appLocale")), QStringLiteral("vi"));

        const QString exportPath = m_profile->dataDir() + QStringLiteral("/backup-out.json");
        QCOMPARE(ciravo({"export", exportPath}).exitCode, 0);
        QCOMPARE(fileMode(exportPath), 0600); // a backup may name accounts: the owner's alone
        QString error;
        const auto exported = LibraryBackup::readFile(exportPath, &error);
        QVERIFY2(exported, qPrintable(error));
        QCOMPARE(exported->files.size(), 2);
        // Comparing the whole JSON text shows that no field of the group changed on its way
        // through import, store and export.
        QCOMPARE(exported->groups.first().toJsonString(), group.toJsonString());
        QCOMPARE(exported->skipped, 0);
    }

    // The same commands as in the test above, now answered by this process. Both the state in
    // memory and the stored rows are checked, because an import that reached only one of them
    // would be lost or overwritten later.
    void withAWindowTheWindowDoesTheWork()
    {
        const MediaFile known = film(QStringLiteral("known.mkv"));
        const MediaFile fresh = film(QStringLiteral("fresh.mkv"));
        const MediaGroup group = series(QStringLiteral("Show"), 1);
        // The "window": this process listens on the data dir's socket, as the program does.
        DeepLinkIntake *links = (*m_profile)->deepLinks();
        // False means that there was no running instance to hand over to, so this process is now
        // the listener that the child processes find.
        QVERIFY(!links->handOverOrListen({}));
        HomeNotifier *home = (*m_profile)->home();
        links->setCommandHandler([home](const QString &command) { return LibraryBackup::handleCommand(home, command); });
        QSignalSpy raised(links, &DeepLinkIntake::activationRequested);
        // The library is loaded before the first film is added, so the additions go on top of a
        // finished load.
        TestAwait::await(home->initInBackground());
        home->addFiles({known});

        const Run imported = ciravo({"import", writeBackup(mixedBackup(known, fresh, group))});
        QCOMPARE(imported.exitCode, 0);
        QCOMPARE(imported.out.trimmed(), QStringLiteral("Imported 1 films and 1 groups (1 unreadable records skipped)"));
        QCOMPARE(home->state().movieFiles().size(), 2);
        QCOMPARE(home->state().tvGroups().size(), 1);
        QCOMPARE(StoredRows((*m_profile)->library()).lists().files.size(), 2); // saved at once
        QCOMPARE(raised.count(), 0); // a command does not raise the window

        // The list is the window's library, as it holds it (the group waits for the delayed save).
        QSignalSpy saved(home, &HomeNotifier::saved);
        // The spy above is made before the group is added, because the delayed save may fire while
        // the commands below run the event loop. A spy made later would miss that signal and wait
        // for one that has already gone.
        home->addGroups({series(QStringLiteral("Another"))});
        const Run listed = ciravo({"list"});
        QCOMPARE(listed.exitCode, 0);
        const QJsonObject library = QJsonDocument::fromJson(listed.out.toUtf8()).object();
        // The order counts here: the imported film comes after the one that was already there.
        QCOMPARE(idsIn(library.value(QStringLiteral("files")).toArray()), (QStringList{known.id, fresh.id}));
        // One group came with the import and one from addGroups, which may not be stored yet; a
        // list read from the store could miss the second.
        QCOMPARE(library.value(QStringLiteral("groups")).toArray().size(), 2);

        // A path reaches the window with its spaces as they are.
        const QString spaced = m_profile->dataDir() + QStringLiteral("/my  library  backup.json");
        const Run exported = ciravo({"export", spaced});
        QCOMPARE(exported.exitCode, 0);
        QVERIFY2(QFileInfo::exists(spaced), qPrintable(exported.err));
        QCOMPARE(fileMode(spaced), 0600);

        // The window's next save (which may have come while the commands ran) keeps the import.
        if (saved.isEmpty())
            QVERIFY(saved.wait(3000));
        // The rows are read only after the save. Had it written a library from before the import,
        // the fresh film and the imported group would be gone and the counts would be 1 and 1.
        const LibraryRows::Lists stored = StoredRows((*m_profile)->library()).lists();
        QCOMPARE(stored.files.size(), 2);
        QCOMPARE(stored.groups.size(), 2);
    }

    // Imports started at once, each its own process: every one keeps what it adds, whether the
    // store takes them directly or a window of the data dir does.
    void importsStartedAtOnceAllKeepTheirFilms_data()
    {
        QTest::addColumn<bool>("withWindow");
        QTest::newRow("without a window") << false;
        QTest::newRow("with a window") << true;
    }
    void importsStartedAtOnceAllKeepTheirFilms()
    {
        QFETCH(bool, withWindow);
        constexpr int kImports = 20;
        // Stays null in the row without a window, and the last check uses that to decide whether
        // there is a state in memory to compare.
        HomeNotifier *home = nullptr;
        if (withWindow) {
            DeepLinkIntake *links = (*m_profile)->deepLinks();
            QVERIFY(!links->handOverOrListen({}));
            home = (*m_profile)->home();
            links->setCommandHandler([home](const QString &command) { return LibraryBackup::handleCommand(home, command); });
        }
        QStringList expected;
        std::vector<std::unique_ptr<QProcess>> processes;
        // All processes are started before any is waited for, so that their imports can overlap.
        // Each backup holds a single film of its own, so a lost update shows as a missing id.
        for (int i = 0; i < kImports; ++i) {
            const MediaFile f = film(QStringLiteral("concurrent-%1.mkv").arg(i));
            expected.append(f.id);
            const QString path = m_profile->dataDir() + QStringLiteral("/backup-%1.json").arg(i);
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(LibraryBackup::toJson({f}, {}));
            // Closed before the process starts: the written bytes may still sit in the buffer of
            // the QFile, and the child could otherwise read an empty or cut file.
            file.close();
            auto process = std::make_unique<QProcess>();
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("CIRAVO_DOCUMENTS_DIR"), m_profile->documentsDir());
            process->setProcessEnvironment(env);
            process->start(QStringLiteral(CIRAVO_BIN_DIR "/ciravo"),
                           QStringList{"--data-dir", m_profile->dataDir(), "library", "import", path});
            // The vector keeps each QProcess alive beyond this round of the loop; destroying one
            // would kill its child.
            processes.push_back(std::move(process));
        }
        for (auto &process : processes) {
            // The macro keeps the event loop running while it polls, so a window in this process
            // goes on answering the other imports too.
            QTRY_VERIFY_WITH_TIMEOUT(process->state() == QProcess::NotRunning, 30000);
            // With nothing skipped, the message ends after the groups and has no part about
            // unreadable records.
            QCOMPARE(process->exitCode(), 0);
            QCOMPARE(QString::fromUtf8(process->readAllStandardOutput()).trimmed(),
                     QStringLiteral("Imported 1 films and 0 groups"));
        }
        QStringList stored = LibraryFixtures::idsOf(StoredRows((*m_profile)->library()).lists().files);
        // The order in which the processes get their turn is open, so both lists are sorted before
        // they are compared.
        stored.sort();
        expected.sort();
        QCOMPARE(stored, expected);
        if (home) {
            QStringList shown = LibraryFixtures::idsOf(home->state().movieFiles());
            shown.sort();
            QCOMPARE(shown, expected);
        }
    }

    void badInputIsReportedAndChangesNothing_data()
    {
        // The message column is a part of the expected error output, not the whole text. The three
        // rows fail at successive depths: the syntax, the outermost value, then the type of one
        // member.
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("message");
        QTest::newRow("not JSON") << QByteArray("{files: ") << "not JSON";
        QTest::newRow("not an object") << QByteArray("[1, 2]") << "not a JSON object";
        QTest::newRow("files not a list") << QByteArray("{\"files\": {\"a\": 1}}") << "\"files\" is not a list";
    }

    void badInputIsReportedAndChangesNothing()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, message);
        const Run run = ciravo({"import", writeBackup(content)});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains(message), qPrintable(run.err));
        QCOMPARE(ciravo({"import", m_profile->dataDir() + QStringLiteral("/missing.json")}).exitCode, 1);
        // An unknown word after "library" gives 2, which keeps a wrong command line apart from the
        // 1 of a file that cannot be imported.
        QCOMPARE(ciravo({"frobnicate"}).exitCode, 2);
        m_profile->restart();
        QVERIFY(StoredRows((*m_profile)->library()).lists().files.isEmpty());
    }

    // Only a regular file is read, and only up to a bound: a device without end, a pipe that nobody
    // writes and a file larger than any backup are refused at once and change nothing.
    void importReadsOnlyBoundedRegularFiles_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("a device without end") << "device" << "not a regular file";
        QTest::newRow("a pipe that nobody writes") << "pipe" << "not a regular file";
        QTest::newRow("larger than any backup") << "huge" << "larger than";
    }
    void importReadsOnlyBoundedRegularFiles()
    {
        QFETCH(QString, kind);
        QFETCH(QString, message);
        // The device row uses this path as it is; the other two kinds replace it below.
        QString path = QStringLiteral("/dev/zero");
        if (kind == QLatin1String("pipe")) {
            path = m_profile->dataDir() + QStringLiteral("/pipe.json");
            // Opening a pipe for reading normally blocks until someone opens it for writing. An
            // import that did so would run into the time limit and give -1 instead of the expected
            // 1.
            QVERIFY(::mkfifo(QFile::encodeName(path).constData(), 0600) == 0);
        } else if (kind == QLatin1String("huge")) {
            path = writeBackup(LibraryBackup::toJson({film(QStringLiteral("a.mkv"))}, {}));
            QFile file(path);
            // One byte over the bound is the smallest size that must be refused. The added bytes
            // are zeros and would not parse either, so the message check tells a refusal by size
            // from a JSON error.
            QVERIFY(file.resize(LibraryBackup::kMaxBackupBytes + 1)); // sparse: no disk is used
        }
        const Run run = ciravo({"import", path});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains(message), qPrintable(run.err));
        m_profile->restart();
        // The key itself must be absent: a refused import does not even store an empty list.
        QVERIFY(!(*m_profile)->preferences()->contains(LibraryStorage::kSavedMovieFiles));
    }

    // An export writes a regular file, new or replaced, and nothing else: a link (leading to a file
    // or nowhere), a pipe, a device or a folder at the path is refused and left as it was.
    void exportWritesOnlyARegularFile_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("a link to a file") << "link";
        QTest::newRow("a link to nowhere") << "dangling";
        QTest::newRow("a pipe") << "pipe";
        QTest::newRow("a device") << "device";
        QTest::newRow("a folder") << "folder";
    }
    void exportWritesOnlyARegularFile()
    {
        QFETCH(QString, kind);
        const QString dir = m_profile->dataDir();
        const QString target = dir + QStringLiteral("/elsewhere.txt");
        const QString path = dir + QStringLiteral("/backup.json");
        const QByteArray kept = "someone else's file";
        {
            // The inner block closes the file, so its content is written out before the program
            // runs.
            QFile other(target);
            QVERIFY(other.open(QIODevice::WriteOnly));
            other.write(kept);
        }
        const QByteArray name = QFile::encodeName(path);
        if (kind == QLatin1String("link"))
            QVERIFY(QFile::link(target, path));
        else if (kind == QLatin1String("dangling"))
            QVERIFY(QFile::link(dir + QStringLiteral("/nothing-here"), path));
        else if (kind == QLatin1String("pipe"))
            QVERIFY(::mkfifo(name.constData(), 0600) == 0);
        else if (kind == QLatin1String("device") && ::geteuid() != 0)
            QSKIP("making a device node needs root");
        else if (kind == QLatin1String("device"))
            QVERIFY(::mknod(name.constData(), S_IFCHR | 0600, makedev(1, 3)) == 0); // as /dev/null
        else
            QVERIFY(QDir().mkdir(path));
        // lstat looks at the entry itself. With stat, a link would be reported as its target, and
        // the link to nowhere would fail here.
        struct stat before {};
        QVERIFY(::lstat(name.constData(), &before) == 0);

        const Run run = ciravo({"export", path});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains(QStringLiteral("not a regular file")), qPrintable(run.err));
        struct stat after {};
        QVERIFY(::lstat(name.constData(), &after) == 0);
        // The mask leaves only the type bits. Together with the inode number they show that the
        // entry was not removed and replaced by a new file of the same name.
        QCOMPARE(after.st_mode & S_IFMT, before.st_mode & S_IFMT);
        QCOMPARE(after.st_ino, before.st_ino);
        QFile other(target);
        QVERIFY(other.open(QIODevice::ReadOnly));
        // Matters most for the link row, where an export that followed the link would have
        // overwritten this text.
        QCOMPARE(other.readAll(), kept);
        // In the dangling row, opening the link for writing would have created this file.
        QVERIFY(!QFileInfo::exists(dir + QStringLiteral("/nothing-here")));
    }

    // An instance listens on the data dir's socket but has no command handler set. The import must
    // then fail with a message rather than turn to the store behind the back of the running
    // program.
    void aProgramWithoutCommandsSaysSo()
    {
        DeepLinkIntake running(AppPaths(m_profile->dataDir()).instanceSocketName());
        QVERIFY(!running.handOverOrListen({}));
        const Run run = ciravo({"import", writeBackup(LibraryBackup::toJson({film(QStringLiteral("a.mkv"))}, {}))});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains(QStringLiteral("takes no commands")), qPrintable(run.err));
    }
};

// The event loop of a QCoreApplication is enough: the "window" in these tests is a socket listener
// with a HomeNotifier behind it, and nothing is drawn.
QTEST_GUILESS_MAIN(LibraryCommandTest)
#include "LibraryCommandTest.moc"
