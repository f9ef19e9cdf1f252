// The library store on its own (nobody signed in, so nothing reaches the cloud): loading with bad
// records, every operation, the delayed save, recent entries, the last opened file, deletion and
// the cache. Libraries are set up in the preferences as earlier versions kept them (they move into
// the library's store before the first load) or straight in the store.

#include "core/storage/PreferencesStore.h"
#include "features/home/HomeNotifier.h"
#include "core/library/LibraryStorage.h"
#include "core/library/LocalPathRebase.h"
#include "features/home/MediaGroupRegistry.h"
#include "support/LibraryFixtures.h"
#include "support/OfflineSettings.h"
#include "support/StoredRows.h"
#include "support/TestAwait.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QJsonDocument>
#include <QFile>
#include <QMetaProperty>
#include <QSignalSpy>
#include <QTest>

using namespace LibraryFixtures;
using namespace LibraryStorage;

namespace {

// The seconds are padded to two digits, so 7 gives "00:00:07 / 01:00:00". The label carries
// nothing over into minutes and fits values below 60.
ReadingProgress progressAt(int seconds)
{
    ReadingProgress p;
    p.current = seconds;
    p.total = 3600;
    p.label = QStringLiteral("00:00:%1 / 01:00:00").arg(seconds, 2, 10, QLatin1Char('0'));
    p.isTimeBased = true;
    return p;
}

// Every entry gets the same date, so an order seen in a test comes from the order of adding and
// not from the time.
RecentEntry recent(const QString &input)
{
    RecentEntry e;
    e.input = input;
    e.isUrl = input.startsWith(QLatin1String("http"));
    e.addedAt = day(1);
    return e;
}

} // namespace

// Each test starts with an empty container and a store that is not loaded, so a test can prepare
// preferences or rows before its first initInBackground(). The accessors ask the container anew on
// each call and therefore also work after restart().
class HomeNotifierTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestContainer> m_container;

    HomeNotifier *home() { return (*m_container)->home(); }
    PreferencesStore *prefs() { return (*m_container)->preferences(); }
    // Reads and writes the stored rows directly, past the home store, to show what is really kept
    // and not only what is in memory.
    StoredRows rows() { return StoredRows((*m_container)->library()); }
    QString docs() const { return m_container->documentsDir(); }
    void waitForSave()
    {
        // The spy may be attached after the change because saving is delayed and happens in the
        // event loop. A failure here leaves only this helper, so the calling test goes on but is
        // marked as failed.
        QSignalSpy saved(home(), &HomeNotifier::saved);
        QVERIFY(saved.wait(3000));
    }
    QStringList storedFileIds()
    {
        QStringList ids;
        return LibraryFixtures::idsOf(rows().lists().files);
    }

