/*
 * Turns the state of one group's holder into properties, change signals and list rows for QML.
 * setGroupId swaps the watched holder, and each `published` signal then leads to show(), which
 * compares the previous state with the current one and signals the differences. The getters read
 * the holder's state on each call; only the filtered count, the resume index and the fetching flag
 * are stored here. User actions are passed on to the holder, whose published changes come back
 * through show(). A metadata fetch runs as a coroutine and leaves a search object whose choice is
 * applied to the holder.
 */
#include "features/film_info/FilmInfoView.h"

#include "core/net/ApiExceptions.h"
#include "features/film_info/FilmInfoHolders.h"
#include "features/film_info/FilmInfoNotifier.h"
#include "features/film_info/TmdbMetaSearch.h"
#include "features/home/HomeNotifier.h"

#include <QPointer>

FilmInfoView::FilmInfoView(FilmInfoHolders *holders, HomeNotifier *home, QObject *parent)
    : QObject(parent)
    , m_holders(holders)
    , m_home(home)
    , m_items(new FilmInfoItemsModel(this))
{
    // The resume choice depends on the last opened file as well as on the group's state, so it
    // needs this second trigger.
    if (m_home)
        connect(m_home, &HomeNotifier::lastOpenedFileChanged, this, &FilmInfoView::updateResume);
}

// Each watch() is paired with one unwatch() under the same id. If the holder is already gone,
// m_holder is null and the call is skipped.
FilmInfoView::~FilmInfoView()
{
    if (m_holder && m_holders)
        m_holders->unwatch(m_groupId);
}

void FilmInfoView::setGroupId(const QString &id)
{
    // The same id is a no-op only while its holder lives; if the holder was destroyed, setting the
    // id again watches anew.
    if (id == m_groupId && m_holder)
        return;
    // A copy, taken before unwatch() since the holder may not outlive it. show() needs it below to
    // tell what differs between the two groups.
    const FilmInfoState before = m_holder ? m_holder->state() : FilmInfoState();
    if (m_holder) {
        // Disconnecting first keeps a late publication of the old holder from reaching show()
        // after the switch.
        disconnect(m_holder, nullptr, this, nullptr);
        m_holders->unwatch(m_groupId);
        m_holder = nullptr;
    }
    m_groupId = id;
    if (m_holders && !id.isEmpty()) {
        m_holder = m_holders->watch(id);
        connect(m_holder, &FilmInfoNotifier::published, this, &FilmInfoView::show);
    }
    Q_EMIT groupIdChanged();
    show(before);
    // Sent whatever show() found: it returns early without a holder and stays silent when both
    // groups show the same values.
    Q_EMIT groupChanged();
}

namespace {
// Whether two groups show the same in the hero (the fields the view hands out).
bool sameShownGroup(const std::optional<MediaGroup> &a, const std::optional<MediaGroup> &b)
{
    // Covers `found`, which depends only on whether a group is present.
    if (a.has_value() != b.has_value())
        return false;
    if (!a)
        return true;
    // A group field given a getter in this class must be added here too, or a change of it alone
    // sends no groupChanged.
    return a->name == b->name && a->coverPath == b->coverPath && a->backdropPath == b->backdropPath
        && a->description == b->description && a->publisher == b->publisher && a->info == b->info
        && a->genre == b->genre && a->artist == b->artist && a->year == b->year && a->rating == b->rating
        && a->totalEpisodes == b->totalEpisodes;
}
} // namespace

// Points into the holder, so fetch it anew for each use and don't keep it across a suspension or a
// group change.
const FilmInfoState *FilmInfoView::state() const
{
    return m_holder ? &m_holder->state() : nullptr;
}

