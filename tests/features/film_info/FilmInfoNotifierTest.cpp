// The film-info state holder against the development back end: episodes page by page with their
// progress, the automatic and the chosen metadata, download-all with its stop, the hand-over to the
// player in load order, and one holder per group for as long as a screen shows it.

#include "app/AppContainer.h"
#include "core/services/ResolverService.h"
#include "core/storage/PreferencesStore.h"
#include "features/film_info/FilmInfoHolders.h"
#include "features/film_info/FilmInfoItemsModel.h"
#include "features/film_info/FilmInfoNotifier.h"
#include "features/film_info/FilmInfoView.h"
#include "features/film_info/TmdbMetaSearch.h"
#include "features/home/HomeNotifier.h"
#include "features/home/MediaGroupRegistry.h"
#include "features/video_player/VideoPlayerRegistry.h"
#include "support/StoredRows.h"
#include "support/DevServer.h"
#include "support/LibraryFixtures.h"
#include "support/TestAwait.h"
#include "support/TestSupport.h"

#include <QCoroSignal>
#include <QSignalSpy>
#include <QTest>

using namespace LibraryFixtures;

namespace {

const QString kLongRoad = "/Series/Long.Road.Home.S02.720p"; // 26 episodes in two pages on "hn1"

MediaGroup indexGroup(const QString &folderPath, const QString &serverKey)
{
    MediaGroup g;
    g.folderPath = folderPath;
    g.id = MediaGroup::idFromPath(folderPath);
    g.name = folderPath.section('/', -1);
    g.serverKey = serverKey;
    g.addedAt = QDateTime::currentDateTime();
    return g;
}

// A group of local files, as an import makes it.
MediaGroup localGroup(const QString &name, const QStringList &fileNames)
{
    MediaGroup g;
    g.folderPath = QStringLiteral("local:") + name;
    g.id = MediaGroup::idFromPath(g.folderPath);
    g.name = name;
    QList<MediaFile> files;
    for (const QString &f : fileNames)
        files << film(f, 0, QStringLiteral("/home/user/Videos/") + f);
    g.preloadedEpisodes = files;
    return g;
}

bool waitUntil(const std::function<bool()> &done, int ms = 10000)
{
    return QTest::qWaitFor(done, ms);
}

// Offline copies the test steers: each download waits until the test releases it, and may fail.
struct ScriptedCopies : QObject {
    Q_OBJECT
public:
    QStringList existing;  // ids that already have a copy
    QStringList failing;   // ids whose download fails
    QStringList started;   // ids in the order their downloads began
    bool holdEach = false; // each download waits for release()

    FilmInfoNotifier::OfflineCopies copies()
    {
        return {.localPath = [this](QString id) { return localPath(id); },
                .download = [this](MediaFile f) { return download(f); }};
    }
    void release() { Q_EMIT released(); }

Q_SIGNALS:
    void released();

private:
    QCoro::Task<std::optional<QString>> localPath(QString id)
    {
        if (existing.contains(id))
            co_return QStringLiteral("/copies/") + id;
        co_return std::nullopt;
    }
    QCoro::Task<> download(MediaFile file)
    {
        started << file.id;
        if (holdEach)
            co_await qCoro(this, &ScriptedCopies::released);
        if (failing.contains(file.id))
            throw std::runtime_error("the server went away");
    }
};

} // namespace

class FilmInfoNotifierTest : public QObject {
    Q_OBJECT

    DevServerProcess m_server;
    std::unique_ptr<TestContainer> m_container;

    std::unique_ptr<FilmInfoNotifier> make(const MediaGroup &group, FilmInfoNotifier::OfflineCopies copies = {})
    {
        MediaGroupRegistry::registerGroup(group);
        FilmInfoNotifier::Dependencies deps = (*m_container)->filmInfoDependencies();
        deps.offline = std::move(copies);
        return std::make_unique<FilmInfoNotifier>(deps, group.id);
    }
    int metadataRequests() { return int(m_server.requests("/backend/tmdb").size()); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
    }
    void init()
    {
        m_container = std::make_unique<TestContainer>(m_server.settings());
        TestAwait::await((*m_container)->home()->initInBackground());
        m_server.clearFaults();
        m_server.clearRequests();
    }
    void cleanup() { m_container.reset(); }

