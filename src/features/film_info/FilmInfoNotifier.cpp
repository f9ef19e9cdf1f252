/*
 * Runs one group's film-info state through coroutines that wait for the network, the library or a
 * download and then publish their results. After construction, state changes go through publish,
 * which swaps in a changed copy and signals the one before it. The coroutines are started and left
 * to run, so they can outlive the holder: those that touch it after a wait keep a QPointer to it
 * and test that before reading a member. Flags such as isLoading and m_downloadAllBusy are set
 * before the first wait, which keeps a second call from starting the same work twice. Metadata
 * from the automatic lookup and from the user's choice meets in applyGroup.
 */
#include "features/film_info/FilmInfoNotifier.h"

#include "core/net/ApiClient.h"
#include "core/net/ApiExceptions.h"
#include "core/services/FileDownloadService.h"
#include "core/services/ResolverService.h"
#include "features/home/HomeNotifier.h"
#include "core/library/FileMarks.h"
#include "features/home/MediaGroupRegistry.h"
#include "features/video_player/VideoPlayerRegistry.h"

#include <QCoroTimer>
#include <QLoggingCategory>
#include <chrono>
#include <stdexcept>

Q_LOGGING_CATEGORY(lcFilmInfo, "ciravo.filminfo")

using namespace std::chrono_literals;

namespace {
// The automatic lookup waits this long, at most, for the first page of a folder group.
constexpr int kFirstPageRounds = 20;
// 20 rounds of 250 ms make 5 seconds in all.
constexpr auto kFirstPageRound = 250ms;
} // namespace

FilmInfoNotifier::FilmInfoNotifier(Dependencies dependencies, QString groupId, QObject *parent)
    : QObject(parent)
    , m_deps(std::move(dependencies))
    , m_groupId(std::move(groupId))
{
    // Without a registered group nothing is loaded, and the lookup below returns at once. The
    // coroutines run up to their first wait inside this constructor, before a caller can connect
    // to published, so a new listener has to read state() first.
    const std::optional<MediaGroup> group = MediaGroupRegistry::get(m_groupId);
    if (group) {
        m_state = m_state.copyWith({.group = *group});
        if (group->preloadedEpisodes) {
            m_state = m_state.copyWith({.episodes = *group->preloadedEpisodes});
            loadProgress();
        } else {
            loadMore();
        }
    }
    autoResolveMetadataIfNeeded();
}

FilmInfoNotifier::~FilmInfoNotifier()
{
    _cancelDownloadAll = true;
}

// The old state is copied before the swap so that listeners can compare it with state(), which is
// already the new one when the signal goes out.
void FilmInfoNotifier::publish(const FilmInfoState::Changes &changes)
{
    const FilmInfoState previous = m_state;
    m_state = m_state.copyWith(changes);
    Q_EMIT published(previous);
}

void FilmInfoNotifier::loadMore()
{
    // While no episode is loaded, hasMore is not asked, so the first page can be requested again
    // after it failed.
    if (!m_state.group() || m_state.isLoading() || (!m_state.episodes().isEmpty() && !m_state.hasMore()))
        return;
    loadPage();
}

QCoro::Task<> FilmInfoNotifier::loadPage()
{
    // Published before the wait, so that loadMore turns away further calls until this page has
    // arrived or failed.
    publish({.isLoading = true, .clearError = true});
    QPointer<FilmInfoNotifier> self(this);
    // A copy, because applyGroup can replace the state's group while the page is on its way.
    const MediaGroup group = *m_state.group();
    try {
        const EpisodesPage page = co_await m_deps.resolver->listEpisodesPage(group, _nextSkipToken);
        if (!self)
            co_return;
        // The token moves on only after success; after a failure the next call asks for the same
        // page again.
        _nextSkipToken = page.nextSkipToken;
        // The page is added to the episodes the state holds now, after the wait. A page without a
        // next token is the last one.
        publish({.episodes = m_state.episodes() + page.episodes, .isLoading = false,
                 .hasMore = page.nextSkipToken.has_value()});
        loadProgress();
    } catch (const std::exception &e) {
        if (!self)
            co_return;
        qCWarning(lcFilmInfo).noquote() << "[FilmInfo] page of" << group.name << "failed:" << e.what();
        publish({.isLoading = false, .errorMessage = exceptionText(e)});
    }
}