void FilmInfoView::show(const FilmInfoState &previous)
{
    const FilmInfoState *now = state();
    if (!now)
        return;
    // Compares buffers, not elements: Qt lists share their data when copied, so a state that kept
    // its episodes has the same pointer. `previous` is still alive, so its address can't have been
    // reused. A new list with equal content counts as changed, which costs just a rebuild.
    const bool episodesChanged = previous.episodes().size() != now->episodes().size()
        || previous.episodes().constData() != now->episodes().constData();
    const bool viewChanged = previous.selectedSeason() != now->selectedSeason()
        || previous.sortOrder() != now->sortOrder();
    // The rows are also rebuilt for new progress or download failures, although neither changes
    // which episodes are listed.
    if (episodesChanged || viewChanged || previous.episodeProgress() != now->episodeProgress()
        || previous.dlAllFailures() != now->dlAllFailures()) {
        // Rows and count are updated before the signals below, so that handlers reading them see
        // the new state.
        m_items->show(*now, m_holder->addresses());
        int filtered = 0;
        // Season headers are rows but not episodes: 10 episodes under 2 headers make 12 rows and a
        // count of 10.
        for (const FilmInfoItemsModel::Row &row : m_items->rows())
            filtered += row.header ? 0 : 1;
        if (filtered != m_filteredCount) {
            m_filteredCount = filtered;
            Q_EMIT filteredCountChanged();
        }
    }
    if (!sameShownGroup(previous.group(), now->group()))
        Q_EMIT groupChanged();
    if (episodesChanged) {
        Q_EMIT episodeCountChanged();
        // Seasons derive from the episodes alone, so they are compared only when the list changed.
        if (previous.seasons() != now->seasons())
            Q_EMIT seasonsChanged();
    }
    if (previous.isLoading() != now->isLoading())
        Q_EMIT isLoadingChanged();
    if (previous.hasMore() != now->hasMore())
        Q_EMIT hasMoreChanged();
    if (previous.errorMessage() != now->errorMessage())
        Q_EMIT errorMessageChanged();
    if (previous.selectedSeason() != now->selectedSeason())
        Q_EMIT selectedSeasonChanged();
    if (previous.sortOrder() != now->sortOrder())
        Q_EMIT sortOrderChanged();
    if (previous.isDownloadingAll() != now->isDownloadingAll() || previous.dlAllDone() != now->dlAllDone()
        || previous.dlAllTotal() != now->dlAllTotal())
        Q_EMIT downloadAllChanged();
    // Episodes and progress both feed the resume choice; updateResume() itself stays silent when
    // the index is the same.
    updateResume();
}

void FilmInfoView::updateResume()
{
    const FilmInfoState *s = state();
    int index = -1;
    if (s) {
        std::optional<MediaFile> lastOpened;
        // Without a HomeNotifier the choice rests on saved progress alone.
        if (m_home)
            lastOpened = m_home->state().lastOpenedFile();
        if (const auto resume = s->resumeEpisodeWithIndex(lastOpened))
            index = resume->index;
    }
    if (index != m_resumeIndex) {
        m_resumeIndex = index;
        Q_EMIT resumeIndexChanged();
    }
}

bool FilmInfoView::found() const
{
    return state() && state()->group().has_value();
}

// Expands to a whole getter body. `expr` may use `g` and is evaluated only when a group is
// present; otherwise the getter returns `fallback`.
#define FILM_INFO_GROUP_VALUE(expr, fallback)                                                      \
    const FilmInfoState *s = state();                                                              \
    if (!s || !s->group())                                                                         \
        return fallback;                                                                           \
    const MediaGroup &g = *s->group();                                                             \
    return expr;

QString FilmInfoView::name() const { FILM_INFO_GROUP_VALUE(g.name, QString()) }
QString FilmInfoView::coverPath() const { FILM_INFO_GROUP_VALUE(g.coverPath.value_or(QString()), QString()) }
QString FilmInfoView::backdropPath() const { FILM_INFO_GROUP_VALUE(g.backdropPath.value_or(QString()), QString()) }
QString FilmInfoView::description() const { FILM_INFO_GROUP_VALUE(g.description.value_or(QString()), QString()) }
QString FilmInfoView::publisher() const { FILM_INFO_GROUP_VALUE(g.publisher.value_or(QString()), QString()) }
QString FilmInfoView::info() const { FILM_INFO_GROUP_VALUE(g.info.value_or(QString()), QString()) }
QStringList FilmInfoView::genres() const { FILM_INFO_GROUP_VALUE(g.genre, QStringList()) }
QString FilmInfoView::cast() const { FILM_INFO_GROUP_VALUE(g.artist.join(QStringLiteral(", ")), QString()) }
int FilmInfoView::year() const { FILM_INFO_GROUP_VALUE(g.year.value_or(0), 0) }
double FilmInfoView::rating() const { FILM_INFO_GROUP_VALUE(g.rating.value_or(-1.0), -1.0) }
int FilmInfoView::totalEpisodes() const { FILM_INFO_GROUP_VALUE(g.totalEpisodes.value_or(0), 0) }

#undef FILM_INFO_GROUP_VALUE

