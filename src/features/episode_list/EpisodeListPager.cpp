/*
 * Holds one group's episodes as list rows. Setting the group id swaps the whole list: episodes the
 * group already carries are shown at once, otherwise runLoad() fetches a page and appends it,
 * keeping the skip token for the next call. An answer for a group that has since been replaced is
 * dropped. prepareEpisode() then hands the list and the chosen row to the player registry.
 */
#include "features/episode_list/EpisodeListPager.h"

#include "core/net/ApiExceptions.h"
#include "core/utils/FormatBytes.h"
#include "features/film_info/EpisodeLabels.h"
#include "features/home/HomeNotifier.h"
#include "features/home/MediaGroupRegistry.h"
#include "features/video_player/VideoPlayerRegistry.h"

EpisodeListPager::EpisodeListPager(Dependencies dependencies, QObject *parent)
    : QAbstractListModel(parent)
    , m_deps(std::move(dependencies))
{
}

int EpisodeListPager::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_episodes.size());
}

QHash<int, QByteArray> EpisodeListPager::roleNames() const
{
    return {{FileIdRole, "fileId"}, {NumberRole, "number"}, {TitleRole, "title"},
            {SizeRole, "size"},     {FormatRole, "format"}, {PathRole, "path"},
            {FileJsonRole, "fileJson"}};
}

QVariant EpisodeListPager::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_episodes.size())
        return {};
    const MediaFile &file = m_episodes.at(index.row());
    switch (role) {
    case FileIdRole:
        return file.id;
    case NumberRole:
        // Numbered by position in the list, from 1: row 0 is episode 1.
        return index.row() + 1;
    case TitleRole:
        return file.displayName();
    case SizeRole:
        // A size of zero or less gives an empty text instead of "0".
        return file.size > 0 ? formatBytes(file.size) : QString();
    case FormatRole:
        return EpisodeLabels::formatLabel(file.format);
    case PathRole:
        return file.path;
    case FileJsonRole:
        return file.toJsonString();
    default:
        return {};
    }
}

void EpisodeListPager::setGroupId(const QString &id)
{
    // Setting the same id again neither clears the list nor reads it anew.
    if (id == m_groupId)
        return;
    m_groupId = id;
    m_group = MediaGroupRegistry::get(id);
    beginResetModel(); // a different group: nothing of the old list stays
    m_episodes.clear();
    m_nextSkipToken.reset();
    m_hasMore = false;
    if (m_group && m_group->preloadedEpisodes)
        m_episodes = *m_group->preloadedEpisodes;
    endResetModel();
    // Sent after endResetModel(), so a listener reading the count or the rows finds the new list
    // in place.
    Q_EMIT groupChanged();
    Q_EMIT countChanged();
    Q_EMIT hasMoreChanged();
    // Preloaded episodes are the full list, even when there are none, so only a group without them
    // asks for a page.
    if (m_group && !m_group->preloadedEpisodes)
        loadPage();
}

void EpisodeListPager::loadPage()
{
    if (!m_group || m_loading || !m_deps.listPage)
        return;
    runLoad();
}

void EpisodeListPager::setLoading(bool loading)
{
    if (loading != m_loading) {
        m_loading = loading;
        Q_EMIT isLoadingChanged();
    }
}

void EpisodeListPager::setError(const QString &error)
{
    if (error != m_error) {
        m_error = error;
        Q_EMIT errorChanged();
    }
}

QCoro::Task<> EpisodeListPager::runLoad()
{
    // Set before the wait; loadPage() refuses further calls while it is on, so two runs cannot
    // append the same page.
    setLoading(true);
    setError({});
    QPointer<EpisodeListPager> self(this);
    // Copies, because m_group and m_groupId can change during the wait; the copied id is what
    // shows afterwards that the group was replaced.
    const MediaGroup group = *m_group;
    const QString groupId = m_groupId;
    try {
        const EpisodesPage page = co_await m_deps.listPage(group, m_nextSkipToken);
        if (!self || groupId != m_groupId)
            co_return;
        if (!page.episodes.isEmpty()) {
            // The last row is inclusive: 50 episodes plus a page of 20 announces rows 50 to 69. An
            // empty page is skipped above, since its last row would lie before its first.
            beginInsertRows({}, int(m_episodes.size()), int(m_episodes.size() + page.episodes.size() - 1));
            m_episodes += page.episodes;
            endInsertRows();
            Q_EMIT countChanged();
        }
        // Reached only on success; after a failure the old token stays, and the next loadPage()
        // asks for the same page.
        m_nextSkipToken = page.nextSkipToken;
        if (m_hasMore != page.nextSkipToken.has_value()) {
            m_hasMore = page.nextSkipToken.has_value();
            Q_EMIT hasMoreChanged();
        }
    } catch (const std::exception &e) {
        // The failure may also arrive after the pager is gone or shows another group, whose error
        // text it must not overwrite.
        if (!self || groupId != m_groupId)
            co_return;
        const QString prefix = m_deps.loadFailedText ? m_deps.loadFailedText() : QString();
        setError(prefix + QStringLiteral(": ") + exceptionText(e));
    }
    setLoading(false);
}

QString EpisodeListPager::episodePath(int row) const
{
    return row >= 0 && row < m_episodes.size() ? m_episodes.at(row).path : QString();
}

QString EpisodeListPager::prepareEpisode(int row)
{
    // A row outside the list registers nothing and answers an empty id.
    if (row < 0 || row >= m_episodes.size())
        return {};
    const MediaFile &file = m_episodes.at(row);
    if (m_deps.players) {
        m_deps.players->registerPlaylist(m_episodes, row);
        m_deps.players->registerFile(file);
    }
    if (m_deps.home)
        m_deps.home->recordFileOpened(file);
    return file.id;
}
