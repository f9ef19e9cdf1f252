#pragma once

#include "features/home/HomeState.h"
#include "features/home/LibraryStorage.h"

#include <QCoroTask>
#include <QObject>
#include <QSet>
#include <QTimer>
#include <optional>

class PreferencesStore;

// What a resolved catalogue code brings to the library (see LibraryStore::addPost).
struct PostAddition {
    QString code;
    QString title;
    std::optional<QString> cover;
    std::optional<QString> backdrop;
    std::optional<QString> description;
    QStringList genre;
    std::optional<QString> info;
    QStringList artist;
    std::optional<QString> publisher;
    std::optional<int> year;
    std::optional<double> rating;
    std::optional<int> totalEpisodes;
    bool isMovie = false;
    QList<MediaFile> files; // the chosen files
};

// How many records a merge added.
struct LibraryMergeCount {
    int files = 0;
    int groups = 0;

    bool any() const { return files > 0 || groups > 0; }
};

// The library's records and where they are kept: holds the current HomeState, changes it by
// publishing a new one, and keeps the lists in the preferences store (500 ms after the last change,
// or at once where asked). Knows nothing of the cloud or of QML.
class LibraryStore : public QObject {
    Q_OBJECT
public:
    LibraryStore(PreferencesStore *preferences, QString documentsDir, QObject *parent = nullptr);

    const HomeState &state() const { return m_state; }
    const QString &documentsDir() const { return m_documentsDir; }
    // Publishes a state made from the current one; nothing once disposed.
    void update(const HomeState::Changes &changes);

    // Reads the library from the preferences store and publishes it. Answers the loaded lists (local
    // paths re-based), or none when loading failed: the failure's text is then published as the error.
    std::optional<LibraryStorage::Lists> load();
    // The same, with the records parsed beside the interface thread (a library of 30,000 records
    // takes a while). Records added meanwhile are kept after the loaded ones.
    QCoro::Task<std::optional<LibraryStorage::Lists>> loadInBackground();
    bool isInitialized() const { return m_initialized; }

    void addFiles(const QList<MediaFile> &files);
    void addGroups(const QList<MediaGroup> &groups);
    // Series made from files by their show name (local imports, direct addresses): a series the
    // library already has gains the episodes it lacks, a new one is added as it is.
    void addSeriesEpisodes(const QList<MediaGroup> &series);
    // False when it changed nothing (no files, or none the code's group lacks).
    bool addPost(const PostAddition &post);
    void addRecentEntry(const RecentEntry &entry);
    void recordFileOpened(const MediaFile &file);
    void refreshLastProgress();
    void applyTmdbMeta(const MediaGroup &group);
    void deleteFiles(const QList<MediaFile> &files);
    void deleteGroups(const QList<MediaGroup> &groups);
    void clearHistory();
    // Removes the library's keys and folder and publishes the initial state.
    void clearCache();

    // The one rule of every merge: appends the records whose ids are neither in the library nor in
    // `alsoKnown` (nor earlier in the same list), in their order. No save is started.
    LibraryMergeCount appendMissing(const QList<MediaFile> &files, const QList<MediaGroup> &groups,
                                    const QSet<QString> &alsoKnownFiles = {}, const QSet<QString> &alsoKnownGroups = {});
    // Replaces both lists (and forgets the last opened file). No save is started.
    void replaceLists(const QList<MediaFile> &files, const QList<MediaGroup> &groups);

    // The delayed save: restarts the 500 ms timer.
    void schedulePersist();
    // Writes both lists now (and cancels a pending delayed save).
    void persistNow();
    // Writes a pending save now; the container calls it when the program ends.
    void saveBeforeExit();
    // Cancels a pending save (it is lost) and stops publishing.
    void dispose();
    bool isDisposed() const { return m_disposed; }

Q_SIGNALS:
    // A new state was published; `previous` is the one it replaced.
    void published(const HomeState &previous);
    // A change of the lists was written to the preferences store.
    void saved();

private:
    void publish(const HomeState &state);
    void beginLoading();
    // Publishes loaded lists with the last opened file, its progress and the recent entries.
    // `index`: the keys of exactly these lists when already made, else none.
    void finishLoading(const LibraryStorage::Lists &lists, std::shared_ptr<const LibraryIndex> index = {});
    std::optional<ReadingProgress> readProgress(const MediaFile &file) const;
    void deleteLocalCopy(const MediaFile &file) const;

    PreferencesStore *m_preferences;
    QString m_documentsDir;
    HomeState m_state;
    QTimer m_persistTimer;
    bool m_initialized = false;
    bool m_disposed = false;
};
