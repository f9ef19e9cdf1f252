/*
 * Drives FileSelection from a resolver result, through choosing and loading folders, to what ends
 * up in the library's state. One development server process serves the whole class, while each
 * test gets a new container, and the checks on the library's size count on it starting empty.
 * Sheets come in two modes: folderSheet() opens one from a Drive link, and passing a post code to
 * the constructor gives code mode. Folder contents arrive asynchronously, so tests wait for
 * folderLoadFinished or poll loadStatus before they count rows or choices. Paging and its retry
 * are tested with a lister written here, since the failing page has to be controlled exactly.
 */
#include "core/net/ApiClient.h"
#include "core/services/AuthService.h"
#include "core/services/ResolverService.h"
#include "features/home/FileSelection.h"
#include "features/home/HomeNotifier.h"
#include "support/DevServer.h"
#include "support/TestAwait.h"
#include "support/TestSupport.h"

#include <QSignalSpy>
#include <QTest>
#include <memory>
#include <stdexcept>

using namespace Qt::StringLiterals;
using TestAwait::await;

namespace {

// A folder of two pages for a lister of the test's own: "E01".."E02" and then "E02".."E04" (the
// second page repeats the last episode of the first, as a listing that shifted would). The second
// page fails the first time it is asked for.
struct TwoPageFolder {
    // How many more times the second page will throw. It is counted down on each failure, so 1
    // means the first request fails and the next succeeds.
    int secondPageFailures = 1;
    // The token of each request in order, failed ones included; an empty entry is a request for
    // the first page.
    QList<std::optional<QString>> asked;
};

// The id comes from the path, so the episode 2 listed by both pages has the same id each time,
// which lets a repeat be recognised. The number is padded to two digits: 2 gives
// "Lantern.S01E02.mkv".
MediaFile pageEpisode(int number)
{
    MediaFile f;
    f.name = u"Lantern.S01E%1.mkv"_s.arg(number, 2, 10, QLatin1Char('0'));
    f.path = u"/Lantern/"_s + f.name;
    f.id = MediaGroup::idFromPath(f.path);
    f.serverKey = u"hn1"_s;
    return f;
}

// Acts as the server's paged listing: no token gives the first page and the token "page-2", any
// token gives the last page, whose empty token says that nothing follows. The folder is held by
// shared pointer so that the coroutine and the test see the same record.
QCoro::Task<EpisodesPage> listTwoPageFolder(std::shared_ptr<TwoPageFolder> folder, std::optional<QString> token)
{
    // Recorded before the possible throw, so the failed request also shows in the list.
    folder->asked.append(token);
    if (!token)
        co_return EpisodesPage{{pageEpisode(1), pageEpisode(2)}, u"page-2"_s};
    if (folder->secondPageFailures > 0) {
        --folder->secondPageFailures;
        throw std::runtime_error("the second page failed");
    }
    co_return EpisodesPage{{pageEpisode(2), pageEpisode(3), pageEpisode(4)}, std::nullopt};
}

// Keeps the order of the files, so comparing the names checks the order and repeats as well as the
// content.
QStringList episodeNames(const QList<MediaFile> &files)
{
    QStringList names;
    for (const MediaFile &f : files)
        names.append(f.name);
    return names;
}

} // namespace

// The file selection sheet's state over real listings of the development back end: the shared
// Google Drive folder (four episodes and the sub-folder "Specials" with two videos) and the
// catalogue post PLN (two season folders, no loose files).
class FileSelectionTest : public QObject {
    Q_OBJECT

    DevServerProcess m_server;
    // Made anew in init() and destroyed in cleanup(). The services and the library that the
    // helpers below return belong to it.
    std::unique_ptr<TestContainer> m_profile;