private Q_SLOTS:
    void init()
    {
        // Runs again for every data row, so no row sees the records of another.
        m_container = std::make_unique<TestContainer>(offlineSettings());
    }
    void cleanup() { m_container.reset(); }

    void loadingSkipsOnlyTheUnreadableRecordsAndKeepsThem()
    {
        const MediaFile a = film(QStringLiteral("a.mkv")), b = film(QStringLiteral("b.mkv"));
        const MediaGroup g = series(QStringLiteral("Show"));
        // This text is valid JSON with one field of the wrong type, so it fails when the record is
        // read and not when it is parsed.
        QJsonObject badArtist = g.toJson();
        badArtist.insert(QStringLiteral("artist"), QStringLiteral("not a list"));
        // The first and the last text are good. The second is no JSON at all, and the third is
        // JSON whose id is a number.
        const QStringList fileTexts{a.toJsonString(), QStringLiteral("{not json"),
                                    QStringLiteral("{\"id\": 1, \"name\": \"x\"}"), b.toJsonString()};
        const QStringList groupTexts{QString::fromUtf8(QJsonDocument(badArtist).toJson()), g.toJsonString()};
        prefs()->setStringList(kSavedMovieFiles, fileTexts);
        prefs()->setStringList(kSavedTvGroups, groupTexts);
        // "[]" parses well but is a list and not an object, so only the entry ABC is left.
        prefs()->setStringList(kRecentEntries, {recent(QStringLiteral("ABC")).toJsonString(), QStringLiteral("[]")});
        prefs()->setString(kLastOpenedFile, QStringLiteral("{\"id\": \"unreadable\"}"));

        // Attached before the load, so that both changes of the loading state are counted.
        QSignalSpy changed(home(), &HomeNotifier::stateChanged);
        TestAwait::await(home()->initInBackground());
        const HomeState &s = home()->state();
        QVERIFY(!s.isLoading());
        // Unreadable records are skipped without turning the whole load into an error.
        QVERIFY(!s.errorMessage());
        QCOMPARE(LibraryFixtures::idsOf(s.movieFiles()), (QStringList{a.id, b.id}));
        QCOMPARE(LibraryFixtures::idsOf(s.tvGroups()), QStringList{g.id});
        QCOMPARE(s.recentEntries().size(), 1);
        // An unreadable last file counts as none, and then there is no progress either.
        QVERIFY(!s.lastOpenedFile());
        QVERIFY(!s.lastProgress());
        QCOMPARE(changed.count(), 2); // loading, then loaded

        // Saves keep the records this version cannot read as they came, in their places.
        const MediaFile c = film(QStringLiteral("c.mkv"));
        // An addition, a deletion and a new group in one save: each has to leave the unreadable
        // rows around it alone.
        home()->addFiles({c});
        home()->deleteFiles({a});
        home()->addGroups({series(QStringLiteral("Other"))});
        waitForSave();
        // mid(1) drops only the deleted film a. The two unreadable texts stay in front of b, byte
        // for byte, and c is appended.
        QCOMPARE(rows().texts(QStringLiteral("library_files")), fileTexts.mid(1) + QStringList{c.toJsonString()});
        // The first two rows are compared, since the new group comes third. The readable series,
        // too, keeps its exact text.
        QCOMPARE(rows().texts(QStringLiteral("library_groups")).mid(0, 2), groupTexts);
    }

    void lastOpenedFileComesFromTheLibraryWithItsProgress()
    {
        // Two versions of one record: the one in the library has a cover, the one stored as last
        // opened has none. Showing the cover proves which one is used.
        MediaFile inLibrary = film(QStringLiteral("a.mkv"));
        inLibrary.coverPath = QStringLiteral("https://img.example/a.jpg");
        MediaFile stored = film(QStringLiteral("a.mkv")); // same id, no cover
        prefs()->setStringList(kSavedMovieFiles, {inLibrary.toJsonString()});
        prefs()->setString(kLastOpenedFile, stored.toJsonString());
        // Progress is stored under the file's name and not under its id.
        prefs()->setString(kReadingProgressPrefix + QStringLiteral("a.mkv"), progressAt(42).toJsonString());
        TestAwait::await(home()->initInBackground());
        QCOMPARE(home()->state().lastOpenedFile()->coverPath, inLibrary.coverPath);
        QCOMPARE(home()->state().lastProgress()->current, 42);

        // An unreadable progress leaves the file without progress.
        m_container->restart();
        // After the restart the store is not loaded yet, so this text is in place before the next
        // load reads it. The current position is a string where a number belongs.
        rows().write([](LibraryDatabase &db) {
            LibraryRows::setProgressText(db, QStringLiteral("a.mkv"), QStringLiteral("{\"current\": \"x\"}"));
        });
        TestAwait::await(home()->initInBackground());
        QVERIFY(home()->state().lastOpenedFile());
        QVERIFY(!home()->state().lastProgress());
    }

    void rebasing_data()
    {
        // Each row gives a stored path and where it must point on this device; rows with two equal
        // texts must stay untouched.
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected"); // relative to the documents folder when it starts with "~/"
        // The part from the program's folder on is kept and put under this device's documents
        // folder.
        QTest::newRow("program folder of another device") << "/var/mobile/x/Documents/Ciravo/a.mp4" << "~/Ciravo/a.mp4";
        // Without a program folder in the path, what follows "Documents" is kept.
        QTest::newRow("documents of another user") << "/home/u/Documents/films/a.mp4" << "~/films/a.mp4";
        // With backslashes the folders are not recognised and the path stays. The same path with
        // forward slashes is moved, as a row below shows.
        QTest::newRow("windows path") << "C:\\Users\\u\\Documents\\Ciravo\\a.mp4" << "C:\\Users\\u\\Documents\\Ciravo\\a.mp4";
        // An address may contain the same folder names, but it names a place on a server and has
        // to stay.
        QTest::newRow("address") << "https://x.example/Documents/Ciravo/a.mp4" << "https://x.example/Documents/Ciravo/a.mp4";
        QTest::newRow("host path") << "fshare:file:ABC123" << "fshare:file:ABC123";
        // A name and a colon in front mark a path on a host, even when "Documents" or the
        // program's folder follows.
        QTest::newRow("webdav path with documents") << "webdav:/homes/me/Documents/x.mkv" << "webdav:/homes/me/Documents/x.mkv";
        QTest::newRow("webdav path with program folder") << "webdav:/Ciravo/a.mkv" << "webdav:/Ciravo/a.mkv";
        // Digits, minus, plus, dot and underscore are all allowed in a host name after its first
        // letter.
        QTest::newRow("host name with digits and signs")
            << "my-nas+v2.x_y:/Documents/Ciravo/a.mkv" << "my-nas+v2.x_y:/Documents/Ciravo/a.mkv";
        // What stands before the colon is no host name here, so the path counts as a local one and
        // is moved.
        QTest::newRow("a space before the colon is no host") << "my nas:/Documents/Ciravo/a.mkv" << "~/Ciravo/a.mkv";
        // A host name has to begin with a letter, so "2nas:" does not protect the path, unlike
        // "my-nas+v2.x_y:" above.
        QTest::newRow("a digit first is no host") << "2nas:/Documents/Ciravo/a.mkv" << "~/Ciravo/a.mkv";
        // A single letter before the colon is a drive and not a host, so this path is moved.
        QTest::newRow("windows path with forward slashes") << "C:/Users/u/Documents/Ciravo/a.mp4" << "~/Ciravo/a.mp4";
        QTest::newRow("empty") << "" << "";
        // A path with neither of the two folders has no part that could be carried over.
        QTest::newRow("elsewhere") << "/mnt/films/a.mp4" << "/mnt/films/a.mp4";
    }

    void rebasing()
    {
        QFETCH(QString, path);
        QFETCH(QString, expected);
        // The documents folder is known only when the test runs, so rows write it as "~". mid(1)
        // keeps the slash: "~/Ciravo/a.mp4" becomes the folder followed by "/Ciravo/a.mp4".
        if (expected.startsWith(QLatin1String("~/")))
            expected = docs() + expected.mid(1);
        QCOMPARE(LocalPathRebase::path(path, docs()), expected);
        QCOMPARE(LocalPathRebase::path(path, QString()), path); // documents folder not known yet
    }

    // Whatever the documents folder is called, a path is moved once and only into that folder.
    void rebasingStaysInsideTheDocumentsFolder_data()
    {
        QTest::addColumn<QString>("documents");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");
        // The documents folder itself contains the program's folder name. Cutting at its first
        // occurrence would give /srv/Ciravo/Documents/Ciravo/Documents/Ciravo/a.mp4, one level
        // deeper with each load.
        QTest::newRow("folder under a program-named folder, path already in it")
            << "/srv/Ciravo/Documents" << "/srv/Ciravo/Documents/Ciravo/a.mp4" << "/srv/Ciravo/Documents/Ciravo/a.mp4";
        // The same for "Documents": cutting after it would give /home/u/Documents/work/work/a.mp4.
        QTest::newRow("folder inside a documents folder, path already in it")
            << "/home/u/Documents/work" << "/home/u/Documents/work/a.mp4" << "/home/u/Documents/work/a.mp4";
        // A path from outside such a folder is still moved; only paths already inside are left
        // alone.
        QTest::newRow("another device's path under such a folder")
            << "/srv/Ciravo/Documents" << "/var/mobile/Documents/Ciravo/a.mp4" << "/srv/Ciravo/Documents/Ciravo/a.mp4";
        // Moved, this would read /home/u/Documents/Ciravo/../../../etc/passwd, which is
        // /home/etc/passwd and outside the folder. Such a path is returned unchanged.
        QTest::newRow("program folder part climbing out")
            << "/home/u/Documents" << "/var/x/Ciravo/../../../etc/passwd" << "/var/x/Ciravo/../../../etc/passwd";
        // The same rule holds when the cut is made after "Documents" and not at the program's
        // folder.
        QTest::newRow("documents part climbing out")
            << "/home/u/Documents" << "/x/Documents/films/../../../etc/f" << "/x/Documents/films/../../../etc/f";
        // Only a whole path part of two dots climbs up; dots within a file name do not keep the
        // path from being moved.
        QTest::newRow("two dots inside a name")
            << "/home/u/Documents" << "/x/Documents/a..b.mp4" << "/home/u/Documents/a..b.mp4";
    }

    void rebasingStaysInsideTheDocumentsFolder()
    {
        QFETCH(QString, documents);
        QFETCH(QString, path);
        QFETCH(QString, expected);
        // The result is fed back in below, because a moved path may be saved and is then read
        // again at the next start.
        const QString moved = LocalPathRebase::path(path, documents);
        QCOMPARE(moved, expected);
        QCOMPARE(LocalPathRebase::path(moved, documents), moved); // stored again and read again
    }

    void loadingRebasesFilesAndGroupCovers()
    {
        // The path is one from another device, as a library carried over would hold it.
        MediaFile f = film(QStringLiteral("a.mp4"), 0, QStringLiteral("/var/mobile/x/Documents/Ciravo/a.mp4"));
        // The fixture gives its films a server key, and a film with a key would keep its path, as
        // the test after this one shows.
        f.serverKey.reset(); // a local file
        MediaGroup g = series(QStringLiteral("Local"), 1);
        // Covers can be local files as well, so they are moved by the same rule as the film's
        // path.
        g.coverPath = QStringLiteral("/home/u/Documents/Ciravo/covers/c.jpg");
        prefs()->setStringList(kSavedMovieFiles, {f.toJsonString()});
        prefs()->setStringList(kSavedTvGroups, {g.toJsonString()});
        TestAwait::await(home()->initInBackground());
        QCOMPARE(home()->state().movieFiles().first().path, docs() + QStringLiteral("/Ciravo/a.mp4"));
        // Deriving the id anew from the moved path would break the match with everything that
        // refers to the film by its id.
        QCOMPARE(home()->state().movieFiles().first().id, f.id); // the id stays that of the source path
        QCOMPARE(*home()->state().tvGroups().first().coverPath, docs() + QStringLiteral("/Ciravo/covers/c.jpg"));
    }

    // A back-end file server's folders may well be called "Documents": its paths are not re-based.
    void serverPathsStay()
    {
        // The path would be moved if it were local; the server key alone makes the difference.
        const MediaFile onServer = film(QStringLiteral("a.mkv"), 0, QStringLiteral("/Documents/Ciravo/a.mkv"));
        QVERIFY(onServer.serverKey);
        prefs()->setStringList(kSavedMovieFiles, {onServer.toJsonString()});
        TestAwait::await(home()->initInBackground());
        QCOMPARE(home()->state().movieFiles().first().path, onServer.path);
    }

    void addingKeepsOneRecordPerIdAndSavesOnceAfterQuickChanges()
    {
        TestAwait::await(home()->initInBackground());
        QSignalSpy saved(home(), &HomeNotifier::saved);
        const MediaFile a = film(QStringLiteral("a.mkv")), b = film(QStringLiteral("b.mkv"));
        // The same film twice in one call: the check for known ids has to cover the list being
        // added, not only the library.
        home()->addFiles({a, a, b});
        QCOMPARE(LibraryFixtures::idsOf(home()->state().movieFiles()), (QStringList{a.id, b.id}));
        // Attached after the first addition, so it counts only what the repeated film causes.
        QSignalSpy changed(home(), &HomeNotifier::stateChanged);
        home()->addFiles({a}); // already there: nothing changes, but it still saves
        QCOMPARE(changed.count(), 0);
        // Eight calls with i % 4 add S0 to S3 twice each, so four series remain.
        for (int i = 0; i < 8; ++i)
            home()->addGroups({series(QStringLiteral("S%1").arg(i % 4))});
        QCOMPARE(home()->state().tvGroups().size(), 4);
        // The event loop has not run since the changes, so the delayed save cannot have happened.
        QVERIFY(rows().lists().files.isEmpty()); // nothing written yet
        QVERIFY(saved.wait(3000));
        QCOMPARE(storedFileIds(), (QStringList{a.id, b.id}));
        QCOMPARE(rows().lists().groups.size(), 4);
        // Longer than the save delay, so a second save caused by any of the ten calls above would
        // be seen.
        QVERIFY(!saved.wait(800));
        QCOMPARE(saved.count(), 1);
        // After the load the library lives in its own store only; none of its keys may be left in
        // or return to the preferences.
        for (const QString &key : prefs()->keys())
            QVERIFY2(!isLibraryKey(key), qPrintable(key)); // the preferences hold none of it
    }

    void aPendingSaveIsWrittenWhenTheProgramEnds()
    {
        TestAwait::await(home()->initInBackground());
        const MediaFile a = film(QStringLiteral("a.mkv"));
        // The change exists only in memory at this point; the save is still waiting.
        home()->addFiles({a});
        m_container->restart(); // well within the 500 ms
        TestAwait::await(home()->initInBackground());
        QCOMPARE(LibraryFixtures::idsOf(home()->state().movieFiles()), QStringList{a.id});
    }

    // Loading again (another screen, a command) keeps changes that were still waiting to be saved.
    // The records are read, and their sort keys made, beside the interface thread; a film added
    // while that runs is shown and counted with them, in the order the view asks for.
    void loadingBesideTheInterfaceThreadKeepsWhatArrivedMeanwhile()
    {
        // The number is the day of adding: b has 1, c below has 2 and a has 3. Names and dates
        // give different orders, so the two sort checks cannot pass by accident.
        const MediaFile b = film(QStringLiteral("b.mkv"), 1), a = film(QStringLiteral("a.mkv"), 3);
        const MediaGroup show = series(QStringLiteral("Show"), 2);
        prefs()->setStringList(kSavedMovieFiles, {b.toJsonString(), a.toJsonString()});
        prefs()->setStringList(kSavedTvGroups, {show.toJsonString()});
        // Set before the load, because the sort keys made beside the interface thread are for the
        // order that is current then.
        home()->setSortOrder(SortOrder::nameAZ);

        // The task is kept and not awaited, so the film below is added while the load is still
        // running.
        QCoro::Task<> loading = home()->initInBackground();
        QVERIFY(home()->state().isLoading());
        const MediaFile c = film(QStringLiteral("c.mkv"), 2);
        home()->addFiles({c});
        TestAwait::await(std::move(loading));

        const HomeState &s = home()->state();
        QVERIFY(!s.isLoading());
        // Sorted by name across stored and new films, although b was stored first and c came last.
        QCOMPARE(LibraryFixtures::idsOf(s.currentTabFiles()), (QStringList{a.id, b.id, c.id}));
        QCOMPARE(LibraryFixtures::idsOf(s.currentTabGroups()), QStringList{show.id});
        // Three films and one series; the film that arrived during the load is counted as well.
        QCOMPARE(s.allTabCount(), 4);
        QCOMPARE(s.moviesTabCount(), 3);

        // Another order of the same lists is made on demand.
        home()->setSortOrder(SortOrder::dateNew);
        // The newest first: a with day 3, c with day 2, b with day 1.
        QCOMPARE(LibraryFixtures::idsOf(home()->state().currentTabFiles()), (QStringList{a.id, c.id, b.id}));
    }

    void loadingAgainKeepsPendingChanges()
    {
        TestAwait::await(home()->initInBackground());
        const MediaFile a = film(QStringLiteral("a.mkv"));
        home()->addFiles({a});
        // The film has not been saved when this load begins. Replacing the state with the stored
        // rows alone would lose it.
        TestAwait::await(home()->initInBackground());
        QCOMPARE(LibraryFixtures::idsOf(home()->state().movieFiles()), QStringList{a.id});
        // Already stored when the load ends, with no wait for the delayed save.
        QCOMPARE(storedFileIds(), QStringList{a.id});
    }

    void disposeDropsThePendingSave()
    {
        TestAwait::await(home()->initInBackground());
        home()->addFiles({film(QStringLiteral("a.mkv"))});
        // Unlike a restart of the container, which writes the waiting save, dispose() cancels it.
        home()->dispose();
        QSignalSpy saved(home(), &HomeNotifier::saved);
        // Waits past the save delay, so a timer that is still running would show itself.
        QVERIFY(!saved.wait(800));
        QVERIFY(rows().lists().files.isEmpty());
    }

    void addPostMakesThenExtendsTheCodesGroup()
    {
        TestAwait::await(home()->initInBackground());
        // Everything the group shows comes from the post, except the server key, which is taken
        // from its files.
        PostAddition post;
        post.code = QStringLiteral("AB12");
        post.title = QStringLiteral("The Post");
        post.cover = QStringLiteral("https://img.example/p.jpg");
        post.genre = {QStringLiteral("Action")};
        post.year = 2021;
        post.rating = 7.5;
        post.totalEpisodes = 10;
        MediaFile e1 = film(QStringLiteral("Show.S01E01.mkv"), 0, QStringLiteral("/srv/Show/Show.S01E01.mkv"));
        // A value of its own, so the check on the group below shows that the key came from this
        // file and not from the fixture.
        e1.serverKey = QStringLiteral("k9");
        post.files = {e1};
        home()->addPost(post);
        const MediaGroup g = home()->state().tvGroups().first();
        // The id is made from "post:" and the code, so a second post with the same code finds this
        // group whatever its title is.
        QCOMPARE(g.id, MediaGroup::idFromPath(QStringLiteral("post:AB12")));
        QCOMPARE(g.folderPath, QStringLiteral("post:AB12"));
        QCOMPARE(g.serverKey, QStringLiteral("k9"));
        QCOMPARE(g.sourceCode, QStringLiteral("AB12"));
        // episodeCount counts the files held, here 1, while totalEpisodes is the number the post
        // announces, here 10.
        QCOMPARE(g.episodeCount, 1);
        QCOMPARE(g.totalEpisodes, 10);
        QCOMPARE(g.rating, 7.5);

        // The same code with another title and cover. One of its two files is known already, so
        // the group may grow by one only.
        PostAddition more = post;
        more.title = QStringLiteral("Renamed");
        more.cover = QStringLiteral("https://img.example/other.jpg");
        more.files = {e1, film(QStringLiteral("Show.S01E02.mkv"), 0, QStringLiteral("/srv/Show/Show.S01E02.mkv"))};
        home()->addPost(more);
        QCOMPARE(home()->state().tvGroups().size(), 1);
        const MediaGroup extended = home()->state().tvGroups().first();
        QCOMPARE(extended.preloadedEpisodes->size(), 2);
        QCOMPARE(extended.episodeCount, 2);
        QCOMPARE(extended.name, QStringLiteral("The Post")); // metadata unchanged
        QCOMPARE(extended.coverPath, post.cover);
        // Lets the save from the two posts happen first, so that the spies below see only what the
        // repeated post causes.
        waitForSave();

        // The same episodes again: nothing at all happens (no state, no save).
        QSignalSpy changed(home(), &HomeNotifier::stateChanged);
        QSignalSpy saved(home(), &HomeNotifier::saved);
        home()->addPost(more);
        // A post without files has nothing to add to the group and must not cause a change or a
        // save either.
        PostAddition empty = post;
        empty.files.clear();
        home()->addPost(empty);
        QVERIFY(!saved.wait(800));
        QCOMPARE(changed.count(), 0);
    }

    void recentEntriesKeepTheNewestTwenty()
    {
        TestAwait::await(home()->initInBackground());
        // One more than the limit of 20, so exactly the oldest entry has to go.
        for (int i = 1; i <= 21; ++i)
            home()->addRecentEntry(recent(QStringLiteral("CODE%1").arg(i)));
        QCOMPARE(home()->state().recentEntries().size(), 20);
        QCOMPARE(home()->state().recentEntries().first().input, QStringLiteral("CODE21"));
        QCOMPARE(home()->state().recentEntries().last().input, QStringLiteral("CODE2")); // CODE1 dropped
        // A repeated input moves to the front and is not listed twice, so the number stays at 20
        // and nothing is dropped.
        home()->addRecentEntry(recent(QStringLiteral("CODE10")));
        QCOMPARE(home()->state().recentEntries().size(), 20);
        QCOMPARE(home()->state().recentEntries().first().input, QStringLiteral("CODE10"));
        // Read without waiting: recent entries do not go through the delayed save that films and
        // series use.
        QCOMPARE(rows().recentEntries().size(), 20); // written at once
        QCOMPARE(rows().recentEntries().first().input, QStringLiteral("CODE10"));

        home()->clearHistory();
        QVERIFY(home()->state().recentEntries().isEmpty());
        // Clearing is written at once as well, so the entries cannot come back with the next load.
        QVERIFY(rows().recentEntries().isEmpty());
    }

    void openingAFileRecordsItWithTheGroupsCover()
    {
        TestAwait::await(home()->initInBackground());
        // Two groups for the two ways a file finds its cover: this one through the source code,
        // the other because the file is one of its episodes.
        MediaGroup byCode = series(QStringLiteral("Coded"), 1);
        byCode.sourceCode = QStringLiteral("XY99");
        byCode.coverPath = QStringLiteral("https://img.example/coded.jpg");
        const MediaGroup byEpisode = series(QStringLiteral("Listed"), 2);
        home()->addGroups({byCode, byEpisode});

        MediaFile coded = film(QStringLiteral("x.mkv"));
        coded.sourceCode = QStringLiteral("XY99");
        // The file is not an episode of the group; they share the code only. Its progress is
        // stored under its name before it is opened.
        rows().write([&](LibraryDatabase &db) { LibraryRows::setProgressText(db, coded.name, progressAt(7).toJsonString()); });
        home()->recordFileOpened(coded);
        QCOMPARE(home()->state().lastOpenedFile()->coverPath, byCode.coverPath);
        // The file is shown at once, but its progress is read from the store beside it and arrives
        // later, so it has to be waited for.
        QTRY_VERIFY(home()->state().lastProgress());
        QCOMPARE(home()->state().lastProgress()->current, 7);
        // The stored copy has the group's cover too, so it is there after a restart without a
        // search through the groups.
        QCOMPARE(MediaFile::fromJsonString(*rows().value(kLastOpenedFile))->coverPath, byCode.coverPath);

        const MediaFile episode = byEpisode.preloadedEpisodes->at(1);
        home()->recordFileOpened(episode);
        QCOMPARE(home()->state().lastOpenedFile()->id, episode.id);
        QCOMPARE(home()->state().lastOpenedFile()->coverPath, byEpisode.coverPath);
        // Nothing is stored for this episode. The 7 seconds of the file opened before must not be
        // left standing beside it.
        QVERIFY(!home()->state().lastProgress());

        // Back from the player: the new progress is shown; a missing one changes nothing.
        rows().write([&](LibraryDatabase &db) { LibraryRows::setProgressText(db, episode.name, progressAt(30).toJsonString()); });
        home()->refreshLastProgress();
        QTRY_VERIFY(home()->state().lastProgress());
        QCOMPARE(home()->state().lastProgress()->current, 30);
        // Removes all stored progress, so the next refresh finds nothing for the file.
        rows().write([](LibraryDatabase &db) { db.execute(QStringLiteral("DELETE FROM reading_progress")); });
        QSignalSpy progressChanged(home(), &HomeNotifier::lastProgressChanged);
        home()->refreshLastProgress();
        // Keeping the shown value also means no signal, so the event loop runs for 300 ms to give
        // a wrong one time to come.
        QVERIFY(!progressChanged.wait(300));
        QCOMPARE(home()->state().lastProgress()->current, 30);
    }

    void metadataReplacesAGroupOrPromotesAFilm()
    {
        TestAwait::await(home()->initInBackground());
        // A film and a series, one for each way new metadata is applied: the film turns into a
        // group, the series is replaced.
        const MediaFile single = film(QStringLiteral("Solo.mkv"));
        const MediaGroup show = series(QStringLiteral("Show"), 2);
        home()->addFiles({single, film(QStringLiteral("Other.mkv"))});
        home()->addGroups({show});
        home()->recordFileOpened(single);

        // The group takes over the film's id, and by that id applyTmdbMeta finds the film it
        // replaces.
        MediaGroup promoted;
        promoted.id = single.id;
        promoted.name = QStringLiteral("Solo (2020)");
        promoted.folderPath = single.path;
        promoted.isMovie = true;
        promoted.addedAt = day(3);
        promoted.coverPath = QStringLiteral("https://img.example/solo.jpg");
        home()->applyTmdbMeta(promoted);
        // Of the two films only Other.mkv is left; the promoted one must not be listed as a film
        // and as a group.
        QCOMPARE(home()->state().movieFiles().size(), 1);
        QCOMPARE(LibraryFixtures::idsOf(home()->state().tvGroups()), (QStringList{show.id, single.id}));
        // The film was opened before it got its metadata, so the last opened file has to take the
        // new cover, in memory and in the store.
        QCOMPARE(home()->state().lastOpenedFile()->coverPath, promoted.coverPath);
        QCOMPARE(MediaFile::fromJsonString(*rows().value(kLastOpenedFile))->coverPath, promoted.coverPath);

        // copyWith changes only the fields set here. The id stays, so the series is replaced in
        // its place and the number of groups remains 2.
        MediaGroup::Changes rename;
        rename.name = QStringLiteral("Show Renamed");
        home()->applyTmdbMeta(show.copyWith(rename));
        QCOMPARE(home()->state().tvGroups().first().name, QStringLiteral("Show Renamed"));
        QCOMPARE(home()->state().tvGroups().size(), 2);
        waitForSave();
        const LibraryRows::Lists stored = rows().lists();
        QCOMPARE(LibraryFixtures::idsOf(stored.groups), (QStringList{show.id, single.id}));
        QCOMPARE(stored.groups.first().name, QStringLiteral("Show Renamed"));
        QCOMPARE(stored.files.size(), 1); // the promoted film left the films
    }

    void deletingFilesRemovesOnlyTheProgramsOwnCopies()
    {
        TestAwait::await(home()->initInBackground());
        // The program's own folder: only files below it may be removed from the disk.
        QDir().mkpath(docs() + QStringLiteral("/Ciravo"));
        const QString ownCopy = docs() + QStringLiteral("/Ciravo/own.mp4");
        QTemporaryDir elsewhere;
        const QString usersFile = elsewhere.filePath(QStringLiteral("keep.mp4"));
        // Both files really exist, so that the checks below can tell a removed file from one that
        // never was there.
        for (const QString &path : {ownCopy, usersFile}) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("video");
        }
        const MediaFile own = film(QStringLiteral("own.mp4"), 0, ownCopy);
        const MediaFile users = film(QStringLiteral("keep.mp4"), 0, usersFile);
        // Has no file on the disk and is not deleted, to show that the other records stay.
        const MediaFile remote = film(QStringLiteral("remote.mkv"), 0, QStringLiteral("https://x.example/remote.mkv"));
        home()->addFiles({own, users, remote});
        home()->recordFileOpened(own);
        // An older key for the progress. Nothing else in this test writes it, yet deleting the
        // opened file has to remove it as well.
        rows().write([](LibraryDatabase &db) { LibraryRows::setValue(db, kLastOpenedProgress, QStringLiteral("legacy")); });

        home()->deleteFiles({own, users});
        QCOMPARE(LibraryFixtures::idsOf(home()->state().movieFiles()), QStringList{remote.id});
        // The deleted film was the last one opened, so that entry goes from the state and from the
        // store.
        QVERIFY(!home()->state().lastOpenedFile());
        QVERIFY(!rows().value(kLastOpenedFile));
        QVERIFY(!rows().value(kLastOpenedProgress));
        QVERIFY(!QFile::exists(ownCopy));
        QVERIFY(QFile::exists(usersFile)); // a path that came from elsewhere never deletes a user's file

        // Deleting a group never touches the last opened file.
        const MediaGroup show = series(QStringLiteral("Show"), 1);
        // The opened file is an episode of the group that is deleted next; unlike a deleted film,
        // it stays as the last opened file.
        home()->addGroups({show});
        home()->recordFileOpened(show.preloadedEpisodes->first());
        home()->deleteGroups({show});
        QVERIFY(home()->state().tvGroups().isEmpty());
        QVERIFY(home()->state().lastOpenedFile());
        QVERIFY(rows().value(kLastOpenedFile));
    }

    void clearingTheCacheKeepsSettingsAndEmptiesTheLibrary()
    {
        TestAwait::await(home()->initInBackground());
        // Fills every place the clear has to empty: records, recent entries, the last file, the
        // tab, positions, progress and a file on the disk.
        home()->addFiles({film(QStringLiteral("a.mkv"))});
        home()->addRecentEntry(recent(QStringLiteral("ABC")));
        home()->recordFileOpened(film(QStringLiteral("a.mkv")));
        // Moves away from tab 0, so that the return to it can be seen.
        home()->setTab(2);
        rows().write([](LibraryDatabase &db) {
            LibraryRows::setPosition(db, QStringLiteral("a.mkv"), 12.5);
            LibraryRows::setProgressText(db, QStringLiteral("a.mkv"), progressAt(1).toJsonString());
        });
        // Two preferences that do not belong to the library and must be the only keys left
        // afterwards.
        prefs()->setString(QStringLiteral("appLocale"), QStringLiteral("en"));
        prefs()->setString(QStringLiteral("ciravo_device_id"), QStringLiteral("abc"));
        // The file lies in a subfolder, so removing only the files directly in the program's
        // folder would not be enough.
        QDir().mkpath(docs() + QStringLiteral("/Ciravo/sub"));
        QFile(docs() + QStringLiteral("/Ciravo/sub/x.mp4")).open(QIODevice::WriteOnly);
        // The library has to be in the store first; otherwise the empty rows below would prove
        // nothing.
        waitForSave();

        home()->addFiles({film(QStringLiteral("b.mkv"))}); // pending save, cancelled by the clear
        home()->clearCache();
        QVERIFY(home()->state().movieFiles().isEmpty());
        QVERIFY(home()->state().recentEntries().isEmpty());
        QVERIFY(!home()->state().lastOpenedFile());
        QCOMPARE(home()->state().selectedTab(), 0);
        // Compares the whole list of keys, so a leftover library key fails here just as a lost
        // setting does.
        QCOMPARE(prefs()->keys(), (QStringList{QStringLiteral("appLocale"), QStringLiteral("ciravo_device_id")}));
        QVERIFY(!QDir(docs() + QStringLiteral("/Ciravo")).exists());
        const LibraryRows::Lists stored = rows().lists();
        QVERIFY(stored.files.isEmpty());
        QVERIFY(rows().recentEntries().isEmpty());
        QVERIFY(!rows().value(kLastOpenedFile));
        QVERIFY(!rows().position(QStringLiteral("a.mkv")));
        QVERIFY(!rows().progress(QStringLiteral("a.mkv")));
        // The save waiting for b.mkv would fall due within this wait and would write to the store
        // that was just emptied.
        QSignalSpy saved(home(), &HomeNotifier::saved);
        QVERIFY(!saved.wait(800));
    }

    void viewChangesAreNotSaved()
    {
        TestAwait::await(home()->initInBackground());
        // Watches the preferences as well as the library's save, since a view setting could be
        // written to either.
        QSignalSpy writes(prefs(), &PreferencesStore::changed);
        QSignalSpy saved(home(), &HomeNotifier::saved);
        home()->setSearchQuery(QStringLiteral("abc"));
        home()->setSortOrder(SortOrder::nameZA);
        home()->setViewMode(ViewMode::list);
        QCOMPARE(home()->state().searchQuery(), QStringLiteral("abc"));
        // Changing the tab clears the search but leaves sort order and layout as they were set
        // above.
        home()->setTab(1);
        QCOMPARE(home()->state().selectedTab(), 1);
        QCOMPARE(home()->state().searchQuery(), QString()); // a new tab starts without search
        QCOMPARE(home()->state().sortOrder(), SortOrder::nameZA);
        QCOMPARE(home()->state().viewMode(), ViewMode::list);
        QCOMPARE(writes.count(), 0);
        QVERIFY(!saved.wait(800));
    }

    // Each QML property says when it changed, and only then: a search keystroke does not make the
    // screen read the counts or the recent inputs again.
    void eachPropertySignalsOnlyItsOwnChanges_data()
    {
        // Each row names an operation of the test below and the properties that must signal, with
        // no others allowed.
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QStringList>("changed");
        QTest::newRow("search") << "search" << QStringList{"searchQuery"};
        // Setting the value that is already there must stay silent.
        QTest::newRow("same search again") << "same search again" << QStringList{};
        // The starting state has the search "a", and a new tab clears it, so both properties
        // change.
        QTest::newRow("tab after a search") << "tab" << QStringList{"selectedTab", "searchQuery"};
        QTest::newRow("order and layout") << "order and layout" << QStringList{"sortOrder", "viewMode"};
        // A film counts in its own tab and in the tab for everything, but the number of series
        // stays.
        QTest::newRow("a new film") << "add film" << QStringList{"allTabCount", "moviesTabCount"};
        QTest::newRow("a known film") << "add known film" << QStringList{};
        QTest::newRow("a new series") << "add series" << QStringList{"allTabCount", "tvTabCount"};
        QTest::newRow("a recent input") << "recent" << QStringList{"recentEntries"};
        // The new file has no stored progress, so the 42 seconds of the old one disappear and
        // lastProgress changes too.
        QTest::newRow("a file opened") << "open" << QStringList{"lastOpenedFile", "lastProgress"};
        QTest::newRow("the same file opened again") << "open again" << QStringList{};
        QTest::newRow("loading again") << "load" << QStringList{"isLoading"}; // on and off; the rest is as it was
        // There is no series and the tab is 0 already, so tvTabCount and selectedTab do not
        // signal.
        QTest::newRow("clearing the cache") << "clear cache"
                                            << QStringList{"allTabCount", "moviesTabCount", "recentEntries",
                                                           "lastOpenedFile", "lastProgress", "searchQuery"};
    }

    void eachPropertySignalsOnlyItsOwnChanges()
    {
        QFETCH(QString, operation);
        QFETCH(QStringList, changed);
        // The common starting state: one film, one recent input, the search "a", and the film
        // opened with its progress at 42.
        const MediaFile a = film(QStringLiteral("a.mkv"));
        prefs()->setStringList(kSavedMovieFiles, {a.toJsonString()});
        prefs()->setStringList(kRecentEntries, {recent(QStringLiteral("OLD")).toJsonString()});
        prefs()->setString(kReadingProgressPrefix + a.name, progressAt(42).toJsonString());
        TestAwait::await(home()->initInBackground());
        home()->setSearchQuery(QStringLiteral("a"));
        home()->recordFileOpened(a);
        // Has to be waited for before the spies are made. Arriving later, it would be counted as a
        // change in rows that expect none.
        QTRY_VERIFY(home()->state().lastProgress()); // read from the store

        // One spy per property with a change signal, by property name.
        const QMetaObject *meta = home()->metaObject();
        // Starts at propertyOffset(), which leaves out objectName inherited from QObject. Only
        // properties with a change signal can have a spy.
        std::map<QString, std::unique_ptr<QSignalSpy>> spies;
        for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
            const QMetaProperty property = meta->property(i);
            if (property.hasNotifySignal())
                spies[QString::fromLatin1(property.name())] = std::make_unique<QSignalSpy>(home(), property.notifySignal());
        }
        // A new property with a signal makes this fail, as a reminder to think about it in the
        // rows above.
        QCOMPARE(spies.size(), size_t(13)); // every property but the two list models

        // The spies are read right after the operation without a wait, so the signals have to come
        // during the call.
        if (operation == u"search")
            home()->setSearchQuery(QStringLiteral("ab"));
        else if (operation == u"same search again")
            home()->setSearchQuery(QStringLiteral("a"));
        else if (operation == u"tab")
            home()->setTab(2);
        else if (operation == u"order and layout") {
            home()->setSortOrder(SortOrder::nameAZ);
            home()->setViewMode(ViewMode::list);
        } else if (operation == u"add film")
            home()->addFiles({film(QStringLiteral("b.mkv"))});
        else if (operation == u"add known film")
            home()->addFiles({a});
        else if (operation == u"add series")
            home()->addGroups({series(QStringLiteral("Show"))});
        else if (operation == u"recent")
            home()->addRecentEntry(recent(QStringLiteral("NEW")));
        else if (operation == u"open")
            home()->recordFileOpened(film(QStringLiteral("other.mkv")));
        else if (operation == u"open again")
            home()->recordFileOpened(a);
        else if (operation == u"load")
            TestAwait::await(home()->initInBackground());
        else if (operation == u"clear cache")
            home()->clearCache();
        else
            QFAIL("unknown operation");

        QStringList fired;
        // Only whether a property signalled is recorded, not how often: isLoading signals for on
        // and off but is listed once.
        for (const auto &[name, spy] : spies) {
            if (!spy->isEmpty())
                fired.append(name);
        }
        // Both lists are sorted, so the rows can name their properties in any order.
        QStringList expected = changed;
        expected.sort();
        fired.sort();
        QCOMPARE(fired, expected);
    }

    void qmlValuesFollowTheState()
    {
        const MediaFile a = film(QStringLiteral("a.mkv"));
        prefs()->setString(kReadingProgressPrefix + a.name, progressAt(42).toJsonString());
        TestAwait::await(home()->initInBackground());
        // An invalid QVariant reaches QML as undefined, so the screen can test for a missing file
        // directly.
        QCOMPARE(home()->property("lastOpenedFile"), QVariant());
        QCOMPARE(home()->property("lastProgress"), QVariant());
        home()->recordFileOpened(a);
        home()->addRecentEntry(recent(QStringLiteral("ABC")));
        const QVariantMap opened = home()->property("lastOpenedFile").toMap();
        QCOMPARE(opened.value(QStringLiteral("id")).toString(), a.id);
        QCOMPARE(opened.value(QStringLiteral("displayName")).toString(), a.displayName());
        // The progress is read from the store after the file is opened, so this value needs a wait
        // while the others do not.
        QTRY_COMPARE(home()->property("lastProgress").toMap().value(QStringLiteral("current")).toInt(), 42);
        const QVariantList entries = home()->property("recentEntries").toList();
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries.first().toMap().value(QStringLiteral("input")).toString(), QStringLiteral("ABC"));

        // A value read once is not stale after the next change.
        home()->addRecentEntry(recent(QStringLiteral("DEF")));
        // The newest entry has to be first at once, so a list kept from the first read must have
        // been dropped.
        QCOMPARE(home()->property("recentEntries").toList().first().toMap().value(QStringLiteral("input")).toString(),
                 QStringLiteral("DEF"));
        // Deleting the opened film must reset both values that were read before, as well as the
        // count.
        home()->deleteFiles({a});
        QCOMPARE(home()->property("lastOpenedFile"), QVariant());
        QCOMPARE(home()->property("lastProgress"), QVariant());
        QCOMPARE(home()->property("allTabCount").toInt(), 0);
    }

    void cloudOperationsWithoutASessionChangeNothing()
    {
        const MediaFile a = film(QStringLiteral("a.mkv"));
        prefs()->setStringList(kSavedMovieFiles, {a.toJsonString()});
        TestAwait::await(home()->initInBackground());
        // The merge started by the load ends later in the event loop, so its signal can still be
        // caught here. It finishes even without a session.
        QSignalSpy merged(home(), &HomeNotifier::startupMergeFinished);
        QVERIFY(merged.wait(3000));
        // Both calls have to return without a session. An empty answer taken for the cloud's
        // content would empty the library.
        TestAwait::await(home()->syncFromCloud());
        TestAwait::await(home()->mergeFromCloud());
        QCOMPARE(LibraryFixtures::idsOf(home()->state().movieFiles()), QStringList{a.id});
        QCOMPARE(home()->cloudPushError(), QString());
    }

    void importingMergesByIdLoadingTheLibraryFirst()
    {
        const MediaFile a = film(QStringLiteral("a.mkv")), b = film(QStringLiteral("b.mkv"));
        const MediaGroup s = series(QStringLiteral("S"));
        prefs()->setStringList(kSavedMovieFiles, {a.toJsonString()});
        QVERIFY(!home()->isInitialized());
        // Same id as the stored film but another name, to show which of the two records wins.
        MediaFile renamed = a;
        renamed.name = QStringLiteral("renamed.mkv");
        const HomeNotifier::MergeCount added = TestAwait::await(home()->importLibrary({renamed, b, b}, {s}));
        // Three files go in: one is known, and b is given twice, so only one counts as new.
        QCOMPARE(added.files, 1);
        QCOMPARE(added.groups, 1);
        // The library was not loaded before the import. Film a being there first shows that the
        // stored records were read before the new ones were merged.
        QCOMPARE(LibraryFixtures::idsOf(home()->state().movieFiles()), (QStringList{a.id, b.id}));
        QCOMPARE(home()->state().movieFiles().first().name, QStringLiteral("a.mkv")); // the library's record stays
        QCOMPARE(storedFileIds(), (QStringList{a.id, b.id})); // saved at once
    }

    void registryHandsGroupsOver()
    {
        const MediaGroup g = series(QStringLiteral("Reg"));
        // An id that was never registered gives an empty result, not a default group.
        QVERIFY(!MediaGroupRegistry::get(g.id));
        QCOMPARE(MediaGroupRegistry::registerGroup(g).id, g.id);
        MediaGroup::Changes rename;
        rename.name = QStringLiteral("Reg 2");
        // The copy keeps the id, so it replaces the first registration and the last one registered
        // is handed out.
        MediaGroupRegistry::registerGroup(g.copyWith(rename));
        QCOMPARE(MediaGroupRegistry::get(g.id)->name, QStringLiteral("Reg 2"));
    }
};

// No window is needed: this main creates a QCoreApplication, whose event loop is enough for
// timers, delayed saves and tasks.
QTEST_GUILESS_MAIN(HomeNotifierTest)
#include "HomeNotifierTest.moc"
