#pragma once

#include "core/models/MediaEnums.h"
#include "core/models/MediaFile.h"
#include "core/models/MediaGroup.h"
#include "core/models/ReadingProgress.h"
#include "core/utils/FilenameParser.h"

#include <QHash>
#include <QList>
#include <QString>
#include <memory>
#include <optional>
#include <variant>

// A row of the episode list that opens a season ("Season 2") when several seasons are listed.
struct FilmInfoSeasonHeader {
    int season = 1;
};

// A row of the episode list that shows one episode: the file, its position in the load order and
// what its name tells.
struct FilmInfoEpisodeItem {
    MediaFile file;
    int index = 0;
    EpisodeInfo info;
};

using FilmInfoListItem = std::variant<FilmInfoSeasonHeader, FilmInfoEpisodeItem>;

// An episode with its position in the load order.
struct EpisodeWithIndex {
    MediaFile file;
    int index = 0;
};

// What the film-info screen shows of one group: an immutable value changed through copyWith.
// The derived lists are computed on each call; the parse of the episodes' names behind them is
// made once per episode list and shared by the copies that keep that list.
class FilmInfoState {
public:
    struct Changes {
        std::optional<MediaGroup> group = {};
        std::optional<QList<MediaFile>> episodes = {};
        std::optional<bool> isLoading = {};
        std::optional<bool> hasMore = {};
        std::optional<QString> errorMessage = {};
        std::optional<QHash<QString, ReadingProgress>> episodeProgress = {};
        std::optional<int> selectedSeason = {};
        std::optional<FilmSortOrder> sortOrder = {};
        std::optional<bool> isDownloadingAll = {};
        std::optional<int> dlAllDone = {};
        std::optional<int> dlAllTotal = {};
        std::optional<QHash<QString, QString>> dlAllFailures = {};
        // Each flag sets its field to none and wins over a value given for the same field.
        bool clearError = false;
        bool clearSelectedSeason = false;
    };

    FilmInfoState();
    FilmInfoState copyWith(const Changes &changes) const;

    const std::optional<MediaGroup> &group() const { return m_group; }
    const QList<MediaFile> &episodes() const { return m_episodes; }
    bool isLoading() const { return m_isLoading; }
    bool hasMore() const { return m_hasMore; }
    const std::optional<QString> &errorMessage() const { return m_errorMessage; }
    const QHash<QString, ReadingProgress> &episodeProgress() const { return m_episodeProgress; }
    std::optional<int> selectedSeason() const { return m_selectedSeason; }
    FilmSortOrder sortOrder() const { return m_sortOrder; }
    bool isDownloadingAll() const { return m_isDownloadingAll; }
    int dlAllDone() const { return m_dlAllDone; }
    int dlAllTotal() const { return m_dlAllTotal; }
    // Why the episodes that failed in the last download-all did not arrive: file id -> the text
    // their row shows. Emptied when a new download-all starts.
    const QHash<QString, QString> &dlAllFailures() const { return m_dlAllFailures; }

    // The distinct seasons of all episodes, ascending; an episode without a season is in season 1.
    QList<int> seasons() const;
    // The episodes of the selected season (all without one), in the chosen order; `none` keeps the
    // load order, names compare lower-cased, dates by addedAt.
    QList<MediaFile> filteredEpisodes() const;
    // The same as positions in `episodes`.
    QList<int> filteredIndexes() const;
    // The rows of the episode list: the filtered episodes by ascending season, each season keeping
    // the filtered order, with a header before each season when no season is selected and there
    // are at least two.
    QList<FilmInfoListItem> listItems() const;
    // The last opened file when it is one of the episodes; else the episode of highest index that
    // has saved progress; else none.
    std::optional<EpisodeWithIndex> resumeEpisodeWithIndex(const std::optional<MediaFile> &lastOpened) const;

    // What the names of the episodes tell, by position in `episodes`.
    const EpisodeInfo &episodeInfo(int index) const;
    // The season of an episode by position in `episodes` (1 when its name has none).
    int seasonOf(int index) const;

    // A progress counts as watched in part above 1 % of a known length (at least one second).
    static bool isWatchedInPart(const ReadingProgress &progress);

private:
    struct EpisodeIndex;
    const EpisodeIndex &index() const;

    std::optional<MediaGroup> m_group;
    QList<MediaFile> m_episodes;
    bool m_isLoading = false;
    bool m_hasMore = false;
    std::optional<QString> m_errorMessage;
    QHash<QString, ReadingProgress> m_episodeProgress;
    std::optional<int> m_selectedSeason;
    FilmSortOrder m_sortOrder = FilmSortOrder::none;
    bool m_isDownloadingAll = false;
    int m_dlAllDone = 0;
    int m_dlAllTotal = 0;
    QHash<QString, QString> m_dlAllFailures;

    // Made when the episodes are set, filled on first use; shared by the copies that keep them.
    struct IndexSlot;
    std::shared_ptr<IndexSlot> m_index;
};