int FilmInfoView::episodeCount() const { return state() ? int(state()->episodes().size()) : 0; }
bool FilmInfoView::isLoading() const { return state() && state()->isLoading(); }
bool FilmInfoView::hasMore() const { return state() && state()->hasMore(); }
QString FilmInfoView::errorMessage() const { return state() ? state()->errorMessage().value_or(QString()) : QString(); }
int FilmInfoView::selectedSeason() const { return state() ? state()->selectedSeason().value_or(0) : 0; }
int FilmInfoView::sortOrder() const { return state() ? int(state()->sortOrder()) : 0; }
bool FilmInfoView::isDownloadingAll() const { return state() && state()->isDownloadingAll(); }
int FilmInfoView::dlAllDone() const { return state() ? state()->dlAllDone() : 0; }
int FilmInfoView::dlAllTotal() const { return state() ? state()->dlAllTotal() : 0; }

QVariantList FilmInfoView::seasons() const
{
    QVariantList list;
    if (state()) {
        for (int season : state()->seasons())
            list.append(season);
    }
    return list;
}

void FilmInfoView::loadMore()
{
    if (m_holder)
        m_holder->loadMore();
}

void FilmInfoView::selectSeason(int season)
{
    // Zero and negative numbers clear the selection; 2 selects season 2.
    if (m_holder)
        m_holder->setSelectedSeason(season > 0 ? std::optional<int>(season) : std::nullopt);
}

void FilmInfoView::setSortOrder(int order)
{
    // The number comes from QML unchecked, so it is bounded before the cast. The test relies on
    // the enum values running from 0 without gaps.
    if (m_holder && order >= 0 && order < int(enumValues<FilmSortOrder>().size()))
        m_holder->setSortOrder(FilmSortOrder(order));
}

void FilmInfoView::downloadAll()
{
    if (m_holder)
        m_holder->downloadAll();
}

int FilmInfoView::watchIndex() const
{
    if (m_resumeIndex >= 0)
        return m_resumeIndex;
    return episodeCount() > 0 ? 0 : -1;
}

// Takes a load-order position, not a row of the list; out of range gives an empty string.
QString FilmInfoView::episodePath(int index) const
{
    if (!state() || index < 0 || index >= state()->episodes().size())
        return {};
    return state()->episodes().at(index).path;
}

QString FilmInfoView::prepareEpisode(int index)
{
    return m_holder ? m_holder->prepareEpisode(index) : QString();
}

void FilmInfoView::refreshAfterPlayback()
{
    if (m_holder)
        m_holder->refreshAfterPlayback();
}

void FilmInfoView::fetchMetadata()
{
    if (m_fetchingMetadata || !m_holder)
        return;
    // The task isn't awaited: it runs at once up to its first suspension, so the flag that blocks
    // a second fetch is already set when this returns.
    runFetch();
}

QCoro::Task<> FilmInfoView::runFetch()
{
    m_fetchingMetadata = true;
    Q_EMIT fetchingMetadataChanged();
    // The view can be destroyed while the lookup is suspended. The guard lives in the coroutine's
    // frame, so it can be tested without touching `this`.
    QPointer<FilmInfoView> self(this);
    QPointer<FilmInfoNotifier> holder(m_holder);
    try {
        const TmdbResult result = co_await holder->lookupTmdb(holder->filenameForTmdbLookup());
        if (!self || !holder)
            co_return;
        // A search from an earlier fetch is replaced; deleteLater() lets a handler of it that is
        // still running finish.
        if (m_search)
            m_search->deleteLater();
        m_search = new TmdbMetaSearch(holder->metaSearchSetup(), result, this);
        // The capture is a guarded pointer to this very search, so the handler reads its choice
        // and not that of a later one.
        connect(m_search, &TmdbMetaSearch::chosen, this, [this, search = m_search] {
            if (search && m_holder && search->chosenAlternative())
                m_holder->applyTmdbMeta(*search->chosenAlternative());
        });
        Q_EMIT metadataFound(m_search);
    } catch (const std::exception &e) {
        if (self)
            Q_EMIT metadataFailed(exceptionText(e));
    }
    if (!self)
        co_return;
    // Reached after success and failure alike, and after the result signal, so handlers of that
    // signal still see fetchingMetadata as true.
    m_fetchingMetadata = false;
    Q_EMIT fetchingMetadataChanged();
}

// Takes effect through the `chosen` signal, which runs the handler connected in runFetch(). Before
// the first fetch there is no search and nothing happens.
void FilmInfoView::applyAlternative(int index)
{
    if (m_search)
        m_search->choose(index);
}

FilmInfoNotifier *FilmInfoView::holder() const
{
    return m_holder;
}