    // A folder group loads its first page, then the next one on request, each with its progress.
    void pagesLoadWithTheirProgress()
    {
        const MediaGroup group = indexGroup(kLongRoad, "hn1");
        auto holder = make(group);
        QVERIFY(holder->state().isLoading());
        QVERIFY(waitUntil([&] { return !holder->state().isLoading(); }));
        QCOMPARE(holder->state().episodes().size(), 20);
        QVERIFY(holder->state().hasMore());

        // Progress saved for the first two episodes of the next page, one of them unreadable.
        ResolverService *resolver = (*m_container)->resolverService();
        const EpisodesPage first = TestAwait::await(resolver->listEpisodesPage(group));
        const EpisodesPage second = TestAwait::await(resolver->listEpisodesPage(group, first.nextSkipToken));
        const MediaFile twentyFirst = second.episodes.at(0);
        ReadingProgress saved;
        saved.current = 300;
        saved.total = 1200;
        saved.label = "05:00 / 20:00";
        saved.isTimeBased = true;
        StoredRows((*m_container)->library()).setProgressText(twentyFirst.name, saved.toJsonString());
        StoredRows((*m_container)->library()).setProgressText(second.episodes.at(1).name, QStringLiteral("{not json"));
        QVERIFY(holder->state().episodeProgress().isEmpty());

        holder->loadMore();
        QVERIFY(waitUntil([&] { return holder->state().episodes().size() == 26 && !holder->state().isLoading(); }));
        QVERIFY(!holder->state().hasMore());
        QTRY_COMPARE(holder->state().episodeProgress().value(twentyFirst.id).current, 300);
        QCOMPARE(holder->state().episodeProgress().size(), 1);

        // Nothing more to load: no request.
        const int before = int(m_server.requests("/index/hn1").size());
        holder->loadMore();
        QVERIFY(!holder->state().isLoading());
        QCOMPARE(int(m_server.requests("/index/hn1").size()), before);
    }

    // A failed page keeps the episodes loaded and tells why; a retry goes on from the same token.
    void failedPageKeepsWhatWasLoaded()
    {
        auto holder = make(indexGroup(kLongRoad, "hn1"));
        QVERIFY(waitUntil([&] { return holder->state().episodes().size() == 20; }));
        m_server.addFault({{"path", "/index/hn1"}, {"status", 500}, {"times", 1}});
        holder->loadMore();
        QVERIFY(waitUntil([&] { return !holder->state().isLoading(); }));
        QVERIFY(holder->state().errorMessage().has_value());
        QVERIFY(!holder->state().errorMessage()->isEmpty());
        QCOMPARE(holder->state().episodes().size(), 20);

        holder->loadMore();
        QVERIFY(waitUntil([&] { return holder->state().episodes().size() == 26; }));
        QVERIFY(!holder->state().errorMessage());
    }

    // The automatic lookup fills groups made from files; groups from codes and groups with a cover
    // from the network are left as they are, without asking.
    void automaticMetadataOnlyWithoutCode_data()
    {
        QTest::addColumn<QString>("sourceCode");
        QTest::addColumn<QString>("cover");
        QTest::addColumn<bool>("looksUp");
        QTest::newRow("local files, no cover") << QString() << QString() << true;
        QTest::newRow("local files, local cover") << QString() << QString("/home/user/cover.jpg") << true;
        QTest::newRow("from a code") << QString("QH2024") << QString() << false;
        QTest::newRow("cover from the network") << QString() << QString("https://img.example/a.jpg") << false;
    }
    void automaticMetadataOnlyWithoutCode()
    {
        QFETCH(QString, sourceCode);
        QFETCH(QString, cover);
        QFETCH(bool, looksUp);
        MediaGroup group = localGroup("harbor-import", {"The.Quiet.Harbor.S01E01.mkv", "The.Quiet.Harbor.S01E02.mkv"});
        if (!sourceCode.isEmpty())
            group.sourceCode = sourceCode;
        if (!cover.isEmpty())
            group.coverPath = cover;
        (*m_container)->home()->addGroups({group});
        auto holder = make(group);
        QCOMPARE(holder->state().episodes().size(), 2); // the group's own, at once
        if (!looksUp) {
            QTest::qWait(300);
            QCOMPARE(metadataRequests(), 0);
            QCOMPARE(holder->state().group()->name, group.name);
            return;
        }
        QVERIFY(waitUntil([&] { return holder->state().group()->name != group.name; }));
        const MediaGroup now = *holder->state().group();
        QCOMPARE(now.name, QStringLiteral("Bến Cảng Lặng Im")); // the Vietnamese title
        QVERIFY(now.coverPath->startsWith(m_server.baseUrl()));
        QVERIFY(now.backdropPath->startsWith(m_server.baseUrl()));
        QCOMPARE(now.artist, (QStringList{"Mara Lind", "Teo Varga", "Ilse Brandt"}));
        QVERIFY(now.description->contains(QStringLiteral("thị trấn cảng")));
        QVERIFY(now.genre.isEmpty()); // genres, year and rating are not taken automatically
        QCOMPARE(now.year, std::nullopt);
        // The library and the registry have it too.
        QCOMPARE(MediaGroupRegistry::get(group.id)->name, now.name);
        const auto stored = std::find_if((*m_container)->home()->state().tvGroups().cbegin(),
                                         (*m_container)->home()->state().tvGroups().cend(),
                                         [&](const MediaGroup &g) { return g.id == group.id; });
        QCOMPARE(stored->name, now.name);
    }

