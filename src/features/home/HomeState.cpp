/*
 * Makes new states out of old ones and answers what the selected tab shows, through a LibraryIndex
 * built on first use. Copies with the same lists share one index, so changing the tab, order or
 * search does not rebuild it.
 */
#include "features/home/HomeState.h"

#include "features/home/LibraryIndex.h"

// The extra level lets an index built later through one copy serve the others that share the slot.
struct HomeState::IndexSlot {
    std::shared_ptr<const LibraryIndex> index;
};

HomeState::HomeState()
    : m_index(std::make_shared<IndexSlot>())
{
}

HomeState HomeState::copyWith(const Changes &c) const
{
    HomeState s = *this;
    if (c.movieFiles)
        s.m_movieFiles = *c.movieFiles;
    if (c.tvGroups)
        s.m_tvGroups = *c.tvGroups;
    // New lists need a new slot, since rows of the old index would point into the old lists. An
    // index given without new lists is ignored.
    if (c.movieFiles || c.tvGroups) {
        s.m_index = std::make_shared<IndexSlot>();
        s.m_index->index = c.index;
    }
    if (c.lastOpenedFile)
        s.m_lastOpenedFile = c.lastOpenedFile;
    if (c.lastProgress)
        s.m_lastProgress = c.lastProgress;
    if (c.recentEntries)
        s.m_recentEntries = *c.recentEntries;
    if (c.isLoading)
        s.m_isLoading = *c.isLoading;
    if (c.errorMessage)
        s.m_errorMessage = c.errorMessage;
    if (c.selectedTab)
        s.m_selectedTab = *c.selectedTab;
    if (c.sortOrder)
        s.m_sortOrder = *c.sortOrder;
    if (c.viewMode)
        s.m_viewMode = *c.viewMode;
    if (c.searchQuery)
        s.m_searchQuery = *c.searchQuery;
    // The clear flags come last, so they win over a value set in the same change.
    if (c.clearLastOpened)
        s.m_lastOpenedFile.reset();
    if (c.clearLastProgress)
        s.m_lastProgress.reset();
    if (c.clearError)
        s.m_errorMessage.reset();
    return s;
}

const LibraryIndex &HomeState::index() const
{
    // Fills the shared slot although the method is const; nothing locks it, so states sharing a
    // slot belong on one thread.
    if (!m_index->index)
        m_index->index = std::make_shared<const LibraryIndex>(m_movieFiles, m_tvGroups);
    return *m_index->index;
}

QList<qsizetype> HomeState::currentTabFileRows() const
{
    if (m_selectedTab == 2)
        return {};
    return index().fileRows(m_sortOrder, m_searchQuery.toLower());
}

QList<qsizetype> HomeState::currentTabGroupRows() const
{
    return index().groupRows(m_selectedTab, m_sortOrder, m_searchQuery.toLower());
}

QList<MediaFile> HomeState::currentTabFiles() const
{
    QList<MediaFile> files;
    // Rows are positions in m_movieFiles, in display order: rows 2, 0 give the third file, then
    // the first.
    for (qsizetype row : currentTabFileRows())
        files.append(m_movieFiles.at(row));
    return files;
}

QList<MediaGroup> HomeState::currentTabGroups() const
{
    QList<MediaGroup> groups;
    for (qsizetype row : currentTabGroupRows())
        groups.append(m_tvGroups.at(row));
    return groups;
}

int HomeState::allTabCount() const
{
    return int(m_movieFiles.size() + m_tvGroups.size());
}

int HomeState::moviesTabCount() const
{
    return int(m_movieFiles.size()) + index().movieGroupCount();
}

// With 10 files and 5 groups, 2 of them movie groups, the counts are 15, 12 and 3.
int HomeState::tvTabCount() const
{
    return int(m_tvGroups.size()) - index().movieGroupCount();
}