    HomeNotifier *library() const { return (*m_profile)->home(); }
    // The lambda keeps a plain pointer to the container's resolver, so a sheet must be gone before
    // cleanup() resets the container. Sheets are locals of the test functions, which ensures that.
    FileSelection::PageLister lister() const
    {
        ResolverService *resolver = (*m_profile)->resolverService();
        return [resolver](MediaGroup group, std::optional<QString> token) {
            return resolver->listEpisodesPage(std::move(group), std::move(token));
        };
    }
    // Blocks until the link is resolved, then builds the sheet with neither a post code nor post
    // details, which gives the mode with checkboxes. Folder contents are not loaded yet when it
    // returns.
    std::unique_ptr<FileSelection> folderSheet()
    {
        const ResolverResult result = await((*m_profile)->resolverService()->resolveFolderUrl(
            u"https://drive.google.com/drive/folders/1TidewaterDemoFolderS01aaaaaaaaa"_s));
        return std::make_unique<FileSelection>(result, u"Google Drive"_s, std::nullopt, std::nullopt, lister(), library());
    }
    // Takes the id of the first folder row, so the tests need not know how it is formed. The
    // result is an empty string when no folder is shown.
    static QString specialsId(const FileSelection &sheet)
    {
        for (int row = 0; row < sheet.rowCount(); ++row) {
            const QModelIndex i = sheet.index(row);
            if (i.data(FileSelection::KindRole).toInt() == int(FileSelection::RowKind::folder))
                return i.data(FileSelection::ItemIdRole).toString();
        }
        return {};
    }
    static QStringList rowKinds(const FileSelection &sheet)
    {
        // Indexed by the numeric value of the row kind, so the names must stay in the order of the
        // RowKind enum. A new kind has to be inserted here at the same position.
        static const QStringList names{u"foldersHeader"_s, u"filesHeader"_s, u"folder"_s, u"file"_s, u"episode"_s,
                                       u"folderSpinner"_s, u"folderError"_s, u"folderSelectAll"_s, u"loadMore"_s,
                                       u"loadMoreSpinner"_s};
        QStringList kinds;
        for (int row = 0; row < sheet.rowCount(); ++row)
            kinds << names.at(sheet.index(row).data(FileSelection::KindRole).toInt());
        return kinds;
    }

private Q_SLOTS:
    // A failure here makes Qt Test skip all the test functions, so none of them runs without a
    // server.
    void initTestCase() { QVERIFY2(m_server.start(), qPrintable(m_server.errorString())); }
    void init()
    {
        // The server outlives a single test, so a fault that one test left unused would otherwise
        // hit a request of the next.
        m_server.clearFaults();
        m_profile = std::make_unique<TestContainer>(m_server.settings());
        // The library is initialised before a sheet can add anything to it.
        TestAwait::await(library()->initInBackground());
    }
    void cleanup() { m_profile.reset(); }

    void aFolderLinkOpensWithEverythingChosen()
    {
        auto sheet = folderSheet();
        // Four files and one folder. What is inside the folder is not part of this number, even
        // after it is loaded.
        QCOMPARE(sheet->totalTopLevel(), 5);
        QCOMPARE(sheet->totalSelected(), 5);
        QVERIFY(sheet->allSelected());
        QVERIFY(sheet->mergeOffered());
        // The folder is closed, so it takes one row. With the two headers this puts the folder at
        // row 1 and the first file at row 3, the rows read below.
        QCOMPARE(rowKinds(*sheet), (QStringList{u"foldersHeader"_s, u"folder"_s, u"filesHeader"_s, u"file"_s,
                                                u"file"_s, u"file"_s, u"file"_s}));
        // A–Z: files by name in lower case.
        QCOMPARE(sheet->index(3).data(FileSelection::NameRole).toString(), u"Tidewater.S01E01.1080p.mkv"_s);
        QCOMPARE(sheet->index(3).data(FileSelection::FormatRole).toString(), u"MKV"_s);
        QVERIFY(sheet->index(1).data(FileSelection::HasCheckboxRole).toBool());

        sheet->deselectAll();
        QCOMPARE(sheet->totalSelected(), 0);
        QVERIFY(!sheet->allSelected());
        // Merging is tied to the current choice: it goes away with an empty one.
        QVERIFY(!sheet->mergeOffered());
        sheet->selectAll();
        QCOMPARE(sheet->totalSelected(), 5);
    }

    void openingAFolderChoosesItsEpisodesAndConfirmAddsThemAsFilms()
    {
        auto sheet = folderSheet();
        const QString specials = specialsId(*sheet);
        // The spy is created before the folder is opened, so the signal cannot be missed.
        QSignalSpy loaded(sheet.get(), &FileSelection::folderLoadFinished);
        sheet->toggleExpand(specials);
        QCOMPARE(sheet->loadStatus(specials), FileSelection::LoadStatus::loading);
        QVERIFY(loaded.wait(10000));
        QCOMPARE(sheet->loadStatus(specials), FileSelection::LoadStatus::loaded);
        const int episodes = int(sheet->children(specials).size());
        QVERIFY(episodes >= 1);
        // The folder was chosen when it was opened, so its episodes are chosen as they arrive and
        // add to the total: with two episodes, 5 becomes 7.
        QCOMPARE(sheet->totalSelected(), 5 + episodes);
        QVERIFY(sheet->allSelected()); // loaded episodes do not count
        QVERIFY(rowKinds(*sheet).contains(u"folderSelectAll"_s));
        QVERIFY(!rowKinds(*sheet).contains(u"loadMore"_s)); // a drive folder comes whole

        // Its select-all row empties and refills the folder's episodes.
        sheet->toggleFolderChildren(specials);
        // Only the episodes are dropped. The folder itself stays chosen and is still one of the 5.
        QCOMPARE(sheet->totalSelected(), 5);
        sheet->toggleFolderChildren(specials);
        QCOMPARE(sheet->totalSelected(), 5 + episodes);

        QSignalSpy closed(sheet.get(), &FileSelection::closed);
        await(sheet->confirmAndWait());
        QCOMPARE(closed.size(), 1);
        // Without merging, each chosen file becomes a film of its own: the four loose files and
        // the folder's episodes. The folder is added as a group besides, under the id it had in
        // the sheet.
        QCOMPARE(library()->state().movieFiles().size(), 4 + episodes);
        QCOMPARE(library()->state().tvGroups().size(), 1);
        QCOMPARE(library()->state().tvGroups().first().id, specials);
    }

