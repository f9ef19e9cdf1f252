/*
 * Keeps the film-info state as a value and derives the season list, episode rows and resume choice
 * from it. copyWith makes a changed copy; when it brings episodes, the copy also gets an empty
 * parse slot, linked to the old slot if the new list begins with the old one. The first derived
 * call that needs names or dates goes through index(), which fills the slot by parsing what it
 * can't take over. States that keep the same episodes share one slot, so the work done for one
 * serves the others. Positions are load-order positions in m_episodes, not rows of a filtered
 * list.
 */
#include "features/film_info/FilmInfoState.h"

#include <algorithm>
#include <map>

// What the names and dates of the episodes tell, by position: parsed once per episode list. A list
// that extends the previous one (the next page arrived) keeps the parse of the part they share.
struct FilmInfoState::EpisodeIndex {
    // The first four lists run parallel to m_episodes, so an entry has to be appended to all four
    // together.
    QList<EpisodeInfo> infos;
    QList<int> seasons;        // season of each episode (1 when absent)
    QStringList sortNames;     // lower-cased display names
    QList<qint64> addedMs;     // addedAt in ms since the epoch (0 when unknown)
    QList<int> distinctSeasons; // ascending
};

// The extra level lets a const method store the parse where the other states holding the same slot
// see it. A null index means not parsed yet.
struct FilmInfoState::IndexSlot {
    std::unique_ptr<EpisodeIndex> index;
    std::shared_ptr<IndexSlot> extends; // the slot of a list this one begins with
};

// Even an empty state needs a slot, because index() dereferences m_index without a null check.
FilmInfoState::FilmInfoState()
    : m_index(std::make_shared<IndexSlot>())
{
}

FilmInfoState FilmInfoState::copyWith(const Changes &c) const
{
    FilmInfoState s = *this;
    if (c.group)
        s.m_group = c.group;
    if (c.episodes) {
        // The size test must come first: this std::equal reads as many elements of the new list as
        // the old one has. Ids alone decide: a, b is extended by a, b, c but not by b, a, c.
        const bool extendsOld = c.episodes->size() >= m_episodes.size()
            && std::equal(m_episodes.cbegin(), m_episodes.cend(), c.episodes->cbegin(),
                          [](const MediaFile &a, const MediaFile &b) { return a.id == b.id; });
        s.m_episodes = *c.episodes;
        // A new slot, not a reset of the shared one: other states may still use the old slot with
        // the old list.
        s.m_index = std::make_shared<IndexSlot>();
        if (extendsOld && !m_episodes.isEmpty())
            s.m_index->extends = m_index;
    }
    if (c.isLoading)
        s.m_isLoading = *c.isLoading;
    if (c.hasMore)
        s.m_hasMore = *c.hasMore;
    if (c.errorMessage)
        s.m_errorMessage = c.errorMessage;
    if (c.episodeProgress)
        s.m_episodeProgress = *c.episodeProgress;
    if (c.selectedSeason)
        s.m_selectedSeason = c.selectedSeason;
    if (c.sortOrder)
        s.m_sortOrder = *c.sortOrder;
    if (c.isDownloadingAll)
        s.m_isDownloadingAll = *c.isDownloadingAll;
    if (c.dlAllDone)
        s.m_dlAllDone = *c.dlAllDone;
    if (c.dlAllTotal)
        s.m_dlAllTotal = *c.dlAllTotal;
    if (c.dlAllFailures)
        s.m_dlAllFailures = *c.dlAllFailures;
    // The clearing steps must stay below the assignments, or a value in the same Changes would
    // win.
    if (c.clearError)
        s.m_errorMessage.reset();
    if (c.clearSelectedSeason)
        s.m_selectedSeason.reset();
    return s;
}

// The returned reference, and the one episodeInfo takes from it, is valid only while some state
// holds this slot.
const FilmInfoState::EpisodeIndex &FilmInfoState::index() const
{
    if (!m_index->index) {
        auto made = std::make_unique<EpisodeIndex>();
        // Only a direct predecessor that is already parsed helps; otherwise the loop below starts
        // at 0 and parses the whole list.
        if (m_index->extends && m_index->extends->index)
            *made = *m_index->extends->index;
        // Without this release, each page's slot would keep the slots of all earlier pages alive.
        m_index->extends.reset();
        // With 50 episodes taken over and 80 in the list, only positions 50 to 79 are parsed.
        const qsizetype known = made->infos.size();
        made->infos.reserve(m_episodes.size());
        made->seasons.reserve(m_episodes.size());
        made->sortNames.reserve(m_episodes.size());
        made->addedMs.reserve(m_episodes.size());
        for (qsizetype i = known; i < m_episodes.size(); ++i) {
            const MediaFile &file = m_episodes.at(i);
            EpisodeInfo info = FilenameParser::parse(file.name);
            made->seasons.append(info.season.value_or(1));
            made->infos.append(std::move(info));
            made->sortNames.append(file.displayName().toLower());
            made->addedMs.append(file.addedAt.isValid() ? file.addedAt.toMSecsSinceEpoch() : 0);
        }
        QList<int> distinct = made->seasons;
        std::sort(distinct.begin(), distinct.end());
        // std::unique drops only equal neighbours, hence the sort before it: 2, 1, 2 becomes 1, 2,
        // 2 and then 1, 2.
        distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
        made->distinctSeasons = std::move(distinct);
        m_index->index = std::move(made);
    }
    return *m_index->index;
}