QCoro::Task<> FilmInfoNotifier::loadProgress()
{
    if (m_state.episodes().isEmpty() || !m_deps.library)
        co_return;
    QPointer<FilmInfoNotifier> self(this);
    // A snapshot: further pages may be added during the wait, and the answers below are matched
    // against the list that was asked about.
    const QList<MediaFile> episodes = m_state.episodes();
    QStringList names;
    names.reserve(episodes.size());
    for (const MediaFile &file : episodes)
        names.append(file.name);
    QHash<QString, ReadingProgress> byName;
    try {
        byName = co_await FileMarks::progressOf(m_deps.library, names);
    } catch (const std::exception &e) {
        qCWarning(lcFilmInfo).noquote() << "[FilmInfo] reading the episodes' progress failed:" << e.what();
        co_return;
    }
    if (!self)
        co_return;
    // The store answers by file name while the state is keyed by file id, so two episodes with the
    // same name both get that name's progress. Episodes without saved progress get no entry.
    QHash<QString, ReadingProgress> progress;
    for (const MediaFile &file : episodes) {
        const auto found = byName.constFind(file.name);
        if (found != byName.constEnd())
            progress.insert(file.id, *found);
    }
    // Replaces the whole map, so an entry the store no longer has disappears too.
    publish({.episodeProgress = std::move(progress)});
}

void FilmInfoNotifier::setSelectedSeason(std::optional<int> season)
{
    if (season == m_state.selectedSeason())
        return;
    FilmInfoState::Changes changes{.selectedSeason = season};
    // An unset season in the changes means "leave it as it is", so going back to no selection
    // needs its own flag.
    changes.clearSelectedSeason = !season;
    publish(changes);
}

void FilmInfoNotifier::setSortOrder(FilmSortOrder order)
{
    if (order != m_state.sortOrder())
        publish({.sortOrder = order});
}

QString FilmInfoNotifier::filenameForTmdbLookup() const
{
    if (!m_state.episodes().isEmpty())
        return m_state.episodes().first().name;
    const std::optional<MediaGroup> &group = m_state.group();
    if (!group)
        return {};
    if (group->preloadedEpisodes && !group->preloadedEpisodes->isEmpty())
        return group->preloadedEpisodes->first().name;
    return group->name;
}

QCoro::Task<TmdbResult> FilmInfoNotifier::lookupTmdb(QString filename)
{
    // Reads nothing of the holder after the wait, so it needs no QPointer; the same holds for
    // lookupTmdbById.
    co_return co_await m_deps.api->resolveTmdbFilename(std::move(filename));
}

QCoro::Task<std::optional<TmdbResult>> FilmInfoNotifier::lookupTmdbById(int id, QString mediaType)
{
    // Only "not found" becomes an empty answer; other failures go on to the caller.
    try {
        co_return co_await m_deps.api->resolveTmdbById(id, std::move(mediaType));
    } catch (const NotFoundException &) {
        co_return std::nullopt;
    }
}