    void mergingFetchesUnopenedFoldersAndAddsOneSeries()
    {
        auto sheet = folderSheet();
        const QString specials = specialsId(*sheet);
        // Two files and the unopened folder.
        const QList<QString> fileIds = sheet->selectedFileIds().values();
        sheet->deselectAll();
        // Collected in row order, so that the first id can later be matched with the first episode
        // of the series.
        QStringList sortedIds;
        for (int row = 0; row < sheet->rowCount(); ++row) {
            if (sheet->index(row).data(FileSelection::KindRole).toInt() == int(FileSelection::RowKind::file))
                sortedIds << sheet->index(row).data(FileSelection::ItemIdRole).toString();
        }
        // One file alone is not enough to offer a merge; the second one brings the offer back.
        sheet->toggleFile(sortedIds.at(0));
        QVERIFY(!sheet->mergeOffered());
        sheet->toggleFile(sortedIds.at(1));
        QVERIFY(sheet->mergeOffered());
        // Chosen but never opened, so its episodes are unknown until confirming. The choice is now
        // two files and one folder, 3 in all.
        sheet->toggleGroup(specials);
        sheet->setMergeAsSeries(true);

        QSignalSpy asked(sheet.get(), &FileSelection::seriesNameRequested);
        sheet->confirm();
        // The name is asked for only after the unopened folder has been fetched, hence the wait.
        // The suggestion is the title the sheet was built with.
        QVERIFY(asked.wait(10000));
        QCOMPARE(asked.first().first().toString(), u"Google Drive"_s);
        // Cancelling the name leaves the sheet open with its choice.
        sheet->answerSeriesName(QString());
        // Lets the event loop run, so that a late close or a late addition to the library would
        // show in the checks that follow.
        QTest::qWait(50);
        QVERIFY(sheet->isOpen());
        QCOMPARE(sheet->totalSelected(), 3);
        QVERIFY(library()->state().tvGroups().isEmpty());

        QSignalSpy askedAgain(sheet.get(), &FileSelection::seriesNameRequested);
        sheet->confirm();
        QVERIFY(askedAgain.wait(10000));
        // The surrounding spaces are there to be trimmed from the name that is stored.
        sheet->answerSeriesName(u"  My Tidewater  "_s);
        QTRY_VERIFY(!sheet->isOpen());
        const QList<MediaGroup> groups = library()->state().tvGroups();
        QCOMPARE(groups.size(), 1);
        const MediaGroup &series = groups.first();
        QCOMPARE(series.name, u"My Tidewater"_s);
        // A merged series has no folder on a server. It gets a made-up path with this prefix, and
        // its id is derived from that path like any other group's.
        QVERIFY(series.folderPath.startsWith(u"user_group:"_s));
        QCOMPARE(series.id, MediaGroup::idFromPath(series.folderPath));
        QVERIFY(!series.isMovie);
        // What remains after the two loose files must have come from the folder, which proves that
        // it was fetched.
        const int specialsEpisodes = int(series.preloadedEpisodes->size()) - 2;
        QVERIFY(specialsEpisodes >= 1);
        QCOMPARE(series.episodeCount, int(series.preloadedEpisodes->size()));
        QCOMPARE(series.preloadedEpisodes->at(0).id, sortedIds.at(0));
        QVERIFY(library()->state().movieFiles().isEmpty()); // the folder itself is not added either
        Q_UNUSED(fileIds);
    }

