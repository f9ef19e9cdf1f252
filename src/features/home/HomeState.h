#pragma once

#include "core/models/MediaEnums.h"
#include "core/models/MediaFile.h"
#include "core/models/MediaGroup.h"
#include "core/models/ReadingProgress.h"
#include "core/models/RecentEntry.h"

#include <QList>
#include <QString>
#include <memory>
#include <optional>

class LibraryIndex;

// The library as every screen sees it: an immutable value, changed only by copyWith. The derived
// lists and counts are computed from the fields on every read; the search and sort keys behind them
// are kept with the lists they were made from, so a new search over the same lists costs one scan.
class HomeState {
public:
    struct Changes {
        std::optional<QList<MediaFile>> movieFiles = {};
        std::optional<QList<MediaGroup>> tvGroups = {};
        // The search and sort keys of exactly the movieFiles and tvGroups given here, when they were
        // already made (on the loading thread); otherwise they are made on first use.
        std::shared_ptr<const LibraryIndex> index = {};
        std::optional<MediaFile> lastOpenedFile = {};
        std::optional<ReadingProgress> lastProgress = {};
        std::optional<QList<RecentEntry>> recentEntries = {};
        std::optional<bool> isLoading = {};
        std::optional<QString> errorMessage = {};
        std::optional<int> selectedTab = {};
        std::optional<SortOrder> sortOrder = {};
        std::optional<ViewMode> viewMode = {};
        std::optional<QString> searchQuery = {};
        // Each flag sets its field to none and wins over a value given for the same field.
        bool clearLastOpened = false;
        bool clearLastProgress = false;
        bool clearError = false;
    };

    HomeState(); // the initial state: empty, tab 0, newest first, grid, no search, nothing opened
    HomeState copyWith(const Changes &changes) const;

    const QList<MediaFile> &movieFiles() const { return m_movieFiles; }
    const QList<MediaGroup> &tvGroups() const { return m_tvGroups; }
    const std::optional<MediaFile> &lastOpenedFile() const { return m_lastOpenedFile; }
    const std::optional<ReadingProgress> &lastProgress() const { return m_lastProgress; }
    const QList<RecentEntry> &recentEntries() const { return m_recentEntries; }
    bool isLoading() const { return m_isLoading; }
    const std::optional<QString> &errorMessage() const { return m_errorMessage; }
    int selectedTab() const { return m_selectedTab; }
    SortOrder sortOrder() const { return m_sortOrder; }
    ViewMode viewMode() const { return m_viewMode; }
    const QString &searchQuery() const { return m_searchQuery; }

    // The films of the current tab (none on the series tab), sorted, filtered by the search text.
    QList<MediaFile> currentTabFiles() const;
    // The groups of the current tab (all, films, series), sorted, filtered by the search text.
    QList<MediaGroup> currentTabGroups() const;
    // The same as positions in movieFiles / tvGroups.
    QList<qsizetype> currentTabFileRows() const;
    QList<qsizetype> currentTabGroupRows() const;

    // Tab counts; the search text does not change them.
    int allTabCount() const;
    int moviesTabCount() const;
    int tvTabCount() const;

    // True when both states hold the very same lists (not merely equal ones).
    bool sameListsAs(const HomeState &other) const { return m_index == other.m_index; }

private:
    const LibraryIndex &index() const;

    QList<MediaFile> m_movieFiles;
    QList<MediaGroup> m_tvGroups;
    std::optional<MediaFile> m_lastOpenedFile;
    std::optional<ReadingProgress> m_lastProgress;
    QList<RecentEntry> m_recentEntries;
    bool m_isLoading = false;
    std::optional<QString> m_errorMessage;
    int m_selectedTab = 0;
    SortOrder m_sortOrder = SortOrder::dateNew;
    ViewMode m_viewMode = ViewMode::grid;
    QString m_searchQuery;

    // Made when the lists are set and filled on first use; shared by the copies that keep the lists.
    struct IndexSlot;
    std::shared_ptr<IndexSlot> m_index;
};