QCoro::Task<> FilmInfoNotifier::autoResolveMetadataIfNeeded()
{
    const std::optional<MediaGroup> &start = m_state.group();
    // A source code, or a cover path that begins with "http", marks a group that needs no lookup.
    if (!start || start->sourceCode || (start->coverPath && start->coverPath->startsWith(QLatin1String("http"))))
        co_return;
    QPointer<FilmInfoNotifier> self(this);
    try {
        // Preloaded episodes are in the state already. Otherwise the first page is awaited, since
        // an episode's file name is preferred; when none comes in time, the group's name is used.
        if (!start->preloadedEpisodes) {
            for (int round = 0; round < kFirstPageRounds && m_state.episodes().isEmpty(); ++round) {
                co_await QCoro::sleepFor(kFirstPageRound);
                if (!self)
                    co_return;
            }
        }
        const QString filename = filenameForTmdbLookup();
        if (filename.isEmpty())
            co_return;
        const TmdbResult result = co_await lookupTmdb(filename);
        // An empty title counts as no match, and the group then stays untouched.
        if (!self || result.title.isEmpty() || !m_state.group())
            co_return;
        MediaGroup::Changes changes;
        changes.name = result.title;
        if (result.overview)
            changes.description = *result.overview;
        changes.artist = result.cast;
        if (const auto poster = result.posterUrl(m_deps.imageServiceBase))
            changes.coverPath = *poster;
        if (const auto backdrop = result.backdropUrl(m_deps.imageServiceBase))
            changes.backdropPath = *backdrop;
        // Built on the group as it is now, not as it was before the waits, so fields the lookup
        // does not set keep their latest values.
        applyGroup(m_state.group()->copyWith(changes));
    } catch (const std::exception &e) {
        if (self)
            qCInfo(lcFilmInfo).noquote() << "[FilmInfo] no automatic metadata:" << e.what();
    }
}

namespace {
// The sheet's lookups hold the holder weakly: the coroutines take it by value, not from a closure.
QCoro::Task<std::optional<TmdbResult>> lookupByIdOf(QPointer<FilmInfoNotifier> holder, int id, QString type)
{
    // The search can outlast the holder; the exception then reaches whoever awaits the lookup.
    if (!holder)
        throw std::runtime_error("the film-info holder is gone");
    co_return co_await holder->lookupTmdbById(id, std::move(type));
}

QCoro::Task<TmdbResult> lookupByNameOf(QPointer<FilmInfoNotifier> holder, QString text)
{
    if (!holder)
        throw std::runtime_error("the film-info holder is gone");
    co_return co_await holder->lookupTmdb(std::move(text));
}
} // namespace

TmdbMetaSearch::Setup FilmInfoNotifier::metaSearchSetup()
{
    QPointer<FilmInfoNotifier> self(this);
    TmdbMetaSearch::Setup setup;
    // The closures capture only the weak pointer and pass it on by value, so the coroutine's frame
    // has its own copy even if the closure is destroyed during the wait.
    setup.idLookup = [self](int id, QString type) { return lookupByIdOf(self, id, std::move(type)); };
    setup.nameSearch = [self](QString text) { return lookupByNameOf(self, std::move(text)); };
    setup.imageServiceBase = m_deps.imageServiceBase;
    setup.webHost = m_deps.metadataWebHost;
    setup.webUrl = m_deps.metadataWebUrl;
    return setup;
}

void FilmInfoNotifier::applyTmdbMeta(const TmdbAlternative &alt)
{
    if (!m_state.group())
        return;
    const MediaGroup &old = *m_state.group();
    MediaGroup::Changes changes;
    // An empty title, no genres or a missing optional value leaves the group's old value in place.
    // The cast is the exception: it is taken over even when empty.
    if (!alt.title.isEmpty())
        changes.name = alt.title;
    if (alt.overview)
        changes.description = *alt.overview;
    changes.artist = alt.cast;
    if (!alt.genres.isEmpty())
        changes.genre = alt.genres;
    if (const auto poster = alt.posterUrl(m_deps.imageServiceBase))
        changes.coverPath = *poster;
    if (const auto backdrop = alt.backdropUrl(m_deps.imageServiceBase))
        changes.backdropPath = *backdrop;
    // The year comes as text: "1999" becomes 1999, while "1999-05" does not parse as a number and
    // keeps the old year.
    if (alt.year) {
        bool ok = false;
        const int year = alt.year->toInt(&ok);
        if (ok)
            changes.year = year;
    }
    if (alt.voteAverage)
        changes.rating = *alt.voteAverage;
    applyGroup(old.copyWith(changes));
}