    void aFileChosenTwiceEntersTheSeriesOnce()
    {
        auto sheet = folderSheet();
        const QString specials = specialsId(*sheet);
        QSignalSpy loaded(sheet.get(), &FileSelection::folderLoadFinished);
        sheet->toggleExpand(specials);
        QVERIFY(loaded.wait(10000));
        const int episodes = int(sheet->children(specials).size());
        sheet->setMergeAsSeries(true); // folder loaded and chosen: its episodes enter twice, once each
        QSignalSpy asked(sheet.get(), &FileSelection::seriesNameRequested);
        sheet->confirm(); // every folder is loaded: the name is asked for at once
        // No wait is needed, unlike with an unopened folder: with nothing left to fetch, the
        // signal is emitted before confirm() returns.
        QCOMPARE(asked.size(), 1);
        sheet->answerSeriesName(u"All"_s);
        QTRY_VERIFY(!sheet->isOpen());
        // Each episode is reached both through the chosen folder and by its own mark. With two
        // episodes the series has 4 + 2 = 6 files, not 8.
        QCOMPARE(library()->state().tvGroups().first().preloadedEpisodes->size(), 4 + episodes);
    }

    void aFailedFolderOffersRetry()
    {
        auto sheet = folderSheet();
        const QString specials = specialsId(*sheet);
        // One failure only, so the retry gets through. It is set after folderSheet(), so that
        // resolving the link cannot use it up.
        m_server.addFault({{"path", "/gdrive"}, {"status", 500}, {"times", 1}});
        QSignalSpy loaded(sheet.get(), &FileSelection::folderLoadFinished);
        sheet->toggleExpand(specials);
        QVERIFY(loaded.wait(10000));
        QCOMPARE(sheet->loadStatus(specials), FileSelection::LoadStatus::error);
        QVERIFY(rowKinds(*sheet).contains(u"folderError"_s));
        // Closed and opened again it stays failed; Retry asks again.
        sheet->toggleExpand(specials);
        sheet->toggleExpand(specials);
        QCOMPARE(sheet->loadStatus(specials), FileSelection::LoadStatus::error);
        // Closing and opening the folder does not load it again after a failure; this explicit
        // call does. The same spy then waits for a further signal.
        sheet->loadChildren(specials);
        QVERIFY(loaded.wait(10000));
        QCOMPARE(sheet->loadStatus(specials), FileSelection::LoadStatus::loaded);
        QVERIFY(!rowKinds(*sheet).contains(u"folderError"_s));
    }

    // In code mode a further page fails; Retry asks for that page again, not the first, and every
    // episode reaches the library once.
    void retryRepeatsTheFailedPage()
    {
        // The test keeps its own reference, so it can read the recorded tokens after the sheet has
        // used the lister.
        auto folder = std::make_shared<TwoPageFolder>();
        MediaGroup group;
        group.name = u"Lantern"_s;
        group.folderPath = u"/Lantern"_s;
        group.id = MediaGroup::idFromPath(group.folderPath);
        group.serverKey = u"hn1"_s;
        ResolverResult result;
        result.groups.append(group);
        // The post code switches the sheet to code mode, where it opens the folder and loads the
        // first page by itself. That is why the test waits for it without having called
        // loadChildren().
        FileSelection sheet(result, u"Lantern"_s, u"LTN"_s, std::nullopt,
                            [folder](MediaGroup, std::optional<QString> token) { return listTwoPageFolder(folder, token); },
                            library());
        QTRY_COMPARE_WITH_TIMEOUT(sheet.loadStatus(group.id), FileSelection::LoadStatus::loaded, 5000);

        // The flag asks for the page after those already loaded, here the one that fails.
        sheet.loadChildren(group.id, true);
        QTRY_COMPARE_WITH_TIMEOUT(sheet.loadStatus(group.id), FileSelection::LoadStatus::error, 5000);
        // A failed further page does not throw away the episodes of the pages before it.
        QCOMPARE(episodeNames(sheet.children(group.id)), (QStringList{u"Lantern.S01E01.mkv"_s, u"Lantern.S01E02.mkv"_s}));

        // Although the flag is false, the sheet goes on with the token of the page that failed.
        // Starting over would record an empty token in third place below.
        sheet.loadChildren(group.id, false); // the error row's Retry
        QTRY_COMPARE_WITH_TIMEOUT(sheet.loadStatus(group.id), FileSelection::LoadStatus::loaded, 5000);
        QCOMPARE(folder->asked, (QList<std::optional<QString>>{std::nullopt, u"page-2"_s, u"page-2"_s}));
        const QStringList all{u"Lantern.S01E01.mkv"_s, u"Lantern.S01E02.mkv"_s, u"Lantern.S01E03.mkv"_s,
                              u"Lantern.S01E04.mkv"_s};
        // The pages list 2 + 3 = 5 files, but E02 is in both, so four remain, in listing order.
        // The total of chosen files counts it once too.
        QCOMPARE(episodeNames(sheet.children(group.id)), all);
        QCOMPARE(sheet.totalSelected(), 4);

        await(sheet.confirmAndWait());
        const QList<MediaGroup> groups = library()->state().tvGroups();
        QCOMPARE(groups.size(), 1);
        QCOMPARE(episodeNames(*groups.first().preloadedEpisodes), all);
    }