    // A failed automatic lookup changes nothing and says nothing.
    void automaticMetadataFailureIsSilent()
    {
        m_server.addFault({{"path", "/backend/tmdb"}, {"status", 500}});
        const MediaGroup group = localGroup("Unknown thing", {"Zzq.Nothing.S01E01.mkv"});
        auto holder = make(group);
        QVERIFY(waitUntil([&] { return metadataRequests() > 0; }));
        QTest::qWait(100);
        QCOMPARE(holder->state().group()->name, group.name);
        QVERIFY(!holder->state().errorMessage());
    }

    void chosenMetadata_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("year");
        QTest::addColumn<QStringList>("genres");
        QTest::addColumn<QString>("expectedName");
        QTest::addColumn<std::optional<int>>("expectedYear");
        QTest::addColumn<QStringList>("expectedGenres");
        QTest::newRow("everything") << "Northern Lights" << "2019" << QStringList{"Drama"} << "Northern Lights"
                                    << std::optional<int>(2019) << QStringList{"Drama"};
        QTest::newRow("empty title and no genres keep the old ones")
            << "" << "2019" << QStringList{} << "My Show" << std::optional<int>(2019) << QStringList{"Old"};
        QTest::newRow("a year that is no number keeps the old year")
            << "X" << "20x9" << QStringList{"Drama"} << "X" << std::optional<int>(2001) << QStringList{"Drama"};
    }
    void chosenMetadata()
    {
        QFETCH(QString, title);
        QFETCH(QString, year);
        QFETCH(QStringList, genres);
        QFETCH(QString, expectedName);
        QFETCH(std::optional<int>, expectedYear);
        QFETCH(QStringList, expectedGenres);
        MediaGroup group = localGroup("My Show", {"a.mkv"});
        group.sourceCode = "CODE1"; // no automatic lookup in the way
        group.genre = {"Old"};
        group.year = 2001;
        group.artist = {"Someone"};
        auto holder = make(group);
        TmdbAlternative alt;
        alt.title = title;
        alt.year = year;
        alt.genres = genres;
        alt.posterPath = "/p.jpg";
        alt.voteAverage = 7.5;
        holder->applyTmdbMeta(alt);
        const MediaGroup now = *holder->state().group();
        QCOMPARE(now.name, expectedName);
        QCOMPARE(now.year, expectedYear);
        QCOMPARE(now.genre, expectedGenres);
        QVERIFY(now.artist.isEmpty()); // the cast is taken even when empty
        QCOMPARE(now.rating, std::optional<double>(7.5));
        QCOMPARE(*now.coverPath, m_server.settings().imageServiceBaseUrl + "/w780/p.jpg");
        QCOMPARE(now.backdropPath, std::nullopt);
    }

    // Download-all: the filtered episodes that can be downloaded and have no copy; a failure is
    // skipped and not counted; a second call stops the run after the file in transfer.
    void downloadAllCountsSuccessesAndStops_data()
    {
        QTest::addColumn<int>("stopAfterStarts"); // 0: never
        QTest::addColumn<QStringList>("failing");
        QTest::addColumn<int>("expectedStarts");
        QTest::addColumn<int>("expectedDone");
        QTest::newRow("all four") << 0 << QStringList{} << 4 << 4;
        QTest::newRow("one fails") << 0 << QStringList{"E02"} << 4 << 3;
        QTest::newRow("stop during the first") << 1 << QStringList{} << 1 << 1;
        QTest::newRow("stop during the third, which fails") << 3 << QStringList{"E03"} << 3 << 2;
    }
    void downloadAllCountsSuccessesAndStops()
    {
        QFETCH(int, stopAfterStarts);
        QFETCH(QStringList, failing);
        QFETCH(int, expectedStarts);
        QFETCH(int, expectedDone);
        // Five episodes on a back-end server; E05 already has a copy; a local file cannot be downloaded.
        MediaGroup group = localGroup("Downloads", {});
        QList<MediaFile> files;
        for (int e = 1; e <= 5; ++e)
            files << film(QString("Show.S01E0%1.mkv").arg(e), e);
        files << film("Home.Video.S01E06.mkv", 6, "/home/user/Videos/Home.Video.S01E06.mkv");
        files.last().serverKey.reset();
        group.preloadedEpisodes = files;
        group.sourceCode = "CODE2";
        ScriptedCopies copies;
        copies.existing = {files[4].id};
        for (const QString &f : failing)
            copies.failing << files[f.right(1).toInt() - 1].id;
        copies.holdEach = true;
        auto holder = make(group, copies.copies());

        holder->downloadAll();
        QVERIFY(waitUntil([&] { return holder->state().isDownloadingAll(); }));
        QCOMPARE(holder->state().dlAllTotal(), 4);
        QCOMPARE(holder->state().dlAllDone(), 0);
        while (holder->state().isDownloadingAll()) {
            const int starts = int(copies.started.size());
            if (starts == stopAfterStarts)
                holder->downloadAll(); // the stop
            copies.release();
            QVERIFY(waitUntil([&] { return copies.started.size() > starts || !holder->state().isDownloadingAll(); }));
        }
        QCOMPARE(int(copies.started.size()), expectedStarts);
        QCOMPARE(holder->state().dlAllDone(), expectedDone);
        QCOMPARE(copies.started.first(), files[0].id);
        QVERIFY(!copies.started.contains(files[4].id));

        // Each failed episode keeps why, and its row shows it; the others show nothing of the kind.
        QStringList failedIds = holder->state().dlAllFailures().keys();
        failedIds.sort();
        QStringList expectedFailed = copies.failing;
        expectedFailed.sort();
        QCOMPARE(failedIds, expectedFailed);
        for (const FilmInfoItemsModel::Row &row : FilmInfoItemsModel::rowsOf(holder->state(), holder->addresses())) {
            if (copies.failing.contains(row.fileId))
                QCOMPARE(row.failure, QStringLiteral("Tải thất bại: the server went away"));
            else
                QVERIFY2(row.failure.isEmpty(), qPrintable(row.fileId));
        }

        // A new run after the stop starts again, with no failure of the last run left.
        copies.holdEach = false;
        copies.failing.clear();
        copies.started.clear();
        holder->downloadAll();
        QVERIFY(waitUntil([&] { return !holder->state().isDownloadingAll() && !copies.started.isEmpty(); }));
        QVERIFY(holder->state().dlAllFailures().isEmpty());
    }

    // The season filter and the order decide what download-all takes, in that order.
    void downloadAllFollowsFilterAndOrder()
    {
        MediaGroup group = localGroup("Seasons", {});
        group.preloadedEpisodes = QList<MediaFile>{film("A.S01E01.mkv", 1), film("A.S02E01.mkv", 2), film("A.S02E02.mkv", 3)};
        group.sourceCode = "CODE3";
        ScriptedCopies copies;
        auto holder = make(group, copies.copies());
        holder->setSelectedSeason(2);
        holder->setSortOrder(FilmSortOrder::nameZA);
        TestAwait::await(holder->downloadAll());
        QCOMPARE(copies.started, (QStringList{(*group.preloadedEpisodes)[2].id, (*group.preloadedEpisodes)[1].id}));
        QCOMPARE(holder->state().dlAllDone(), 2);
        QVERIFY(!holder->state().isDownloadingAll());

        // Nothing left to download: nothing runs.
        copies.existing = copies.started;
        copies.started.clear();
        QSignalSpy published(holder.get(), &FilmInfoNotifier::published);
        TestAwait::await(holder->downloadAll());
        QVERIFY(copies.started.isEmpty());
        QCOMPARE(published.size(), 0);
    }

    // Whatever order the list shows, the player gets the whole list in load order, so the next
    // episode is the one after it in the group.
    void playingHandsOverTheLoadOrder()
    {
        MediaGroup group = localGroup("Order", {"B.S01E01.mkv", "C.S01E02.mkv", "A.S01E03.mkv"});
        group.sourceCode = "CODE4";
        auto holder = make(group);
        holder->setSortOrder(FilmSortOrder::nameZA);
        const auto &top = std::get<FilmInfoEpisodeItem>(holder->state().listItems().first());
        QCOMPARE(top.file.name, QStringLiteral("C.S01E02.mkv"));
        const QString id = holder->prepareEpisode(top.index);
        QCOMPARE(id, top.file.id);
        VideoPlayerRegistry *players = (*m_container)->filmInfoDependencies().players;
        QCOMPARE(players->playlist().size(), 3);
        QCOMPARE(players->playlist().at(0).name, QStringLiteral("B.S01E01.mkv"));
        QCOMPARE(players->currentIndex(), 1);
        QCOMPARE(players->nextFile()->name, QStringLiteral("A.S01E03.mkv"));
        QVERIFY(players->contains(id));
        QCOMPARE((*m_container)->home()->state().lastOpenedFile()->id, id);
        QCOMPARE(holder->prepareEpisode(3), QString());
    }

    // One holder per group while screens show it; a new one (loading again) after the last goes.
    void oneHolderPerWatchedGroup()
    {
        MediaGroup group = localGroup("Held", {"H.S01E01.mkv"});
        group.sourceCode = "CODE5";
        MediaGroupRegistry::registerGroup(group);
        FilmInfoHolders *holders = (*m_container)->filmInfoHolders();
        QPointer<FilmInfoNotifier> first = holders->watch(group.id);
        QCOMPARE(holders->watch(group.id), first.data());
        QCOMPARE(holders->watchers(group.id), 2);
        holders->unwatch(group.id);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(first);
        holders->unwatch(group.id);
        QCOMPARE(holders->find(group.id), nullptr);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!first);
        FilmInfoNotifier *again = holders->watch(group.id);
        QVERIFY(again);
        QCOMPARE(again->state().episodes().size(), 1);
        holders->unwatch(group.id);
    }

    // The metadata button: the best match of the episodes' name and its alternatives go to the
    // sheet; a title page address there picks that title and the group takes it.
    void metadataFetchedAndPickedByAddress()
    {
        MediaGroup group = localGroup("Picked", {"Northern.Lights.S01E01.mkv"});
        group.sourceCode = "CODE6";
        MediaGroupRegistry::registerGroup(group);
        FilmInfoView view((*m_container)->filmInfoHolders(), (*m_container)->home());
        view.setGroupId(group.id);
        QSignalSpy found(&view, &FilmInfoView::metadataFound);
        view.fetchMetadata();
        QVERIFY(view.fetchingMetadata());
        view.fetchMetadata(); // ignored while one runs
        QVERIFY(found.wait(10000));
        QCOMPARE(m_server.requests("/backend/tmdb/resolve-filename").size(), 1);
        QVERIFY(!view.fetchingMetadata());
        auto *search = found.first().first().value<TmdbMetaSearch *>();
        QVERIFY(search);
        QCOMPARE(search->alternatives().first().title, QStringLiteral("Northern Lights"));
        search->search("https://www.themoviedb.org/tv/90003");
        QVERIFY(QTest::qWaitFor([&] { return view.name() == QStringLiteral("Long Road Home"); }, 10000));
        QCOMPARE(MediaGroupRegistry::get(group.id)->name, QStringLiteral("Long Road Home"));

        // A name that matches nothing: the failure's text for the red snack bar, no sheet.
        QSignalSpy failed(&view, &FilmInfoView::metadataFailed);
        MediaGroupRegistry::registerGroup(localGroup("Nothing", {"Zzq.Qqz.mkv"}));
        view.setGroupId(localGroup("Nothing", {"Zzq.Qqz.mkv"}).id);
        view.fetchMetadata();
        QVERIFY(failed.wait(10000));
        QVERIFY(!failed.first().first().toString().isEmpty());
    }

    // A group id nobody registered: no group, nothing loads, nothing is looked up.
    void unknownGroup()
    {
        FilmInfoNotifier::Dependencies deps = (*m_container)->filmInfoDependencies();
        FilmInfoNotifier holder(deps, QStringLiteral("0000000000000000000000000000000000000000"));
        QVERIFY(!holder.state().group());
        holder.loadMore();
        QVERIFY(!holder.state().isLoading());
        QTest::qWait(50);
        QCOMPARE(metadataRequests(), 0);
    }
};

QTEST_GUILESS_MAIN(FilmInfoNotifierTest)
#include "FilmInfoNotifierTest.moc"
