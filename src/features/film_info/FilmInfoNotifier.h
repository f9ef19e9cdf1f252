#pragma once

#include "core/models/SourceAddresses.h"
#include "core/models/TmdbResult.h"
#include "features/film_info/FilmInfoState.h"
#include "features/film_info/TmdbMetaSearch.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>

class ApiClient;
class HomeNotifier;
class LibraryThread;
class ResolverService;
class VideoPlayerRegistry;

// The state holder of one group's film-info screen: loads the episodes (the group's own, or page by
// page through the resolver) and their saved progress, looks up metadata by itself for groups the
// user made from files and folders, applies the metadata the user picks, downloads every episode
// for offline use (the same call stops a running download-all) and hands an episode to the player.
class FilmInfoNotifier : public QObject {
    Q_OBJECT
public:
    // What download-all needs of the offline copies.
    struct OfflineCopies {
        // The path of a finished copy, none when there is none.
        std::function<QCoro::Task<std::optional<QString>>(QString id)> localPath;
        // Downloads the file; throws what fails.
        std::function<QCoro::Task<>(MediaFile file)> download;
    };
    struct Dependencies {
        ResolverService *resolver = nullptr;
        ApiClient *api = nullptr;
        HomeNotifier *home = nullptr;
        LibraryThread *library = nullptr; // the episodes' progress
        VideoPlayerRegistry *players = nullptr;
        SourceAddresses addresses;
        QString imageServiceBase; // where the metadata's poster and backdrop paths are served
        QString metadataWebHost;  // the metadata source's site (its title page addresses)
        QString metadataWebUrl;
        OfflineCopies offline;
    };

    // Starts at once: the group from MediaGroupRegistry, its episodes (or the first page) and the
    // automatic metadata lookup.
    FilmInfoNotifier(Dependencies dependencies, QString groupId, QObject *parent = nullptr);
    ~FilmInfoNotifier() override;

    const FilmInfoState &state() const { return m_state; }
    const QString &groupId() const { return m_groupId; }
    const SourceAddresses &addresses() const { return m_deps.addresses; }

    // The next page, when there is a group, no page is loading and either nothing is loaded yet or
    // more pages exist. A failure is published as the error; the episodes loaded stay.
    void loadMore();
    // Reads the saved progress of every loaded episode.
    // Reads the episodes' progress from the library's store and publishes it.
    QCoro::Task<> loadProgress();
    void setSelectedSeason(std::optional<int> season);
    void setSortOrder(FilmSortOrder order);

    // The name the metadata lookup starts from: the first loaded episode's, else the first of the
    // group's own episodes, else the group's name, else "".
    QString filenameForTmdbLookup() const;
    QCoro::Task<TmdbResult> lookupTmdb(QString filename);
    // None when the back end knows no title of that id and type.
    QCoro::Task<std::optional<TmdbResult>> lookupTmdbById(int id, QString mediaType);
    // For groups without a catalogue code and without a cover from the network: takes the best
    // match's title, overview, cast, poster and backdrop. Silent about every failure.
    QCoro::Task<> autoResolveMetadataIfNeeded();
    // What the metadata sheet searches with: this holder's two lookups.
    TmdbMetaSearch::Setup metaSearchSetup();
    // The user's choice in the metadata sheet.
    void applyTmdbMeta(const TmdbAlternative &alternative);

    // Downloads the filtered episodes that can be downloaded and have no copy yet, one after the
    // other; while that runs, a second call stops it after the file in transfer.
    QCoro::Task<> downloadAll();

    // Hands the episode at `index` of the load order to the player: the whole load-order list as the
    // playlist, the file registered and recorded as opened. Answers its id, empty outside the list.
    QString prepareEpisode(int index);
    // Back from the player: the library's last progress and the episodes' progress are read again.
    void refreshAfterPlayback();

Q_SIGNALS:
    // A new state was published; `previous` is the one it replaced.
    void published(const FilmInfoState &previous);

private:
    void publish(const FilmInfoState::Changes &changes);
    QCoro::Task<> loadPage();
    void applyGroup(const MediaGroup &group);

    Dependencies m_deps;
    QString m_groupId;
    FilmInfoState m_state;
    std::optional<QString> _nextSkipToken;
    bool _cancelDownloadAll = false;
    bool m_downloadAllBusy = false; // from the first look-up of copies to the end of the run
};