    void codeModeOpensEveryFolderWithoutCheckboxes()
    {
        await((*m_profile)->authService()->loginWithFirebase(u"demo@ciravo.test"_s, u"demo-pass-123"_s));
        const PostMeta meta = await((*m_profile)->apiClient()->resolveCode(u"PLN"_s));
        const ResolverResult result = await((*m_profile)->resolverService()->resolvePostMeta(meta));
        QVERIFY(result.files.isEmpty());
        QCOMPARE(result.groups.size(), 2);
        FileSelection sheet(result, u"Paper Lanterns"_s, u"PLN"_s, meta, lister(), library());
        QVERIFY(sheet.codeMode());
        QCOMPARE(sheet.totalSelected(), 0); // folders do not count in code mode
        // The folders are opened and their loading started by the constructor. No event loop has
        // run since then, so both must still be loading.
        for (const MediaGroup &g : result.groups) {
            QVERIFY(sheet.isExpanded(g.id));
            QCOMPARE(sheet.loadStatus(g.id), FileSelection::LoadStatus::loading);
        }
        QVERIFY(!sheet.index(1).data(FileSelection::HasCheckboxRole).toBool());
        // Both folders load at the same time and may finish in either order, so they are awaited
        // together.
        QTRY_VERIFY_WITH_TIMEOUT(sheet.loadStatus(result.groups.at(0).id) == FileSelection::LoadStatus::loaded
                                     && sheet.loadStatus(result.groups.at(1).id) == FileSelection::LoadStatus::loaded,
                                 10000);
        // The episodes of both folders, chosen as they were loaded.
        QCOMPARE(sheet.totalSelected(), 5);
        await(sheet.confirmAndWait());
        const QList<MediaGroup> groups = library()->state().tvGroups();
        // In code mode the whole post becomes one group: two season folders end as a single series
        // that holds all five episodes and remembers the post code.
        QCOMPARE(groups.size(), 1);
        QCOMPARE(groups.first().sourceCode, std::optional(u"PLN"_s));
        QCOMPARE(groups.first().preloadedEpisodes->size(), 5);
        QVERIFY(!groups.first().isMovie);
        QCOMPARE(groups.first().year, std::optional(2020));
    }

    void codeModeTellsFilmsFromSeries_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<bool>("isMovie");
        // Two numbered episodes make a series, while a single file without an episode number makes
        // a film.
        QTest::newRow("two episodes") << QStringList{u"Show.S01E01.mkv"_s, u"Show.S01E02.mkv"_s} << false;
        QTest::newRow("one film") << QStringList{u"Movie.2020.mkv"_s} << true;
    }
    void codeModeTellsFilmsFromSeries()
    {
        QFETCH(QStringList, names);
        QFETCH(bool, isMovie);
        // Built by hand with loose files and no folders, so the sheet has nothing to load and can
        // be confirmed at once.
        ResolverResult result;
        for (const QString &name : names) {
            MediaFile f;
            f.name = name;
            f.path = u"/Movies/"_s + name;
            f.id = MediaGroup::idFromPath(f.path);
            f.serverKey = u"hn1"_s;
            result.files.append(f);
        }
        FileSelection sheet(result, u"Post"_s, u"CODE1"_s, std::nullopt, lister(), library());
        await(sheet.confirmAndWait());
        // A film from a post is also stored as a group, marked by isMovie, and not among the loose
        // film files. The group takes its server key from the files.
        QCOMPARE(library()->state().tvGroups().size(), 1);
        QCOMPARE(library()->state().tvGroups().first().isMovie, isMovie);
        QCOMPARE(library()->state().tvGroups().first().serverKey, u"hn1"_s);
    }

    void nothingChosenKeepsTheSheetOpen()
    {
        auto sheet = folderSheet();
        sheet->deselectAll();
        // The task has to finish even though nothing is chosen, leaving the sheet open and the
        // library unchanged.
        await(sheet->confirmAndWait());
        QVERIFY(sheet->isOpen());
        QVERIFY(library()->state().movieFiles().isEmpty());
    }
};

// Runs with a core application only: the sheet's rows and signals are read directly, so no display
// is needed, but the event loop is.
QTEST_GUILESS_MAIN(FileSelectionTest)
#include "FileSelectionTest.moc"