void FilmInfoNotifier::applyGroup(const MediaGroup &group)
{
    // Home is told first, if there is one; the state then takes the group that the registry hands
    // back.
    if (m_deps.home)
        m_deps.home->applyTmdbMeta(group);
    publish({.group = MediaGroupRegistry::registerGroup(group)});
}

QCoro::Task<> FilmInfoNotifier::downloadAll()
{
    // A call during a run only raises the flag. The run reads it after all copies have been looked
    // up and again before each file, so a transfer under way is not interrupted.
    if (m_downloadAllBusy) {
        _cancelDownloadAll = true;
        co_return;
    }
    if (!m_deps.offline.localPath || !m_deps.offline.download)
        co_return;
    QPointer<FilmInfoNotifier> self(this);
    // Busy already while the copies are looked up, so that a second tap meanwhile stops the run.
    m_downloadAllBusy = true;
    _cancelDownloadAll = false;
    QList<MediaFile> files;
    for (const MediaFile &file : m_state.filteredEpisodes()) {
        if (!file.canDownload(m_deps.addresses))
            continue;
        std::optional<QString> copy;
        try {
            // If this throws, copy stays empty and the file is queued as though it had no copy.
            copy = co_await m_deps.offline.localPath(file.id);
        } catch (const std::exception &e) {
            qCInfo(lcFilmInfo).noquote() << "[FilmInfo] copy of" << file.id << "unknown:" << e.what();
        }
        if (!self)
            co_return;
        if (!copy)
            files.append(file);
    }
    // The run has not been published yet, so clearing the busy flag is all there is to undo.
    if (files.isEmpty() || _cancelDownloadAll) {
        m_downloadAllBusy = false;
        co_return;
    }
    // The total counts only the files queued above, not those that have a copy or cannot be
    // downloaded. Failures of an earlier run are cleared here.
    publish({.isDownloadingAll = true, .dlAllDone = 0, .dlAllTotal = int(files.size()),
             .dlAllFailures = QHash<QString, QString>()});
    int done = 0;
    for (const MediaFile &file : std::as_const(files)) {
        if (_cancelDownloadAll)
            break;
        try {
            co_await m_deps.offline.download(file);
            if (!self)
                co_return;
            // With 5 files of which one fails, the count ends at 4 of 5.
            publish({.dlAllDone = ++done});
        } catch (...) {
            // The holder may have gone during a transfer that failed, so it is tested here as
            // well, before the state is read.
            if (!self)
                co_return;
            // Skipped, not counted; the row says why (a stopped transfer has nothing to say).
            if (const std::optional<QString> text = FileDownloadService::failureText(std::current_exception())) {
                qCInfo(lcFilmInfo).noquote() << "[FilmInfo] download of" << file.id << "skipped:" << *text;
                // Works on a copy of the map, because the state changes only through publish.
                QHash<QString, QString> failures = m_state.dlAllFailures();
                failures.insert(file.id, *text);
                publish({.dlAllFailures = std::move(failures)});
            }
        }
    }
    // Cleared before publishing, so a listener that calls downloadAll from the signal starts a new
    // run instead of asking this one to stop.
    m_downloadAllBusy = false;
    publish({.isDownloadingAll = false});
}

QString FilmInfoNotifier::prepareEpisode(int index)
{
    // The index counts in load order, not in the filtered or sorted order on screen. Outside the
    // list nothing is registered or recorded.
    if (index < 0 || index >= m_state.episodes().size())
        return {};
    const MediaFile &file = m_state.episodes().at(index);
    if (m_deps.players) {
        m_deps.players->registerPlaylist(m_state.episodes(), index);
        m_deps.players->registerFile(file);
    }
    if (m_deps.home)
        m_deps.home->recordFileOpened(file);
    return file.id;
}

void FilmInfoNotifier::refreshAfterPlayback()
{
    if (m_deps.home)
        m_deps.home->refreshLastProgress();
    // Left to run by itself; the new progress arrives later through published.
    loadProgress();
}