const EpisodeInfo &FilmInfoState::episodeInfo(int i) const
{
    return index().infos.at(i);
}

int FilmInfoState::seasonOf(int i) const
{
    return index().seasons.at(i);
}

QList<int> FilmInfoState::seasons() const
{
    return index().distinctSeasons;
}

QList<int> FilmInfoState::filteredIndexes() const
{
    const EpisodeIndex &idx = index();
    QList<int> rows;
    rows.reserve(m_episodes.size());
    for (int i = 0; i < int(m_episodes.size()); ++i) {
        if (!m_selectedSeason || idx.seasons.at(i) == *m_selectedSeason)
            rows.append(i);
    }
    // The sorts are stable, so episodes with equal names or dates stay in load order.
    switch (m_sortOrder) {
    case FilmSortOrder::none:
        break;
    case FilmSortOrder::nameAZ:
        std::stable_sort(rows.begin(), rows.end(),
                         [&](int a, int b) { return idx.sortNames.at(a) < idx.sortNames.at(b); });
        break;
    // Swapping the operands, rather than reversing an A-Z result, keeps equal names in load order
    // here too.
    case FilmSortOrder::nameZA:
        std::stable_sort(rows.begin(), rows.end(),
                         [&](int a, int b) { return idx.sortNames.at(b) < idx.sortNames.at(a); });
        break;
    case FilmSortOrder::dateNew:
        std::stable_sort(rows.begin(), rows.end(),
                         [&](int a, int b) { return idx.addedMs.at(b) < idx.addedMs.at(a); });
        break;
    case FilmSortOrder::dateOld:
        std::stable_sort(rows.begin(), rows.end(),
                         [&](int a, int b) { return idx.addedMs.at(a) < idx.addedMs.at(b); });
        break;
    }
    return rows;
}

QList<MediaFile> FilmInfoState::filteredEpisodes() const
{
    QList<MediaFile> files;
    const QList<int> rows = filteredIndexes();
    files.reserve(rows.size());
    for (int i : rows)
        files.append(m_episodes.at(i));
    return files;
}

QList<FilmInfoListItem> FilmInfoState::listItems() const
{
    const EpisodeIndex &idx = index();
    // Seasons ascending; the filtered order within each season stays (stable).
    std::map<int, QList<int>> bySeason;
    for (int i : filteredIndexes())
        bySeason[idx.seasons.at(i)].append(i);
    const bool headers = !m_selectedSeason && bySeason.size() >= 2;

    QList<FilmInfoListItem> items;
    // Seasons 2, 1, 2 without a selection give 3 episodes plus 2 headers: header 1, position 1,
    // header 2, positions 0 and 2.
    items.reserve(m_episodes.size() + (headers ? qsizetype(bySeason.size()) : 0));
    for (const auto &[season, rows] : bySeason) {
        if (headers)
            items.append(FilmInfoSeasonHeader{season});
        for (int i : rows)
            items.append(FilmInfoEpisodeItem{m_episodes.at(i), i, idx.infos.at(i)});
    }
    return items;
}

// Searches the full list, so the selected season and the sort order don't affect the answer. A
// last opened file of another group matches no id and falls through to the saved progress.
std::optional<EpisodeWithIndex> FilmInfoState::resumeEpisodeWithIndex(const std::optional<MediaFile> &lastOpened) const
{
    if (lastOpened) {
        for (int i = 0; i < int(m_episodes.size()); ++i) {
            if (m_episodes.at(i).id == lastOpened->id)
                return EpisodeWithIndex{m_episodes.at(i), i};
        }
    }
    for (int i = int(m_episodes.size()) - 1; i >= 0; --i) {
        if (m_episodeProgress.contains(m_episodes.at(i).id))
            return EpisodeWithIndex{m_episodes.at(i), i};
    }
    return std::nullopt;
}

bool FilmInfoState::isWatchedInPart(const ReadingProgress &progress)
{
    // The test on total also prevents a division by zero. Of 3600, 36 is exactly 1 % and doesn't
    // count, while 37 does.
    return progress.total >= 1 && double(progress.current) / double(progress.total) > 0.01;
}
